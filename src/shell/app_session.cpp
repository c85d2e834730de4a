/*
 * Connects the provider container to the router and to a few session helpers. The router pulls a
 * fresh snapshot of token, profile and user whenever it asks for the session, and listeners on
 * four providers tell it when to ask again. The container is captured by reference, so it must
 * outlive the router.
 */
#include "app_session.h"

#include "shell/router.h"
#include "shell/router_navigation.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/provider_container.h"
#include "state/providers.h"

#include <memory>
#include <vector>

namespace velmora {

namespace {

SessionSnapshot snapshotOf(ProviderContainer& container)
{
    SessionSnapshot session{TokenState::Loading, false, false, false};
    const auto token = container.read(authTokenProvider);
    // Loading counts only while no value is known: a token being refreshed stays Present. A value
    // that is an empty optional, or one with an error, is Absent.
    if (token.isLoading() && !token.hasData())
        session.token = TokenState::Loading;
    else if (token.hasData() && token.data().has_value() && !token.hasError())
        session.token = TokenState::Present;
    else
        session.token = TokenState::Absent;
    if (const auto profile = container.read(selectedProfileProvider)) {
        session.profileSelected = true;
        session.masterProfile = profile->isMaster;
    }
    // Without a user, admin keeps its initial false.
    if (const auto user = container.read(currentUserProvider))
        session.admin = user->isAdmin();
    return session;
}

// The router re-evaluates when the catalog token, the server address or the
// selected profile changes.
struct RouterRefresh {
    std::vector<Subscription> subscriptions;
};

} // namespace

Router* createRouter(ProviderContainer& container, QObject* parent)
{
    Router::Sources sources;
    sources.session = [&container] { return snapshotOf(container); };
    auto* router = new Router(std::move(sources), parent);
    installRouterNavigation(container, *router);
    auto refresh = std::make_shared<RouterRefresh>();
    // Generic, because the four providers carry different types; the value is ignored and the
    // snapshot read anew.
    const auto again = [router](const auto&) { router->refresh(); };
    refresh->subscriptions.push_back(container.listen(authTokenProvider, again));
    refresh->subscriptions.push_back(container.listen(serverUrlProvider, again));
    refresh->subscriptions.push_back(container.listen(selectedProfileProvider, again));
    refresh->subscriptions.push_back(container.listen(currentUserProvider, again));
    // This handler holds the subscriptions after the function returns and lets them go with the
    // router, so none calls refresh() on a dead one.
    QObject::connect(router, &QObject::destroyed, [refresh]() mutable { refresh.reset(); });
    return router;
}

ReportNow activeReportNow(ProviderContainer& container)
{
    const auto report = container.read(activePlaybackReportProvider);
    return report ? ReportNow(*report) : ReportNow{};
}

void invalidateCatalogLists(ProviderContainer& container)
{
    // Must stay in scope to the end, so that the invalidations below all fall inside the batch.
    ProviderContainer::Batch batch(container);
    container.invalidate(librarySummariesProvider);
    container.invalidate(libraryProvider);
    container.invalidate(groupedMoviesProvider);
    container.invalidate(tvRecentItemsProvider);
    container.invalidate(tvTopItemsProvider);
    container.invalidate(tvGenreItemsProvider);
    container.invalidate(recentItemsByLibraryProvider);
    container.invalidate(genresProvider);
    container.invalidate(continueWatchingProvider);
    container.invalidate(nextUpProvider);
    container.invalidate(favoritesProvider);
}

} // namespace velmora
