#pragma once
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Says once that its window has drawn a frame, on the interface thread. The
// frame signal comes from the render thread: a QML handler on it goes through
// a relay object that Qt never frees when the handler's object goes first.
class FirstFrameWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    // false until the window's first frame after `window` was set (or the
    // longest wait given at construction)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    using QObject::QObject;
    // Waits at most fallbackMs for the frame: a window that is never exposed
    // must not keep its watchers waiting for ever.
    FirstFrameWatch(QQuickWindow* window, int fallbackMs);
    QQuickWindow* window() const { return window_; }
    void setWindow(QQuickWindow* window);
    bool shown() const { return shown_; }

signals:
    void windowChanged();
    void shownChanged();

private:
    void markShown();

    QPointer<QQuickWindow> window_;
    bool shown_ = false;
};

} // namespace velmora
