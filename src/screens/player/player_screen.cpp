#include "screens/player/player_screen.h"

#include <QQuickWindow>

namespace velmora {

void PlayerScreenState::resolvePlayer()
{
    if (useNativePlayer_.isValid())
        return;
    useNativePlayer_ = false;
    if (window_)
        disconnect(window_, &QQuickWindow::frameSwapped, this, nullptr);
    emit useNativePlayerChanged();
}

void PlayerScreenState::setWindow(QQuickWindow* window)
{
    if (window == window_)
        return;
    if (window_)
        disconnect(window_, &QQuickWindow::frameSwapped, this, nullptr);
    window_ = window;
    // frameSwapped comes from the render thread: queued to this object, so a
    // route popped before its frame drops the call with its state. A handler
    // in QML would go through a relay object that Qt leaks when its target
    // is gone first.
    if (window_ && !useNativePlayer_.isValid()) {
        connect(window_, &QQuickWindow::frameSwapped, this, &PlayerScreenState::resolvePlayer,
            Qt::QueuedConnection);
        window_->update();
    }
    emit windowChanged();
}

} // namespace velmora
