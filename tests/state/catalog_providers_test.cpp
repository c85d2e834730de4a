// The catalog list providers against a scripted server: their conditions, their
// shared keys, the top-items fallback, the recommendations and the reloading
// announcements.

#include "state/catalog_providers.h"

#include "api/http/http_error.h"
#include "api/media_catalog_client.h"
#include "fake_clock.h"
#include "memory_key_store.h"
#include "run_task.h"
#include "scripted_server.h"
#include "state/account_session.h"
#include "state/announcements.h"
#include "state/app_state.h"

#include <QCoreApplication>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace velmora;
using test::RecordedRequest;
using test::Reply;
using test::runTask;

namespace {

// The genres are inserted as raw JSON, so the caller passes a complete array such as ["Drame"],
// brackets and quotes included.
std::string detailJson(const std::string& id, const std::string& genres = "[]")
{
    return R"({"id":")" + id +
        R"(","type":"MOVIE","title":"T","originalTitle":"T","matchStatus":"MATCHED",)" + R"("genres":)" +
        genres + "}";
}

std::string itemJson(const QString& id)
{
    return R"({"id":")" + id.toStdString() + R"(","type":"MOVIE","title":"T","matchStatus":"MATCHED"})";
}

std::string itemsJson(const QStringList& ids)
{
    std::string out = R"({"items":[)";
    // The comma goes in front of each item but the first, so an empty list gives valid JSON too.
    for (int i = 0; i < ids.size(); ++i)
        out += (i ? "," : "") + itemJson(ids[i]);
    return out + "]}";
}

// Fully decoded, so an accented value such as "Comédie" compares as plain text whatever its
// escaping in the URL. An absent parameter gives an empty text; use hasParam to tell the two
// apart.
QString param(const RecordedRequest& request, const QString& name)
{
    return QUrlQuery(QString::fromStdString(request.query)).queryItemValue(name, QUrl::FullyDecoded);
}

bool hasParam(const RecordedRequest& request, const QString& name)
{
    return QUrlQuery(QString::fromStdString(request.query)).hasQueryItem(name);
}

QStringList idsOf(const QList<LibraryItem>& items)
{
    QStringList ids;
    for (const auto& item : items)
        ids.append(item.id);
    return ids;
}

Profile profile(const QString& id)
{
    Profile p;
    p.id = id;
    p.name = QStringLiteral("Léa");
    p.avatarKey = QStringLiteral("fox");
    return p;
}

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of the
// Qt list type, which these macros open when Qt is built with one.
QT_BEGIN_NAMESPACE
void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '"' << list.join(QStringLiteral("\", \"")).toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class CatalogProviders : public ::testing::Test {
public:
    // The overrides are in place before a test reads its first provider. The replies are defaults
    // that a test replaces by registering the same method and path again.
    CatalogProviders()
    {
        overrideServerAddresses(container, server.baseUrl(), QStringLiteral("http://127.0.0.1:9"));
        overrideKeyStore(container, store);
        server.on("GET", "/api/library", Reply::json(200, itemsJson({"x1"})));
        server.on("GET", "/api/library/i1", Reply::json(200, detailJson("i1")));
        server.on("GET", "/api/announcements", Reply::json(200, R"({"announcements":[],"unreadCount":0})"));
    }

    // The token has to be in the store before the provider first reads it, and the wait is needed
    // because a token that is still loading counts as signed out.
    void signIn()
    {
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        runTask(container.future(authTokenProvider));
    }
    // Waits as well, so that tests meet a settled absent token and not one that is loading.
    void signedOut() { runTask(container.future(authTokenProvider)); }
    void select(const QString& id) { container.set(selectedProfileProvider, profile(id)); }

    // Waits for the provider's value; a failed computation is thrown here, which the EXPECT_THROW
    // checks rely on.
    template <class P>
    auto result(const P& provider)
    {
        return runTask(container.future(provider));
    }

    std::vector<RecordedRequest> requestsTo(const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : server.requests()) {
            // The path is compared whole and without the query: "/api/library" matches the lists
            // but not "/api/library/A".
            if (request.path == path)
                found.push_back(request);
        }
        return found;
    }

    test::ScriptedServer server;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    // Declared last and so destroyed first, while the server and the key store its providers use
    // still exist.
    ProviderContainer container;
};

// Each list with its size, read through the container.
using ListSize = std::function<qsizetype(CatalogProviders&)>;
// Hides the item type behind a size, so that lists of different types fit in one table. The
// provider is captured by copy because the function outlives this call.
template <class P>
ListSize sizeOf(P provider)
{
    return [provider](CatalogProviders& t) { return t.result(provider).size(); };
}

// These lists need a selected profile as well as a token; without either they are empty and send
// nothing.
std::vector<std::pair<const char*, ListSize>> profileLists()
{
    return {
        {"favorites", sizeOf(favoritesProvider)},
        {"nextUp", sizeOf(nextUpProvider)},
        {"continueWatching", sizeOf(continueWatchingProvider)},
        {"tvRecommendedItems", sizeOf(tvRecommendedItemsProvider)},
    };
}

// These lists need a token but no profile. A new provider of that sort belongs in this table to be
// covered by the signed-out and loading checks.
std::vector<std::pair<const char*, ListSize>> tokenLists()
{
    return {
        {"profiles", sizeOf(profilesProvider)},
        {"genres", sizeOf(genresProvider)},
        {"librarySummaries", sizeOf(librarySummariesProvider)},
        {"allLibrarySummaries", sizeOf(allLibrarySummariesProvider)},
        {"library", sizeOf(libraryProvider(GetLibraryArgs{.query = QStringLiteral("dune")}))},
        {"groupedMovies",
            sizeOf(groupedMoviesProvider(GroupedMoviesQuery{.libraryId = QStringLiteral("l1")}))},
        {"recentItemsByLibrary", sizeOf(recentItemsByLibraryProvider(QStringLiteral("l1")))},
        {"tvGenreItems", sizeOf(tvGenreItemsProvider(QStringLiteral("Drame")))},
        {"tvTopItems", sizeOf(tvTopItemsProvider)},
        {"tvRecentItems", sizeOf(tvRecentItemsProvider)},
        {"upcomingReleases", sizeOf(upcomingReleasesProvider)},
    };
}

TEST_F(CatalogProviders, SignedOutNothingIsAskedWithoutAToken)
{
    signedOut();
    select(QStringLiteral("p1")); // a profile alone does not lift the token's condition
    for (const auto& [name, size] : tokenLists())
        EXPECT_EQ(size(*this), 0) << name;
    // The profile outlives the token after a 401: its lists ask nothing either.
    for (const auto& [name, size] : profileLists())
        EXPECT_EQ(size(*this), 0) << name;
    container.set(selectedProfileProvider, std::nullopt);
    for (const auto& [name, size] : profileLists())
        EXPECT_EQ(size(*this), 0) << name;

    // No bell reload and no detail without a token.
    const AnnouncementPage page = result(announcementsProvider);
    EXPECT_TRUE(page.announcements.isEmpty());
    EXPECT_EQ(page.unreadCount, 0);
    // A detail has no empty form to fall back on, so without a token it fails where the lists come
    // back empty.
    EXPECT_THROW(result(itemDetailProvider(QStringLiteral("i1"))), std::exception);
    EXPECT_EQ(server.requestCount(), 0u);

    // Signed in, both are asked, with the token.
    runTask(container.notifier(authTokenProvider)->setToken(QStringLiteral("t0k3n")));
    EXPECT_EQ(result(itemDetailProvider(QStringLiteral("i1"))).id, QStringLiteral("i1"));
    result(announcementsProvider);
    ASSERT_EQ(server.requestCount(), 2u);
    for (const auto& request : server.requests())
        EXPECT_EQ(request.header("Authorization"), "Bearer t0k3n") << request.target;
}

TEST_F(CatalogProviders, TokenStillLoadingCountsAsSignedOut)
{
    store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
    // Held before the first read, so the token provider stays loading during the whole loop
    // although a token is stored.
    store->hold();
    for (const auto& [name, size] : tokenLists())
        EXPECT_EQ(size(*this), 0) << name;
    EXPECT_EQ(server.requestCount(), 0u);
    store->release();
}

TEST_F(CatalogProviders, SignedInWithoutProfileAsksLibrariesWithoutProfileId)
{
    signIn();
    for (const auto& [name, size] : profileLists())
        EXPECT_EQ(size(*this), 0) << name;
    EXPECT_EQ(server.requestCount(), 0u);

    // Both providers ask the same path, so the two requests are examined together below.
    result(tvRecentItemsProvider);
    result(libraryProvider(GetLibraryArgs{.libraryId = QStringLiteral("l1")}));
    const auto asked = requestsTo("/api/library");
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& request : asked) {
        EXPECT_FALSE(hasParam(request, "profileId")) << request.target;
        EXPECT_EQ(request.header("Authorization"), "Bearer t0k3n");
    }
}

TEST_F(CatalogProviders, ListsFollowTheSession)
{
    server.on("GET", "/api/profiles/p1/favorites", Reply::json(200, R"({"items":[]})"));
    signIn();
    select(QStringLiteral("p1"));
    result(tvRecentItemsProvider);
    result(favoritesProvider);
    EXPECT_EQ(param(requestsTo("/api/library").at(0), "profileId"), "p1");
    // The lists must become empty without asking the server, so the count taken here has to be
    // unchanged at the end.
    const auto before = server.requestCount();

    // Removing the profile empties the profile lists; signing out the token lists.
    container.set(selectedProfileProvider, std::nullopt);
    EXPECT_EQ(result(favoritesProvider).size(), 0);
    runTask(container.notifier(authTokenProvider)->logout());
    EXPECT_EQ(result(tvRecentItemsProvider).size(), 0);
    EXPECT_EQ(server.requestCount(), before);
}

TEST_F(CatalogProviders, LibraryKeysAreComparedByValue)
{
    const GetLibraryArgs a{.type = QStringLiteral("MOVIE"),
        .libraryId = QStringLiteral("l1"),
        .sort = QStringLiteral("title"),
        .genre = QStringLiteral("Drame")};
    GetLibraryArgs same = a;
    GetLibraryArgs otherSort = a;
    otherSort.sort = QStringLiteral("year");
    GetLibraryArgs emptyActor = a;
    emptyActor.actor = QString(); // an empty text is not none
    EXPECT_EQ(a, same);
    EXPECT_EQ(qHash(a), qHash(same));
    EXPECT_NE(a, otherSort);
    EXPECT_NE(a, emptyActor);
    // Unequal keys may share a hash, so the lookup would work without this. It pins that the hash
    // tells an absent actor from an empty one.
    EXPECT_NE(qHash(a), qHash(emptyActor));

    signIn();
    select(QStringLiteral("p1"));
    // Two views of one key, started together, share the one request.
    auto first = container.future(libraryProvider(a));
    // Created before the first is awaited; otherwise the test would show a reused result and not a
    // shared request in flight.
    auto second = container.future(libraryProvider(same));
    EXPECT_EQ(idsOf(runTask(std::move(first))), QStringList{"x1"});
    EXPECT_EQ(idsOf(runTask(std::move(second))), QStringList{"x1"});
    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests().at(0);
    EXPECT_EQ(param(request, "genre"), "Drame");
    EXPECT_EQ(param(request, "libraryId"), "l1");
    EXPECT_EQ(param(request, "sort"), "title");
    EXPECT_EQ(param(request, "type"), "MOVIE");
    EXPECT_EQ(param(request, "profileId"), "p1");
    // A field left unset in the key is left out of the query, not sent empty.
    EXPECT_FALSE(hasParam(request, "limit"));

    result(libraryProvider(otherSort));
    EXPECT_EQ(server.requestCount(), 2u);

    // Invalidating the family reloads every key it holds.
    container.invalidate(libraryProvider);
    result(libraryProvider(a));
    result(libraryProvider(otherSort));
    // Two requests before the invalidation, then one more for each of the two keys.
    EXPECT_EQ(server.requestCount(), 4u);
}

TEST_F(CatalogProviders, GroupedMoviesQueryKeysAreComparedByValue)
{
    // Grouped movies come from the same path as the plain lists but in another shape, so the
    // default reply is replaced.
    server.on("GET", "/api/library", Reply::json(200, R"({"tiles":[]})"));
    const GroupedMoviesQuery a{.genre = QStringLiteral("Drame"), .libraryId = QStringLiteral("l1")};
    signIn();
    auto first = container.future(groupedMoviesProvider(a));
    // A separate copy, so that sharing the request depends on equal contents and not on the same
    // object.
    auto second = container.future(groupedMoviesProvider(GroupedMoviesQuery(a)));
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(server.requestCount(), 1u);
    result(groupedMoviesProvider(
        GroupedMoviesQuery{.genre = a.genre, .libraryId = a.libraryId, .sort = QStringLiteral("rating")}));
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(param(server.requests().at(1), "sort"), "rating");
}

TEST_F(CatalogProviders, TopItemsFallBackToTheMostRecent)
{
    // Captured by reference in the reply below, so the test can change the server's answer without
    // registering it again.
    bool recentFails = false;
    server.on("GET", "/api/library", [&](const RecordedRequest& request) {
        // The sort by play count is always refused here, which makes the provider send its second
        // request, sorted by "recent".
        if (param(request, "sort") == "playCount")
            return Reply::json(400, R"({"error":"tri inconnu"})");
        return recentFails ? Reply::json(500, "{}") : Reply::json(200, itemsJson({"r1", "r2"}));
    });
    signIn();
    select(QStringLiteral("p1"));
    EXPECT_EQ(idsOf(result(tvTopItemsProvider)), (QStringList{"r1", "r2"}));
    const auto asked = server.requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(param(asked[0], "sort"), "playCount");
    EXPECT_EQ(param(asked[1], "sort"), "recent");
    for (const auto& request : asked) {
        EXPECT_EQ(param(request, "limit"), "10");
        EXPECT_EQ(param(request, "profileId"), "p1");
    }

    // A failing fallback is the provider's error.
    recentFails = true;
    container.invalidate(tvTopItemsProvider);
    EXPECT_THROW(result(tvTopItemsProvider), http::HttpException);

    // A computation discarded while its first request is in flight sends no fallback.
    recentFails = false;
    server.clearRequests();
    // Keeps the provider watched, so that the invalidation and the change of profile below restart
    // it without a read.
    Subscription view = container.listen(tvTopItemsProvider, [](const auto&) {});
    container.invalidate(tvTopItemsProvider);
    // Discards the computation started for p1 while its "playCount" request is in flight. Its
    // refusal must not lead to a "recent p1" request.
    select(QStringLiteral("p2"));
    EXPECT_EQ(idsOf(result(tvTopItemsProvider)), (QStringList{"r1", "r2"}));
    // Gives a wrongly sent fallback the chance to arrive before the requests are listed.
    settle();
    QStringList sent;
    for (const auto& request : server.requests())
        sent << param(request, "sort") + " " + param(request, "profileId");
    // The requests of the two computations overlap, so their order of arrival is not fixed.
    sent.sort();
    EXPECT_EQ(sent, (QStringList{"playCount p1", "playCount p2", "recent p2"}));
}

TEST_F(CatalogProviders, RecommendationsFollowTheFirstGenresOfTheFirstTitles)
{
    server.on("GET", "/api/profiles/p1/continue-watching",
        Reply::json(200,
            R"({"items":[)"
            R"({"id":"A","type":"MOVIE","title":"A","positionSeconds":5},)"
            R"({"id":"B","type":"MOVIE","title":"B","positionSeconds":5},)"
            R"({"id":"C","type":"MOVIE","title":"C","positionSeconds":5},)"
            R"({"id":"D","type":"MOVIE","title":"D","positionSeconds":5}]})"));
    const auto detail = [](const char* id, const char* genres) {
        return Reply::json(200, detailJson(id, genres));
    };
    server.on("GET", "/api/library/A", detail("A", R"(["Drame","Comédie"])"));
    server.on("GET", "/api/library/B", detail("B", R"(["Drame","Thriller"])"));
    server.on("GET", "/api/library/C", detail("C", R"(["Action"])"));
    // The fourth title is beyond the three that are looked at: its detail must not be asked, nor
    // its genre.
    server.on("GET", "/api/library/D", detail("D", R"(["Western"])"));
    QStringList many;
    // More than the 20 items the result may hold. The scripted reply ignores the requested limit,
    // so the cut seen below is made by the provider.
    for (int i = 1; i <= 25; ++i)
        many.append(QStringLiteral("y%1").arg(i));
    server.on("GET", "/api/library", [&](const RecordedRequest& request) {
        const QString genre = param(request, "genre");
        if (genre == "Drame")
            return Reply::json(200, itemsJson({"A", "x1", "x2"}));
        if (genre == "Comédie")
            return Reply::json(200, itemsJson({"x1", "x3", "B"}));
        return Reply::json(200, itemsJson(many));
    });
    signIn();
    select(QStringLiteral("p1"));

    const QList<LibraryItem> items = result(tvRecommendedItemsProvider);
    // "Drame" gives A, x1, x2 and "Comédie" gives x1, x3, B. A and B are already being watched and
    // the second x1 is a duplicate, which leaves three.
    QStringList expected{"x1", "x2", "x3"};
    // "Thriller" fills the rest: 3 + 17 = 20.
    expected += many.mid(0, 17);
    EXPECT_EQ(idsOf(items), expected);

    QStringList asked;
    for (const auto& request : server.requests()) {
        if (request.path == "/api/library")
            asked.append(QStringLiteral("genre ") + param(request, "genre"));
        else
            asked.append(QString::fromStdString(request.path));
        // This one request carries the profile in its path, the others in the query.
        if (request.path != "/api/profiles/p1/continue-watching") {
            EXPECT_EQ(param(request, "profileId"), "p1") << request.target;
        }
    }
    // The genres are taken in order of appearance without repeats: Drame, Comédie, Thriller,
    // Action. The first three are asked, so "Action" is not.
    EXPECT_EQ(asked,
        (QStringList{"/api/profiles/p1/continue-watching", "/api/library/A", "/api/library/B",
            "/api/library/C", "genre Drame", "genre Comédie", "genre Thriller"}));
    for (const auto& request : requestsTo("/api/library")) {
        EXPECT_EQ(param(request, "sort"), "rating");
        EXPECT_EQ(param(request, "limit"), "20");
    }
}

TEST_F(CatalogProviders, RecommendationsSkipFailuresAndFailWithTheirSource)
{
    server.on("GET", "/api/profiles/p1/continue-watching",
        Reply::json(200,
            R"({"items":[{"id":"A","type":"MOVIE","title":"A","positionSeconds":5},)"
            R"({"id":"B","type":"MOVIE","title":"B","positionSeconds":5}]})"));
    server.on("GET", "/api/library/A", Reply::json(500, "{}"));
    server.on("GET", "/api/library/B", Reply::json(200, detailJson("B", R"(["Drame","Thriller"])")));
    server.on("GET", "/api/library", [](const RecordedRequest& request) {
        return param(request, "genre") == "Drame" ? Reply::json(503, "{}")
                                                  : Reply::json(200, itemsJson({"t1"}));
    });
    signIn();
    select(QStringLiteral("p1"));
    // A's detail fails, so the genres come from B alone; the "Drame" list fails too, and t1 from
    // "Thriller" is what remains.
    EXPECT_EQ(idsOf(result(tvRecommendedItemsProvider)), QStringList{"t1"});

    server.on("GET", "/api/profiles/p1/continue-watching", Reply::json(500, "{}"));
    // Invalidating the source is enough, because the recommendations follow it. Its failure is not
    // skipped like that of a detail or a genre but becomes their own.
    container.invalidate(continueWatchingProvider);
    EXPECT_THROW(result(tvRecommendedItemsProvider), http::HttpException);
}

// "Déconnexion" while home and the bell watch their lists: nothing is asked
// without a token, and a 401 to a request made before the sign-out neither
// reports an interrupted session nor ends it a second time.
TEST_F(CatalogProviders, ASignOutAsksNothingWithoutATokenAndEndsTheSessionOnce)
{
    for (const char* path :
        {"/api/profiles/p1/continue-watching", "/api/profiles/p1/next-up", "/api/profiles/p1/favorites"})
        server.on("GET", path, Reply::json(200, R"({"items":[]})"));
    server.on("GET", "/api/libraries", Reply::json(401, R"({"error":"expired"})"));
    signIn();
    select(QStringLiteral("p1"));
    std::vector<Subscription> watched;
    // Waits for the first result of each list, so that all are loaded and watched when the
    // sign-out begins.
    const auto keep = [&](const auto& provider) {
        watched.push_back(container.listen(provider, [](const auto&) {}));
        result(provider);
    };
    keep(announcementsProvider);
    keep(continueWatchingProvider);
    keep(nextUpProvider);
    keep(favoritesProvider);
    keep(tvRecentItemsProvider);
    keep(tvTopItemsProvider);
    keep(itemDetailProvider(QStringLiteral("i1")));
    // Taken while signed in, so the request below goes out with the token of the session that is
    // ending.
    const auto client = container.read(clientProvider);

    // The key store answers slowly: a 401 arrives while the sign-out runs.
    store->hold();
    bool done = false;
    // The lambda is a temporary that dies at the end of this statement while its coroutine is
    // still suspended. It therefore captures nothing and takes references to objects that live
    // until the end of the test.
    auto signingOut = [](ProviderContainer& c, bool& done) -> QCoro::Task<> {
        co_await signOut(c);
        done = true;
    }(container, done);
    // The sign-out is waiting for the held store, so this 401 arrives in the middle of it.
    EXPECT_THROW(runTask(client->getLibrarySummaries()), http::HttpException);
    store->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    settle();
    EXPECT_FALSE(container.read(logoutMessageProvider)) << "the user signed out, nothing was interrupted";
    EXPECT_FALSE(container.read(authTokenProvider).data());
    // Ending the session removes the token from the store, so a second removal would show that the
    // 401 ended it again.
    int removes = 0;
    for (const QString& operation : store->operations)
        removes += operation == QStringLiteral("remove:media_catalog_auth_token") ? 1 : 0;
    EXPECT_EQ(removes, 1) << store->operations.join(' ').toStdString();

    for (const auto& request : server.requests())
        EXPECT_TRUE(request.hasHeader("Authorization")) << "sent without a token: " << request.target;
}

TEST_F(CatalogProviders, AnnouncementsReloadEveryMinuteWhileWatched)
{
    // Dies before the fixture's container, so the view is dropped and its timer gone before the
    // test ends.
    test::FakeClock clock;
    signIn();
    int pages = 0;
    Subscription view = container.listen(announcementsProvider, [&](const AsyncValue<AnnouncementPage>& v) {
        // During a reload the kind stays Data with the old page, so without the second condition
        // each reload would be counted twice.
        if (v.kind() == AsyncValue<AnnouncementPage>::Kind::Data && !v.isLoading())
            ++pages;
    });
    result(announcementsProvider);
    EXPECT_EQ(server.requestCount(), 1u);
    for (int minute = 1; minute <= 3; ++minute) {
        clock.advance(60'000);
        // Waits for the reload to be answered before the next minute, so the total is 2, 3 and
        // then 4 requests.
        result(announcementsProvider);
        EXPECT_EQ(server.requestCount(), 1u + minute);
    }
    // The first page and three reloads.
    EXPECT_EQ(pages, 4);

    view.reset();
    settle();
    EXPECT_FALSE(container.contains(announcementsProvider));
    EXPECT_EQ(clock.activeTimers(), 0);
    clock.advance(180'000);
    settle();
    // Three more minutes add nothing, because the timer went with the provider.
    EXPECT_EQ(server.requestCount(), 4u);
    const auto last = server.requests().back();
    EXPECT_EQ(last.target, "/api/announcements?offset=0");
}

TEST_F(CatalogProviders, ReportSlotHoldsTheFunctionOrNone)
{
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
    int reports = 0;
    container.set(activePlaybackReportProvider, ReportNow([&]() -> QCoro::Task<> {
        ++reports;
        co_return;
    }));
    // This copy keeps the function object alive while its coroutine runs, since the body reaches
    // the counter through the capture.
    auto report = container.read(activePlaybackReportProvider);
    ASSERT_TRUE(report.has_value());
    runTask((*report)());
    EXPECT_EQ(reports, 1);
    container.set(activePlaybackReportProvider, std::nullopt);
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
}

} // namespace
