#include "widgets/focus/tv_exit_guard_state.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace velmora {

bool TvExitGuardState::confirmExit()
{
    if (dialogOpen_ || !guard_ || !guard_->window() || !guard_->isVisible())
        return false;
    dialogOpen_ = true;
    emit dialogOpenChanged();
    return true;
}

void TvExitGuardState::dialogClosed(bool confirmed)
{
    if (!dialogOpen_)
        return;
    dialogOpen_ = false;
    emit dialogOpenChanged();
    if (!confirmed || !guard_ || !guard_->window())
        return;
    // The same request as the window's close button: the window manager
    // intercepts it and the close listener ends the application.
    guard_->window()->close();
}

} // namespace velmora
