/*
 * Drives the main window through Qt and keeps one current manager for the process. install()
 * creates it as a child of the window, so it dies with the window and the pointer left in
 * current() then reads null. An event filter on the window turns refused closes into
 * closeRequested.
 */
#include "window_manager.h"

#include <QEvent>
#include <QWindow>

namespace velmora::platform {

namespace {
QPointer<WindowManager>& current()
{
    static QPointer<WindowManager> manager;
    return manager;
}
} // namespace

WindowManager* WindowManager::instance()
{
    return current().data();
}

void WindowManager::setInstance(WindowManager* manager)
{
    current() = manager;
}

void WindowManager::install(QWindow* window)
{
    setInstance(new QtWindowManager(window));
}

QtWindowManager::QtWindowManager(QWindow* window)
    : WindowManager(window)
    , window_(window)
{
    window->installEventFilter(this);
}

void QtWindowManager::setFullScreen(bool on)
{
    if (!window_ || on == isFullScreen())
        return;
    if (on) {
        // Saved first, so that a maximised window comes back maximised when full screen ends.
        beforeFullScreen_ = window_->windowStates();
        window_->showFullScreen();
    } else {
        window_->setWindowStates(beforeFullScreen_ & ~Qt::WindowFullScreen);
        window_->show();
    }
    emit fullScreenChanged(on);
}

bool QtWindowManager::isFullScreen() const
{
    return window_ && (window_->windowStates() & Qt::WindowFullScreen);
}

void QtWindowManager::setPreventClose(bool prevent)
{
    preventClose_ = prevent;
}

void QtWindowManager::destroyWindow()
{
    // Deletion waits for the event loop, so a handler of the window's own events may ask for it.
    if (window_)
        window_->deleteLater();
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Close && preventClose_) {
        event->ignore();
        emit closeRequested();
        return true;
    }
    return WindowManager::eventFilter(watched, event);
}

} // namespace velmora::platform
