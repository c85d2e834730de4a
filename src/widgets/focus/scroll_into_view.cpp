#include "widgets/focus/scroll_into_view.h"

#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickItem>

#include <algorithm>
#include <cmath>

namespace velmora {

double centredScrollPosition(
    double begin, double end, double viewSize, double minPosition, double maxPosition, double alignment)
{
    const double wanted = (begin + end) / 2 - viewSize * alignment;
    if (maxPosition < minPosition)
        return minPosition;
    return std::clamp(wanted, minPosition, maxPosition);
}

namespace {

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
        if (std::abs(running->endValue().toDouble() - target) < 0.5)
            return;
        running->stop();
        delete running;
    }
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

} // namespace

void centreInScrollViews(QQuickItem* item, int durationMs, double alignment)
{
    if (!item)
        return;
    const QRectF own(0, 0, item->width(), item->height());
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        auto* content = p->property("contentItem").value<QQuickItem*>();
        if (!content)
            continue;
        // The item's place in the content, without the running scroll.
        const QRectF r = content->mapRectFromItem(item, own);
        // 1 horizontal, 2 vertical, 3 both; 0 and 0xc: wherever the content is larger.
        int direction = p->property("flickableDirection").toInt();
        if (direction == 0 || direction == 0xc)
            direction = 3;
        const double width = p->width(), height = p->height();
        const double cw = number(p, "contentWidth"), ch = number(p, "contentHeight");
        const bool horizontal = (direction & 1) && cw > width;
        const bool vertical = (direction & 2) && ch > height;
        if (horizontal) {
            const double min = number(p, "originX") - number(p, "leftMargin");
            const double max = number(p, "originX") + cw + number(p, "rightMargin") - width;
            animate(p, "contentX", centredScrollPosition(r.left(), r.right(), width, min, max, alignment),
                durationMs);
        }
        if (vertical) {
            const double min = number(p, "originY") - number(p, "topMargin");
            const double max = number(p, "originY") + ch + number(p, "bottomMargin") - height;
            animate(p, "contentY", centredScrollPosition(r.top(), r.bottom(), height, min, max, alignment),
                durationMs);
        }
    }
}

} // namespace velmora
