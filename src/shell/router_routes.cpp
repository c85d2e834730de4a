#include "shell/router_routes.h"

#include <QUrl>

namespace velmora {

const QList<RouteDefinition>& routeTable()
{
    using E = RouteExtra;
    static const QList<RouteDefinition> table = {
        {QStringLiteral("/announcements"), QStringLiteral("AnnouncementsScreen")},
        {QStringLiteral("/splash"), QStringLiteral("SplashScreen")},
        {QStringLiteral("/server"), QString()}, // always redirected away
        {QStringLiteral("/login"), QStringLiteral("LoginScreen")},
        {QStringLiteral("/register"), QStringLiteral("RegisterScreen")},
        {QStringLiteral("/account"), QStringLiteral("AccountScreen")},
        {QStringLiteral("/profiles"), QStringLiteral("ProfileSelectionScreen")},
        {QStringLiteral("/"), QStringLiteral("HomeScreen")},
        {QStringLiteral("/library/:libraryId"), QStringLiteral("LibraryBrowseScreen"), E::Library},
        {QStringLiteral("/content-request"), QStringLiteral("ContentRequestScreen")},
        {QStringLiteral("/content-request/mine"), QStringLiteral("MyContentRequestsScreen")},
        {QStringLiteral("/favorites"), QStringLiteral("FavoritesScreen")},
        {QStringLiteral("/live-tv"), QStringLiteral("LiveTvScreen")},
        {QStringLiteral("/tv/libraries"), QStringLiteral("TvLibrariesScreen")},
        {QStringLiteral("/invoices"), QStringLiteral("InvoicesScreen")},
        {QStringLiteral("/admin"), QStringLiteral("AdminScreen")},
        {QStringLiteral("/actor"), QStringLiteral("ActorFilmographyScreen"), E::ActorName},
        {QStringLiteral("/season"), QStringLiteral("SeasonDetailScreen"), E::Season},
        {QStringLiteral("/item/:id"), QStringLiteral("ItemDetailScreen")},
        {QStringLiteral("/upcoming/:id"), QStringLiteral("UpcomingDetailScreen"), E::Upcoming},
        {QStringLiteral("/player"), QStringLiteral("player/PlayerScreen"), E::Player, false},
    };
    return table;
}

std::optional<RouteMatch> matchRoute(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    for (const RouteDefinition& route : routeTable()) {
        const QStringList pattern = route.pattern.mid(1).split(QLatin1Char('/'));
        if (pattern.size() != segments.size())
            continue;
        RouteMatch match{&route, {}};
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':'))) {
                matches = !segments[i].isEmpty();
                match.params.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            } else {
                matches = pattern[i] == segments[i];
            }
        }
        if (matches)
            return match;
    }
    return std::nullopt;
}

} // namespace velmora
