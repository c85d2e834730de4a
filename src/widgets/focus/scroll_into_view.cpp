/*
 * Scrolls Flickable-based views so that an item comes to a chosen place in them, at once or with
 * an animation. The views are reached through their properties by name: the item is mapped into
 * the view's content, the range of each axis is worked out, and the clamped position is handed to
 * animate(). The only state kept between calls is the running animation, a child of the view named
 * after the property it moves, which later calls look up to keep, replace or build on.
 */
#include "widgets/focus/scroll_into_view.h"

#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickItem>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace velmora {

// The alignment is the fraction of the view at which the item's middle should lie. An item from
// 900 to 1100 in a view of 600 with alignment 0.5 wants 1000 - 300 = 700; with a maximum of 650 it
// gets 650.
double centredScrollPosition(
    double begin, double end, double viewSize, double minPosition, double maxPosition, double alignment)
{
    const double wanted = (begin + end) / 2 - viewSize * alignment;
    // std::clamp is undefined when its upper bound is below the lower one.
    if (maxPosition < minPosition)
        return minPosition;
    return std::clamp(wanted, minPosition, maxPosition);
}

namespace {

// A property the object does not have reads as 0.
double number(const QObject* object, const char* name)
{
    return object->property(name).toDouble();
}

// The ease-out curve of the focus kit: the Bézier (0, 0, 0.58, 1).
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

void animate(QQuickItem* view, const char* property, double target, int durationMs)
{
    const double current = number(view, property);
    const QByteArray name = QByteArray("focusScroll_") + property;
    auto* running =
        view->findChild<QPropertyAnimation*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (running) {
        // A scroll already heading there is left alone; restarting it on every call would begin
        // the easing anew each time.
        if (std::abs(running->endValue().toDouble() - target) < 0.5)
            return;
        running->stop();
        // Stopping only schedules the deletion, so without this a call before the next event loop
        // turn would still find the old animation by its name.
        delete running;
    }
    // Tested after the old scroll is stopped: a view passing 300 on its way to 700 and now asked
    // for 300 just stays there.
    if (std::abs(current - target) < 0.5)
        return;
    if (durationMs <= 0) {
        view->setProperty(property, target);
        return;
    }
    auto* animation = new QPropertyAnimation(view, property, view);
    animation->setObjectName(QString::fromLatin1(name));
    animation->setDuration(durationMs);
    animation->setEasingCurve(easeOut());
    animation->setStartValue(current);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// 1 horizontal, 2 vertical, 3 both; Flickable's 0 and 0xc: wherever the
// content is larger.
int scrollDirection(const QQuickItem* view)
{
    const int direction = view->property("flickableDirection").toInt();
    return direction == 0 || direction == 0xc ? 3 : direction;
}

} // namespace

// Innermost view first. The search starts at the parent, so an item that is itself a scroll view
// is not in its own list; a null item gives an empty list.
QList<QQuickItem*> enclosingScrollViews(QQuickItem* item)
{
    QList<QQuickItem*> views;
    for (QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem())
        if (p->inherits("QQuickFlickable") && p->property("contentItem").value<QQuickItem*>())
            views.append(p);
    return views;
}

QPointF placeInScrollView(QQuickItem* view, QQuickItem* item)
{
    auto* content = view->property("contentItem").value<QQuickItem*>();
    if (!content || !item)
        return {};
    const QPointF at = content->mapFromItem(item, QPointF(0, 0));
    const int direction = scrollDirection(view);
    // The axis the view does not scroll along reads as 0: an item at (40, 300) in a vertical view
    // gives (0, 300).
    return {direction & 1 ? at.x() : 0, direction & 2 ? at.y() : 0};
}

namespace {

// How far the view may scroll along one axis, when its content is larger than it.
std::optional<std::pair<double, double>> scrollRange(const QQuickItem* view, bool vertical)
{
    const double size = vertical ? view->height() : view->width();
    const double content = number(view, vertical ? "contentHeight" : "contentWidth");
    if (!(scrollDirection(view) & (vertical ? 2 : 1)) || content <= size)
        return std::nullopt;
    // The origin is where the content starts, which a ListView can move away from 0. With origin
    // 0, content 1000, view 600 and margins of 20 and 30, the range is -20 to 430.
    const double origin = number(view, vertical ? "originY" : "originX");
    const double min = origin - number(view, vertical ? "topMargin" : "leftMargin");
    const double max = origin + content + number(view, vertical ? "bottomMargin" : "rightMargin") - size;
    return std::pair(min, max);
}

} // namespace

void centreInScrollView(QQuickItem* view, QQuickItem* item, int durationMs, double alignment)
{
    auto* content = view->property("contentItem").value<QQuickItem*>();
    if (!content || !item)
        return;
    // The item's place in the content, without the running scroll.
    const QRectF r = content->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height()));
    // An axis without a range, because the content fits or the view does not scroll that way,
    // keeps its position.
    if (const auto range = scrollRange(view, false))
        animate(view, "contentX",
            centredScrollPosition(r.left(), r.right(), view->width(), range->first, range->second, alignment),
            durationMs);
    if (const auto range = scrollRange(view, true))
        animate(view, "contentY",
            centredScrollPosition(
                r.top(), r.bottom(), view->height(), range->first, range->second, alignment),
            durationMs);
}

void shiftScrollView(QQuickItem* view, QPointF by)
{
    for (const bool vertical : {false, true}) {
        const double step = vertical ? by.y() : by.x();
        const auto range = scrollRange(view, vertical);
        if (!range || std::abs(step) < 0.5)
            continue;
        const char* property = vertical ? "contentY" : "contentX";
        // A scroll on its way goes on to its own end moved as well.
        const QByteArray name = QByteArray("focusScroll_") + property;
        const auto* running =
            view->findChild<QPropertyAnimation*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        // Counting from the running scroll's end keeps the distance it still had to go: one
        // heading for 400, shifted by 50, is put at 450 at once because the duration is 0. If
        // clamping leaves the end where it was, animate() lets the scroll finish.
        const double from = running ? running->endValue().toDouble() : number(view, property);
        animate(view, property, std::clamp(from + step, range->first, range->second), 0);
    }
}

void centreInScrollViews(QQuickItem* item, int durationMs, double alignment)
{
    // Inner views come first, so with a duration of 0 an outer view measures the item where the
    // inner scroll has already put it.
    for (QQuickItem* view : enclosingScrollViews(item))
        centreInScrollView(view, item, durationMs, alignment);
}

// Measures against the view's present scroll position, so the answer can change while a scroll
// runs. Both pointers must be non-null.
bool whollyShownIn(QQuickItem* view, QQuickItem* item)
{
    const QRectF r = view->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height()));
    // One pixel of slack on each side absorbs fractional positions: a top edge at -0.8 still
    // counts as shown, one at -1.5 does not.
    return QRectF(0, 0, view->width(), view->height()).adjusted(-1, -1, 1, 1).contains(r);
}

} // namespace velmora
