// Episodes on the real libmpv, drawn in a real window, against the scripted
// server serving the made episodes: the skip-intro button inside the intro
// chapter, and a three-episode series played through to the series page.
#include "api/server_addresses.h"
#include "memory_key_store.h"
#include "platform/video_engine_mpv.h"
#include "platform/window_manager.h"
#include "player/episode_navigation.h"
#include "player/player_controls.h"
#include "player/player_state.h"
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "shell/router.h"
#include "shell/router_navigation.h"
#include "shell/router_redirect.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/provider_container.h"
#include "wait_until.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Plays three made episodes through the real mpv engine in the real QML screens, against a
// scripted TLS server that serves the media and logs each request. The fixture installs
// process-wide hooks (provider container, window manager, engine factory, catalog address) before
// a test builds its view, and removes them after the view and router are gone. Tests act through
// keys, clicks and the controls object, then poll the player state with time limits, because the
// engine works asynchronously. The server's request log then shows which streams were opened and
// which positions were reported.
const QString kEpisodesMedia = QStringLiteral(VELMORA_STANDIN_MEDIA_DIR "/media");
const char* const kEpisodes[] = {"ep-a", "ep-b", "ep-c"};

// Runs during static initialisation, so the variable is set before a test body can open a TLS
// connection. The lambda returns a value only because a constant needs one to be initialised.
const bool kEpisodesDevelopmentCa = [] {
    qputenv("VELMORA_DEV_CA_FILE", test::testCaFile().toUtf8());
    return true;
}();

// Remembers full screen so that a request can be read back; the other requests do nothing, so the
// player cannot close or alter the test's window.
class EpisodesWindowManager final : public platform::WindowManager {
public:
    void setFullScreen(bool on) override { full = on; }
    bool isFullScreen() const override { return full; }
    void setPreventClose(bool) override { }
    bool isPreventClose() const override { return false; }
    void destroyWindow() override { }
    bool full = false;
};

class RealEpisodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs OpenGL on an X display (run under Xvfb)";
        // Only the last episode is probed, as a sign that the media set has been built.
        if (!QFile::exists(kEpisodesMedia + QStringLiteral("/episodes/episode-c.mkv")))
            GTEST_SKIP() << "media not made (build the standin_assets target)";
        server->mount("/media", kEpisodesMedia.toStdString());
        // The empty 204 accepts each report; its body stays in the request log, where reports()
        // finds it.
        server->on("POST", "/api/profiles/p1/progress", Reply::empty(204));
        // No chapters from the server: the engine's own (Intro, Épisode, Générique).
        for (const char* id : kEpisodes)
            server->on(
                "GET", std::string("/api/chapters/episode/") + id, Reply::json(200, R"({"chapters":[]})"));
        savedUrl_ = qgetenv("VELMORA_CATALOG_URL");
        qputenv("VELMORA_CATALOG_URL", server->baseUrl().toUtf8());
        // The memory store must be in place before authTokenProvider is run below, or the token
        // would be looked for in another store.
        overrideKeyStore(container, store);
        ProviderContainer::setInstance(&container);
        platform::WindowManager::setInstance(&windows);
        platform::setVideoEngineFactory([] {
            return std::make_unique<platform::MpvVideoEngine>(
                platform::MpvVideoEngine::Options{true, false, developmentCaFileFor});
        });
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        // Run to completion here, so the screens start with the token already loaded instead of
        // racing its loading.
        test::runTask(container.future(authTokenProvider));
        Profile profile;
        // Must match the p1 in the progress path answered above and filtered in reports().
        profile.id = QStringLiteral("p1");
        container.set(selectedProfileProvider, profile);
    }
    // The view goes first because its QML holds a plain pointer to the router, which must
    // therefore outlive it.
    void TearDown() override
    {
        view.reset();
        router.reset();
        // Lets the event loop finish late work while the container, window manager and factory are
        // still installed.
        QTest::qWait(100);
        platform::setVideoEngineFactory({});
        ProviderContainer::setInstance(nullptr);
        platform::WindowManager::setInstance(nullptr);
        if (savedUrl_.isNull())
            qunsetenv("VELMORA_CATALOG_URL");
        else
            qputenv("VELMORA_CATALOG_URL", savedUrl_);
    }

    // Builds the route arguments for starting at index 0 with the whole list attached, which gives
    // the player its following episodes. For i = 2 the loop makes "ep-c", number 3, "Épisode C"
    // and episode-c.mkv.
    static PlayerRouteArgs firstEpisode()
    {
        QList<EpisodeInfo> list;
        for (int i = 0; i < 3; ++i) {
            EpisodeInfo e;
            e.id = QString::fromLatin1(kEpisodes[i]);
            e.seasonNumber = 1;
            e.episodeNumber = i + 1;
            e.name = QStringLiteral("Épisode %1").arg(QChar(u'A' + i));
            e.streamUrl = QStringLiteral("/media/episodes/episode-%1.mkv").arg(QChar(u'a' + i));
            list << e;
        }
        PlayerRouteArgs args;
        args.title = QStringLiteral("Série — S01E01 Épisode A");
        args.streamUrl = list[0].streamUrl;
        args.episodeId = list[0].id;
        args.episodeIndex = 0;
        args.episodeList = list;
        args.seriesTitle = QStringLiteral("Série");
        args.seriesId = QStringLiteral("series-1");
        return args;
    }

    // Keeps the order of arrival, so the last entry for an episode is its latest report.
    QList<QJsonObject> reports() const
    {
        QList<QJsonObject> found;
        for (const auto& r : server->requests()) {
            if (r.method == "POST" && r.path == "/api/profiles/p1/progress")
                found << QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        }
        return found;
    }
    // One file can be requested several times while it plays, so each path is kept once, in the
    // order first asked for.
    QStringList streamsOpened() const
    {
        QStringList paths;
        for (const auto& r : server->requests()) {
            const QString path = QString::fromStdString(r.path);
            if (path.startsWith(QStringLiteral("/media/")) && !paths.contains(path))
                paths << path;
        }
        return paths;
    }
    // Looks the screen up again on each call and reads one of its properties as the wanted type.
    // It gives null while there is no view, no player screen or no such object, so it can be
    // polled during page changes.
    template <class Part = PlayerState>
    Part* player(const char* part = "state") const
    {
        QQuickItem* screen = view ? view->find(QStringLiteral("legacyPlayerScreen")) : nullptr;
        return screen ? screen->property(part).value<Part*>() : nullptr;
    }
    PlayerControls* controls() const { return player<PlayerControls>("controls"); }
    EpisodeNavigation* episodes() const { return player<EpisodeNavigation>("episodes"); }
    // Needs a view. An item that exists but is hidden, itself or through a parent, counts as not
    // shown.
    bool shown(const char* name) const
    {
        QQuickItem* item = view->find(QString::fromUtf8(name));
        return item && item->isVisible();
    }

    // Declared first, so destroyed last: the server outlives the container, router and view that
    // may still talk to it.
    std::unique_ptr<test::ScriptedServer> server = test::ScriptedServer::withTls();
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    EpisodesWindowManager windows;
    std::unique_ptr<Router> router;
    std::unique_ptr<test::QmlView> view;

private:
    QByteArray savedUrl_;
};

TEST_F(RealEpisodes, SkipIntroInsideTheIntroTakesPlaybackToItsEnd)
{
    // French subtitles on, to see them drawn in their style.
    container.set(preferredSubtitleProvider, QStringLiteral("fre"));
    view = std::make_unique<test::QmlView>(QStringLiteral("screens/player/LegacyPlayerScreen.qml"),
        QVariantMap{{"playerArgs", QVariant::fromValue(firstEpisode())}});
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    PlayerState* state = player();
    ASSERT_TRUE(state);
    WAIT_UNTIL_FOR(state->engine() && state->engine()->isPlaying(), 15000);
    // Paused with the keyboard, so that only the skip moves the position
    // however long the chapters take to come.
    view->root()->forceActiveFocus();
    view->key(Qt::Key_Return);
    WAIT_UNTIL(!state->engine()->isPlaying());

    // The engine's chapters, read after the server had none.
    WAIT_EQ_FOR(episodes()->chapters().size(), 3, 8000);
    EXPECT_EQ(episodes()->chapters()[0].title, QStringLiteral("Intro"));
    // The container's start offset shifts the chapter a few milliseconds.
    const qint64 introEnd = episodes()->chapters()[1].startMs;
    // The intro lasts about 8 seconds; the 100 ms margin absorbs that offset.
    EXPECT_NEAR(double(introEnd), 8000.0, 100.0);

    // Back to the first seconds with the seek bar: inside the intro.
    controls()->seekTo(1000);
    WAIT_UNTIL_FOR(shown("skipIntroButton"), 5000);
    // Proves playback is still well before the end, under about 6000 ms, so reaching it afterwards
    // must come from the click.
    ASSERT_LT(state->positionMs(), introEnd - 2000);
    view->settle(100);
    view->screenshot(QStringLiteral("player_skip_intro"));
    view->click(view->find(QStringLiteral("skipIntroButton")));
    // A seek may land slightly early: with an end at 8000 ms, 7950 is accepted here and 9000 is
    // refused below.
    WAIT_UNTIL_FOR(state->positionMs() >= introEnd - 50, 5000);
    EXPECT_LT(state->positionMs(), introEnd + 1000);
    EXPECT_FALSE(shown("skipIntroButton"));
    EXPECT_FALSE(episodes()->hasIntroTarget());
}

TEST_F(RealEpisodes, ThreeEpisodesPlayThroughToTheSeriesPage)
{
    Router::Sources sources;
    sources.session = [] { return SessionSnapshot{TokenState::Present, false, false, true}; };
    sources.redirect = [](const RedirectInputs&) { return RedirectDecision::keep(); }; // no splash wait
    router = std::make_unique<Router>(std::move(sources));
    installRouterNavigation(container, *router);
    view = std::make_unique<test::QmlView>(QStringLiteral("widgets/RouterStack.qml"),
        QVariantMap{{"router", QVariant::fromValue(router.get())}});
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    // The stack starts on series-0, not the series being played, so that arriving on series-1 at
    // the end cannot be mistaken for a plain return to the page underneath.
    ASSERT_TRUE(router->replace(QStringLiteral("/item/series-0")));
    ASSERT_TRUE(router->push(QStringLiteral("/player"), QVariant::fromValue(firstEpisode())));

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kEpisodes[i]);
        // The index tells the new episode from the one being left, and the duration must be known
        // before it is used for the seek below. player() is asked afresh at each poll, since the
        // screen or its state may change between episodes.
        WAIT_UNTIL_FOR(player() && player()->args().episodeIndex == i && player()->engine() &&
                player()->engine()->isPlaying() && player()->durationMs() > 30000,
            20000);
        PlayerState* state = player();
        if (i == 0) {
            view->settle(200);
            view->screenshot(QStringLiteral("player_episode_a"));
        }
        // Near the end, as a user dragging the seek bar would.
        controls()->seekTo(double(state->durationMs() - 2500));
        // Only the first two episodes have a successor to announce. The card is not clicked: the
        // next turn of the loop waits for playback to move on by itself.
        if (i < 2) {
            WAIT_UNTIL_FOR(episodes()->nextCardShown(), 10000);
            if (i == 0) {
                view->settle(100);
                view->screenshot(QStringLiteral("player_next_episode_card"));
            }
        }
    }
    // After the last episode the engine's end leads to the series page.
    WAIT_EQ_FOR(router->location(), QStringLiteral("/item/series-1"), 20000);
    // Still the starting page plus one: the series page took the player's place instead of being
    // stacked on it.
    EXPECT_EQ(router->depth(), 2);
    EXPECT_EQ(streamsOpened(),
        (QStringList{"/media/episodes/episode-a.mkv", "/media/episodes/episode-b.mkv",
            "/media/episodes/episode-c.mkv"}));

    // Each episode left with a report of the position it reached, the last
    // one once the engine ended it.
    const QList<QJsonObject> sent = reports();
    for (const char* id : kEpisodes) {
        QList<QJsonObject> mine;
        for (const QJsonObject& r : sent) {
            if (r.value(QStringLiteral("episodeId")).toString() == QLatin1String(id))
                mine << r;
        }
        ASSERT_FALSE(mine.isEmpty()) << id;
        // The seek went to 36000 - 2500 = 33500 ms, which is 33 whole seconds, so a lower figure
        // would be a position from before the seek. Earlier reports may be lower, hence the last
        // one.
        EXPECT_GE(mine.last().value(QStringLiteral("positionSeconds")).toInteger(), 33) << id;
        EXPECT_EQ(mine.last().value(QStringLiteral("durationSeconds")).toInteger(), 36) << id;
    }
    // Leaving the player must also clear the report in progress from the container.
    EXPECT_FALSE(container.read(activePlaybackReportProvider).has_value());
}

} // namespace
