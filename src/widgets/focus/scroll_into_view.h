#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace velmora {

// Where a scrolling view must move so that a span [begin, end) of its content
// sits in its middle, as far as it can scroll: the view shows
// [position, position + viewSize) of content that may be scrolled over
// [minPosition, maxPosition].
double centredScrollPosition(
    double begin, double end, double viewSize, double minPosition, double maxPosition);

// Scrolls every scrolling view (Flickable, ListView, GridView…) that encloses
// the item so that the item sits in the middle of it along the view's scroll
// direction, animated over durationMs with an ease-out curve.
void centreInScrollViews(QQuickItem* item, int durationMs = 200);

class FocusScroll : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE void centre(QQuickItem* item, int durationMs = 200) const
    {
        centreInScrollViews(item, durationMs);
    }
};

} // namespace velmora
