// The episode navigation on a scripted engine and a fake clock, against the
// scripted catalog server: chapters and the intro window, the next-episode
// card, the moves between episodes, one change at a time and the end.
#include "player/episode_navigation.h"
#include "player_fixture.h"

#include "held_answer.h"
#include "log_capture.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace velmora;
using platform::EngineTrack;
using player::Chapter;
using test::FakeVideoEngine;
using test::PlayerFeatures;
using test::PlayerPartsAlone;
using test::Reply;

namespace {

TEST_F(PlayerFeatures, ServerChaptersComeFirst)
{
    // The answer must be in place before open, which starts the session that asks for it.
    server.on("GET", "/api/chapters/episode/ep1",
        Reply::json(
            200, R"({"chapters":[{"title":"Intro","startMs":0},{"title":"Épisode","startMs":95000}]})"));
    test::LogCapture log;
    auto& s = open(series(0));
    // The engine offers a chapter of its own, which must stay unread: the server's list has two
    // entries, this one has one.
    engine->chapterText = QStringLiteral(R"([{"time":1,"title":"mpv"}])");
    ASSERT_TRUE(waitFor([&] { return s.episodes.chapters().size() == 2; }));
    // Longer than the 3,400 ms within which the engine attempts are over in the next test, so a
    // fallback started by mistake would show in chapterReads.
    advance(4000);
    EXPECT_EQ(s.episodes.chapters()[1], (Chapter{"Épisode", 95'000}));
    EXPECT_EQ(engine->chapterReads, 0);
    EXPECT_TRUE(log.lines.contains("[chapters] API: 2 chapitre(s) chargé(s)"))
        << log.lines.join('\n').toStdString();

    // The intro window follows the position; the button's seek clears it.
    engine->setPosition(10'000);
    // At 10,000 ms the position lies in the "Intro" chapter, from 0 to 95,000, so the target is
    // the start of the chapter after it.
    EXPECT_EQ(s.episodes.introSkipTarget(), 95'000);
    s.episodes.skipIntro();
    // The target goes at once, before the engine has moved; the seek itself is looked for after
    // pump.
    EXPECT_FALSE(s.episodes.hasIntroTarget());
    pump();
    EXPECT_EQ(engine->calls.last(), "seek:95000");
}

// An empty list from the engine is not final: it is read again, three times in all, before the
// search is given up.
TEST_F(PlayerFeatures, EngineChaptersAfterAnEmptyAnswerTriedThreeTimes)
{
    test::LogCapture log;
    auto& s = open(film());
    engine->chapterText = QStringLiteral("[]");
    ASSERT_TRUE(waitFor([&] { return log.lines.contains("[chapters] API vide, tentative mpv différée"); }));
    const qint64 from = clock.elapsedMs();
    // Stays -1 if the closing line never comes within 100 steps of 50 ms, and the lower bound
    // below then fails.
    qint64 finalAt = -1;
    for (int i = 0; i < 100 && finalAt < 0; ++i) {
        advance(50);
        if (log.lines.contains("[chapters] aucun chapitre exploitable"))
            finalAt = clock.elapsedMs() - from;
    }
    EXPECT_EQ(engine->chapterReads, 3);
    // The time is seen in steps of 50 ms, so the bounds leave one step of room around the end of
    // the last attempt.
    EXPECT_GE(finalAt, 3350);
    EXPECT_LE(finalAt, 3400);
    EXPECT_TRUE(s.episodes.chapters().isEmpty());
}

// Text that cannot be parsed costs one attempt and does not end the search: a later attempt still
// finds the chapters.
TEST_F(PlayerFeatures, EngineChaptersAfterAMalformedAttempt)
{
    test::LogCapture log;
    auto& s = open(film());
    engine->chapterText = QStringLiteral("{oops");
    ASSERT_TRUE(waitFor([&] { return log.lines.contains("[chapters] API vide, tentative mpv différée"); }));
    advance(400);
    // Replaced after the first attempt has failed, for a later one to read. The second chapter has
    // no title and still counts.
    engine->chapterText = QStringLiteral(R"([{"time":12.3456,"title":"Intro"},{"time":60}])");
    advance(1000);
    ASSERT_EQ(s.episodes.chapters().size(), 2);
    // The engine gives seconds: 12.3456 s is 12,345.6 ms, rounded to 12,346. Cutting off the
    // fraction would give 12,345.
    EXPECT_EQ(s.episodes.chapters()[0].startMs, 12'346);
    EXPECT_EQ(log.lines.filter("[chapters] mpv tentative échouée: ").size(), 1);
    EXPECT_TRUE(log.lines.contains("[chapters] mpv: 2 chapitre(s) chargé(s)"));
    // A film never offers skip-intro.
    engine->setPosition(20'000);
    EXPECT_FALSE(s.episodes.hasIntroTarget());
}

// Near the end, the position and the engine's completed signal can both ask for the next episode.
// The two together must give one navigation, one progress report and one stop.
TEST_F(PlayerFeatures, CompletedSignalAndEndByPositionOpenTheNextEpisodeOnce)
{
    auto& s = open(series(0));
    engine->setPosition(50'000);
    EXPECT_TRUE(s.episodes.nextCardShown());
    engine->setPosition(59'800);
    engine->complete();
    ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
    // Leaves time for a second change to appear before the list is compared.
    advance(500);
    EXPECT_EQ(navigation->changes, QStringList{"replace /player"});
    EXPECT_EQ(count("POST", "/api/profiles/p1/progress"), 1);
    // An episode that ran to its end is reported and not removed, unlike the manual skip in
    // PreviousEpisodeIsAManualSkip.
    EXPECT_EQ(count("DELETE", "/api/profiles/p1/progress"), 0);
    const auto next = navigation->extras[0].value<PlayerRouteArgs>();
    EXPECT_EQ(next.title, "Série — S01E02 Nom 2");
    EXPECT_EQ(next.episodeId, "ep2");
    EXPECT_EQ(next.episodeIndex, 1);
    EXPECT_EQ(next.streamUrl, "/api/stream/ep2");
    EXPECT_EQ(next.seriesId, "series-1");
    EXPECT_FALSE(next.mediaItemId);
    // No start position is handed over, so the place reached in the old episode does not leak into
    // the next one.
    EXPECT_FALSE(next.startPositionSeconds);
    EXPECT_EQ(engine->count("stop"), 1);
}

TEST_F(PlayerFeatures, CardHidesAwayFromTheEndAndItsActionRemovesThenReports)
{
    auto& s = open(series(1));
    engine->setPosition(50'000);
    EXPECT_TRUE(s.episodes.nextCardShown());
    // Works out to 40,000 ms, outside the card's window, while 50,000 was inside it.
    engine->setPosition(60'000 - 120'000 + 100'000); // back well before the end
    EXPECT_FALSE(s.episodes.nextCardShown());
    engine->setPosition(52'000);
    s.episodes.openNextEpisode();
    ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
    // The card's action sends both requests, where the natural end sends the report alone and the
    // manual skip the removal alone.
    EXPECT_EQ(count("DELETE", "/api/profiles/p1/progress"), 1);
    EXPECT_EQ(count("POST", "/api/profiles/p1/progress"), 1);
    EXPECT_EQ(navigation->extras[0].value<PlayerRouteArgs>().episodeId, "ep3");
}

// Going back removes the episode being left from the progress list and reports nothing, even at
// 30,000 ms into it.
TEST_F(PlayerFeatures, PreviousEpisodeIsAManualSkip)
{
    {
        auto& first = open(series(0));
        EXPECT_FALSE(first.episodes.hasPrevious());
    }
    test::LogCapture log;
    auto& s = open(series(1));
    engine->setPosition(30'000);
    ASSERT_TRUE(s.episodes.hasPrevious());
    s.episodes.previousEpisode();
    ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
    EXPECT_EQ(count("POST", "/api/profiles/p1/progress"), 0);
    // An assertion, so that the loop below is sure to meet a removal to check.
    ASSERT_EQ(count("DELETE", "/api/profiles/p1/progress"), 1);
    for (const auto& r : server.requests()) {
        if (r.method == "DELETE") {
            // The removal names the episode left, ep2, not ep1, which opens next.
            EXPECT_EQ(r.query, "episodeId=ep2");
        }
    }
    EXPECT_TRUE(log.lines.contains("[player][manual-skip] épisode retiré de Continuer à regarder: ep2"));
    const auto previous = navigation->extras[0].value<PlayerRouteArgs>();
    EXPECT_EQ(previous.episodeId, "ep1");
    EXPECT_FALSE(previous.startPositionSeconds);
}

// Without a next episode, the completed signal leads to the series page and the session closes.
TEST_F(PlayerFeatures, LastEpisodeEndsOnTheSeriesPage)
{
    auto& s = open(series(2));
    EXPECT_FALSE(s.episodes.hasNext());
    engine->setPosition(55'000);
    // The first episode shows its card from 50,000 on; here there is nothing to offer, so 55,000
    // shows none.
    EXPECT_FALSE(s.episodes.nextCardShown());
    engine->setPosition(59'900);
    advance(200);
    EXPECT_TRUE(navigation->changes.isEmpty()); // no end by position without a next episode
    // The signal comes twice and must still give one navigation and one report.
    engine->complete();
    engine->complete();
    ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
    advance(200);
    EXPECT_EQ(navigation->changes, QStringList{"replace /item/series-1"});
    EXPECT_EQ(count("POST", "/api/profiles/p1/progress"), 1);
    EXPECT_TRUE(s.session.isClosing());
    // Going to the series page does not stop the engine here, whereas a change of episode stops it
    // once.
    EXPECT_EQ(engine->count("stop"), 0);
    EXPECT_TRUE(windows.full);
}

// ---- one change at a time, the close first, the end, the busy ring ----

TEST_F(PlayerFeatures, OneEpisodeChangeAtATime)
{
    // Each case makes its requests back to back, with no wait between them, so the later ones
    // arrive while the first change is still under way.
    const struct {
        const char* name;
        std::function<void(test::PlayerParts&, FakeVideoEngine&)> asks;
    } cases[] = {
        {"the button twice",
            [](test::PlayerParts& s, FakeVideoEngine&) {
                s.episodes.nextEpisode();
                s.episodes.nextEpisode();
            }},
        {"the card twice",
            [](test::PlayerParts& s, FakeVideoEngine&) {
                s.episodes.openNextEpisode();
                s.episodes.openNextEpisode();
            }},
        {"the card then the button",
            [](test::PlayerParts& s, FakeVideoEngine&) {
                s.episodes.openNextEpisode();
                s.episodes.nextEpisode();
            }},
        {"the button then the end",
            [](test::PlayerParts& s, FakeVideoEngine& e) {
                s.episodes.nextEpisode();
                // The skip has already begun, so neither this position nor the signal after it may
                // start a second change.
                e.setPosition(59'900);
                e.complete();
            }},
        {"the end then the button",
            [](test::PlayerParts& s, FakeVideoEngine& e) {
                e.setPosition(59'900);
                s.episodes.nextEpisode();
                s.episodes.openNextEpisode();
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The navigation record is shared by all cases: without clearing it, the wait below would
        // be met by the previous case's change.
        navigation->changes.clear();
        navigation->extras.clear();
        auto& s = open(series(0));
        engine->setPosition(52'000);
        c.asks(s, *engine);
        ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
        // The fake clock, real time and the pending events each get a turn, so that a second
        // change has had its chance before the count.
        advance(500);
        QTest::qWait(100);
        pump();
        EXPECT_EQ(navigation->changes, QStringList{"replace /player"});
        EXPECT_EQ(engine->count("stop"), 1);
        // The guard is still up after the navigation, so a late request would be refused as well.
        EXPECT_TRUE(s.episodes.changingEpisode());
    }
}

TEST_F(PlayerFeatures, TheEndGoesBackToTheItemPageBelowInsteadOfACopy)
{
    // The item's page is looked for at any depth below the player: from the season page,
    // "/item/series-1" is second and is still popped to. Another film's page does not count, and
    // the item's page then replaces the player.
    const struct {
        const char* startedFrom;
        QStringList below; // the nearest first
        bool film;
        QStringList changes;
    } cases[] = {
        {"home", {"/"}, true, {"replace /item/film-a"}},
        {"the film's page", {"/item/film-a", "/"}, true, {"popTo /item/film-a"}},
        {"another film's page", {"/item/film-b", "/"}, true, {"replace /item/film-a"}},
        {"the search results", {"/library/films", "/"}, true, {"replace /item/film-a"}},
        {"nothing below", {}, true, {"replace /item/film-a"}},
        {"the series page", {"/item/series-1", "/"}, false, {"popTo /item/series-1"}},
        {"the season page", {"/season", "/item/series-1", "/"}, false, {"popTo /item/series-1"}},
        {"the season page, opened from the search results", {"/season", "/library/series", "/"}, false,
            {"replace /item/series-1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startedFrom);
        navigation->changes.clear();
        navigation->below = c.below;
        // The series case plays the last episode, since an earlier one would open the next instead
        // of ending on a page.
        auto& s = open(c.film ? film() : series(2));
        engine->setPosition(59'000);
        engine->complete();
        ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
        EXPECT_EQ(navigation->changes, c.changes);
        EXPECT_TRUE(s.session.isClosing());
    }
}

TEST_F(PlayerPartsAlone, ChaptersAreAListModelWithTheirLabelAndTime)
{
    server.on("GET", "/api/chapters/episode/ep1",
        Reply::json(
            200, R"({"chapters":[{"title":"Intro","startMs":0},{"title":"Épisode","startMs":95000}]})"));
    EpisodeNavigation episodes;
    // Attached while the model is still empty, so it watches the chapters arrive and aborts on a
    // wrong model signal.
    QAbstractItemModelTester tester(
        episodes.chapterModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto session = openSession(series(0), &episodes);
    ASSERT_TRUE(waitFor([&] { return episodes.chapterModel()->count() == 2; }));
    RecordListModel* model = episodes.chapterModel();
    // Roles are looked up by name, so the test does not depend on their numbers.
    const auto role = [&](const QByteArray& name) { return model->roleNames().key(name); };
    EXPECT_EQ(model->data(model->index(1), role("label")).toString(), "Épisode");
    // 95,000 ms is 95 s, one minute and 35 seconds.
    EXPECT_EQ(model->data(model->index(1), role("timeText")).toString(), "1:35");
    EXPECT_EQ(model->data(model->index(1), role("startMs")).toLongLong(), 95'000);
    EXPECT_EQ((Chapter{QString(), 5000}).label(), "0:05"); // untitled: its time

    // The marks follow the session's duration; a chapter chosen seeks there.
    PlayerControls controls;
    controls.setSession(session.get());
    EXPECT_DOUBLE_EQ(controls.chapterMarkX(600, 30'000), *player::chapterMarkX(600, 30'000, 60'000));
    // The index is the row in the model; row 1 starts at 95,000. That lies past the 60,000 ms
    // duration used above, and the seek still carries the chapter's own start.
    episodes.chooseChapter(1);
    pump();
    EXPECT_EQ(engine->calls.last(), "seek:95000");
}

TEST_F(PlayerPartsAlone, AnEpisodeChangeWhoseSessionWentMeanwhileChangesNothing)
{
    // Holds back the answer to the removal, which keeps the change half done until release is
    // called.
    test::HeldAnswer removal(Reply::empty(204));
    server.on("DELETE", "/api/profiles/p1/progress", removal.handler());
    auto session = openSession(series(0));
    EpisodeNavigation episodes;
    episodes.setSession(session.get());
    episodes.nextEpisode(); // a manual skip: the removal first
    // The session may go only once the server has the request; earlier, the test would not reach
    // the half-done change.
    ASSERT_TRUE(waitFor([&] { return removal.waiting() == 1; }));
    session.reset();
    // The navigation outlives its session and must answer as if it had none.
    EXPECT_FALSE(episodes.hasNext());
    removal.release();
    // Real time for the released answer to arrive, then fake time for whatever it might have set
    // off.
    QTest::qWait(200);
    advance(500);
    EXPECT_TRUE(navigation->changes.isEmpty()) << navigation->changes.join(' ').toStdString();
}

} // namespace
