/*
 * Runs the last steps of a window's life: a close request from the window manager starts a
 * detached coroutine that awaits the active report, then destroys the window.
 */
#include "shell/app_window_listener.h"

#include "platform/window_manager.h"
#include "utils/log.h"
#include "utils/start_detached.h"

namespace velmora {

AppWindowListener::AppWindowListener(
    platform::WindowManager& windowManager, std::function<ReportNow()> activeReport, QObject* parent)
    : QObject(parent)
    , windowManager_(windowManager)
    , activeReport_(std::move(activeReport))
{
    connect(&windowManager_, &platform::WindowManager::closeRequested, this,
        [this] { startDetached(onWindowClose(), lcProgress()); });
}

QCoro::Task<> AppWindowListener::onWindowClose()
{
    // A second click on the close button while the report runs changes nothing.
    if (closing_)
        co_return;
    // Set before the first suspension and not reset, so a repeated request cannot start a second
    // report or destroy the window twice.
    closing_ = true;
    if (ReportNow report = activeReport_ ? activeReport_() : ReportNow{}) {
        try {
            co_await report();
        } catch (const std::exception& e) {
            qCDebug(lcProgress) << "rapport final échoué:" << e.what();
        }
    }
    windowManager_.destroyWindow();
}

} // namespace velmora
