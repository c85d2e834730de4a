#pragma once
#include <QList>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace velmora {

// Where a scrolling view must move so that a span [begin, end) of its content
// sits in its middle, as far as it can scroll: the view shows
// [position, position + viewSize) of content that may be scrolled over
// [minPosition, maxPosition].
// `alignment` is where the span's centre lands across the view (0.5: its
// middle, 0.45: a little above or left of it).
double centredScrollPosition(double begin, double end, double viewSize, double minPosition,
    double maxPosition, double alignment = 0.5);

// Scrolls every scrolling view (Flickable, ListView, GridView…) that encloses
// the item so that the item sits at `alignment` of it along the view's scroll
// direction (0.5: the middle), animated over durationMs with an ease-out curve.
void centreInScrollViews(QQuickItem* item, int durationMs = 200, double alignment = 0.5);

// The same in one of those views only.
void centreInScrollView(QQuickItem* view, QQuickItem* item, int durationMs = 200, double alignment = 0.5);

// Scrolls the view at once by `by` along the directions it scrolls, as far
// as it can: what it shows stays in place while its content grows or shrinks
// before it.
void shiftScrollView(QQuickItem* view, QPointF by);

// The item lies wholly inside the view's shown area.
bool whollyShownIn(QQuickItem* view, QQuickItem* item);

// The scrolling views that enclose the item, innermost first.
QList<QQuickItem*> enclosingScrollViews(QQuickItem* item);

// Where the item lies in the view's content along the direction(s) the view
// scrolls (a coordinate it does not scroll reads 0), without the view's own
// running scroll.
QPointF placeInScrollView(QQuickItem* view, QQuickItem* item);

class FocusScroll : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void centre(QQuickItem* item, int durationMs = 200, double alignment = 0.5) const
    {
        centreInScrollViews(item, durationMs, alignment);
    }
};

} // namespace velmora
