// The player session on a scripted engine and a fake clock, reporting to a
// scripted catalog server: which positions are reported, how the resume is
// confirmed, which tracks are chosen, and what close and dispose leave behind.
#include "player/player_state.h"
#include "player_parts.h"

#include "fake_clock.h"
#include "fake_video_engine.h"
#include "log_capture.h"
#include "memory_key_store.h"
#include "platform/system_volume.h"
#include "platform/window_manager.h"
#include "run_task.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "api/media_catalog_client.h"
#include "state/provider_container.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using platform::EngineTrack;
using test::FakeVideoEngine;
using test::Reply;

namespace {

// Keeps each full-screen change in order as "full" or "window", so a test can check both that the
// player went full screen and that it came back exactly once. The other calls do nothing.
class FakeWindowManager final : public platform::WindowManager {
public:
    void setFullScreen(bool on) override
    {
        calls << (on ? QStringLiteral("full") : QStringLiteral("window"));
        full = on;
    }
    bool isFullScreen() const override { return full; }
    void setPreventClose(bool) override { }
    bool isPreventClose() const override { return false; }
    void destroyWindow() override { }
    QStringList calls;
    bool full = false;
};

// A fixed system volume: it reads 0.42 whatever is set, which the controls show as 42.0. Only the
// display suppression is remembered, for the test to read back.
class FakeVolume final : public platform::SystemVolume {
public:
    bool isAvailable() override { return true; }
    double volume() override { return 0.42; }
    void setVolume(double) override { }
    void setSystemDisplaySuppressed(bool on) override { suppressed = on; }
    bool suppressed = false;
};

// Takes the language before the title, while EngineTrack holds the title before the language. The
// swap happens here, so the rows below read as id, language, title.
EngineTrack track(const QString& id, std::optional<QString> lang, std::optional<QString> title = std::nullopt)
{
    return EngineTrack{id, std::move(title), std::move(lang)};
}

// The world around a player: a real HTTP server with scripted answers, a container with a
// signed-in profile, and a clock that moves only when a test advances it. Two kinds of time
// therefore run side by side: ticks, resume checks and bounds follow the fake clock through
// advance(), while requests need real time and are waited for with qWaitFor. A test of a report
// usually needs both, first the clock to cause it, then a wait for it to arrive.
class PlayerSession : public ::testing::Test {
public:
    PlayerSession()
    {
        // Kept so that the destructor can put the process environment back for the tests that
        // follow.
        previousUrl_ = qgetenv("VELMORA_CATALOG_URL");
        qputenv("VELMORA_CATALOG_URL", server.baseUrl().toUtf8());
        overrideKeyStore(container, store);
        ProviderContainer::setInstance(&container);
        container.set(navigationProvider, std::static_pointer_cast<Navigation>(navigation));
        platform::WindowManager::setInstance(&windows);
        platform::SystemVolume::setInstance(volume);
        // Reports succeed by default. A test that needs a slow or silent server scripts the same
        // path again before it opens the player.
        server.on("POST", "/api/profiles/p1/progress", Reply::empty(204));
        // The token has to be in the store before the provider is run to its end on the next line,
        // so that it is already known when a player builds its stream URL.
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        test::runTask(container.future(authTokenProvider));
        // The id p1 is part of the path the reports are posted to, so it must agree with the route
        // scripted above and with the filter in reports().
        Profile profile;
        profile.id = QStringLiteral("p1");
        profile.name = QStringLiteral("Léa");
        container.set(selectedProfileProvider, profile);
    }
    ~PlayerSession() override
    {
        // The players go first, while the container, window manager and volume they use are still
        // installed, and the pump lets the calls they queued run before those are taken away.
        states.clear();
        pump();
        ProviderContainer::setInstance(nullptr);
        platform::WindowManager::setInstance(nullptr);
        platform::SystemVolume::setInstance(nullptr);
        // A null value means that the variable was not set before, which differs from set but
        // empty, so it is removed instead of being written back.
        if (previousUrl_.isNull())
            qunsetenv("VELMORA_CATALOG_URL");
        else
            qputenv("VELMORA_CATALOG_URL", previousUrl_);
    }

    // Without a start the film opens with no resume. The start is in seconds, while the engine's
    // positions and durations are in milliseconds.
    static PlayerRouteArgs film(std::optional<int> start = std::nullopt)
    {
        PlayerRouteArgs args;
        args.title = QStringLiteral("Film A");
        args.streamUrl = QStringLiteral("/api/stream/film-a");
        args.mediaItemId = QStringLiteral("film-a");
        args.startPositionSeconds = start;
        return args;
    }

    // Several passes, because handling one event can queue another. It does not wait for anything:
    // an answer still on its way from the server needs qWaitFor.
    static void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // A started player whose opening has completed.
    test::PlayerParts& open(PlayerRouteArgs args, std::function<void(FakeVideoEngine&)> script = {})
    {
        // The request has to be set before start(), which makes the engine. The opening itself
        // comes only once the event loop runs, which leaves room to script the engine in between.
        auto state = std::make_unique<test::PlayerParts>();
        state->session.setArgs(std::move(args));
        state->session.start(container);
        engine = FakeVideoEngine::made().last();
        // A default of 40 s that the script, run afterwards, may replace: 900 for a duration under
        // a second, 0 for one not yet known.
        engine->setDuration(40'000);
        if (script)
            script(*engine);
        EXPECT_TRUE(QTest::qWaitFor([this] { return engine->count(QStringLiteral("open")) == 1; }));
        pump();
        // Only the pointer moves into the list, so the returned reference stays valid when further
        // players are opened. It ends when the test erases or clears that entry.
        states.push_back(std::move(state));
        return *states.back();
    }

    // Moves the fake clock in small steps, letting answers and queued calls in.
    void advance(qint64 ms)
    {
        // Small steps let a timer that is armed during the advance start counting near its proper
        // moment, not after the whole jump. The last step is cut to what remains: 120 ms goes as
        // 50, 50 and 20.
        for (qint64 done = 0; done < ms; done += 50) {
            clock.advance(std::min<qint64>(50, ms - done));
            pump();
        }
    }

    // In the order the server received them. A body without a position would show up as 0, not be
    // left out.
    std::vector<qint64> reportedSeconds() const
    {
        std::vector<qint64> seconds;
        for (const auto& body : reports())
            seconds.push_back(body.value(QStringLiteral("positionSeconds")).toInteger());
        return seconds;
    }

    // Other requests reach the same server, so the path selects the reports. They count on
    // arrival, whether or not they have been answered.
    std::vector<QJsonObject> reports() const
    {
        std::vector<QJsonObject> found;
        for (const auto& request : server.requests()) {
            if (request.path == "/api/profiles/p1/progress")
                found.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object());
        }
        return found;
    }
    // Waits until n reports arrived (a report is a real HTTP request).
    bool waitReports(std::size_t n) const
    {
        // The 5 s here are real time, and the fake clock stands still meanwhile, so no further
        // tick can fall due during the wait. More than n also passes, so a test that allows no
        // extra report must compare the whole list afterwards.
        return QTest::qWaitFor([&] { return reports().size() >= n; }, 5000);
    }
    // Waits until every report begun so far has its answer.
    bool settleReports() const
    {
        // Counts log lines: each report writes one when it begins and one when it succeeds or
        // fails, so two begun are settled by, say, one success and one failure. The texts must
        // match the player's messages word for word. With no report begun, 0 equals 0 and the wait
        // ends at once.
        const auto count = [this](const QString& text) { return log.lines.filter(text).size(); };
        return QTest::qWaitFor(
            [&] {
                return count(QStringLiteral("[player][progress] envoi position=")) ==
                    count(QStringLiteral("[player][progress] envoi réussi")) +
                    count(QStringLiteral("[player][progress] ÉCHEC : "));
            },
            5000);
    }

    // Members are destroyed in reverse order, so the log, the server, the container and the clock,
    // declared before the players, outlive them.
    test::LogCapture log;
    test::ScriptedServer server;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    test::FakeClock clock;
    FakeVideoEngine::Install fakes;
    FakeWindowManager windows;
    std::shared_ptr<FakeVolume> volume = std::make_shared<FakeVolume>();
    std::vector<std::unique_ptr<test::PlayerParts>> states;
    std::shared_ptr<test::RecordingNavigation> navigation = std::make_shared<test::RecordingNavigation>();
    // The engine of the player opened last, owned by that player. It must not be used once that
    // player has been removed from states.
    FakeVideoEngine* engine = nullptr;

private:
    QByteArray previousUrl_;
};

// The engine gets its output before the opening, and play comes as a separate call after it. Only
// the first four calls are compared, so later ones, such as those for tracks, do not matter here.
TEST_F(PlayerSession, StartsFullScreenThenOutputThenOpensPausedAndPlays)
{
    test::PlayerParts& state = open(film());
    EXPECT_EQ(windows.calls, QStringList{QStringLiteral("full")});
    EXPECT_TRUE(state.session.isFullScreen());
    EXPECT_TRUE(state.session.hasVideoOutput());
    EXPECT_TRUE(volume->suppressed);
    EXPECT_DOUBLE_EQ(state.controls.volume(), 42.0);
    const QStringList order = engine->calls.mid(0, 4);
    EXPECT_EQ(order, (QStringList{"volume:100", "output", "open", "play"}));
    EXPECT_TRUE(engine->openedUrl.contains(QStringLiteral("token=t0k3n")));
    EXPECT_TRUE(engine->openedUrl.contains(QStringLiteral("profileId=p1")));
    EXPECT_TRUE(state.session.hasProgressTimer());
}

// Checks that each option is among those given to the engine. Their order is not checked and
// further options are allowed; a missing one is named in the failure.
TEST_F(PlayerSession, SubtitlesAreDrawnCentredWhiteBoldOnABlackOutline)
{
    open(film());
    for (const char* option : {"sub-visibility=yes", "sub-scale-by-window=no", "sub-font-size=20",
             "sub-bold=yes", "sub-color=#FFFFFF", "sub-border-color=#000000", "sub-border-size=1.5",
             "sub-shadow-offset=0", "sub-blur=1.5", "sub-ass-line-spacing=6", "sub-align-x=center",
             "sub-align-y=bottom", "sub-margin-x=24", "sub-margin-y=36"})
        EXPECT_TRUE(engine->subtitleOptions.contains(QLatin1String(option))) << option;
}

// Each row: the resume position, whether the seek lands on it, then the
// positions the engine shows at the following 5-second ticks and which of them
// reach the server.
struct ReportRow {
    // Used as the test's name, so it must be unique in its suite and hold only letters, digits and
    // underscores. The same goes for the other row types.
    const char* name;
    std::optional<int> start;
    bool seekLands;
    // Ticks are counted from the opening, not from the previous tick, and must rise from row to
    // row.
    std::vector<std::pair<qint64, qint64>> positionAtTick; // (ms before the tick, position ms)
    std::vector<qint64> sentSeconds;
};

class ReportRows : public PlayerSession, public ::testing::WithParamInterface<ReportRow> { };

TEST_P(ReportRows, FirstMatchingRowDecides)
{
    const ReportRow& row = GetParam();
    // When the seek does not land, every seek leaves the engine at 0, so the resume cannot be
    // confirmed.
    open(film(row.start), [&](FakeVideoEngine& e) {
        if (!row.seekLands)
            e.seekLands = [](qint64) { return qint64(0); };
    });
    // Each position is set 100 ms before its tick, so that this tick is the first to see it. For
    // ticks at 5000 and 10000 the clock moves 4900, then 100, then 4900 and 100 again. Ticks a row
    // skips over, such as those before 35000, still happen and see the position left from before.
    qint64 at = 0;
    for (const auto& [tick, position] : row.positionAtTick) {
        advance(tick - at - 100);
        engine->setPosition(position);
        advance(100);
        at = tick;
        // Reports are sent one at a time, so one still in flight would hold back the next tick's
        // and change the position it carries.
        ASSERT_TRUE(settleReports());
    }
    ASSERT_TRUE(waitReports(row.sentSeconds.size()) || row.sentSeconds.empty());
    // A little real time for a report too many to arrive, so that the comparison catches it.
    QTest::qWait(50);
    std::vector<qint64> sent;
    for (const auto& body : reports())
        sent.push_back(body.value(QStringLiteral("positionSeconds")).toInteger());
    EXPECT_EQ(sent, row.sentSeconds);
}

// The confirmed resume at 120 s drops 5 s but sends 12 s, while a resume at 20 s sends even 3 s.
// Without a resume 1000 ms goes out as 1, and 500 ms, less than a whole second, is not sent. The
// unconfirmed row shows 12 s at two listed ticks and expects it once.
INSTANTIATE_TEST_SUITE_P(Player, ReportRows,
    ::testing::Values(
        // Protection on, the engine still near the start: a stray position.
        ReportRow{"stray_while_resuming", 120, false, {{5000, 5000}}, {}},
        // Confirmed at 120 s; going back to 5 s is a small position, 12 s is sent.
        ReportRow{"small_after_confirmed", 120, true, {{5000, 5000}, {10000, 12000}}, {12}},
        // Resume under 30 s: nothing is ever skipped.
        ReportRow{"short_resume_never_skips", 20, true, {{5000, 5000}, {10000, 3000}}, {5, 3}},
        // Unconfirmed: the protection holds 30 s after the retry, then positions under 30 s go.
        ReportRow{"unconfirmed_until_deadline", 120, false, {{35000, 12000}, {40000, 12000}}, {12}},
        ReportRow{"no_resume", std::nullopt, true, {{5000, 1000}, {10000, 500}}, {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same position, 3 s, is offered at two ticks. The first has no profile and sends nothing; the
// second has one and sends, which shows that the timer went on running in between. The duration of
// 900 ms is under one second, so its key is absent from the report.
TEST_F(PlayerSession, NoProfileSendsNothingAndShortDurationIsLeftOut)
{
    open(film(), [](FakeVideoEngine& e) { e.setDuration(900); });
    engine->setPosition(3000);
    container.set(selectedProfileProvider, std::nullopt);
    advance(5000);
    QTest::qWait(50);
    EXPECT_TRUE(reports().empty());

    Profile profile;
    profile.id = QStringLiteral("p1");
    container.set(selectedProfileProvider, profile);
    advance(5000);
    ASSERT_TRUE(waitReports(1));
    EXPECT_FALSE(reports()[0].contains(QStringLiteral("durationSeconds")));
    EXPECT_EQ(reports()[0].value(QStringLiteral("mediaItemId")).toString(), QStringLiteral("film-a"));
}

// Resume at 45 s: where the engine stands after the seek decides.
struct ConfirmRow {
    const char* name;
    // Where every seek puts the engine, in ms, whatever target was asked for.
    qint64 landsAt;
    bool confirmed;
};
class ResumeConfirmation : public PlayerSession, public ::testing::WithParamInterface<ConfirmRow> { };

// The target is 45000 ms and the limit itself counts as reached: 37000 and 53000 are both exactly
// 8000 away and pass, 36999 is 8001 away and fails.
TEST_P(ResumeConfirmation, WithinEightSecondsIsReached)
{
    const ConfirmRow& row = GetParam();
    test::PlayerParts& state =
        open(film(45), [&](FakeVideoEngine& e) { e.seekLands = [&](qint64) { return row.landsAt; }; });
    // Long enough for the check, the retry and the check of the retry. A confirmed resume has then
    // made one seek, an unconfirmed one two.
    advance(7000);
    EXPECT_EQ(!state.session.resumeProtectionActive(), row.confirmed);
    EXPECT_EQ(engine->count(QStringLiteral("seek")), row.confirmed ? 1 : 2);
    // Playback runs either way; the unconfirmed resume keeps the protection with a new deadline.
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(state.session.resumeProtectionUntil().has_value(), !row.confirmed);
}

INSTANTIATE_TEST_SUITE_P(Player, ResumeConfirmation,
    ::testing::Values(ConfirmRow{"exactly_8s_before", 37000, true},
        ConfirmRow{"exactly_8s_after", 53000, true}, ConfirmRow{"just_over_8s", 36999, false},
        ConfirmRow{"never_moved", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A seek that lands is not enough: the position has to hold until the check. At 400 ms the engine
// drops to 3 s, 42 s short of the target, and the retry is made to land there too, so the
// protection remains.
TEST_F(PlayerSession, ResumeFallingBackIsNotConfirmedUntilTheRetry)
{
    test::PlayerParts& state = open(film(45));
    // The seek lands, then the engine falls back to 3 s before the 800 ms check.
    advance(400);
    engine->seekLands = [](qint64) { return qint64(3000); };
    engine->setPosition(3000);
    advance(3000);
    EXPECT_EQ(engine->count(QStringLiteral("seek")), 2);
    EXPECT_TRUE(state.session.resumeProtectionActive());
}

// A duration of 0 means not yet known, and the seek waits for it. Once it arrives one seek is
// enough, and the protection ends within the following second.
TEST_F(PlayerSession, DurationArrivingLateStartsTheSeek)
{
    test::PlayerParts& state = open(film(45), [](FakeVideoEngine& e) { e.setDuration(0); });
    advance(1000);
    EXPECT_EQ(engine->count(QStringLiteral("seek")), 0);
    engine->setDuration(40'000);
    advance(1000);
    EXPECT_EQ(engine->count(QStringLiteral("seek")), 1);
    EXPECT_FALSE(state.session.resumeProtectionActive());
}

struct ProtectionRow {
    const char* name;
    // How far before the 120 s target the engine stands once the deadline has passed.
    qint64 distanceMs;
    bool stillOn;
};
class ResumeProtection : public PlayerSession, public ::testing::WithParamInterface<ProtectionRow> { };

// Past the deadline the distance decides: at 116 s, 4 s away, the protection stays on, and at 114
// s, 6 s away, it is off.
TEST_P(ResumeProtection, EndsAfterItsDeadlineOnlyFarFromTheTarget)
{
    test::PlayerParts& state =
        open(film(120), [](FakeVideoEngine& e) { e.seekLands = [](qint64) { return qint64(0); }; });
    advance(7000); // both attempts failed: a new 30 s deadline
    ASSERT_TRUE(state.session.resumeProtectionActive());
    // The clock now stands 38 s after the opening. The new deadline was set within the first 7 s,
    // so it has passed by 37 s at the latest.
    advance(31000);
    engine->setPosition(120'000 - GetParam().distanceMs);
    EXPECT_EQ(state.session.resumeProtectionActive(), GetParam().stillOn);
}

INSTANTIATE_TEST_SUITE_P(Player, ResumeProtection,
    ::testing::Values(
        ProtectionRow{"four_seconds_away", 4000, true}, ProtectionRow{"six_seconds_away", 6000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the rows above: 10 s is 110 s away from the target, but the deadline is still
// ahead, so distance alone does not end the protection.
TEST_F(PlayerSession, ProtectionStaysBeforeItsDeadline)
{
    test::PlayerParts& state =
        open(film(120), [](FakeVideoEngine& e) { e.seekLands = [](qint64) { return qint64(0); }; });
    advance(7000);
    engine->setPosition(10'000);
    EXPECT_TRUE(state.session.resumeProtectionActive());
}

// One choice of tracks: what the engine offers and plays, what the user prefers, and the calls and
// stored preference that must result. An empty optional means no preference.
struct TrackRow {
    const char* name;
    QList<EngineTrack> audio;
    QList<EngineTrack> subtitles;
    QString currentAudio;
    std::optional<QString> audioPreference;
    std::optional<QString> subtitlePreference;
    // The complete sequence, including calls made before the opening. An audio track that is
    // already playing gives no aid call.
    QStringList expectedCalls; // aid:/sid: calls, in order
    std::optional<QString> audioPreferenceAfter;
};
class TrackSelection : public PlayerSession, public ::testing::WithParamInterface<TrackRow> { };

// The preferences are set before the opening, since subtitles set to "off" already cause a call
// then. The current audio must be set before the tracks, because the arrival of the tracks is what
// triggers the choice.
TEST_P(TrackSelection, PreferenceThenFrench)
{
    const TrackRow& row = GetParam();
    container.set(preferredAudioLanguageProvider, row.audioPreference);
    container.set(preferredSubtitleProvider, row.subtitlePreference);
    test::PlayerParts& state = open(film());
    engine->setCurrentAudio(row.currentAudio);
    engine->setTracks(test::engineTracks(row.audio, row.subtitles));
    QStringList trackCalls;
    for (const QString& call : engine->calls) {
        if (call.startsWith(QLatin1String("aid:")) || call.startsWith(QLatin1String("sid:")))
            trackCalls << call;
    }
    EXPECT_TRUE(state.session.tracksApplied());
    EXPECT_EQ(trackCalls, row.expectedCalls);
    EXPECT_EQ(container.read(preferredAudioLanguageProvider), row.audioPreferenceAfter);
}

// The French track comes first, so a row expecting sid:2 shows a real match and not simply the
// first entry.
const QList<EngineTrack> kSubtitles{track("1", "fre", "Français"), track("2", "eng", "English")};

// What is stored afterwards is the chosen track's own language, or its title when it has none:
// "FRE" picks track 2 and becomes "fre", "French" matches a title and becomes "french". A track
// already playing is written back too, without an aid call. "English VF" counts as French by its
// title, so subtitles go off, yet "eng" is stored. "vfq" counts as neither, so nothing is called
// or stored. A subtitle preference that matches no track leaves the subtitles alone.
INSTANTIATE_TEST_SUITE_P(Player, TrackSelection,
    ::testing::Values(TrackRow{"preference_case_ignored", {track("1", "eng"), track("2", "fre")}, kSubtitles,
                          "1", "FRE", std::nullopt, {"aid:2", "sid:no"}, "fre"},
        TrackRow{"preference_by_title", {track("1", "eng"), track("2", std::nullopt, "french")}, {}, "1",
            "French", std::nullopt, {"aid:2", "sid:no"}, "french"},
        TrackRow{"no_preference_french_subtitles_off", {track("1", "eng"), track("2", "fre")}, kSubtitles,
            "1", std::nullopt, std::nullopt, {"aid:2", "sid:no"}, "fre"},
        TrackRow{"title_english_vf_is_french", {track("1", "eng", "English VF")}, {}, "1", std::nullopt,
            std::nullopt, {"sid:no"}, "eng"},
        TrackRow{"vfq_is_not_french", {track("1", std::nullopt, "vfq")}, kSubtitles, "1", std::nullopt,
            std::nullopt, {}, std::nullopt},
        TrackRow{"fr_ca_is_french", {track("1", "eng"), track("2", "fr-CA")}, {}, "1", std::nullopt,
            std::nullopt, {"aid:2", "sid:no"}, "fr-CA"},
        TrackRow{"current_audio_still_written_back", {track("1", "eng"), track("2", "fre")}, {}, "2",
            std::nullopt, std::nullopt, {"sid:no"}, "fre"},
        // Off before opening, then again by the rule.
        TrackRow{"subtitles_off_even_with_french", {track("1", "eng")}, kSubtitles, "1", "eng", "off",
            {"sid:no", "sid:no"}, "eng"},
        TrackRow{"subtitle_preference_without_match", {track("1", "eng")}, {track("1", "fre")}, "1", "eng",
            "eng", {}, "eng"},
        TrackRow{"subtitle_preference_by_title", {track("1", "eng")}, kSubtitles, "1", "eng", "english",
            {"sid:2"}, "eng"}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty track lists do not count as known, so the choice waits, and after 6 s it is made with what
// there is. That happens once: the French audio track arriving later would otherwise be selected,
// and no aid call may follow.
TEST_F(PlayerSession, TracksUnknownAfterSixSecondsApplyWhatIsKnown)
{
    container.set(preferredSubtitleProvider, QStringLiteral("off"));
    test::PlayerParts& state = open(film());
    engine->setTracks(test::engineTracks({}, {}));
    EXPECT_FALSE(state.session.tracksApplied());
    advance(6000);
    EXPECT_TRUE(state.session.tracksApplied());
    // Off before the opening already, and again once the wait ended.
    EXPECT_EQ(
        engine->calls.indexOf(QStringLiteral("sid:no")), engine->calls.indexOf(QStringLiteral("open")) - 1);
    EXPECT_EQ(engine->count(QStringLiteral("sid")), 2);
    // Later tracks are not considered any more.
    engine->setTracks(test::engineTracks({track("1", "fre")}));
    EXPECT_EQ(engine->count(QStringLiteral("aid")), 0);
}

// The second close comes while the first is still waiting for its report. It must add nothing: one
// report at 17 s, one pop, one return from full screen and one stop. The short wait before
// counting gives a second report time to show itself.
TEST_F(PlayerSession, CloseTwiceReportsOnceAndLeavesOnce)
{
    test::PlayerParts& state = open(film());
    engine->setPosition(17'000);
    state.session.close();
    state.session.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 5000));
    QTest::qWait(50);
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_EQ(reports()[0].value(QStringLiteral("positionSeconds")).toInteger(), 17);
    EXPECT_EQ(navigation->pops(), 1);
    EXPECT_EQ(windows.calls, (QStringList{"full", "window"}));
    EXPECT_EQ(engine->count(QStringLiteral("stop")), 1);
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
    EXPECT_FALSE(state.session.hasProgressTimer());
}

// With neither a media item nor an episode id, two ticks' worth of time sends nothing although the
// engine stands at 9 s. Closing still reports once, with both id keys left out of the body rather
// than sent empty.
TEST_F(PlayerSession, RequestWithoutIdsArmsNoTimerNorHookButReportsOnClose)
{
    PlayerRouteArgs args = film();
    args.mediaItemId.reset();
    test::PlayerParts& state = open(args);
    engine->setPosition(9000);
    EXPECT_FALSE(state.session.hasProgressTimer());
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
    advance(10'000);
    EXPECT_TRUE(reports().empty());
    state.session.close();
    ASSERT_TRUE(waitReports(1));
    EXPECT_FALSE(reports()[0].contains(QStringLiteral("mediaItemId")));
    EXPECT_FALSE(reports()[0].contains(QStringLiteral("episodeId")));
}

// The hook lives in one shared provider, and opening the second player replaces the first one's.
// When the old player goes afterwards, it may clear only a hook that is still its own.
TEST_F(PlayerSession, HookReportsNowAndTheNextPlayersHookSurvivesTheOldDispose)
{
    open(film());
    const auto hook = container.read(activePlaybackReportProvider);
    ASSERT_TRUE(hook.has_value());
    engine->setPosition(8000);
    // The clock has not moved since the opening, so this report comes from the hook and not from a
    // tick.
    test::runTask((*hook)());
    ASSERT_TRUE(waitReports(1));

    PlayerRouteArgs next = film();
    next.episodeId = QStringLiteral("e2");
    open(next);
    const auto nextHook = container.read(activePlaybackReportProvider);
    ASSERT_TRUE(nextHook.has_value());
    // Here engine already points to the second player's engine, so it can still be used below.
    states.erase(states.begin()); // the previous player goes
    pump();
    const auto kept = container.read(activePlaybackReportProvider);
    ASSERT_TRUE(kept.has_value());
    engine->setPosition(11'000);
    test::runTask((*kept)());
    ASSERT_TRUE(waitReports(2));
    EXPECT_EQ(reports()[1].value(QStringLiteral("episodeId")).toString(), QStringLiteral("e2"));

    states.clear(); // its own hook goes with it
    pump();
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
    // A hook kept by the shell past the player's end does nothing.
    test::runTask((*kept)());
}

// The failure is set after start() has made the engine and before the event loop runs the opening.
// A failed opening must leave no timer, hook or play call behind, yet close() still has to leave
// the page.
TEST_F(PlayerSession, OpeningFailureSetsNoTimerNorHook)
{
    auto state = std::make_unique<test::PlayerParts>();
    state->session.setArgs(film(60));
    state->session.start(container);
    FakeVideoEngine* failing = FakeVideoEngine::made().last();
    failing->openFailure = QStringLiteral("introuvable");
    ASSERT_TRUE(QTest::qWaitFor([&] { return failing->count(QStringLiteral("open")) == 1; }));
    pump();
    EXPECT_FALSE(state->session.hasProgressTimer());
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
    EXPECT_EQ(failing->count(QStringLiteral("play")), 0);
    state->session.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 5000));
}

// With the duration unknown the resume is still waiting when the player is destroyed. The 40 s
// that follow outlast its waits, which must not touch the player any more.
TEST_F(PlayerSession, DisposedWhileResumingStopsQuietly)
{
    open(film(45), [](FakeVideoEngine& e) { e.setDuration(0); });
    advance(200);
    states.clear();
    advance(40'000); // the resume's waits fire on a disposed player
    // A deleted engine leaves the list, so an empty list is as good as a disposed engine.
    EXPECT_TRUE(FakeVideoEngine::made().isEmpty() || FakeVideoEngine::made().last()->disposed);
}

// ---- reports in order, and the close bounded ----

TEST_F(PlayerSession, ReportsGoOneAtATimeAndATickCarriesItsPositionIntoTheNext)
{
    // Every report answered late, as from a slow new connection.
    server.on("POST", "/api/profiles/p1/progress", Reply::empty(204).after(std::chrono::milliseconds(400)));
    // A report reads the position when it is sent, not when its tick fell due: the tick at 10 s
    // waits for the first answer and then sends 12 s.
    test::PlayerParts& state = open(film());
    engine->setPosition(5000);
    advance(5000); // tick: 5 s in flight
    ASSERT_TRUE(waitReports(1));
    engine->setPosition(10'000);
    advance(5000); // tick while the first runs: waits for it
    engine->setPosition(12'000); // what the waiting report sends
    ASSERT_TRUE(waitReports(2));
    ASSERT_TRUE(settleReports());
    EXPECT_EQ(reportedSeconds(), (std::vector<qint64>{5, 12}));

    engine->setPosition(14'000);
    advance(5000); // tick: 14 s in flight
    ASSERT_TRUE(waitReports(3));
    engine->setPosition(15'000);
    // One second short of the next tick, so the 15 s report can only come from close().
    advance(4000);
    state.session.close(); // the close report after the one in flight
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 5000));
    // Longer than a tick's interval, to show that the timer no longer reports after the close.
    advance(6000);
    QTest::qWait(100);
    EXPECT_EQ(reportedSeconds(), (std::vector<qint64>{5, 12, 14, 15}));
}

// At most one report waits behind the one in flight. The tick at 9 s is waiting when close()
// comes, and the close takes its place, so the server sees 5 and 11 but no 9.
TEST_F(PlayerSession, AQueuedTickGivesWayToTheCloseReport)
{
    server.on("POST", "/api/profiles/p1/progress", Reply::empty(204).after(std::chrono::milliseconds(400)));
    test::PlayerParts& state = open(film());
    engine->setPosition(5000);
    advance(5000);
    ASSERT_TRUE(waitReports(1));
    engine->setPosition(9000);
    advance(5000); // a tick waits behind the first
    engine->setPosition(11'000);
    state.session.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 5000));
    QTest::qWait(100);
    // One report after the first: the close's, in place of the tick's.
    EXPECT_EQ(reportedSeconds(), (std::vector<qint64>{5, 11}));
}

// The fake clock is not advanced here, so the close cannot end by reaching its bound. The pop
// therefore shows that the report got its answer while the six other requests were still held.
TEST_F(PlayerSession, CloseReportIsNotQueuedBehindSixHeldRequests)
{
    // The 20-second refresh holds the origin's six connections.
    server.on("GET", "/api/genres", Reply::stall());
    test::PlayerParts& state = open(film());
    const auto client = container.read(clientProvider);
    for (int i = 0; i < 6; ++i)
        startDetached(client->getGenres(), lcProgress());
    // All six must have reached the server before the close, or its report might simply find a
    // free connection.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        int held = 0;
        for (const auto& r : server.requests())
            held += r.path == "/api/genres";
        return held == 6;
    }));
    engine->setPosition(17'000);
    state.session.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 5000));
    EXPECT_EQ(reportedSeconds(), (std::vector<qint64>{17}));
    EXPECT_TRUE(log.lines.contains(QStringLiteral("[player][progress] envoi réussi")))
        << log.lines.join('\n').toStdString();
}

// The close finds a tick's report that is never answered. Half a second before the bound the page
// must still be there, and 100 ms past it the player must leave, with the full screen, engine and
// hook dealt with as in a normal close.
TEST_F(PlayerSession, CloseEndsWithinItsBoundWhenTheServerNeverAnswers)
{
    server.on("POST", "/api/profiles/p1/progress", Reply::stall());
    test::PlayerParts& state = open(film());
    engine->setPosition(5000);
    advance(5000); // a tick that never gets its answer
    ASSERT_TRUE(waitReports(1));
    engine->setPosition(7000);
    state.session.close();
    advance(PlayerState::kAwaitedReportBoundMs - 500);
    EXPECT_EQ(navigation->pops(), 0);
    advance(600);
    // The bound has passed on the fake clock; this real wait only lets the remaining queued steps
    // run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 2000));
    EXPECT_EQ(windows.calls, (QStringList{"full", "window"}));
    EXPECT_EQ(engine->count(QStringLiteral("stop")), 1);
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
}

// The same bound for a caller awaiting the hook directly: it must get control back although the
// server never answers, and reaching the bound must not send a second report.
TEST_F(PlayerSession, TheShellsHookEndsWithinItsBound)
{
    server.on("POST", "/api/profiles/p1/progress", Reply::stall());
    open(film());
    const auto hook = container.read(activePlaybackReportProvider);
    ASSERT_TRUE(hook.has_value());
    engine->setPosition(8000);
    bool done = false;
    // The hook and the flag are passed as parameters, which live in the coroutine's own frame.
    // Captures would belong to the temporary lambda and be gone when the coroutine resumes.
    startDetached(
        [](ReportNow report, bool* flag) -> QCoro::Task<> {
            co_await report();
            *flag = true;
        }(*hook, &done),
        lcProgress());
    ASSERT_TRUE(waitReports(1));
    advance(PlayerState::kAwaitedReportBoundMs - 500);
    EXPECT_FALSE(done);
    advance(600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 2000));
    EXPECT_EQ(reports().size(), 1u);
}

} // namespace
