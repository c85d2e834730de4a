// The player on the real libmpv (no picture, no sound device) against the
// scripted server serving the made film with Range answers over HTTPS, and one
// picture drawn by the video item on the X display.
#include "api/server_addresses.h"
#include "player/player_controls.h"
#include "player/player_state.h"
#include "player_parts.h"

#include "held_answer.h"
#include "log_capture.h"
#include "memory_key_store.h"
#include "platform/system_volume.h"
#include "platform/mpv_library.h"
#include "platform/video_engine_mpv.h"
#include "platform/window_manager.h"
#include "player/video_item.h"
#include "qml_view.h"
#include "shell/app_session.h"
#include "shell/app_window_listener.h"
#include "run_task.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/provider_container.h"
#include "utils/log.h"
#include "utils/start_detached.h"
#include "x_pointer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

using namespace velmora;
using test::Reply;

namespace {

// The films sit under this directory, which the fixture mounts on the server as /media: the path
// /media/films/film-long.mkv in a test is films/film-long.mkv here.
const QString kMedia = QStringLiteral(VELMORA_STANDIN_MEDIA_DIR "/media");

// The HTTP session reads the development authority once per process: set it
// before any test runs, whatever their order.
const bool kDevelopmentCa = [] {
    // Runs as the initialiser of a namespace-scope constant, so no test or fixture has to call it.
    qputenv("VELMORA_DEV_CA_FILE", test::testCaFile().toUtf8());
    return true;
}();

// Stands in for the desktop's window: it remembers what was asked instead of acting on a real
// window, so a test can read destroyed to learn whether the close went through.
class NoWindowManager final : public platform::WindowManager {
public:
    void setFullScreen(bool on) override { full = on; }
    bool isFullScreen() const override { return full; }
    // The request is dropped, so isPreventClose answers false whatever was set.
    void setPreventClose(bool) override { }
    bool isPreventClose() const override { return false; }
    void destroyWindow() override { destroyed = true; }
    bool full = false;
    bool destroyed = false;
};

// The set-up lives in the constructor rather than in SetUp, so that a derived fixture's
// constructor runs after it and can replace the progress answer or the engine factory before any
// player exists.
class RealEngine : public ::testing::Test {
public:
    explicit RealEngine(bool trustTestCa = true)
    {
        // Without the films the constructor leaves early and ready_ stays false, which SetUp turns
        // into a skip. The skip macro returns an expression, which a constructor may not do.
        if (!QFile::exists(kMedia + QStringLiteral("/films/film-long.mkv")))
            return;
        server->mount("/media", kMedia.toStdString());
        // Progress reports are answered at once with an empty 204. RealEngineSlowServer registers
        // the same route again to hold the answer back.
        server->on("POST", "/api/profiles/p1/progress", Reply::empty(204));
        // Taken before the lines below overwrite both variables; the first of the pair is the
        // catalogue address, the second the CA file.
        saved_ = {qgetenv("VELMORA_CATALOG_URL"), qgetenv("VELMORA_DEV_CA_FILE")};
        // The tests hand the player a bare path such as /media/films/film-long.mkv, so the address
        // in this variable is what leads it to the scripted server.
        qputenv("VELMORA_CATALOG_URL", server->baseUrl().toUtf8());
        if (trustTestCa)
            qputenv("VELMORA_DEV_CA_FILE", test::testCaFile().toUtf8());
        else
            qunsetenv("VELMORA_DEV_CA_FILE");
        overrideKeyStore(container, store);
        ProviderContainer::setInstance(&container);
        container.set(navigationProvider, std::static_pointer_cast<Navigation>(navigation));
        platform::WindowManager::setInstance(&windows);
        // Engines made by this factory have the first option off, hence no picture; RealPlayerView
        // installs its own factory with it on. The last member is the rule that tells the engine
        // which CA file to use for an address.
        platform::setVideoEngineFactory([] {
            return std::make_unique<platform::MpvVideoEngine>(
                platform::MpvVideoEngine::Options{false, false, developmentCaFileFor});
        });
        // The token has to be in the store before the provider's future is run to its end, since
        // that run is what loads it. The first test then looks for t0k3n in the stream's query.
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        test::runTask(container.future(authTokenProvider));
        Profile profile;
        // The same id appears in the progress route registered above and in the stream's
        // profileId.
        profile.id = QStringLiteral("p1");
        container.set(selectedProfileProvider, profile);
        ready_ = true;
    }
    ~RealEngine() override
    {
        // The player goes first, while the container, window manager and factory it was started
        // with are still installed. The wait then gives the event loop time to finish what the
        // player left queued.
        state.reset();
        QTest::qWait(100);
        platform::setVideoEngineFactory({});
        // The installed instances are members of this fixture, so the global pointers are cleared
        // before those members are destroyed.
        ProviderContainer::setInstance(nullptr);
        platform::WindowManager::setInstance(nullptr);
        const auto restore = [](const char* name, const QByteArray& value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        restore("VELMORA_CATALOG_URL", saved_.first);
        restore("VELMORA_DEV_CA_FILE", saved_.second);
    }

    void SetUp() override
    {
        if (!ready_)
            GTEST_SKIP() << "media not made (build the standin_assets target)";
    }

    // Starts a player on a server path; nullopt for start means no resume position is given. The
    // arguments must be set before start. The reference stays valid until state is reset or play
    // is called again, as the fixture owns the player.
    PlayerState& play(const QString& path, std::optional<int> start)
    {
        PlayerRouteArgs args;
        args.title = QStringLiteral("Film long");
        args.streamUrl = path;
        args.mediaItemId = QStringLiteral("film-long");
        args.startPositionSeconds = start;
        state = std::make_unique<PlayerState>();
        state->setArgs(args);
        state->start(container);
        return *state;
    }

    // Returns the requests whose path begins with the prefix, in the order the server recorded
    // them. The server records a request once it has answered it, so a report whose answer is
    // still held is not found here.
    std::vector<test::RecordedRequest> requestsTo(const std::string& prefix) const
    {
        std::vector<test::RecordedRequest> found;
        for (const auto& request : server->requests()) {
            // Searching backwards from position 0 can match only at the very start: /media/
            // matches /media/films/film-a.mkv but would not match /api/media/.
            if (request.path.rfind(prefix, 0) == 0)
                found.push_back(request);
        }
        return found;
    }

    std::unique_ptr<test::ScriptedServer> server = test::ScriptedServer::withTls();
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::shared_ptr<test::RecordingNavigation> navigation = std::make_shared<test::RecordingNavigation>();
    NoWindowManager windows;
    // Declared after the objects the player works with: members are destroyed in reverse order, so
    // a player still alive at that point would go before them.
    std::unique_ptr<PlayerState> state;

private:
    std::pair<QByteArray, QByteArray> saved_;
    bool ready_ = false;
};

// Follows one viewing from end to end: a 90 second film resumed at 60, the chosen tracks, then a
// close that must send one report and leave the player one time.
TEST_F(RealEngine, ResumesAtSixtySecondsWithFrenchAudioAndReportsOnceOnClose)
{
    PlayerState& player = play(QStringLiteral("/media/films/film-long.mkv"), 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.engine() && player.engine()->isPlaying(); }, 15000));

    // The server records a request once it has answered it, which may come
    // after playback began.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo("/media/").empty(); }, 10000));
    const auto streams = requestsTo("/media/");
    const QUrlQuery query(QString::fromStdString(streams.front().query));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("token")), QStringLiteral("t0k3n"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("profileId")), QStringLiteral("p1"));
    // One request with a Range header is enough, wherever it falls among those the engine made.
    EXPECT_TRUE(
        std::any_of(streams.begin(), streams.end(), [](const auto& r) { return r.hasHeader("Range"); }));

    // The position is read after the resume protection has lifted. The tolerance accepts 52 to 68
    // seconds, which allows for a seek landing near the target and for playback going on during
    // the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.resumeProtectionActive(); }, 15000));
    EXPECT_NEAR(double(player.engine()->positionMs()), 60'000.0, 8'000.0);

    // Tracks are applied some time after playback starts. The subtitle wait below drops its own
    // result on purpose: if it runs out, the comparison after it fails and shows the track
    // actually selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.tracksApplied(); }, 10000));
    (void)QTest::qWaitFor(
        [&] { return player.engine()->currentSubtitleTrack() == QLatin1String("no"); }, 3000);
    EXPECT_EQ(player.engine()->currentAudioTrack(), QStringLiteral("1")); // fre, the first track
    EXPECT_EQ(player.engine()->currentSubtitleTrack(), QStringLiteral("no"));
    EXPECT_EQ(container.read(preferredAudioLanguageProvider), QStringLiteral("fre"));

    player.close();
    // Leaving the player is the last step of a close, so once the pop is seen the report has been
    // answered and recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 10000));
    const auto reports = requestsTo("/api/profiles/p1/progress");
    ASSERT_EQ(reports.size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(reports[0].body)).object();
    // Five seconds of slack below the resume point of 60; a report that fell back to the film's
    // start would fail here.
    EXPECT_GE(body.value(QStringLiteral("positionSeconds")).toInteger(), 55);
    EXPECT_EQ(body.value(QStringLiteral("durationSeconds")).toInteger(), 90);
}

// Leaving with a slow server: the answer to every progress report is held
// until the test lets it go.
class RealEngineSlowServer : public RealEngine {
public:
    // The base constructor has already registered an immediate answer; this replaces it. The
    // server is created by its member initialiser, so it exists even when the base constructor
    // returned early.
    RealEngineSlowServer() { holdReports(); }
    // Gives the route a fresh holder. A release lets the waiting answers go, so a test with
    // several rounds calls this again to have the next round's reports held too.
    void holdReports()
    {
        held = std::make_unique<test::HeldAnswer>(Reply::empty(204));
        server->on("POST", "/api/profiles/p1/progress", held->handler());
    }
    // The positions of the answered reports, oldest first. Those still held are missing until
    // release, and a body without the field would read as 0.
    std::vector<qint64> reportedSeconds() const
    {
        std::vector<qint64> out;
        for (const auto& r : requestsTo("/api/profiles/p1/progress"))
            out.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(r.body))
                              .object()
                              .value(QStringLiteral("positionSeconds"))
                              .toInteger());
        return out;
    }
    // Adds the answered reports to those waiting for their answer, because a held one is not yet
    // among the recorded requests. One answered and one waiting gives 2.
    int reportsSent() const { return int(requestsTo("/api/profiles/p1/progress").size()) + held->waiting(); }

    std::unique_ptr<test::HeldAnswer> held;
};

// Closes the player while the server keeps its answer back, once with no report on its way and
// once with a periodic one pending. The sound must stop without waiting for the server, while
// leaving must wait for it.
TEST_F(RealEngineSlowServer, TheCloseStopsTheSoundAtOnceAndReportsThePositionOfThePress)
{
    const struct {
        const char* name;
        bool afterASlowTick; // a periodic report is in flight at the press
    } cases[] = {{"nothing in flight", false}, {"a slow tick in flight", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied so that this round counts its reports and pops from zero.
        server->clearRequests();
        navigation->changes.clear();
        PlayerState& player = play(QStringLiteral("/media/films/film-long.mkv"), std::nullopt);
        PlayerControls controls;
        controls.setSession(&player);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.engine() && player.engine()->isPlaying(); }, 15000));
        if (c.afterASlowTick) {
            // The answer is held, so one waiting request means the periodic report has been sent
            // and cannot finish before the release.
            ASSERT_TRUE(QTest::qWaitFor([&] { return held->waiting() == 1; }, 10000));
        }
        // With at least two seconds played, the reported whole second is 2 or more, and a report
        // of the film's start could not pass for the right one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return player.positionMs() >= 2000; }, 10000));
        const qint64 pressedAt = player.positionMs();
        player.close();
        // The report's answer is still held here, so a pause that waited for the server would run
        // into this limit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !player.engine()->isPlaying(); }, 2000))
            << "the sound stops";
        EXPECT_TRUE(player.isClosing());
        EXPECT_FALSE(player.hasProgressTimer());
        // Past the bars' own hiding time, the close still shows, the picture
        // is kept (nothing stopped), and the player has not left.
        QTest::qWait(PlayerControls::kControlsHideMs + 1000);
        EXPECT_TRUE(controls.controlsVisible());
        EXPECT_GT(player.engine()->durationMs(), 0);
        EXPECT_EQ(navigation->pops(), 0);
        EXPECT_LE(std::abs(player.positionMs() - pressedAt), 1000) << "paused at the press";

        held->release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 15000));
        // Leaves time for a stray periodic report to reach the server's record before the reports
        // are counted.
        QTest::qWait(300);
        const auto seconds = reportedSeconds();
        // The tick in flight, if any, then the close's report; no tick after it.
        ASSERT_EQ(seconds.size(), c.afterASlowTick ? 2u : 1u);
        // Reports carry whole seconds, rounded down: a press at 2350 ms is reported as 2. The
        // close's report is the last one, after the tick that was pending.
        EXPECT_EQ(seconds.back(), pressedAt / 1000);
        // The controls let go of the player before it is destroyed, as they outlive it until the
        // end of the loop body.
        controls.setSession(nullptr);
        state.reset();
        holdReports();
    }
}

// The same rules when the window itself is closed: pause at once, send one report, and destroy the
// window after its answer has come.
TEST_F(RealEngineSlowServer, ClosingTheWindowPausesAndSendsNoQueuedTickAfterTheCloseReport)
{
    // The listener is given the function that sends the active player's report; it hears the close
    // through the window manager's signal.
    AppWindowListener listener(windows, [this] { return activeReportNow(container); });
    PlayerState& player = play(QStringLiteral("/media/films/film-long.mkv"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.engine() && player.engine()->isPlaying(); }, 15000));
    // The player must have published its report function before the close is signalled, otherwise
    // the listener would find nothing to send.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return container.read(activePlaybackReportProvider).has_value(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.positionMs() >= 1000; }, 10000));
    // No periodic report has gone out yet, so the one that waits after the close can be attributed
    // to the close.
    ASSERT_EQ(reportsSent(), 0);

    const qint64 pressedAt = player.positionMs();
    // Raised by hand in place of a user closing the window.
    emit windows.closeRequested();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.engine()->isPlaying(); }, 2000)) << "the sound stops";
    EXPECT_FALSE(player.hasProgressTimer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->waiting() == 1; }, 5000));
    // Longer than the periodic interval: no tick waits behind the close report.
    QTest::qWait(PlayerState::kReportIntervalMs + 1000);
    EXPECT_FALSE(windows.destroyed) << "the report is awaited first";
    held->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows.destroyed; }, 15000));
    // Again longer than the periodic interval, now with the server free to answer: a timer left
    // running would add a second report to the list.
    QTest::qWait(PlayerState::kReportIntervalMs + 500);
    EXPECT_EQ(reportedSeconds(), std::vector<qint64>{pressedAt / 1000});
}

// The stream is read ahead while the window settles, held before its decoders:
// nothing restarts or plays until the opening takes it over. Left before the
// opening, the engine ends at once; an opening of another address replaces it.
TEST_F(RealEngine, APreparedStreamIsReadAheadAndDecodedOnlyOnceOpened)
{
    const QString film = server->baseUrl() + QStringLiteral("/media/films/film-long.mkv");
    const QString other = server->baseUrl() + QStringLiteral("/media/films/film-a.mkv");
    // Three rounds: opening the prepared film, opening another one in its place, and, for the
    // empty string, leaving without opening.
    for (const QString& opened : {film, other, QString()}) {
        platform::MpvVideoEngine engine(
            platform::MpvVideoEngine::Options{false, false, developmentCaFileFor});
        // The spy is attached before the preparation so that a restart during the read-ahead would
        // be counted.
        QSignalSpy restarts(&engine, &platform::VideoEngine::playbackRestarted);
        engine.prepare(film);
        // The headers read: the stream's tracks are known, none chosen yet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.tracks().audio.isEmpty(); }, 10000));
        // Time for decoding to show itself, should the preparation have started it.
        QTest::qWait(300);
        EXPECT_EQ(restarts.count(), 0) << "nothing decoded before the opening";
        EXPECT_FALSE(engine.isPlaying());
        if (opened.isEmpty()) {
            engine.dispose(); // leaves before the opening: no wait
            continue;
        }
        bool done = false;
        // The coroutine gets what it needs as parameters, not captures: the temporary lambda is
        // gone at the end of this statement, while parameters are kept in the coroutine's own
        // frame until it ends.
        startDetached(
            [](platform::MpvVideoEngine* e, QString url, bool* ok) -> QCoro::Task<> {
                co_await e->open(url);
                *ok = true;
            }(&engine, opened, &done),
            lcPlayer());
        // One restart for the whole round: taking over or replacing the prepared stream must not
        // add another.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done && restarts.count() == 1; }, 15000))
            << opened.toStdString();
        EXPECT_FALSE(engine.isPlaying()) << "opened paused";
        // The length tells the films apart: film-long lasts 90 seconds and film-a does not pass
        // 60. Comparing the two truths covers both rounds, so keeping the prepared film when the
        // other was asked for fails as well.
        EXPECT_EQ(engine.durationMs() > 60'000, opened == film)
            << "the film asked for: " << opened.toStdString();
        engine.dispose();
    }
}

TEST_F(RealEngine, MissingFileEndsInTheFailureBehaviour)
{
    // Set up before the player starts, so that the engine's messages from the opening are caught.
    test::LogCapture log;
    PlayerState& player = play(QStringLiteral("/media/films/absent.mkv"), std::nullopt);
    // A recorded request shows that the server has answered for the absent file; the fixed wait
    // after it gives the engine time to report the failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !requestsTo("/media/").empty(); }, 10000));
    QTest::qWait(1500);
    // What the engine says goes to the debug lines: the terminal keeps the program's own.
    EXPECT_FALSE(log.lines.filter(QStringLiteral("[player] moteur:")).isEmpty())
        << log.lines.join('\n').toStdString();
    EXPECT_TRUE(log.warnings.filter(QStringLiteral("moteur:")).isEmpty())
        << log.warnings.join('\n').toStdString();
    // After a failed opening nothing may be reported: no timer runs and no report function is
    // published. The close must still lead out of the player.
    EXPECT_FALSE(player.hasProgressTimer());
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
    EXPECT_FALSE(player.engine()->isPlaying());
    player.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 10000));
}

TEST_F(RealEngine, TheEngineTrustsTheDevelopmentCaOnlyByTheRuleItIsGiven)
{
    // The environment names the development CA for this server; an engine made
    // without the rule keeps to the system's store and refuses the server.
    const QString url = server->baseUrl() + QStringLiteral("/media/films/film-long.mkv");
    // The server, the address and the environment are the same in both rounds; the option alone
    // differs, so the different outcome comes from the rule.
    for (const bool withRule : {false, true}) {
        SCOPED_TRACE(withRule ? "with the rule" : "without a rule");
        platform::MpvVideoEngine::Options options{false, false, {}};
        if (withRule)
            options.caFileFor = developmentCaFileFor;
        platform::MpvVideoEngine engine(options);
        // Three states: empty while the opening is under way, then true or false. The wait below
        // can thus tell a refusal from an opening that has not ended.
        std::optional<bool> opened;
        startDetached(
            [](platform::MpvVideoEngine* e, QString address, std::optional<bool>* done) -> QCoro::Task<> {
                // A refusal arrives as an exception from the awaited open. Turning it into false
                // lets the test compare it, where an uncaught one would leave the optional empty
                // until the wait ran out.
                try {
                    co_await e->open(address);
                    *done = true;
                } catch (const platform::VideoEngineError&) {
                    *done = false;
                }
            }(&engine, url, &opened),
            lcPlayer());
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 15000));
        EXPECT_EQ(*opened, withRule);
        engine.dispose();
        // Lets the event loop run what the disposal queued before the engine goes out of scope.
        QTest::qWait(50);
    }
}

class RealEngineUntrusted : public RealEngine {
public:
    // Passing false removes the CA variable for the test. The factory still hands the engine its
    // rule, but the environment no longer names a file.
    RealEngineUntrusted()
        : RealEngine(false)
    { }
};

TEST_F(RealEngineUntrusted, RefusedCertificateEndsInTheFailureBehaviour)
{
    PlayerState& player = play(QStringLiteral("/media/films/film-long.mkv"), 60);
    // A fixed wait, because the expected outcome is that no request ever appears and there is no
    // event to wait for.
    QTest::qWait(2500);
    EXPECT_TRUE(requestsTo("/media/").empty()); // the handshake never completed
    EXPECT_FALSE(player.hasProgressTimer());
    EXPECT_FALSE(player.engine()->isPlaying());
    player.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 10000));
}

// The player view as the route shows it, drawing the film: the picture keeps
// its proportions in a window of another shape, the controls sit above it.
class RealPlayerView : public RealEngine {
public:
    // Runs after the base constructor, so this factory replaces the one without a picture. The
    // base destructor clears it like the other.
    RealPlayerView()
    {
        platform::setVideoEngineFactory([] {
            return std::make_unique<platform::MpvVideoEngine>(
                platform::MpvVideoEngine::Options{true, false, developmentCaFileFor});
        });
    }
};

TEST_F(RealPlayerView, ShowsTheFilmLetterBoxedUnderItsControls)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs OpenGL on an X display (run under Xvfb)";
    PlayerRouteArgs args;
    args.title = QStringLiteral("Film long");
    args.streamUrl = QStringLiteral("/media/films/film-long.mkv");
    args.mediaItemId = QStringLiteral("film-long");
    // 16:10 around a 16:9 film: bands above and below.
    test::QmlView view(QStringLiteral("screens/player/LegacyPlayerScreen.qml"),
        {{"playerArgs", QVariant::fromValue(args)}}, {1280, 800});
    ASSERT_TRUE(view.ok()) << view.errors().toStdString();
    // The screen makes its own player, so the fixture's state stays empty here. The view is local
    // to the test and is gone before the fixture takes down the container and the factory.
    auto* player = view.root()->property("state").value<PlayerState*>();
    ASSERT_TRUE(player);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->engine() && player->engine()->positionMs() > 1500; }, 15000));
    auto* video = qobject_cast<VideoItem*>(view.find(QStringLiteral("videoItem")));
    ASSERT_TRUE(video);
    // The position advances even without a picture, so the drawn frames are counted separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return video->framesDrawn() > 5; }, 5000));
    view.settle(100);
    // Taken before the tap below hides the overlay, so the saved image has the controls in it.
    view.screenshot(QStringLiteral("player_view"));
    // The bands are measured with the overlay faded out.
    view.root()->property("controls").value<PlayerControls*>()->onVideoTap();
    // Long enough for the overlay to fade; its remains over the bands would count as bright
    // pixels.
    view.settle(400);

    const QImage frame = view.window()->grabWindow();
    // Counts the sampled pixels with a grey level above 40 between two rows, taking one row in
    // four and one column in eight. For rows 120 to 680 of a 1280 wide frame that is 140 by 160,
    // or 22400 samples.
    const auto brightIn = [&](int top, int bottom) {
        int bright = 0;
        for (int y = top; y < bottom; y += 4) {
            for (int x = 0; x < frame.width(); x += 8)
                bright += qGray(frame.pixel(x, y)) > 40;
        }
        return bright;
    };
    // The picture is 720 high in the middle: 40 rows of band above and below.
    EXPECT_GT(brightIn(120, 680), 1000);
    // The picture ends at row 760 and the count starts at 764, which leaves four rows of margin
    // for a soft edge.
    EXPECT_EQ(brightIn(frame.height() - 36, frame.height()), 0);
    EXPECT_TRUE(view.visibleTexts().contains(QStringLiteral("Film long")));
    EXPECT_TRUE(view.find(QStringLiteral("playerCloseButton"))->isVisible());
    EXPECT_TRUE(view.warnings().isEmpty()) << view.warnings().join('\n').toStdString();

    // As the route gives it: the player holds the keyboard.
    view.root()->forceActiveFocus();
    // The key must reach the player's own handler; the pop shows that the whole close ran from it.
    view.key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->pops() == 1; }, 10000));
}

// The overlay's buttons under the X server's own pointer: a click on a shown
// button acts the first time, whether the pointer came onto it over the hidden
// overlay (the motion shows it), onto the shown overlay, or waited there for
// the button's tool tip.
TEST_F(RealPlayerView, AClickOnAShownButtonActsTheFirstTime)
{
    if (!test::xPointerAvailable())
        GTEST_SKIP() << "needs the X display's pointer (xdotool under Xvfb)";
    PlayerRouteArgs args;
    args.title = QStringLiteral("Film long");
    args.streamUrl = QStringLiteral("/media/films/film-long.mkv");
    args.mediaItemId = QStringLiteral("film-long");
    test::QmlView view(QStringLiteral("screens/player/LegacyPlayerScreen.qml"),
        {{"playerArgs", QVariant::fromValue(args)}}, {1280, 720});
    ASSERT_TRUE(view.ok()) << view.errors().toStdString();
    auto* player = view.root()->property("state").value<PlayerState*>();
    auto* controls = view.root()->property("controls").value<PlayerControls*>();
    ASSERT_TRUE(player && controls);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return player->engine() && player->engine()->positionMs() > 1500; }, 15000));
    QQuickItem* overlay = view.find(QStringLiteral("playerOverlay"));
    // A sheet that cannot be found counts as not shown, so the readings work before it has ever
    // been opened.
    const auto sheetShown = [&](const char* name) {
        QObject* sheet = view.popup(QString::fromLatin1(name));
        return sheet && sheet->property("visible").toBool();
    };

    // Each button, and what its click changes.
    struct Case {
        const char* button;
        // Read before and after the click; any difference counts as the button having acted, so no
        // case needs to name an expected value.
        std::function<QVariant()> reading;
    };
    // The two skip buttons read the position in steps of five seconds: 31200 ms gives 6 and 41200
    // ms gives 8. The play buttons read the playing state, which is why playback is brought back
    // before each round.
    const std::vector<Case> cases = {
        {"playerLockButton", [&] { return QVariant(controls->controlsLocked()); }},
        {"playerFullScreenButton", [&] { return QVariant(player->isFullScreen()); }},
        {"playerBackwardButton", [&] { return QVariant(player->engine()->positionMs() / 5000); }},
        {"playerPlayButton", [&] { return QVariant(player->isPlaying()); }},
        {"playerForwardButton", [&] { return QVariant(player->engine()->positionMs() / 5000); }},
        {"playerVolumeButton", [&] { return QVariant(controls->showVolumeSlider()); }},
        {"playerSpeedButton", [&] { return QVariant(sheetShown("speedSheet")); }},
        {"playerInfoButton", [&] { return QVariant(sheetShown("infoSheet")); }},
        {"playerCentreButton", [&] { return QVariant(player->isPlaying()); }},
    };
    enum Approach { OverTheHiddenOverlay, OntoTheShownOverlay, AfterItsToolTip };
    // The X pointer is moved in screen coordinates, so the point is converted from the window's
    // own.
    const QPoint parked = view.window()->mapToGlobal(QPoint(200, 300)); // the picture, away from the bars
    // All nine buttons are tried with each of the three approaches in the same view, which is why
    // a round ends by undoing what its click opened or locked.
    for (const Approach approach : {OverTheHiddenOverlay, OntoTheShownOverlay, AfterItsToolTip}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.button << ", approach " << int(approach));
            // Forward first, so that a skip back has somewhere to go; playing,
            // so that the play buttons' click pauses.
            if (QString::fromLatin1(c.button) == QLatin1String("playerBackwardButton"))
                player->seekNow(30'000);
            if (!player->isPlaying()) {
                player->togglePlayPause();
                ASSERT_TRUE(QTest::qWaitFor([&] { return player->isPlaying(); }, 5000));
            }
            // Parking first makes the later move onto the button a real motion, even when the
            // previous round left the pointer on that very spot.
            ASSERT_TRUE(test::xMovePointer(parked));
            view.settle(100);
            if (approach == OverTheHiddenOverlay) {
                // The tap follows the parking and not the reverse, because pointer motion shows
                // the overlay again. Waiting for an opacity of exactly 0 makes sure the fade has
                // ended.
                controls->onVideoTap();
                ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->opacity() == 0.0; }, 3000));
            } else {
                controls->onUserInteraction();
                ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->opacity() == 1.0; }, 3000));
            }
            QQuickItem* button = view.find(QString::fromLatin1(c.button));
            ASSERT_TRUE(button);
            (void)QQuickTest::qWaitForPolish(view.window(), 1000);
            // Read before the pointer arrives, so the comparison covers the arrival and the click
            // together.
            const QVariant before = c.reading();
            ASSERT_TRUE(test::xMovePointer(test::screenCentreOf(button)));
            view.settle(150); // a person's hand between arriving and clicking
            const QString tip = button->property("toolTipText").toString();
            // A button without a tool tip has nothing to wait for, and this approach is then the
            // same as coming onto the shown overlay.
            if (approach == AfterItsToolTip && !tip.isEmpty()) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return view.visibleTexts().contains(tip); }, 3000));
            }
            ASSERT_TRUE(test::xClick());
            // The wait allows for a slow reaction but never clicks again, so a first click that
            // was swallowed is a failure.
            EXPECT_TRUE(QTest::qWaitFor([&] { return c.reading() != before; }, 3000))
                << "the first click did nothing";

            // Back to the start for the next one.
            for (const char* sheet : {"speedSheet", "infoSheet"})
                if (QObject* popup = view.popup(QString::fromLatin1(sheet)); popup && sheetShown(sheet))
                    QMetaObject::invokeMethod(popup, "close");
            // Undone through the controls object and not by another click, so the clean-up does
            // not depend on the buttons under test. Full screen is left as it is, since the next
            // round compares with its own starting value.
            if (controls->controlsLocked())
                controls->toggleControlsLock();
            if (controls->showVolumeSlider())
                controls->toggleVolumeSlider();
            // A sheet still closing could lie over the next button and take its click.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return !sheetShown("speedSheet") && !sheetShown("infoSheet"); }, 3000));
        }
    }
}

// The sample line carries both a token and a profile id. The checks look for the values, so the
// parameter names may stay in the log.
TEST(EngineLog, TokenValuesAreReplaced)
{
    const QString line =
        QStringLiteral("Failed to open https://h/media/a.mkv?token=abc.def&profileId=p1 (404)");
    const QString safe = platform::sanitizeEngineLog(line);
    EXPECT_FALSE(safe.contains(QStringLiteral("abc.def")));
    EXPECT_FALSE(safe.contains(QStringLiteral("=p1")));
    // For an address alone the whole query is dropped, not just the token's value.
    EXPECT_EQ(platform::addressForLog(QStringLiteral("https://h/media/a.mkv?token=abc")),
        QStringLiteral("https://h/media/a.mkv"));
}

// The directory to search is a parameter, so a temporary one takes the place of /dev and the
// result does not depend on the machine running the test.
TEST(HardwareDecoding, AskedOnlyWhereAGpuDeviceExists)
{
    struct Case {
        const char* name;
        QStringList files;
        bool expected;
    };
    const Case cases[] = {
        {"no device", {}, false},
        {"a card without a render node", {QStringLiteral("dri/card0")}, false},
        {"a render node", {QStringLiteral("dri/card0"), QStringLiteral("dri/renderD128")}, true},
        {"NVIDIA's devices", {QStringLiteral("nvidia0"), QStringLiteral("nvidiactl")}, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dev;
        ASSERT_TRUE(dev.isValid());
        // The dri directory is made in every case, including the one without devices, so its mere
        // presence must not count as a GPU.
        QDir(dev.path()).mkpath(QStringLiteral("dri"));
        for (const QString& file : c.files) {
            // Empty ordinary files are enough, as the cases differ in file names alone: card0 by
            // itself gives false, and renderD128 beside it gives true.
            QFile f(dev.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(platform::gpuDecodingAvailable(dev.path()), c.expected) << c.name;
    }
}

// What the process writes to its standard error while it lives: the decoder
// libraries print there directly, past every log handler.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        // Text still buffered belongs to the time before the capture, so it is flushed to the old
        // destination first.
        std::fflush(stderr);
        // Keeps a second descriptor to the real standard error, the way back for restore. The
        // redirection below works on descriptor 2 itself, so it also catches libraries that write
        // there without going through this program's stream.
        saved_ = dup(2);
        file_ = std::tmpfile();
        dup2(fileno(file_), 2);
    }
    ~StandardErrorCapture()
    {
        restore();
        std::fclose(file_);
    }
    // Ends the capture and returns all that was written. What is printed afterwards goes to the
    // real standard error again; a second call returns the same text, as the file is rewound each
    // time.
    QByteArray text()
    {
        restore();
        std::rewind(file_);
        QByteArray all;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            all.append(buffer, qsizetype(n));
        return all;
    }

private:
    // Puts the real standard error back once. The negative descriptor marks it as done, so the
    // destructor does nothing more here after text has been called.
    void restore()
    {
        if (saved_ < 0)
            return;
        // Flushed before the switch, so that buffered text lands in the capture file and not on
        // the terminal.
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};

// The engine's built-in scripts are never started: each would cost every film.
TEST(EngineCore, StartsNoneOfTheEnginesBuiltInScripts)
{
    platform::MpvVideoEngine engine(platform::MpvVideoEngine::Options{false, false, {}});
    ASSERT_TRUE(engine.core());
    for (const char* option : {"load-stats-overlay", "load-osd-console", "load-auto-profiles"}) {
        // The library reads an option's current value through a property named options/ followed
        // by the option, for example options/load-osd-console. It returns null on an error, hence
        // the check before the comparison, and the string must be given back to the library's own
        // free.
        char* value = platform::mpvLibrary().get_property_string(
            engine.core()->handle(), (QByteArray("options/") + option).constData());
        ASSERT_NE(value, nullptr) << option;
        EXPECT_STREQ(value, "no") << option;
        platform::mpvLibrary().free(value);
    }
    engine.dispose();
}

TEST(VideoItemPicture, DrawsTheFilmIntoTheItem)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs OpenGL on an X display (run under Xvfb)";
    const QString film = kMedia + QStringLiteral("/films/film-a.mkv");
    if (!QFile::exists(film))
        GTEST_SKIP() << "media not made";
    // Chosen before the window is made, because Qt fixes the graphics API when the scene graph
    // starts.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow window;
    window.resize(640, 360);
    window.setColor(Qt::black);
    auto* item = new VideoItem(window.contentItem());
    item->setSize(QSizeF(640, 360));
    // The capture starts before the engine is created, so that anything printed while it looks for
    // decoders is included.
    StandardErrorCapture terminal;
    platform::MpvVideoEngine engine(platform::MpvVideoEngine::Options{true, false, {}});
    // The output is created before the item receives the engine and before the film is opened, so
    // the picture has somewhere to go from the first frame.
    engine.createVideoOutput();
    item->setEngine(&engine);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bool opened = false;
    startDetached(
        [](platform::MpvVideoEngine* e, QString url, bool* done) -> QCoro::Task<> {
            co_await e->open(url);
            // An opening ends paused, so playback has to be asked for before the position can
            // advance.
            co_await e->play();
            *done = true;
        }(&engine, film, &opened),
        lcPlayer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened && engine.positionMs() > 500; }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->framesDrawn() > 5; }, 5000));
    const QImage frame = window.grabWindow();
    int bright = 0;
    // Samples one pixel in eight both ways, 80 by 45 or 3600 points for a 640 by 360 frame. An
    // undrawn window is black and would give none above the threshold.
    for (int y = 0; y < frame.height(); y += 8) {
        for (int x = 0; x < frame.width(); x += 8)
            bright += qGray(frame.pixel(x, y)) > 40;
    }
    EXPECT_GT(bright, 100);
    // A machine without a GPU gets no hardware probe, whose failed libraries
    // would print on the user's terminal.
    const QByteArray printed = terminal.text();
    // On a machine with a GPU the probe is allowed and may print these names, so they are checked
    // where no device was found.
    if (!platform::gpuDecodingAvailable()) {
        EXPECT_FALSE(printed.contains("libcuda")) << printed.constData();
        EXPECT_FALSE(printed.contains("VDPAU")) << printed.constData();
    }
    // The item points to the engine, so it goes first. Deleting it also takes it out of the
    // window's content item, which would otherwise delete it later.
    delete item;
    engine.dispose();
    QTest::qWait(50);
}

TEST(EngineRestart, ReportedOnceTheOpeningAndEachSeekHaveAFrame)
{
    const QString film = kMedia + QStringLiteral("/films/film-a.mkv");
    if (!QFile::exists(film))
        GTEST_SKIP() << "media not made";
    platform::MpvVideoEngine engine(platform::MpvVideoEngine::Options{false, false, {}});
    // Attached before the opening, so the first restart cannot be missed.
    QSignalSpy restarts(&engine, &platform::VideoEngine::playbackRestarted);
    bool opened = false;
    startDetached(
        [](platform::MpvVideoEngine* e, QString url, bool* done) -> QCoro::Task<> {
            co_await e->open(url);
            *done = true;
        }(&engine, film, &opened),
        lcPlayer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened && restarts.count() == 1; }, 15000));
    // Paused: nothing else restarts until the seeks, one report each.
    QTest::qWait(200);
    EXPECT_EQ(restarts.count(), 1);
    // One seek forwards and one backwards, as the film stands at its start after the opening.
    for (const qint64 target : {3000, 1000}) {
        // Each seek is measured against the count just before it, so exactly one new report is
        // expected whatever came earlier.
        const int before = restarts.count();
        startDetached(engine.seek(target), lcPlayer());
        ASSERT_TRUE(QTest::qWaitFor([&] { return restarts.count() == before + 1; }, 10000)) << target;
        // The film is paused, so the position does not drift while it is compared; for the target
        // 3000 anything from 2900 to 3100 ms is accepted.
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(engine.positionMs() - target) <= 100; }, 2000))
            << target << " stands at " << engine.positionMs();
    }
    engine.dispose();
    QTest::qWait(50);
}

} // namespace
