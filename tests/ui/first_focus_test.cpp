// Every route's screen opens with the focus on its first stop, before any key
// is pressed: the stop the page names (the live-TV "En direct" tile, the
// content request's field, a library's first title…), else its first tile,
// row, field or primary button. Each page is opened as the router gives it,
// against the scripted server serving a little of everything. A clipping
// grid's first tile, focused, shows its whole ring.
#include "shell/router_args.h"
#include "signed_in_view.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace velmora;
using test::Reply;

namespace {

const char* kItems = R"({"items":[
  {"id":"m1","type":"MOVIE","title":"Le Film","matchStatus":"MATCHED","year":2020},
  {"id":"m2","type":"MOVIE","title":"L'Autre","matchStatus":"MATCHED","year":2021}]})";

const char* kFilm = R"({"id":"m1","type":"MOVIE","title":"Le Film","originalTitle":"Le Film",
"matchStatus":"MATCHED","year":2020,"overview":"Un film.","streamUrl":"/stream/m1","runtimeMinutes":90,
"genres":["Drame"],"cast":[{"name":"Ana Ruiz"}],"isFavorite":false,"isLocked":false})";

const char* kSeries =
    R"({"id":"s1","type":"SERIES","title":"Dark","originalTitle":"Dark","matchStatus":"MATCHED",
"genres":["Drame"],"isFavorite":false,"isLocked":false,"seasons":[{"seasonNumber":1,"episodes":[
{"id":"e1","seasonNumber":1,"episodeNumber":1,"streamUrl":"/stream/e1","name":"Un"},
{"id":"e2","seasonNumber":1,"episodeNumber":2,"streamUrl":"/stream/e2","name":"Deux"},
{"id":"e3","seasonNumber":1,"episodeNumber":3,"streamUrl":"/stream/e3","name":"Trois"}]}]})";

struct Route {
    const char* location;
    const char* firstStop; // objectName of the stop (or of its nearest named ancestor)
};

// The route table's screens, each with the stop it opens on.
const Route kRoutes[] = {
    {"/announcements", "announcement0"},
    {"/login", "loginScreen"},
    {"/register", "registerEmail"},
    {"/account", "appBarBack"}, // never a sign-out
    {"/profiles", "masterTile"},
    {"/", "card_recent_0"},
    {"/library/lib1", "mediaCard"},
    {"/content-request", "contentSearchField"},
    {"/content-request/mine", "myRequest0"},
    {"/favorites", "favoriteFilm0"},
    {"/live-tv", "liveViewTile"},
    {"/tv/libraries", "libraryTile0"}, // where Enter opens, not leaves
    {"/invoices", "invoiceDownload0"},
    {"/admin", "sidebarItem0"}, // the open section's entry
    {"/actor", "mediaCard"},
    {"/item/m1", "playButton"},
    {"/item/s1", "favoriteButton"}, // a series with nothing to resume: its first action
    {"/season", "episodeStop0"},
};

// The page the route table gives for a location, with the inputs the router
// would hand it (redirects aside: each screen is opened as it is).
RoutePage pageFor(const QString& location)
{
    RoutePage page;
    page.location = location;
    page.path = location.section('?', 0, 0);
    page.query = location.section('?', 1);
    const QStringList segments = page.path.split('/');
    for (const RouteDefinition& route : routeTable()) {
        const QStringList pattern = route.pattern.split('/');
        if (pattern.size() != segments.size() || route.screen.isEmpty())
            continue;
        bool matches = true;
        QVariantMap params;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            if (pattern[i].startsWith(':'))
                params.insert(pattern[i].mid(1), segments[i]);
            else
                matches = pattern[i] == segments[i];
        }
        if (!matches)
            continue;
        page.route = &route;
        page.params = params;
        if (route.extra == RouteExtra::Library)
            page.extra = QVariant::fromValue(LibraryRouteArgs{QStringLiteral("Films"), std::nullopt});
        else if (route.extra == RouteExtra::ActorName)
            page.extra = QStringLiteral("Ana Ruiz");
        else if (route.extra == RouteExtra::Season)
            page.extra =
                QVariant::fromValue(test::firstSeasonArgs(QStringLiteral("s1"), QStringLiteral("Dark")));
        return page;
    }
    return page;
}

// Signed in as an administrator, against a server serving every page a little.
class EveryPage : public test::SignedInView {
protected:
    EveryPage()
    {
        server.on("GET", "/api/libraries",
            Reply::json(200, R"({"libraries":[{"id":"lib1","name":"Films","itemCount":2,"movieCount":2}]})"));
        server.on("GET", "/api/library", [](const test::RecordedRequest& request) {
            if (request.query.find("groupCollections") != std::string::npos)
                return Reply::json(200,
                    R"({"tiles":[{"id":"m1","type":"MOVIE","title":"Le Film","matchStatus":"MATCHED"},)"
                    R"({"kind":"collection","id":7,"name":"La Saga","movieIds":["m7","m8"]}]})");
            return Reply::json(200, kItems);
        });
        server.on("GET", "/api/library/m1", Reply::json(200, kFilm));
        server.on("GET", "/api/library/m1/trailer", Reply::json(200, "{}"));
        server.on("GET", "/api/library/s1", Reply::json(200, kSeries));
        server.on("GET", "/api/library/s1/trailer", Reply::json(200, "{}"));
        server.on("GET", "/api/profiles",
            Reply::json(200,
                R"({"agePolicyVersion":1,"profiles":[{"id":"p1","name":"Léa","avatarKey":"moon","isMaster":true}]})"));
        server.on("GET", "/api/profiles/p1/favorites",
            Reply::json(200, R"({"items":[{"kind":"ITEM","id":"m1","type":"MOVIE","title":"Le Film"}]})"));
        server.on("GET", "/api/profiles/p1/continue-watching", Reply::json(200, R"({"items":[]})"));
        server.on("GET", "/api/profiles/p1/next-up", Reply::json(200, R"({"items":[]})"));
        server.on("GET", "/api/upcoming", Reply::json(200, R"({"items":[]})"));
        server.on("GET", "/api/genres", Reply::json(200, R"({"genres":[]})"));
        server.on("GET", "/api/announcements",
            Reply::json(200,
                R"({"announcements":[{"id":"a1","title":"Nouveautés","body":"Trois films."}],)"
                R"("unreadCount":1,"nextOffset":null})"));
        server.on("GET", "/api/tv/guide",
            Reply::json(200,
                R"({"channels":[{"name":"Velmora Info","category":"Actualités","sourceType":"HLS",)"
                R"("sourceUrl":"https://live.example.fr/info/index.m3u8","programs":[]}]})"));
        // The portal: the account, its invoices and the content requests.
        server.on(
            "GET", "/api/mobile/account", Reply::json(200, R"({"email":"lea@example.fr","role":"CLIENT"})"));
        server.on("GET", "/api/mobile/invoices",
            Reply::json(200,
                R"({"invoices":[{"id":"inv1","invoiceNumber":42,"planName":"Premium","amountCents":999,)"
                R"("currency":"EUR","issuedAt":"2025-12-31T23:59:00Z"}]})"));
        server.on("GET", "/api/mobile/requests/mine",
            Reply::json(200,
                R"({"requests":[{"id":"r1","title":"Dune","type":"MOVIE","year":2021,"status":"PENDING",)"
                R"("createdAt":"2025-12-31T23:30:00Z","updatedAt":"2025-12-31T23:30:00Z"}]})"));
        store->entries[QStringLiteral("account_portal_auth_token")] = QStringLiteral("p0rtal");
        signIn(QStringLiteral("ADMIN"));
    }

    // Opens the location's page as the page stack does: the page gets the
    // focus, then nothing else.
    void openPage(const char* location)
    {
        const RoutePage page = pageFor(QString::fromUtf8(location));
        ASSERT_NE(page.route, nullptr) << location;
        const QVariantMap shown = page.toVariant();
        const QString source = shown.value("source").toString();
        ASSERT_FALSE(source.isEmpty()) << location;
        view = std::make_unique<test::QmlView>(
            source.mid(source.indexOf("screens/")), shown.value("args").toMap(), QSize(1280, 720));
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
    }
    bool focusReaches(const char* stop)
    {
        return QTest::qWaitFor([&] { return view->focusedName() == stop; }, 5000);
    }
};

class FirstFocus : public EveryPage, public ::testing::WithParamInterface<Route> { };

TEST_P(FirstFocus, ThePageOpensWithTheFocusOnItsFirstStop)
{
    const Route& route = GetParam();
    ASSERT_NO_FATAL_FAILURE(openPage(route.location));
    EXPECT_TRUE(focusReaches(route.firstStop)) << route.location << ": " << view->focusedName().toStdString();
    QTest::qWait(100);
    EXPECT_EQ(view->focusedName(), route.firstStop) << route.location << ": the focus stays there";
}

// A test name from a location: its path with "_" for every other character.
std::string nameOf(const char* location)
{
    std::string name;
    for (const char c : std::string(location)) {
        if (c == '?')
            break;
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name == "_" ? std::string("home") : name;
}

INSTANTIATE_TEST_SUITE_P(EveryRoute, FirstFocus, ::testing::ValuesIn(kRoutes),
    [](const ::testing::TestParamInfo<Route>& info) { return nameOf(info.param.location); });

// A page whose list came back empty, with the stop it opens on then.
struct EmptyPage {
    const char* location;
    const char* path; // the request its list answers
    const char* answer;
    const char* firstStop;
};

const EmptyPage kEmptyPages[] = {
    // Not the top bar's account button, whose Enter opens its menu.
    {"/invoices", "/api/mobile/invoices", R"({"invoices":[]})", "appBarBack"},
    {"/tv/libraries", "/api/libraries", R"({"libraries":[]})", "backButton"},
};

class FirstFocusWithNothingToList : public EveryPage, public ::testing::WithParamInterface<EmptyPage> { };

TEST_P(FirstFocusWithNothingToList, ThePageOpensOnItsWayBack)
{
    const EmptyPage& page = GetParam();
    server.on("GET", page.path, Reply::json(200, page.answer));
    ASSERT_NO_FATAL_FAILURE(openPage(page.location));
    EXPECT_TRUE(focusReaches(page.firstStop)) << page.location << ": " << view->focusedName().toStdString();
    QTest::qWait(100);
    EXPECT_EQ(view->focusedName(), page.firstStop) << page.location << ": the focus stays there";
}

INSTANTIATE_TEST_SUITE_P(EveryEmptyList, FirstFocusWithNothingToList, ::testing::ValuesIn(kEmptyPages),
    [](const ::testing::TestParamInfo<EmptyPage>& info) { return nameOf(info.param.location); });

// A grid's tile, reached from the page's first stop with Down.
struct GridTile {
    const char* location;
    const char* firstStop;
    int downs;
    const char* tile; // objectName of the focused stop
    const char* ring; // objectName of what draws its ring inside it
};

const GridTile kGridTiles[] = {
    {"/library/lib1", "mediaCard", 0, "mediaCard", "mediaCardBorder"},
    {"/live-tv", "liveViewTile", 2, "channelTile0", "tileRing"},
};

class FocusRingInView : public EveryPage, public ::testing::WithParamInterface<GridTile> { };

// The first tile of a clipping grid, focused, shows its whole ring at its
// grown size: the view that clips it leaves room on the top and the left.
TEST_P(FocusRingInView, TheFirstTilesRingIsNotClipped)
{
    const GridTile& grid = GetParam();
    ASSERT_NO_FATAL_FAILURE(openPage(grid.location));
    ASSERT_TRUE(focusReaches(grid.firstStop)) << grid.location << ": " << view->focusedName().toStdString();
    for (int i = 0; i < grid.downs; ++i)
        view->key(Qt::Key_Down);
    const auto focusedTile = [&]() -> QQuickItem* {
        for (QQuickItem* item = view->focused(); item; item = item->parentItem()) {
            if (item->objectName() == grid.tile)
                return item;
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedTile() != nullptr; }, 5000))
        << grid.location << ": " << view->focusedName().toStdString();
    // The ring as the focused tile shows it now, and the nearest view that
    // clips it: read afresh each time, as the grid may make its tiles again
    // while the test waits.
    const auto shownRect = [&]() -> std::optional<QRectF> {
        QQuickItem* tile = focusedTile();
        if (!tile)
            return std::nullopt;
        QQuickItem* ring = nullptr;
        for (QQuickItem* item : test::allItems(tile)) {
            if (item->objectName() == grid.ring)
                ring = item;
        }
        QQuickItem* clipper = tile->parentItem();
        while (clipper && !clipper->clip())
            clipper = clipper->parentItem();
        if (!ring || !clipper)
            return std::nullopt;
        const QRectF rect = ring->mapRectToItem(clipper, QRectF(0, 0, ring->width(), ring->height()));
        // Once the tile has grown most of the way to its focused size.
        if (rect.height() <= ring->height() * 1.03)
            return std::nullopt;
        return rect;
    };
    std::optional<QRectF> shown;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = shownRect()).has_value(); }, 5000))
        << grid.location << ": no grown ring " << grid.ring << " in a clipping view";
    EXPECT_GE(shown->top(), 0.0) << grid.location;
    EXPECT_GE(shown->left(), 0.0) << grid.location;
    view->screenshot(QStringLiteral("focus_ring_") + QString::fromUtf8(grid.tile));
}

INSTANTIATE_TEST_SUITE_P(ClippingGrids, FocusRingInView, ::testing::ValuesIn(kGridTiles),
    [](const ::testing::TestParamInfo<GridTile>& info) { return nameOf(info.param.location); });

} // namespace
