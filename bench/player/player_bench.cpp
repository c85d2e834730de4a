// The player on the made film served over loopback HTTPS, in a real window:
// the time from the player view's creation to its first drawn picture, the
// time of a seek to the middle until the engine stands there (median of 20),
// and the program's PSS after ten films opened and closed one after another.
// Run under a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/velmora_player_bench [--subtitles-off]
// --subtitles-off: the viewer's stored subtitle preference is "off".
#include "app_bootstrap.h"
#include "memory_key_store.h"
#include "platform/video_engine.h"
#include "platform/window_manager.h"
#include "player/player_state.h"
#include "player/video_item.h"
#include "run_task.h"
#include "scripted_server.h"
#include "shell/router_args.h"
#include "state/app_state.h"
#include "../proc_fields.h"
#include "state/catalog_providers.h"
#include "state/provider_container.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace velmora;

namespace {

constexpr int kFilms = 10;
constexpr int kSeeks = 20;
constexpr qint64 kReachedMs = 500; // the engine stands at the target within this

long pssKb()
{
    return bench::memoryKb("Pss:");
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class BenchWindowManager final : public platform::WindowManager {
public:
    void setFullScreen(bool on) override { full_ = on; }
    bool isFullScreen() const override { return full_; }
    void setPreventClose(bool) override { }
    bool isPreventClose() const override { return false; }
    void destroyWindow() override { }

private:
    bool full_ = false;
};

QQuickItem* findNamed(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

bool seekTo(platform::VideoEngine* engine, qint64 target, double* ms)
{
    QElapsedTimer timer;
    timer.start();
    startDetached(engine->seek(target), lcPlayer());
    const bool reached =
        QTest::qWaitFor([&] { return std::abs(engine->positionMs() - target) <= kReachedMs; }, 10'000);
    if (ms)
        *ms = timer.nsecsElapsed() / 1e6;
    return reached;
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 4); // as the program's start does, before any thread
#endif
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    const QString film = QStringLiteral(VELMORA_STANDIN_MEDIA_DIR "/media/films/film-long.mkv");
    if (!QFile::exists(film)) {
        std::fprintf(stderr, "media not made: build the standin_assets target\n");
        return 1;
    }

    auto server = test::ScriptedServer::withTls();
    server->mount("/media", VELMORA_STANDIN_MEDIA_DIR "/media");
    server->on("POST", "/api/profiles/p1/progress", test::Reply::empty(204));
    qputenv("VELMORA_CATALOG_URL", server->baseUrl().toUtf8());
    qputenv("VELMORA_DEV_CA_FILE", test::testCaFile().toUtf8());

    ProviderContainer container;
    auto store = std::make_shared<test::MemoryKeyStore>();
    store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
    overrideKeyStore(container, store);
    ProviderContainer::setInstance(&container);
    BenchWindowManager windows;
    platform::WindowManager::setInstance(&windows);
    test::runTask(container.future(authTokenProvider));
    Profile profile;
    profile.id = QStringLiteral("p1");
    container.set(selectedProfileProvider, profile);
    const bool subtitlesOff = QCoreApplication::arguments().contains(QStringLiteral("--subtitles-off"));
    if (subtitlesOff)
        container.set(preferredSubtitleProvider, QStringLiteral("off"));

    QQmlEngine engine;
    AppBootstrap::prepareEngine(engine);
    QQmlComponent component(
        &engine, QUrl(QStringLiteral("qrc:/Velmora/screens/player/LegacyPlayerScreen.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1280, 720);
    window.setColor(Qt::black);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "no window shown\n");
        return 1;
    }

    PlayerRouteArgs args;
    args.title = QStringLiteral("Film long");
    args.streamUrl = QStringLiteral("/media/films/film-long.mkv");
    args.mediaItemId = QStringLiteral("film-long");

    std::vector<double> firstFrames;
    std::vector<double> seeks;
    std::vector<long> pssAfter;
    std::vector<long> threadsAfter; // a player left running shows here
    for (int n = 0; n < kFilms; ++n) {
        QElapsedTimer opening;
        opening.start();
        auto* view = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"playerArgs", QVariant::fromValue(args)}}));
        if (!view) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        view->setParentItem(window.contentItem());
        view->setSize(window.contentItem()->size());
        auto* state = view->property("state").value<PlayerState*>();

        // The first picture: the first frame the video item draws once the
        // engine has shown a position of the film.
        bool positioned = false;
        double firstFrameMs = -1;
        QMetaObject::Connection positionSeen;
        const bool engineMade = QTest::qWaitFor([&] { return state->engine(); }, 5000);
        if (engineMade) {
            positionSeen = QObject::connect(state->engine(), &platform::VideoEngine::positionChanged,
                [&](qint64) { positioned = state->engine()->isPlaying(); });
        }
        int drawnBefore = 0;
        const bool drawn = QTest::qWaitFor(
            [&] {
                auto* item = qobject_cast<VideoItem*>(findNamed(view, QStringLiteral("videoItem")));
                if (!item)
                    return false;
                if (!positioned) {
                    drawnBefore = item->framesDrawn();
                    return false;
                }
                if (item->framesDrawn() > drawnBefore)
                    firstFrameMs = opening.nsecsElapsed() / 1e6;
                return firstFrameMs >= 0;
            },
            15'000);
        QObject::disconnect(positionSeen);
        if (!drawn) {
            std::fprintf(stderr, "film %d: no picture\n", n + 1);
            return 1;
        }
        firstFrames.push_back(firstFrameMs);

        if (n == 0) {
            platform::VideoEngine* player = state->engine();
            (void)QTest::qWaitFor([&] { return player->durationMs() > 0; }, 5000);
            const qint64 middle = player->durationMs() / 2;
            for (int i = 0; i < kSeeks; ++i) {
                if (!seekTo(player, 5000, nullptr))
                    std::fprintf(stderr, "seek back not reached\n");
                double ms = 0;
                if (seekTo(player, middle, &ms))
                    seeks.push_back(ms);
                else
                    std::fprintf(stderr, "seek %d not reached\n", i + 1);
            }
        }

        bool left = false;
        QObject::connect(state, &PlayerState::leaveRequested, [&] { left = true; });
        state->close();
        (void)QTest::qWaitFor([&] { return left; }, 10'000);
        delete view;
        QTest::qWait(500); // the engine is deleted from the event loop
        pssAfter.push_back(pssKb());
        threadsAfter.push_back(bench::procField(QStringLiteral("/proc/self/status"), "Threads:"));
    }

    std::printf("player on the made film over loopback HTTPS (%d films, %d seeks%s)\n", kFilms, kSeeks,
        subtitlesOff ? ", subtitles off by preference" : "");
    std::printf("  first picture after opening: median %.0f ms (min %.0f, max %.0f)  aim < 400 ms\n",
        median(firstFrames), *std::min_element(firstFrames.begin(), firstFrames.end()),
        *std::max_element(firstFrames.begin(), firstFrames.end()));
    std::printf("  seek to the middle until reached: median %.0f ms of %zu  aim < 250 ms\n", median(seeks),
        seeks.size());
    std::printf("  PSS after film 1: %.1f MB, after film 2: %.1f MB, after film 10: %.1f MB\n",
        pssAfter.front() / 1024.0, pssAfter[1] / 1024.0, pssAfter.back() / 1024.0);
    std::printf(
        "  growth from film 2 to film 10: %.1f MB  aim < 10 MB\n", (pssAfter.back() - pssAfter[1]) / 1024.0);

    std::printf(
        "  threads after film 1: %ld, after film 10: %ld\n", threadsAfter.front(), threadsAfter.back());

    ProviderContainer::setInstance(nullptr);
    platform::WindowManager::setInstance(nullptr);
    return 0;
}
