#include "shell/first_frame_watch.h"

#include <QQuickWindow>
#include <QTimer>

namespace velmora {

FirstFrameWatch::FirstFrameWatch(QQuickWindow* window, int fallbackMs)
{
    setWindow(window);
    QTimer::singleShot(fallbackMs, this, &FirstFrameWatch::markShown);
}

void FirstFrameWatch::setWindow(QQuickWindow* window)
{
    if (window == window_)
        return;
    if (window_)
        disconnect(window_, &QQuickWindow::frameSwapped, this, nullptr);
    window_ = window;
    if (window_ && !shown_) {
        // The call is queued from the render thread: it may still come after
        // the watch left this window (an item taken out of its window), and
        // that window's frame does not count then.
        connect(
            window_, &QQuickWindow::frameSwapped, this,
            [this, watched = window_.data()] {
                if (window_ == watched)
                    markShown();
            },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        // A window with nothing to redraw would draw no frame.
        window_->update();
    }
    emit windowChanged();
}

void FirstFrameWatch::markShown()
{
    if (shown_)
        return;
    shown_ = true;
    emit shownChanged();
}

} // namespace velmora
