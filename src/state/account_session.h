#pragma once
// The account actions that several screens share: the sign-out of the account
// menu and of the account pages, and the wait for the stored portal token.
#include <QCoroTask>
#include <QPointer>

namespace velmora {

class ProviderContainer;

// Forgets the chosen profile, deletes the portal token, then the catalog
// token. The remembered sign-in pair and the e-mail history stay stored. A
// failing key-store step ends it there (thrown); the steps done stay done.
QCoro::Task<void> signOut(ProviderContainer& container);

// signOut, then "/login" while the view that asked is still shown (else the
// router's redirect gets there by itself, no catalog token being left).
QCoro::Task<void> signOutToLogin(ProviderContainer& container, QPointer<QObject> view);

// Returns once the portal token has been read from the key store (a token or
// none). It waits on the provider's own computation, not on a timer.
QCoro::Task<void> portalTokenRead(ProviderContainer& container);

} // namespace velmora
