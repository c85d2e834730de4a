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
    if (const auto user = container.read(currentUserProvider))
        session.admin = user->isAdmin();
    return session;
}

// The router re-evaluates when the catalog token, the server address or the
// selected profile changes.
struct RouterRefresh {
    std::vector<Subscription> subscriptions;
};

using Invalidation = std::pair<QString, std::function<void(ProviderContainer&)>>;

const std::vector<Invalidation>& catalogLists()
{
    static const std::vector<Invalidation> lists{
        {"librarySummariesProvider", [](ProviderContainer& c) { c.invalidate(librarySummariesProvider); }},
        {"libraryProvider", [](ProviderContainer& c) { c.invalidate(libraryProvider); }},
        {"groupedMoviesProvider", [](ProviderContainer& c) { c.invalidate(groupedMoviesProvider); }},
        {"tvRecentItemsProvider", [](ProviderContainer& c) { c.invalidate(tvRecentItemsProvider); }},
        {"tvTopItemsProvider", [](ProviderContainer& c) { c.invalidate(tvTopItemsProvider); }},
        {"tvGenreItemsProvider", [](ProviderContainer& c) { c.invalidate(tvGenreItemsProvider); }},
        {"recentItemsByLibraryProvider",
            [](ProviderContainer& c) { c.invalidate(recentItemsByLibraryProvider); }},
        {"genresProvider", [](ProviderContainer& c) { c.invalidate(genresProvider); }},
        {"continueWatchingProvider", [](ProviderContainer& c) { c.invalidate(continueWatchingProvider); }},
        {"nextUpProvider", [](ProviderContainer& c) { c.invalidate(nextUpProvider); }},
        {"favoritesProvider", [](ProviderContainer& c) { c.invalidate(favoritesProvider); }},
    };
    return lists;
}

} // namespace

Router* createRouter(ProviderContainer& container, QObject* parent)
{
    Router::Sources sources;
    sources.session = [&container] { return snapshotOf(container); };
    auto* router = new Router(std::move(sources), parent);
    installRouterNavigation(container, *router);
    auto refresh = std::make_shared<RouterRefresh>();
    const auto again = [router](const auto&) { router->refresh(); };
    refresh->subscriptions.push_back(container.listen(authTokenProvider, again));
    refresh->subscriptions.push_back(container.listen(serverUrlProvider, again));
    refresh->subscriptions.push_back(container.listen(selectedProfileProvider, again));
    refresh->subscriptions.push_back(container.listen(currentUserProvider, again));
    QObject::connect(router, &QObject::destroyed, [refresh]() mutable { refresh.reset(); });
    return router;
}

ReportNow activeReportNow(ProviderContainer& container)
{
    const auto report = container.read(activePlaybackReportProvider);
    return report ? ReportNow(*report) : ReportNow{};
}

QStringList catalogListNames()
{
    QStringList names;
    for (const auto& [name, invalidate] : catalogLists())
        names << name;
    return names;
}

void invalidateCatalogLists(ProviderContainer& container)
{
    ProviderContainer::Batch batch(container);
    for (const auto& [name, invalidate] : catalogLists())
        invalidate(container);
}

} // namespace velmora
