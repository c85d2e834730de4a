// The console's tracked-series, unmatched and upcoming panels' states against
// a scripted catalog server: ignore and show-again edits, the background
// refresh, what a closed panel leaves alone, the schedule's UTC time and a
// group action stopped at its first failure.
#include "memory_key_store.h"
#include "run_task.h"
#include "screens/admin/admin_tracked_series_panel.h"
#include "screens/admin/admin_unmatched_panel.h"
#include "screens/admin/admin_upcoming_panel.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace velmora;
using namespace std::chrono_literals;
using test::Reply;

// Runs the Qt event loop for up to 5 s until the condition holds, so replies and signals are
// handled while the test waits. The ASSERT inside returns from the enclosing function on a
// timeout, so the macro fits only functions that return void, such as test bodies.
#define WAIT_FOR(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 5000)) << #condition

namespace {

// Four missing episodes in list order: rows 0 to 2 are season 2, row 3 is S03E01. The tests
// address episodes by these positions, so reordering the text changes what they ignore.
const std::string trackedJson =
    R"({"pendingRefresh":0,"series":[{"id":"s1","title":"Lupin","missingEpisodesCount":4,)"
    R"("missingEpisodes":[)"
    R"({"seasonNumber":2,"episodeNumber":1,"airDate":"2026-01-01T00:00:00.000Z"},)"
    R"({"seasonNumber":2,"episodeNumber":2,"airDate":"2026-01-08T00:00:00.000Z"},)"
    R"({"seasonNumber":2,"episodeNumber":3,"airDate":"2026-01-15T00:00:00.000Z"},)"
    R"({"seasonNumber":3,"episodeNumber":1,"name":"Retour","airDate":"2026-02-01T00:00:00.000Z"}]}]})";

class ConsolePanels : public ::testing::Test {
protected:
    // Each test starts from a container whose addresses and key store are replaced before a
    // provider is read.
    ConsolePanels()
    {
        // The first address leads to the scripted server. The second is a fixed local port outside
        // it, so a request sent there would not appear in server.requests().
        overrideServerAddresses(container, server.baseUrl(), QStringLiteral("http://127.0.0.1:9"));
        overrideKeyStore(container, store);
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        // Runs the token read to its end here, after the store holds the token, so a panel does
        // not start with that read still under way.
        test::runTask(container.future(authTokenProvider));
    }

    // Counts the requests recorded so far. The path must match in full, so "ignore" does not count
    // "ignore-season", and the query is a separate field that plays no part.
    int count(const std::string& method, const std::string& path) const
    {
        int n = 0;
        for (const auto& request : server.requests())
            n += request.method == method && request.path == path;
        return n;
    }
    // Same match as count(), in the order the server recorded them. Index 0 exists only once such
    // a request has arrived, so wait for it or assert the size before indexing.
    std::vector<test::RecordedRequest> sent(const std::string& method, const std::string& path) const
    {
        std::vector<test::RecordedRequest> found;
        for (const auto& request : server.requests()) {
            if (request.method == method && request.path == path)
                found.push_back(request);
        }
        return found;
    }

    // Members are destroyed in reverse order: the container and its providers go first, while the
    // store and the server still exist.
    test::ScriptedServer server;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
};

TEST_F(ConsolePanels, IgnoringEpisodesAndSeasonsShortensTheSheetAndThePanel)
{
    server.on("GET", "/api/admin/tracked-series", Reply::json(200, trackedJson));
    server.on("POST", "/api/admin/tracked-series/ignore-season", Reply::empty(204));
    // The single-episode ignore is refused at first; the end of the test scripts it again with a
    // 204.
    server.on("POST", "/api/admin/tracked-series/ignore", Reply::json(500, R"({"error":"boom"})"));
    TrackedSeriesPanelState panel;
    panel.start(container);
    WAIT_FOR(!panel.items()->loading());
    ASSERT_EQ(panel.items()->count(), 1);
    // The answer has pendingRefresh 0, so loading the list starts no background refresh.
    EXPECT_FALSE(panel.refreshing());

    MissingEpisodesSheetState sheet;
    sheet.start(container);
    sheet.setSeries(panel.items()->get(0));
    // The test itself links the two objects. The sheet announces the shortened series and the
    // panel applies it; without this link the panel's row would keep its count of 4.
    QObject::connect(
        &sheet, &MissingEpisodesSheetState::seriesUpdated, &panel, &TrackedSeriesPanelState::applyUpdated);
    QSignalSpy updates(&sheet, &MissingEpisodesSheetState::seriesUpdated);
    QSignalSpy closes(&sheet, &MissingEpisodesSheetState::closeRequested);
    EXPECT_EQ(sheet.countText(), "4 épisodes manquants");

    // A refused ignore changes nothing.
    sheet.ignoreEpisode(3);
    WAIT_FOR(count("POST", "/api/admin/tracked-series/ignore") == 1);
    // The server records the request before the client has handled the 500. Without this pause the
    // checks below could pass simply because the refusal had not arrived yet.
    QTest::qWait(50);
    EXPECT_EQ(updates.count(), 0);
    EXPECT_EQ(sheet.episodes()->count(), 4);
    // Position 3 in the sheet is sent as its season and episode numbers, here S03E01.
    EXPECT_EQ(sent("POST", "/api/admin/tracked-series/ignore")[0].body,
        R"({"mediaItemId":"s1","seasonNumber":3,"episodeNumber":1})");

    // Asked twice while the first runs: one request.
    sheet.ignoreSeason(2);
    sheet.ignoreSeason(2);
    WAIT_FOR(updates.count() == 1);
    // updates.count() reaching 1 means the first answer was handled, and the second call made
    // during that request left no trace on the server.
    ASSERT_EQ(sent("POST", "/api/admin/tracked-series/ignore-season").size(), 1u);
    EXPECT_EQ(sent("POST", "/api/admin/tracked-series/ignore-season")[0].body,
        R"({"mediaItemId":"s1","seasonNumber":2})");
    // Season 2 held three of the four episodes, so 4 - 3 = 1 stays, and the text turns to the
    // singular. One episode is left, so the sheet does not ask to close.
    EXPECT_EQ(sheet.episodes()->count(), 1);
    EXPECT_EQ(sheet.countText(), "1 épisode manquant");
    EXPECT_EQ(closes.count(), 0);
    ASSERT_EQ(panel.items()->count(), 1);
    // The panel's own copy of the series follows through applyUpdated, without a new load.
    EXPECT_EQ(panel.items()->get(0).value<TrackedSeriesItem>().missingEpisodesCount, 1);

    // Ignoring the last one closes the sheet and drops the series.
    server.on("POST", "/api/admin/tracked-series/ignore", Reply::empty(204));
    // S03E01 has moved from position 3 to position 0 now that season 2 is gone.
    sheet.ignoreEpisode(0);
    WAIT_FOR(updates.count() == 2);
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(panel.items()->count(), 0);
}

// The tracked list is empty on purpose: the reload is seen by counting GET requests, not by what
// the list shows.
TEST_F(ConsolePanels, ShowingAgainRemovesTheRowAndReloads)
{
    server.on("GET", "/api/admin/tracked-series", Reply::json(200, R"({"series":[]})"));
    server.on("GET", "/api/admin/tracked-series/ignored",
        Reply::json(200,
            R"({"ignoredEpisodes":[{"id":"x1","mediaItemId":"s1","seriesTitle":"Lupin","seasonNumber":1,)"
            R"("episodeNumber":4,"stillMissing":false}]})"));
    // The first season has no stillMissingCount and reads as complete; the second has 3 and shows
    // that number.
    server.on("GET", "/api/admin/tracked-series/ignored-seasons",
        Reply::json(200,
            R"({"ignoredSeasons":[{"id":"x2","mediaItemId":"s1","seriesTitle":"Lupin","seasonNumber":2},)"
            R"({"id":"x3","mediaItemId":"s2","seriesTitle":"Dark","seasonNumber":1,"stillMissingCount":3}]})"));
    server.on("DELETE", "/api/admin/tracked-series/ignore-season", Reply::empty(204));
    server.on("DELETE", "/api/admin/tracked-series/ignore", Reply::json(500, "{}"));
    TrackedSeriesPanelState panel;
    panel.start(container);
    WAIT_FOR(!panel.items()->loading());
    QSignalSpy ready(&panel, &TrackedSeriesPanelState::ignoredReady);
    panel.showIgnored();
    WAIT_FOR(ready.count() == 1);
    // The total adds both lists: 1 episode + 2 seasons = 3.
    EXPECT_EQ(panel.ignoredTotal(), 3);
    EXPECT_EQ(panel.seasonLine(panel.ignoredSeasons()->get(0)), "Saison 02 · désormais complète");
    EXPECT_EQ(panel.seasonLine(panel.ignoredSeasons()->get(1)), "Saison 01 · 3 épisodes masqués");
    EXPECT_EQ(panel.episodeLine(panel.ignoredEpisodes()->get(0)), "S01E04 · désormais présent");

    panel.unignoreSeason(0);
    // The first GET came from start(), the second from the reload after the accepted DELETE.
    WAIT_FOR(count("GET", "/api/admin/tracked-series") == 2);
    EXPECT_EQ(sent("DELETE", "/api/admin/tracked-series/ignore-season")[0].body,
        R"({"mediaItemId":"s1","seasonNumber":2})");
    EXPECT_EQ(panel.ignoredTotal(), 2);
    // With Lupin's season gone, Dark's row has moved up to position 0, and the total is 1 + 1 = 2.
    EXPECT_EQ(panel.seasonLine(panel.ignoredSeasons()->get(0)), "Saison 01 · 3 épisodes masqués");

    // A refused show-again keeps the row and reloads nothing.
    panel.unignoreEpisode(0);
    WAIT_FOR(count("DELETE", "/api/admin/tracked-series/ignore") == 1);
    // Gives the refusal time to reach the panel before checking that nothing moved.
    QTest::qWait(50);
    EXPECT_EQ(panel.ignoredTotal(), 2);
    EXPECT_EQ(count("GET", "/api/admin/tracked-series"), 2);
}

TEST_F(ConsolePanels, PendingWorkRunsTheBackgroundRefreshThenReloads)
{
    int loads = 0;
    // The first answer reports 2 pending, which sets off the refresh; later loads get the full
    // series, so one row at the end proves that the reload's answer was taken in.
    server.on("GET", "/api/admin/tracked-series", [&](const test::RecordedRequest&) {
        return ++loads == 1 ? Reply::json(200, R"({"pendingRefresh":2,"series":[]})")
                            : Reply::json(200, trackedJson);
    });
    int refreshes = 0;
    // Two rounds: the first leaves 3, so the panel asks again, and the second leaves 0, which ends
    // the loop.
    server.on("POST", "/api/admin/tracked-series/refresh", [&](const test::RecordedRequest&) {
        return Reply::json(
            200, ++refreshes == 1 ? R"({"processed":1,"remaining":3})" : R"({"processed":3,"remaining":0})");
    });
    TrackedSeriesPanelState panel;
    QStringList progress;
    // Notes a text only when it differs from the last one, since the signal may come several times
    // with the same text. Texts outside a refresh are skipped.
    QObject::connect(&panel, &TrackedSeriesPanelState::changed, [&] {
        if (panel.refreshing() && (progress.isEmpty() || progress.last() != panel.progressText()))
            progress << panel.progressText();
    });
    panel.start(container);
    // Both parts are needed: the second load may have been asked for while the refresh is still
    // marked as running.
    WAIT_FOR(loads == 2 && !panel.refreshing());
    // The general text shows before the first answer, then the remaining count of each round, 3
    // and 0.
    EXPECT_EQ(progress, (QStringList{"Actualisation…", "3 restantes…", "0 restantes…"}));
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(panel.items()->count(), 1);
}

TEST_F(ConsolePanels, UnmatchedRefreshInvalidatesOnlyWhileShown)
{
    server.on("GET", "/api/library",
        Reply::json(200,
            R"({"items":[{"id":"i1","type":"MOVIE","title":"Dune","matchStatus":"UNMATCHED","genres":[]},{"id":"i2","type":"SERIES","title":"Dark","matchStatus":"UNMATCHED","genres":[]}]})"));
    server.on("GET", "/api/library/i1",
        Reply::json(200,
            R"({"id":"i1","type":"MOVIE","title":"Dune","originalTitle":"Dune","matchStatus":"MATCHED","genres":[]})"));
    server.on(
        "POST", "/api/items/i1/refresh", Reply::json(200, R"({"item":{"posterUrl":"https://img/p.jpg"}})"));
    server.on("POST", "/api/items/i2/refresh", Reply::json(200, R"({"item":{"posterUrl":null}})"));
    // Keeps a listener on i1's details for the whole test, so that invalidating them shows up as a
    // second GET for that item.
    const auto watching = container.listen(itemDetailProvider(QStringLiteral("i1")), [](const auto&) {});
    WAIT_FOR(count("GET", "/api/library/i1") == 1);

    auto panel = std::make_unique<UnmatchedPanelState>();
    panel->start(container);
    WAIT_FOR(!panel->items()->loading());
    EXPECT_EQ(panel->countText(), "2 titres sans reconnaissance fiable");
    EXPECT_EQ(sent("GET", "/api/library")[0].query, "matchStatus=unmatched");

    panel->refresh(QStringLiteral("i2"));
    // The row is busy as soon as refresh() returns, before an answer can arrive.
    EXPECT_EQ(panel->busyId(), "i2");
    WAIT_FOR(panel->busyId().isEmpty());
    // A null posterUrl means the refresh found no match to show for it: the title stays in the
    // list.
    EXPECT_EQ(panel->items()->count(), 2);

    panel->refresh(QStringLiteral("i1"));
    WAIT_FOR(panel->busyId().isEmpty());
    // A refresh that brings a poster removes the title, so 2 becomes 1, and the watched details
    // are fetched again.
    EXPECT_EQ(panel->countText(), "1 titre sans reconnaissance fiable");
    WAIT_FOR(count("GET", "/api/library/i1") == 2);

    // An answer that comes after the panel closed changes nothing.
    server.on("POST", "/api/items/i2/refresh",
        Reply::json(200, R"({"item":{"posterUrl":"https://img/q.jpg"}})").after(200ms));
    panel->refresh(QStringLiteral("i2"));
    // Waits until the server has the request, so the panel is destroyed while its delayed answer
    // is still to come.
    WAIT_FOR(count("POST", "/api/items/i2/refresh") == 2);
    panel.reset();
    // Longer than the answer's 200 ms delay, so the answer has had time to arrive after the panel
    // is gone.
    QTest::qWait(500);
    EXPECT_EQ(count("GET", "/api/library/i1"), 2);
}

// Adds a panel that starts loading in the constructor, so a test waits for !loading() before it
// reads the lists. The panel is destroyed before the base's container.
class UpcomingPanel : public ConsolePanels {
protected:
    UpcomingPanel()
    {
        // One movie with a date and three episodes of the same season without one. The episodes
        // are the pending part and the movie the scheduled part.
        server.on("GET", "/api/admin/upcoming",
            Reply::json(200,
                R"({"autoPublishNewMedia":false,"items":[)"
                R"({"id":"u1","type":"MOVIE","title":"Dune","status":"UPCOMING","availableAt":"2026-01-10T10:00:00.000Z"},)"
                R"({"id":"a","type":"EPISODE","title":"Lupin","seasonNumber":2,"episodeNumber":1},)"
                R"({"id":"b","type":"EPISODE","title":"Lupin","seasonNumber":2,"episodeNumber":2},)"
                R"({"id":"c","type":"EPISODE","title":"Lupin","seasonNumber":2,"episodeNumber":3}]})"));
        panel.start(container);
    }
    // A load (the first or a reload) is still running.
    bool loading() { return panel.list()->loading() || panel.list()->refreshing(); }
    UpcomingAdminPanelState panel;
};

TEST_F(UpcomingPanel, ScheduleSendsUtcWithMillisecondsThenReloads)
{
    WAIT_FOR(!loading());
    // Three pending releases make a single row, because the Lupin episodes are grouped:
    // pendingCount() counts releases, pending() counts rows.
    ASSERT_EQ(panel.pendingCount(), 3);
    EXPECT_EQ(panel.pending()->count(), 1);
    EXPECT_EQ(panel.scheduled()->count(), 1);
    server.on("PATCH", "/api/admin/upcoming/u1", Reply::empty(204));
    // 20:00 local time is expected as 19:00Z, which holds only where the clock is one hour ahead
    // of UTC in January, as in Paris.
    panel.runAction(QStringLiteral("u1"), QStringLiteral("schedule"),
        QDateTime(QDate(2026, 1, 15), QTime(20, 0), Qt::LocalTime));
    WAIT_FOR(count("GET", "/api/admin/upcoming") == 2 && !loading());
    EXPECT_EQ(sent("PATCH", "/api/admin/upcoming/u1")[0].body,
        R"({"action":"schedule","availableAt":"2026-01-15T19:00:00.000Z"})");
    // A schedule without a date sends nothing.
    panel.runAction(QStringLiteral("u1"), QStringLiteral("schedule"));
    QTest::qWait(50);
    EXPECT_EQ(count("PATCH", "/api/admin/upcoming/u1"), 1);
}

// The releases before the failure keep their change on the server: the
// panel and the viewers' upcoming list reload. A group whose first request
// fails changed nothing, and nothing reloads.
TEST_F(UpcomingPanel, GroupActionStopsAtItsFirstFailureAndShowsWhatWentThrough)
{
    server.on("GET", "/api/upcoming", Reply::json(200, R"({"items":[]})"));
    // The listener keeps the viewers' list in use, so its invalidation leads to a new GET that can
    // be counted.
    auto viewers = container.listen(upcomingReleasesProvider, [](const auto&) {});
    // Both first loads must be over, or the counts of 2 below could not be told apart from a late
    // first load.
    WAIT_FOR(!loading() && count("GET", "/api/upcoming") == 1);
    server.on("PATCH", "/api/admin/upcoming/a", Reply::empty(204));
    server.on("PATCH", "/api/admin/upcoming/b", Reply::json(500, R"({"error":"boom"})"));
    server.on("PATCH", "/api/admin/upcoming/c", Reply::empty(204));
    // Sent in this order: a succeeds, b fails, and c stays unsent although the server would accept
    // it.
    panel.runGroupAction({"a", "b", "c"}, QStringLiteral("hide"));
    WAIT_FOR(count("PATCH", "/api/admin/upcoming/b") == 1);
    WAIT_FOR(count("GET", "/api/admin/upcoming") == 2 && !loading());
    WAIT_FOR(count("GET", "/api/upcoming") == 2);
    EXPECT_EQ(count("PATCH", "/api/admin/upcoming/a"), 1);
    EXPECT_EQ(count("PATCH", "/api/admin/upcoming/c"), 0);
    EXPECT_EQ(sent("PATCH", "/api/admin/upcoming/a")[0].body, R"({"action":"hide"})");

    // Here the first request is the one that fails, so the counts of both lists stay at 2.
    panel.runGroupAction({"b", "c"}, QStringLiteral("hide"));
    WAIT_FOR(count("PATCH", "/api/admin/upcoming/b") == 2);
    // Leaves time for an unwanted request for c or a reload to show up before checking that there
    // is none.
    QTest::qWait(200);
    EXPECT_EQ(count("PATCH", "/api/admin/upcoming/c"), 0);
    EXPECT_EQ(count("GET", "/api/admin/upcoming"), 2);
    EXPECT_EQ(count("GET", "/api/upcoming"), 2);
}

TEST_F(UpcomingPanel, RefusedSwitchGoesBack)
{
    WAIT_FOR(!loading());
    // The delay keeps the save running long enough to look at the switch in between.
    server.on("PATCH", "/api/admin/upcoming", Reply::json(500, R"({"error":"non"})").after(100ms));
    panel.toggleAuto(true);
    // The switch shows the new value at once, before the server answers; the refusal then puts
    // back false, the value from the first load.
    EXPECT_TRUE(panel.autoPublish());
    EXPECT_TRUE(panel.saving());
    WAIT_FOR(!panel.saving());
    EXPECT_FALSE(panel.autoPublish());
    EXPECT_EQ(sent("PATCH", "/api/admin/upcoming")[0].body, R"({"autoPublishNewMedia":true})");
}

} // namespace
