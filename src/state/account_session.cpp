#include "state/account_session.h"

#include "state/app_state.h"
#include "state/navigation.h"
#include "utils/log.h"

namespace velmora {

QCoro::Task<void> signOut(ProviderContainer& container)
{
    // The notifiers live as long as the container; a sign-out started from a
    // page that closes meanwhile still completes.
    const auto portal = container.notifier(portalTokenProvider);
    const auto session = container.notifier(authTokenProvider);
    // From here the session is over: a 401 answered meanwhile, to a request
    // made before, must not report it as interrupted or end it a second time.
    session->beginEnding();
    portal->beginEnding();
    container.set(selectedProfileProvider, std::nullopt);
    try {
        co_await portal->clear();
        co_await session->logout();
    } catch (...) {
        session->cancelEnding();
        portal->cancelEnding();
        throw;
    }
    qCDebug(lcSession) << "signed out";
}

QCoro::Task<void> signOutToLogin(ProviderContainer& container, QPointer<QObject> view)
{
    co_await signOut(container);
    if (!view)
        co_return;
    if (const auto navigation = container.read(navigationProvider))
        navigation->go(QStringLiteral("/login"));
}

QCoro::Task<void> portalTokenRead(ProviderContainer& container)
{
    const auto value = container.read(portalTokenProvider);
    if (value.kind() != decltype(value)::Kind::Loading || value.hasData())
        co_return;
    try {
        co_await container.future(portalTokenProvider);
    } catch (const std::exception&) {
        // A failed read counts as no token: the page loads and shows the portal's answer.
    }
}

} // namespace velmora
