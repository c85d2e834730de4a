/*
 * Loads the portal account for its page and handles sign-out and leaving. The load starts in
 * started(), and its result reaches QML through the email property and the changed() signal.
 */
#include "screens/account/account_screen.h"

#include "api/account_portal_client.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>

namespace velmora {

AccountState::AccountState(QObject* parent)
    : ScreenState(parent)
{ }

void AccountState::started()
{
    ProviderContainer* c = container();
    // The stored portal token is read before the client asks for the account.
    account_.load(c, accountPortalClientProvider,
        [](AccountPortalClient& client) { return client.getAccount(); },
        {.before = [c] { return portalTokenRead(*c); },
            .failureText = QStringLiteral("Impossible de charger ton compte."),
            .shown =
                [this](const AccountInfo& account) {
                    email_ = account.email;
                    // hasAccount shares this signal, so QML reads it again along with the address.
                    emit changed();
                }});
}

void AccountState::logout()
{
    if (container())
        startDetached(signOutToLogin(*container(), this), lcSession());
}

void AccountState::back()
{
    // With no page to go back to, the home route opens instead.
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

} // namespace velmora
