// The player's features on a scripted engine and a fake clock, against the
// scripted catalog server: chapters and the intro window, the next episode and
// the end of playback, the overlay's input rules and the menus.
#include "player/player_features.h"
#include "player/player_rules.h"
#include "player/player_state.h"
#include "player_parts.h"

#include "fake_clock.h"
#include "fake_video_engine.h"
#include "held_answer.h"
#include "log_capture.h"
#include "memory_key_store.h"
#include "platform/display_awake.h"
#include "platform/system_volume.h"
#include "platform/window_manager.h"
#include "run_task.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/navigation.h"
#include "state/provider_container.h"
#include "screens/livetv/live_hls_player.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace velmora;
using platform::EngineTrack;
using player::Chapter;
using test::FakeVideoEngine;
using test::Reply;

namespace {

// ---- rules ----

TEST(PlayerFeatureRules, IntroWindow)
{
    const QList<Chapter> introEpisode{{"Intro", 0}, {"Episode", 95'000}};
    struct Case {
        const char* name;
        QList<Chapter> chapters;
        qint64 position;
        bool episode;
        std::optional<qint64> target;
    };
    const Case cases[] = {
        {"start of the intro", introEpisode, 0, true, 95'000},
        {"just under 93 s", introEpisode, 92'999, true, 95'000},
        {"at 93 s", introEpisode, 93'000, true, std::nullopt},
        {"a film has none", introEpisode, 10'000, false, std::nullopt},
        {"one chapter", {{"Intro", 0}}, 10'000, true, std::nullopt},
        {"360 s intro", {{"Intro", 0}, {"Episode", 360'000}}, 10'000, true, 360'000},
        {"361 s intro", {{"Intro", 0}, {"Episode", 361'000}}, 10'000, true, std::nullopt},
        {"OP", {{"OP", 0}, {"A", 60'000}}, 1000, true, 60'000},
        {"Opening credits", {{"Opening credits", 0}, {"A", 60'000}}, 1000, true, 60'000},
        {"blanks and case", {{"  iNTRO ", 0}, {"A", 60'000}}, 1000, true, 60'000},
        {"Intro:", {{"Intro:", 0}, {"A", 60'000}}, 1000, true, std::nullopt},
        {"Ouverture", {{"Ouverture", 0}, {"A", 60'000}}, 1000, true, std::nullopt},
        {"Opening-theme", {{"Opening-theme", 0}, {"A", 60'000}}, 1000, true, std::nullopt},
        {"unsorted list", {{"A", 60'000}, {"Intro", 0}}, 1000, true, 60'000},
        {"before a late intro", {{"Cold open", 0}, {"Intro", 30'000}, {"A", 90'000}}, 10'000, true,
            std::nullopt},
        // The server's starts may be any whole number: no difference overflows.
        {"intro at the lowest start", {{"Intro", std::numeric_limits<qint64>::min()}, {"A", 46'500}}, 1000,
            true, std::nullopt},
        {"next at the highest start", {{"Intro", 0}, {"A", std::numeric_limits<qint64>::max()}}, 1000, true,
            std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::introTargetAt(c.chapters, c.position, c.episode), c.target) << c.name;
}

TEST(PlayerFeatureRules, EngineChapterText)
{
    EXPECT_TRUE(player::parseEngineChapters(std::nullopt).isEmpty());
    EXPECT_TRUE(player::parseEngineChapters(QString()).isEmpty());
    EXPECT_TRUE(player::parseEngineChapters(QStringLiteral("[]")).isEmpty());
    const auto list = player::parseEngineChapters(
        QStringLiteral(R"([{"time":12.3456,"title":"Début"},{"title":"  "},{"time":3}])"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], (Chapter{"Début", 12'346}));
    EXPECT_EQ(list[1], (Chapter{"Chapitre", 0}));
    EXPECT_EQ(list[2], (Chapter{"Chapitre", 3000}));
    for (const char* bad : {"{", "{}", "[1]", R"([{"time":"x"}])"})
        EXPECT_THROW(player::parseEngineChapters(QString::fromUtf8(bad)), std::runtime_error) << bad;
}

TEST(PlayerFeatureRules, EngineChapterTimesOutOfRangeAreIgnored)
{
    const struct {
        const char* text;
        QList<Chapter> chapters;
    } cases[] = {
        {R"([{"time":1e300,"title":"Intro"},{"time":46.5}])", {{"Chapitre", 46'500}}},
        {R"([{"time":-1e300,"title":"Intro"},{"time":46.5}])", {{"Chapitre", 46'500}}},
        {R"([{"time":1000000001},{"time":1000000000,"title":"Fin"}])", {{"Fin", 1'000'000'000'000}}},
        // The container's start offset may put the first chapter just before 0.
        {R"([{"time":-0.023,"title":"Intro"},{"time":8},{"time":9}])",
            {{"Intro", -23}, {"Chapitre", 8000}, {"Chapitre", 9000}}},
    };
    for (const auto& c : cases) {
        const QList<Chapter> list = player::parseEngineChapters(QString::fromUtf8(c.text));
        EXPECT_EQ(list, c.chapters) << c.text;
        // The ignored intro opens no window.
        if (c.chapters.size() == 1) {
            EXPECT_FALSE(player::introTargetAt(list, 1000, true).has_value()) << c.text;
        }
    }
}

TEST(PlayerFeatureRules, TextsOfTheOverlay)
{
    EXPECT_EQ(player::formatDuration(0), "0:00");
    EXPECT_EQ(player::formatDuration(5'000), "0:05");
    EXPECT_EQ(player::formatDuration(3'599'999), "59:59");
    EXPECT_EQ(player::formatDuration(3'600'000), "1:00:00");
    EXPECT_EQ(player::formatDuration(3'723'000), "1:02:03");
    EXPECT_EQ(player::formatRate(1.0), "1.0");
    EXPECT_EQ(player::formatRate(1.25), "1.25");
    EXPECT_EQ(player::formatRate(0.5), "0.5");
    EXPECT_EQ(player::formatRate(2.0), "2.0");
    EXPECT_EQ(player::volumeLevel(0), "muted");
    EXPECT_EQ(player::volumeLevel(37), "low");
    EXPECT_EQ(player::volumeLevel(49.9), "low");
    EXPECT_EQ(player::volumeLevel(50), "high");
    // The next episode's playback title and card line, with parts missing.
    EXPECT_EQ(player::episodeTitle(QStringLiteral("Série"), "S01E02", QStringLiteral("Retour")),
        "Série — S01E02 Retour");
    // Without a series title or a name, no dangling separator or space.
    EXPECT_EQ(player::episodeTitle(std::nullopt, "S01E02", QStringLiteral("Retour")), "S01E02 Retour");
    EXPECT_EQ(player::episodeTitle(QStringLiteral(""), "S01E02", QStringLiteral("Retour")), "S01E02 Retour");
    EXPECT_EQ(player::episodeTitle(QStringLiteral("Série"), "S01E02", std::nullopt), "Série — S01E02");
    EXPECT_EQ(player::episodeTitle(QStringLiteral("Série"), "S01E02", QStringLiteral(" ")), "Série — S01E02");
    EXPECT_EQ(player::episodeTitle(std::nullopt, "S01E02", std::nullopt), "S01E02");
    EXPECT_EQ(player::nextEpisodeLine("S01E02", QStringLiteral("Retour")), "S01E02 — Retour");
    EXPECT_EQ(player::nextEpisodeLine("S01E02", std::nullopt), "S01E02");
    EXPECT_EQ(player::nextEpisodeLine("S01E02", QString()), "S01E02");
}

TEST(PlayerFeatureRules, SkipsEndAndMarks)
{
    EXPECT_EQ(player::skipBackwardTarget(10'000), 0);
    EXPECT_EQ(player::skipBackwardTarget(40'000), 25'000);
    EXPECT_EQ(player::skipForwardTarget(50'000, 60'000), 60'000);
    EXPECT_EQ(player::skipForwardTarget(10'000, 0), 25'000); // duration unknown
    EXPECT_EQ(player::skipForwardTarget(10'000, 60'000), 25'000);
    struct Case {
        qint64 position, duration;
        bool closing, card, end;
    };
    const Case cases[] = {
        {50'000, 60'000, false, true, false}, // 10 s left
        {49'000, 60'000, false, false, false}, // 11 s left
        {59'700, 60'000, false, true, true}, // 300 ms left
        {59'699, 60'000, false, true, false}, {55'000, 60'000, true, false, false}, // closing
        {0, 900, false, false, false}, // under a second of duration
        {-120'000 + 60'000, 60'000, false, false, false}, // two minutes before the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(player::nextEpisodeCardAt(c.position, c.duration, c.closing), c.card) << c.position;
        EXPECT_EQ(player::endReachedAt(c.position, c.duration), c.end) << c.position;
    }
    EXPECT_FALSE(player::chapterMarkX(500, 0, 60'000));
    EXPECT_FALSE(player::chapterMarkX(500, 1000, 0));
    EXPECT_DOUBLE_EQ(*player::chapterMarkX(548, 30'000, 60'000), 250 + 23);
    QList<double> ramp;
    for (int step = 0; step <= 7; ++step)
        ramp << player::boostRateAtStep(step).value_or(-1);
    EXPECT_EQ(ramp, (QList<double>{-1, 3, 4, 5, 6, 8, 10, -1}));
}

TEST(PlayerFeatureRules, PlayPauseKeys)
{
    constexpr quint32 gamepadA = 0xC3;
    struct Case {
        int key;
        quint32 native;
        bool windows, toggles;
    };
    const Case cases[] = {
        {Qt::Key_Select, 0, false, true},
        {Qt::Key_Return, 0, false, true},
        {Qt::Key_Enter, 0, false, true},
        {Qt::Key_MediaTogglePlayPause, 0, false, true},
        {Qt::Key_unknown, gamepadA, true, true}, // game-pad A, known by its virtual key only
        {Qt::Key_unknown, gamepadA, false, false}, // the same code means nothing elsewhere
        {Qt::Key_Space, 0, false, false},
        {Qt::Key_MediaPlay, 0, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::togglesPlayback(c.key, c.native, c.windows), c.toggles)
            << c.key << " " << c.windows;
}

TEST(PlayerFeatureRules, MenuLabelsAndPreferences)
{
    const EngineTrack fre{"1", std::nullopt, QStringLiteral("fre")};
    const EngineTrack francais{"2", QStringLiteral("Français"), QStringLiteral("fre")};
    const EngineTrack none{"no", std::nullopt, std::nullopt};
    const EngineTrack automatic{"auto", std::nullopt, std::nullopt};
    struct Case {
        EngineTrack track;
        QString audioLabel, subtitleLabel, subtitlePreference, subtitleInfo;
    };
    const Case cases[] = {
        {fre, "fre", "fre", "fre", "fre"},
        {francais, "Français", "Français", "fre", "Français"},
        {none, "no", "Désactivés", "off", "Désactivés"},
        {automatic, "auto", "auto", "auto", "auto"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(player::audioLabel(c.track), c.audioLabel) << c.track.id.toStdString();
        EXPECT_EQ(player::subtitleLabel(c.track), c.subtitleLabel) << c.track.id.toStdString();
        EXPECT_EQ(player::subtitlePreferenceOf(c.track), c.subtitlePreference) << c.track.id.toStdString();
        EXPECT_EQ(player::subtitleInfo(c.track), c.subtitleInfo) << c.track.id.toStdString();
    }
}

// ---- the session ----

class FakeWindowManager final : public platform::WindowManager {
public:
    void setFullScreen(bool on) override
    {
        if (fail)
            throw std::runtime_error("refusé");
        calls << (on ? QStringLiteral("full") : QStringLiteral("window"));
        full = on;
    }
    bool isFullScreen() const override { return full; }
    void setPreventClose(bool) override { }
    bool isPreventClose() const override { return false; }
    void destroyWindow() override { }
    QStringList calls;
    bool full = false;
    bool fail = false;
};

class FakeVolume final : public platform::SystemVolume {
public:
    bool isAvailable() override { return true; }
    double volume() override { return 0.5; }
    void setVolume(double v) override { set << v; }
    void setSystemDisplaySuppressed(bool) override { }
    QList<double> set;
};

EpisodeInfo episode(int n)
{
    EpisodeInfo e;
    e.id = QStringLiteral("ep%1").arg(n);
    e.seasonNumber = 1;
    e.episodeNumber = n;
    e.streamUrl = QStringLiteral("/api/stream/ep%1").arg(n);
    e.name = QStringLiteral("Nom %1").arg(n);
    return e;
}

class PlayerFeatures : public ::testing::Test {
public:
    PlayerFeatures()
    {
        previousUrl_ = qgetenv("VELMORA_CATALOG_URL");
        qputenv("VELMORA_CATALOG_URL", server.baseUrl().toUtf8());
        overrideKeyStore(container, store);
        ProviderContainer::setInstance(&container);
        platform::WindowManager::setInstance(&windows);
        platform::SystemVolume::setInstance(volume);
        container.set(navigationProvider, std::static_pointer_cast<Navigation>(navigation));
        server.on("POST", "/api/profiles/p1/progress", Reply::empty(204));
        server.on("DELETE", "/api/profiles/p1/progress", Reply::empty(204));
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        test::runTask(container.future(authTokenProvider));
        Profile profile;
        profile.id = QStringLiteral("p1");
        container.set(selectedProfileProvider, profile);
    }
    ~PlayerFeatures() override
    {
        state.reset();
        pump();
        ProviderContainer::setInstance(nullptr);
        platform::WindowManager::setInstance(nullptr);
        platform::SystemVolume::setInstance(nullptr);
        if (previousUrl_.isNull())
            qunsetenv("VELMORA_CATALOG_URL");
        else
            qputenv("VELMORA_CATALOG_URL", previousUrl_);
    }

    static PlayerRouteArgs film()
    {
        PlayerRouteArgs args;
        args.title = QStringLiteral("Film A");
        args.streamUrl = QStringLiteral("/api/stream/film-a?x=1");
        args.mediaItemId = QStringLiteral("film-a");
        return args;
    }
    static PlayerRouteArgs series(int index)
    {
        PlayerRouteArgs args;
        args.episodeList = QList<EpisodeInfo>{episode(1), episode(2), episode(3)};
        args.episodeIndex = index;
        args.episodeId = (*args.episodeList)[index].id;
        args.streamUrl = (*args.episodeList)[index].streamUrl;
        args.title = QStringLiteral("Série — S01E0%1").arg(index + 1);
        args.seriesTitle = QStringLiteral("Série");
        args.seriesId = QStringLiteral("series-1");
        args.cast = QList<CastMember>{};
        return args;
    }

    static void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void advance(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += 50) {
            clock.advance(std::min<qint64>(50, ms - done));
            pump();
        }
    }
    test::PlayerParts& open(PlayerRouteArgs args, qint64 durationMs = 60'000)
    {
        state = std::make_unique<test::PlayerParts>();
        state->session.setArgs(std::move(args));
        state->session.start(container);
        engine = FakeVideoEngine::made().last();
        engine->setDuration(durationMs);
        EXPECT_TRUE(QTest::qWaitFor([this] { return engine->count(QStringLiteral("open")) == 1; }));
        pump();
        return *state;
    }
    int count(const std::string& method, const std::string& path) const
    {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.method == method && r.path == path;
        return n;
    }
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] {
            pump();
            return done();
        });
    }

    test::ScriptedServer server;
    ProviderContainer container;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    test::FakeClock clock;
    FakeVideoEngine::Install fakes;
    FakeWindowManager windows;
    std::shared_ptr<FakeVolume> volume = std::make_shared<FakeVolume>();
    std::shared_ptr<test::RecordingNavigation> navigation = std::make_shared<test::RecordingNavigation>();
    std::unique_ptr<test::PlayerParts> state;
    FakeVideoEngine* engine = nullptr;

private:
    QByteArray previousUrl_;
};

TEST_F(PlayerFeatures, ServerChaptersComeFirst)
{
    server.on("GET", "/api/chapters/episode/ep1",
        Reply::json(
            200, R"({"chapters":[{"title":"Intro","startMs":0},{"title":"Épisode","startMs":95000}]})"));
    test::LogCapture log;
    auto& s = open(series(0));
    engine->chapterText = QStringLiteral(R"([{"time":1,"title":"mpv"}])");
    ASSERT_TRUE(waitFor([&] { return s.episodes.chapters().size() == 2; }));
    advance(4000);
    EXPECT_EQ(s.episodes.chapters()[1], (Chapter{"Épisode", 95'000}));
    EXPECT_EQ(engine->chapterReads, 0);
    EXPECT_TRUE(log.lines.contains("[chapters] API: 2 chapitre(s) chargé(s)"))
        << log.lines.join('\n').toStdString();

    // The intro window follows the position; the button's seek clears it.
    engine->setPosition(10'000);
    EXPECT_EQ(s.episodes.introSkipTarget(), 95'000);
    s.episodes.skipIntro();
    EXPECT_FALSE(s.episodes.hasIntroTarget());
    pump();
    EXPECT_EQ(engine->calls.last(), "seek:95000");
}

TEST_F(PlayerFeatures, EngineChaptersAfterAnEmptyAnswerTriedThreeTimes)
{
    test::LogCapture log;
    auto& s = open(film());
    engine->chapterText = QStringLiteral("[]");
    ASSERT_TRUE(waitFor([&] { return log.lines.contains("[chapters] API vide, tentative mpv différée"); }));
    const qint64 from = clock.elapsedMs();
    qint64 finalAt = -1;
    for (int i = 0; i < 100 && finalAt < 0; ++i) {
        advance(50);
        if (log.lines.contains("[chapters] aucun chapitre exploitable"))
            finalAt = clock.elapsedMs() - from;
    }
    EXPECT_EQ(engine->chapterReads, 3);
    EXPECT_GE(finalAt, 3350);
    EXPECT_LE(finalAt, 3400);
    EXPECT_TRUE(s.episodes.chapters().isEmpty());
}

TEST_F(PlayerFeatures, EngineChaptersAfterAMalformedAttempt)
{
    test::LogCapture log;
    auto& s = open(film());
    engine->chapterText = QStringLiteral("{oops");
    ASSERT_TRUE(waitFor([&] { return log.lines.contains("[chapters] API vide, tentative mpv différée"); }));
    advance(400);
    engine->chapterText = QStringLiteral(R"([{"time":12.3456,"title":"Intro"},{"time":60}])");
    advance(1000);
    ASSERT_EQ(s.episodes.chapters().size(), 2);
    EXPECT_EQ(s.episodes.chapters()[0].startMs, 12'346);
    EXPECT_EQ(log.lines.filter("[chapters] mpv tentative échouée: ").size(), 1);
    EXPECT_TRUE(log.lines.contains("[chapters] mpv: 2 chapitre(s) chargé(s)"));
    // A film never offers skip-intro.
    engine->setPosition(20'000);
    EXPECT_FALSE(s.episodes.hasIntroTarget());
}

TEST_F(PlayerFeatures, CompletedSignalAndEndByPositionOpenTheNextEpisodeOnce)
{
    auto& s = open(series(0));
    engine->setPosition(50'000);
    EXPECT_TRUE(s.episodes.nextCardShown());
    engine->setPosition(59'800);
    engine->complete();
    ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
    advance(500);
    EXPECT_EQ(navigation->changes, QStringList{"replace /player"});
    EXPECT_EQ(count("POST", "/api/profiles/p1/progress"), 1);
    EXPECT_EQ(count("DELETE", "/api/profiles/p1/progress"), 0);
    const auto next = navigation->extras[0].value<PlayerRouteArgs>();
    EXPECT_EQ(next.title, "Série — S01E02 Nom 2");
    EXPECT_EQ(next.episodeId, "ep2");
    EXPECT_EQ(next.episodeIndex, 1);
    EXPECT_EQ(next.streamUrl, "/api/stream/ep2");
    EXPECT_EQ(next.seriesId, "series-1");
    EXPECT_FALSE(next.mediaItemId);
    EXPECT_FALSE(next.startPositionSeconds);
    EXPECT_EQ(engine->count("stop"), 1);
}

TEST_F(PlayerFeatures, CardHidesAwayFromTheEndAndItsActionRemovesThenReports)
{
    auto& s = open(series(1));
    engine->setPosition(50'000);
    EXPECT_TRUE(s.episodes.nextCardShown());
    engine->setPosition(60'000 - 120'000 + 100'000); // back well before the end
    EXPECT_FALSE(s.episodes.nextCardShown());
    engine->setPosition(52'000);
    s.episodes.openNextEpisode();
    ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
    EXPECT_EQ(count("DELETE", "/api/profiles/p1/progress"), 1);
    EXPECT_EQ(count("POST", "/api/profiles/p1/progress"), 1);
    EXPECT_EQ(navigation->extras[0].value<PlayerRouteArgs>().episodeId, "ep3");
}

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
    ASSERT_EQ(count("DELETE", "/api/profiles/p1/progress"), 1);
    for (const auto& r : server.requests()) {
        if (r.method == "DELETE") {
            EXPECT_EQ(r.query, "episodeId=ep2");
        }
    }
    EXPECT_TRUE(log.lines.contains("[player][manual-skip] épisode retiré de Continuer à regarder: ep2"));
    const auto previous = navigation->extras[0].value<PlayerRouteArgs>();
    EXPECT_EQ(previous.episodeId, "ep1");
    EXPECT_FALSE(previous.startPositionSeconds);
}

TEST_F(PlayerFeatures, LastEpisodeEndsOnTheSeriesPage)
{
    auto& s = open(series(2));
    EXPECT_FALSE(s.episodes.hasNext());
    engine->setPosition(55'000);
    EXPECT_FALSE(s.episodes.nextCardShown());
    engine->setPosition(59'900);
    advance(200);
    EXPECT_TRUE(navigation->changes.isEmpty()); // no end by position without a next episode
    engine->complete();
    engine->complete();
    ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
    advance(200);
    EXPECT_EQ(navigation->changes, QStringList{"replace /item/series-1"});
    EXPECT_EQ(count("POST", "/api/profiles/p1/progress"), 1);
    EXPECT_TRUE(s.session.isClosing());
    EXPECT_EQ(engine->count("stop"), 0);
    EXPECT_TRUE(windows.full);
}

TEST_F(PlayerFeatures, OverlayHidesTapsAndLocks)
{
    auto& s = open(film());
    clock.advance(10); // the state's start armed the first timer
    EXPECT_TRUE(s.controls.controlsVisible());
    advance(3900);
    EXPECT_TRUE(s.controls.controlsVisible());
    advance(200);
    EXPECT_FALSE(s.controls.controlsVisible());

    s.controls.onVideoTap(); // hidden: shows and arms
    EXPECT_TRUE(s.controls.controlsVisible());
    s.controls.onVideoTap(); // shown: hides at once
    EXPECT_FALSE(s.controls.controlsVisible());
    s.controls.onVideoTap();
    advance(4100);
    EXPECT_FALSE(s.controls.controlsVisible());

    s.controls.toggleControlsLock();
    EXPECT_TRUE(s.controls.controlsVisible());
    advance(10'000);
    EXPECT_TRUE(s.controls.controlsVisible());
    s.controls.onVideoTap();
    EXPECT_TRUE(s.controls.controlsVisible());
    s.controls.onLongPressStart();
    EXPECT_FALSE(s.controls.speedBoostActive());
    engine->setPosition(20'000);
    EXPECT_TRUE(s.controls.handleKey(Qt::Key_Left)); // keys act while locked
    s.controls.onDoubleTapDown(640);
    s.controls.onDoubleTap(1280); // exactly half: forward
    pump();
    EXPECT_EQ(engine->calls.filter("seek:").mid(0), (QStringList{"seek:5000", "seek:20000"}));
    s.controls.toggleControlsLock();
    advance(4100);
    EXPECT_FALSE(s.controls.controlsVisible());
}

TEST_F(PlayerFeatures, KeysActOnKeyDownAndOthersPassOn)
{
    auto& s = open(film());
    engine->setPosition(10'000);
    EXPECT_TRUE(s.controls.handleKey(Qt::Key_Left));
    EXPECT_TRUE(s.controls.handleKey(Qt::Key_AudioForward));
    EXPECT_FALSE(s.controls.handleKey(Qt::Key_Up));
    const int plays = engine->count("play") + engine->count("pause");
    EXPECT_TRUE(s.controls.handleKey(Qt::Key_Return));
    pump();
    EXPECT_EQ(engine->count("play") + engine->count("pause"), plays + 1);
    EXPECT_EQ(engine->calls.filter("seek:"), (QStringList{"seek:0", "seek:15000"}));
}

TEST_F(PlayerFeatures, BoostRampsAndRestoresTheChosenRate)
{
    auto& s = open(film());
    s.controls.chooseSpeed(5); // 1.5x
    ASSERT_DOUBLE_EQ(s.controls.playbackRate(), 1.5);
    engine->rates.clear();
    s.controls.onLongPressStart();
    EXPECT_EQ(s.controls.speedBoostRate(), 2);
    QList<double> seen;
    for (int i = 0; i < 8; ++i) {
        clock.advance(900);
        seen << s.controls.speedBoostRate();
    }
    EXPECT_EQ(seen, (QList<double>{3, 4, 5, 6, 8, 10, 10, 10}));
    EXPECT_EQ(engine->rates, (QList<double>{2, 3, 4, 5, 6, 8, 10}));
    EXPECT_EQ(s.controls.playbackRateText(), "1.5");
    s.controls.onLongPressEnd();
    EXPECT_FALSE(s.controls.speedBoostActive());
    EXPECT_EQ(engine->rates.last(), 1.5);
}

TEST_F(PlayerFeatures, VolumeAndFullScreen)
{
    auto& s = open(film());
    s.controls.setVolume(37);
    EXPECT_EQ(volume->set, QList<double>{0.37});
    EXPECT_EQ(s.controls.volumeLevel(), "low");
    s.controls.setVolume(0);
    EXPECT_EQ(s.controls.volumeLevel(), "muted");
    ASSERT_TRUE(waitFor([&] { return s.session.isFullScreen(); }));
    s.controls.toggleFullScreen();
    EXPECT_FALSE(s.session.isFullScreen());
    windows.fail = true;
    s.controls.toggleFullScreen();
    EXPECT_FALSE(s.session.isFullScreen()); // unchanged when the window manager refuses
}

TEST_F(PlayerFeatures, MenusCheckTheCurrentChoiceAndWriteThePreference)
{
    auto& s = open(film(), 2 * 3'600'000 + 3 * 60'000);
    engine->setTracks(test::engineTracks({{"1", QStringLiteral("Français"), QStringLiteral("fre")},
                                             {"2", std::nullopt, QStringLiteral("eng")}},
        {{"3", std::nullopt, QStringLiteral("fre")}}));
    const auto checked = [](const QVariantList& rows) {
        QStringList labels;
        for (const auto& row : rows) {
            if (row.toMap().value("checked").toBool())
                labels << row.toMap().value("label").toString();
        }
        return labels;
    };
    EXPECT_EQ(checked(s.controls.speedRows()), QStringList{"1.0x"});
    s.controls.chooseSpeed(4);
    EXPECT_EQ(checked(s.controls.speedRows()), QStringList{"1.25x"});

    const auto audio = s.controls.audioRows();
    ASSERT_EQ(audio.size(), 4);
    EXPECT_EQ(audio[2].toMap().value("label"), "Français");
    s.controls.chooseAudio(2);
    EXPECT_EQ(container.read(preferredAudioLanguageProvider), "fre");
    EXPECT_EQ(engine->calls.last(), "aid:1");

    engine->setSubtitleTrack("no");
    const auto subtitles = s.controls.subtitleRows();
    ASSERT_EQ(subtitles.size(), 4);
    EXPECT_EQ(checked(subtitles), (QStringList{"Désactivés", "Désactivés"}));
    s.controls.chooseSubtitle(1); // "auto"
    EXPECT_EQ(container.read(preferredSubtitleProvider), "auto");
    s.controls.chooseSubtitle(0);
    EXPECT_EQ(container.read(preferredSubtitleProvider), "off");

    engine->setPosition(5'000);
    QStringList info;
    for (const auto& row : s.controls.playbackInfoRows())
        info << row.toMap().value("label").toString() + "=" + row.toMap().value("value").toString();
    EXPECT_TRUE(info.contains("Position=0:05 / 2:03:00")) << info.join('\n').toStdString();
    EXPECT_TRUE(info.contains("Sous-titres=Désactivés"));
    EXPECT_TRUE(info.contains("Vitesse=1.25x"));
    EXPECT_EQ(s.session.streamAddress(), "/api/stream/film-a?x=1");
    auto withToken = film();
    withToken.streamUrl = QStringLiteral("/api/stream/film-a?token=s3cret&x=1&profileId=p1");
    s.session.setArgs(withToken);
    EXPECT_EQ(s.session.streamAddress(), "/api/stream/film-a?x=1");
}

// ---- one change at a time, the close first, the end, the busy ring ----

TEST_F(PlayerFeatures, OneEpisodeChangeAtATime)
{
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
        navigation->changes.clear();
        navigation->extras.clear();
        auto& s = open(series(0));
        engine->setPosition(52'000);
        c.asks(s, *engine);
        ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
        advance(500);
        QTest::qWait(100);
        pump();
        EXPECT_EQ(navigation->changes, QStringList{"replace /player"});
        EXPECT_EQ(engine->count("stop"), 1);
        EXPECT_TRUE(s.episodes.changingEpisode());
    }
}

TEST_F(PlayerFeatures, ACloseBeforeTheFirstFrameIsNotFollowedByFullScreen)
{
    state = std::make_unique<test::PlayerParts>();
    state->session.setArgs(film());
    state->session.start(container);
    state->session.close(); // before the start sequence's first frame
    ASSERT_TRUE(waitFor([&] { return navigation->pops() == 1; }));
    advance(1000);
    QTest::qWait(50);
    pump();
    EXPECT_TRUE(windows.calls.isEmpty()) << windows.calls.join(' ').toStdString();
    EXPECT_FALSE(windows.full);
    EXPECT_FALSE(state->session.hasVideoOutput());
    EXPECT_EQ(FakeVideoEngine::made().last()->count("open"), 0);
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
}

TEST_F(PlayerFeatures, TheEndGoesBackToTheItemPageBelowInsteadOfACopy)
{
    const struct {
        const char* below;
        QStringList changes;
    } cases[] = {
        {"/item/film-a", {"pop "}},
        {"/", {"replace /item/film-a"}},
        {"/item/film-b", {"replace /item/film-a"}},
        {"", {"replace /item/film-a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.below);
        navigation->changes.clear();
        navigation->below = QString::fromUtf8(c.below);
        auto& s = open(film());
        engine->setPosition(59'000);
        engine->complete();
        ASSERT_TRUE(waitFor([&] { return !navigation->changes.isEmpty(); }));
        EXPECT_EQ(navigation->changes, c.changes);
        EXPECT_TRUE(s.session.isClosing());
    }
}

TEST_F(PlayerFeatures, TheBusyRingShowsWhileOpeningOrBufferingOnly)
{
    state = std::make_unique<test::PlayerParts>();
    state->session.setArgs(film());
    state->session.start(container);
    EXPECT_TRUE(state->session.isBuffering()); // opening
    engine = FakeVideoEngine::made().last();
    ASSERT_TRUE(waitFor([&] { return engine->count("open") == 1; }));
    pump();
    // The engine never said it buffers: playing, no ring.
    EXPECT_FALSE(state->session.isBuffering());
    emit engine->bufferingChanged(true);
    EXPECT_TRUE(state->session.isBuffering());
    emit engine->bufferingChanged(false);
    EXPECT_FALSE(state->session.isBuffering());

    // An opening that fails leaves no ring either.
    state = std::make_unique<test::PlayerParts>();
    state->session.setArgs(film());
    state->session.start(container);
    FakeVideoEngine* failing = FakeVideoEngine::made().last();
    failing->openFailure = QStringLiteral("introuvable");
    ASSERT_TRUE(waitFor([&] { return failing->count("open") >= 1; }));
    pump();
    EXPECT_FALSE(state->session.isBuffering());
}

// ---- the display kept awake ----

struct RecordingDisplay final : platform::DisplayAwake {
    void setKeptAwake(bool on) override { calls << (on ? QStringLiteral("awake") : QStringLiteral("free")); }
    QStringList calls;
};

TEST_F(PlayerFeatures, TheDisplayStaysAwakeWhileThePictureRunsOnly)
{
    auto display = std::make_shared<RecordingDisplay>();
    platform::DisplayAwake::setInstance(display);
    auto& s = open(film());
    ASSERT_TRUE(waitFor([&] { return engine->isPlaying(); }));
    EXPECT_EQ(display->calls, QStringList{"awake"});
    EXPECT_TRUE(s.session.keepsDisplayAwake());
    s.session.togglePlayPause(); // paused: released
    ASSERT_TRUE(waitFor([&] { return !engine->isPlaying(); }));
    EXPECT_EQ(display->calls, (QStringList{"awake", "free"}));
    s.session.togglePlayPause();
    ASSERT_TRUE(waitFor([&] { return engine->isPlaying(); }));
    emit engine->errorOccurred(QStringLiteral("flux illisible")); // failure: released
    EXPECT_EQ(display->calls, (QStringList{"awake", "free", "awake", "free"}));
    s.session.togglePlayPause();
    s.session.togglePlayPause();
    ASSERT_TRUE(waitFor([&] { return engine->isPlaying() && s.session.keepsDisplayAwake(); }));
    s.session.close(); // close: released at once, whatever the report takes
    EXPECT_FALSE(s.session.keepsDisplayAwake());
    EXPECT_EQ(display->calls.last(), "free");

    // The application suspended or hidden pauses the picture; inactive does not.
    auto& other = open(film());
    ASSERT_TRUE(waitFor([&] { return engine->isPlaying(); }));
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    pump();
    EXPECT_TRUE(engine->isPlaying());
    emit qApp->applicationStateChanged(Qt::ApplicationSuspended);
    ASSERT_TRUE(waitFor([&] { return !engine->isPlaying(); }));
    other.session.togglePlayPause();
    ASSERT_TRUE(waitFor([&] { return engine->isPlaying(); }));
    emit qApp->applicationStateChanged(Qt::ApplicationHidden);
    ASSERT_TRUE(waitFor([&] { return !engine->isPlaying(); }));
    EXPECT_FALSE(other.session.keepsDisplayAwake());
    state.reset();
    EXPECT_EQ(display->calls.last(), "free");
    platform::DisplayAwake::setInstance(nullptr);
}

TEST_F(PlayerFeatures, ALiveChannelKeepsTheDisplayAwakeUntilItsClose)
{
    auto display = std::make_shared<RecordingDisplay>();
    platform::DisplayAwake::setInstance(display);
    auto live = std::make_unique<LiveHlsPlayerState>();
    live->setName(QStringLiteral("Chaîne"));
    live->setSourceUrl(QStringLiteral("https://tv.example/live.m3u8"));
    live->start();
    FakeVideoEngine* channel = FakeVideoEngine::made().last();
    ASSERT_TRUE(waitFor([&] { return channel->isPlaying(); }));
    EXPECT_EQ(display->calls, QStringList{"awake"});
    live->close();
    EXPECT_EQ(display->calls, (QStringList{"awake", "free"}));
    live.reset();
    EXPECT_EQ(display->calls.size(), 2);
    platform::DisplayAwake::setInstance(nullptr);
}

// ---- each part on its own ----

// The screen's parts are siblings: QML gives the session to the others in any
// order and destroys them in any order.
class PlayerPartsAlone : public PlayerFeatures {
public:
    // A session alone, opened.
    std::unique_ptr<PlayerState> openSession(PlayerRouteArgs args, EpisodeNavigation* episodes = nullptr)
    {
        auto session = std::make_unique<PlayerState>();
        session->setArgs(std::move(args));
        if (episodes)
            episodes->setSession(session.get());
        session->start(container);
        engine = FakeVideoEngine::made().last();
        engine->setDuration(60'000);
        EXPECT_TRUE(waitFor([this] { return engine->count(QStringLiteral("open")) == 1; }));
        return session;
    }
};

TEST_F(PlayerPartsAlone, ControlsGivenAStartedSessionArmAndOutliveIt)
{
    auto session = openSession(film());
    PlayerControls controls;
    EXPECT_DOUBLE_EQ(controls.volume(), 100.0);
    controls.setSession(session.get());
    EXPECT_DOUBLE_EQ(controls.volume(), 50.0); // the system's
    EXPECT_TRUE(controls.controlsVisible());
    advance(PlayerControls::kControlsHideMs + 100);
    EXPECT_FALSE(controls.controlsVisible());
    controls.toggleFullScreen();
    EXPECT_FALSE(session->isFullScreen());
    controls.toggleFullScreen();
    EXPECT_TRUE(session->isFullScreen());

    session.reset(); // the session goes first
    EXPECT_EQ(controls.session(), nullptr);
    controls.onVideoTap();
    EXPECT_TRUE(controls.controlsVisible());
    controls.skipForward();
    controls.onLongPressStart();
    EXPECT_FALSE(controls.speedBoostActive());
    EXPECT_TRUE(controls.handleKey(Qt::Key_Return));
    controls.toggleFullScreen();
    controls.setSubtitleLift(40);
    advance(PlayerControls::kControlsHideMs + 100); // no timer of the gone session fires
    EXPECT_TRUE(controls.controlsVisible());
    EXPECT_TRUE(controls.audioRows().isEmpty());
    EXPECT_EQ(controls.playbackInfoRows().size(), 6);
}

TEST_F(PlayerPartsAlone, ChaptersAreAListModelWithTheirLabelAndTime)
{
    server.on("GET", "/api/chapters/episode/ep1",
        Reply::json(
            200, R"({"chapters":[{"title":"Intro","startMs":0},{"title":"Épisode","startMs":95000}]})"));
    EpisodeNavigation episodes;
    QAbstractItemModelTester tester(
        episodes.chapterModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    auto session = openSession(series(0), &episodes);
    ASSERT_TRUE(waitFor([&] { return episodes.chapterModel()->count() == 2; }));
    RecordListModel* model = episodes.chapterModel();
    const auto role = [&](const QByteArray& name) { return model->roleNames().key(name); };
    EXPECT_EQ(model->data(model->index(1), role("label")).toString(), "Épisode");
    EXPECT_EQ(model->data(model->index(1), role("timeText")).toString(), "1:35");
    EXPECT_EQ(model->data(model->index(1), role("startMs")).toLongLong(), 95'000);
    EXPECT_EQ((Chapter{QString(), 5000}).label(), "0:05"); // untitled: its time

    // The marks follow the session's duration; a chapter chosen seeks there.
    PlayerControls controls;
    controls.setSession(session.get());
    EXPECT_DOUBLE_EQ(controls.chapterMarkX(600, 30'000), *player::chapterMarkX(600, 30'000, 60'000));
    episodes.chooseChapter(1);
    pump();
    EXPECT_EQ(engine->calls.last(), "seek:95000");
}

TEST_F(PlayerPartsAlone, AnEpisodeChangeWhoseSessionWentMeanwhileChangesNothing)
{
    test::HeldAnswer removal(Reply::empty(204));
    server.on("DELETE", "/api/profiles/p1/progress", removal.handler());
    auto session = openSession(series(0));
    EpisodeNavigation episodes;
    episodes.setSession(session.get());
    episodes.nextEpisode(); // a manual skip: the removal first
    ASSERT_TRUE(waitFor([&] { return removal.waiting() == 1; }));
    session.reset();
    EXPECT_FALSE(episodes.hasNext());
    removal.release();
    QTest::qWait(200);
    advance(500);
    EXPECT_TRUE(navigation->changes.isEmpty()) << navigation->changes.join(' ').toStdString();
}

TEST_F(PlayerPartsAlone, TheEndOfAFilmIsTheNavigationsAndTheCloseTheSessions)
{
    // The session alone never leaves at the end: where to go is the episodes'.
    auto session = openSession(film());
    engine->setPosition(59'900);
    engine->complete();
    advance(500);
    EXPECT_TRUE(navigation->changes.isEmpty());
    EXPECT_TRUE(session->completionHandled());
    // Its close pops the route itself; QML never does.
    session->close();
    ASSERT_TRUE(waitFor([&] { return navigation->pops() == 1; }));
    EXPECT_EQ(navigation->changes, QStringList{"pop "});
}

} // namespace
