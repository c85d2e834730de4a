/*
 * Maps paths to screens. matchRoute() searches the table for a pattern and extracts the path's
 * parameters; the functions above the table later turn parameters, query and extra into the named
 * inputs a screen receives, when RoutePage::toVariant() calls them.
 */
#include "shell/router_routes.h"

#include "shell/router_args.h"

#include <QUrl>
#include <QUrlQuery>

namespace velmora {

namespace {

// Uses the same test as the redirect: "manage=1" gives true, while a missing or different value
// gives false.
QVariantMap profilesArgs(const RouteInputs& in)
{
    const bool manage = QUrlQuery(in.query).queryItemValue(QStringLiteral("manage"), QUrl::FullyDecoded) ==
        QLatin1String("1");
    return {{QStringLiteral("manage"), manage}};
}

QVariantMap itemArgs(const RouteInputs& in)
{
    return {{QStringLiteral("itemId"), in.params.value(QStringLiteral("id"))}};
}

// value() yields a default LibraryRouteArgs, hence an empty name, if the extra holds another type;
// Router::navigate() refuses such a page beforehand.
QVariantMap libraryArgs(const RouteInputs& in)
{
    return {{QStringLiteral("libraryId"), in.params.value(QStringLiteral("libraryId"))},
        {QStringLiteral("name"), in.extra.value<LibraryRouteArgs>().name}};
}

// The extra goes through unconverted, relying on the router's earlier check that it holds a
// QString.
QVariantMap actorArgs(const RouteInputs& in)
{
    return {{QStringLiteral("name"), in.extra}};
}

QVariantMap seasonArgs(const RouteInputs& in)
{
    return {{QStringLiteral("seasonArgs"), in.extra}};
}

// The path's id is not read: the release is the extra.
QVariantMap upcomingArgs(const RouteInputs& in)
{
    return {{QStringLiteral("release"), in.extra}};
}

QVariantMap playerArgs(const RouteInputs& in)
{
    PlayerRouteArgs args = in.extra.value<PlayerRouteArgs>();
    // A request without a cast reaches the screen as an empty list. Only this copy changes; the
    // page keeps its extra as given.
    if (!args.cast)
        args.cast = QList<CastMember>();
    return {{QStringLiteral("playerArgs"), QVariant::fromValue(args)}};
}

// The result is relative: RoutePage::toVariant() adds the resource root. "/server" skips this
// helper and has an empty screen, which gives an empty source.
QString screen(const char* file)
{
    return QStringLiteral("screens/") + QLatin1String(file);
}

} // namespace

const QList<RouteDefinition>& routeTable()
{
    using E = RouteExtra;
    // Built on the first call and then kept for the life of the process. Matches and stacked pages
    // hold pointers to its entries, so it must stay constant.
    static const QList<RouteDefinition> table = {
        {QStringLiteral("/announcements"), screen("home/AnnouncementsScreen.qml")},
        {QStringLiteral("/splash"), screen("home/SplashScreen.qml")},
        {QStringLiteral("/server"), QString()}, // always redirected away
        {QStringLiteral("/login"), screen("account/LoginScreen.qml")},
        {QStringLiteral("/register"), screen("account/RegisterScreen.qml")},
        {QStringLiteral("/account"), screen("account/AccountScreen.qml")},
        {QStringLiteral("/profiles"), screen("profiles/ProfileSelectionScreen.qml"), E::None, &profilesArgs},
        {QStringLiteral("/"), screen("home/HomeScreen.qml")},
        {QStringLiteral("/library/:libraryId"), screen("catalog/LibraryBrowseScreen.qml"), E::Library,
            &libraryArgs},
        {QStringLiteral("/content-request"), screen("account/ContentRequestScreen.qml")},
        {QStringLiteral("/content-request/mine"), screen("account/MyContentRequestsScreen.qml")},
        {QStringLiteral("/favorites"), screen("catalog/FavoritesScreen.qml")},
        {QStringLiteral("/live-tv"), screen("livetv/LiveTvScreen.qml")},
        {QStringLiteral("/tv/libraries"), screen("home/TvLibrariesScreen.qml")},
        {QStringLiteral("/invoices"), screen("account/InvoicesScreen.qml")},
        {QStringLiteral("/admin"), screen("admin/AdminScreen.qml")},
        {QStringLiteral("/actor"), screen("catalog/ActorFilmographyScreen.qml"), E::ActorName, &actorArgs},
        {QStringLiteral("/season"), screen("catalog/SeasonDetailScreen.qml"), E::Season, &seasonArgs},
        {QStringLiteral("/item/:id"), screen("catalog/ItemDetailScreen.qml"), E::None, &itemArgs},
        {QStringLiteral("/upcoming/:id"), screen("catalog/UpcomingDetailScreen.qml"), E::Upcoming,
            &upcomingArgs},
        {QStringLiteral("/player"), screen("player/PlayerScreen.qml"), E::Player, &playerArgs, false},
    };
    return table;
}

// Compares segment by segment: "/library/42" fits "/library/:libraryId" and yields libraryId =
// "42". The path must come without its query, which would otherwise become part of the last
// segment.
std::optional<RouteMatch> matchRoute(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // "/" splits into one empty segment, on both sides, and so matches itself. "/login/" has two
    // segments and does not match "/login".
    const QStringList segments = path.mid(1).split(QLatin1Char('/'));
    for (const RouteDefinition& route : routeTable()) {
        const QStringList pattern = route.pattern.mid(1).split(QLatin1Char('/'));
        // Equal counts also make it valid to index both lists with i below.
        if (pattern.size() != segments.size())
            continue;
        RouteMatch match{&route, {}};
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            if (pattern[i].startsWith(QLatin1Char(':'))) {
                // An empty parameter is no match, so "/item/" finds no route.
                matches = !segments[i].isEmpty();
                // Decoding comes after the split, so an encoded slash stays inside its parameter:
                // "/item/a%2Fb" gives id "a/b".
                match.params.insert(pattern[i].mid(1), QUrl::fromPercentEncoding(segments[i].toUtf8()));
            } else {
                // Fixed segments are compared undecoded and with case.
                matches = pattern[i] == segments[i];
            }
        }
        // The first fit in table order wins, so a fixed pattern that overlaps one with a parameter
        // has to stand before it.
        if (matches)
            return match;
    }
    return std::nullopt;
}

} // namespace velmora
