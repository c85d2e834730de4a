// The player on the made film served over loopback HTTPS, in a real window,
// next to the mpv command line opening the same address from the same server,
// round by round: the time from the player view's creation to its first drawn
// picture (split into its steps), seeks to the middle until the picture at the
// target is on screen, and the program's memory after each film; then mpv
// opening the film as many times in one process, for its memory after each.
// Each round's mpv opens the film twice in one process with the sound outputs
// the program would choose: its second film is the reference (its first one
// pays the process's and the outputs' start, which the program pays once).
// Run under a display, on cores of their own:
//   xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 6,7 build/bench/velmora_player_bench [--subtitles-off]
// --subtitles-off: the viewer's stored subtitle preference is "off".
#include "app_bootstrap.h"
#include "platform/audio_outputs.h"
#include "memory_key_store.h"
#include "platform/video_engine.h"
#include "platform/video_engine_mpv.h"
#include "platform/mpv_library.h"
#include "platform/window_manager.h"
#include "player/player_state.h"
#include "player/video_item.h"
#include "run_task.h"
#include "scripted_server.h"
#include "shell/router_args.h"
#include "state/app_state.h"
#include "../proc_fields.h"
#include "state/catalog_providers.h"
#include "state/navigation.h"
#include "state/provider_container.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLibrary>
#include <QFile>
#include <QProcess>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>
#include <mutex>
#include <cstdio>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>

using namespace velmora;

namespace {

constexpr int kRounds = 10; // films opened by each player, alternately
constexpr int kSeeksPerRound = 2;
constexpr qint64 kBackMs = 5000; // where each seek to the middle starts from
constexpr qint64 kReachedMs = 500; // the position notice counts within this

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The process's CPU time so far (every thread, user and system), in ms.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double ratio(double program, double reference)
{
    return reference > 0 ? program / reference : -1;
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

// Turns the event loop until `done` holds, as the program's own loop turns:
// woken by each event. (The test library's waits sleep 10 ms between their
// turns, which would add to each of the player's steps through this thread,
// and not to mpv's.)
template <typename Predicate>
bool loopUntil(Predicate done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}

// One clock for the whole run, read from the render thread as well.
QElapsedTimer& runClock()
{
    static QElapsedTimer clock;
    return clock;
}

double nowMs()
{
    return runClock().nsecsElapsed() / 1e6;
}

// The window's frames as the render thread sees them: when each began and
// when it was swapped onto the screen.
class FrameLog {
public:
    explicit FrameLog(QQuickWindow* window)
    {
        QObject::connect(
            window, &QQuickWindow::beforeRendering, window,
            [this] {
                std::lock_guard lock(mutex_);
                frames_.push_back({nowMs(), -1});
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                std::lock_guard lock(mutex_);
                if (!frames_.empty() && frames_.back().swapped < 0)
                    frames_.back().swapped = nowMs();
            },
            Qt::DirectConnection);
    }

    // When the frame in which something drawn at `atMs` was shown; -1 while
    // that frame is not swapped yet.
    double swapOfFrameAt(double atMs) const
    {
        std::lock_guard lock(mutex_);
        for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
            if (frame->began <= atMs)
                return frame->swapped;
        }
        return -1;
    }

private:
    struct Frame {
        double began;
        double swapped;
    };
    mutable std::mutex mutex_;
    std::vector<Frame> frames_;
};

// Waits for the picture the engine shows after `since` (an opening or a seek)
// to be on screen. The engine reports its restart only once its video output
// has handed the new frame to a draw of the item (it waits for the frame to be
// taken before it reports): the picture is on screen with the swap of the
// window frame that was under way when the report came, or a later one. The
// first draw after the report, the figure these benches gave before, counts
// one frame more; it is kept beside it.
struct PictureWatch {
    double since = 0;
    double restarted = -1;
    double pictureDrawn = -1;
    double inFlightMs = -1; // the frame under way at the report, swapped
    QMetaObject::Connection restart;
    QMetaObject::Connection drawn;

    void arm(platform::VideoEngine* engine, VideoItem* item)
    {
        since = nowMs();
        restarted = pictureDrawn = -1;
        restart = QObject::connect(engine, &platform::VideoEngine::playbackRestarted, [this] {
            if (restarted < 0)
                restarted = nowMs();
        });
        drawn = QObject::connect(item, &VideoItem::framesDrawnChanged, [this] {
            if (restarted >= 0 && pictureDrawn < 0)
                pictureDrawn = nowMs();
        });
    }

    // The time from `since` until the first draw after the report was
    // swapped, -1 past the wait; inFlightMs the same for the frame under way
    // at the report.
    double wait(const FrameLog& frames, int timeoutMs)
    {
        double shown = -1;
        double inFlight = -1;
        (void)loopUntil(
            [&] {
                if (pictureDrawn >= 0)
                    shown = frames.swapOfFrameAt(pictureDrawn);
                if (restarted >= 0)
                    inFlight = frames.swapOfFrameAt(restarted);
                return shown >= 0 && inFlight >= 0;
            },
            timeoutMs);
        QObject::disconnect(restart);
        QObject::disconnect(drawn);
        inFlightMs = inFlight >= 0 ? inFlight - since : -1;
        return shown >= 0 ? shown - since : -1;
    }
};

// When the engine has read a stream's headers: its hook between opening the
// stream and making the decoders, seen by a client of the bench's own on the
// engine's core and answered at once from a thread of its own.
class HeadersWatch {
public:
    explicit HeadersWatch(mpv_handle* core)
    {
        QLibrary library(QStringLiteral("mpv"), 2); // loaded already: the engine's own
        const auto createClient =
            reinterpret_cast<decltype(&mpv_create_client)>(library.resolve("mpv_create_client"));
        destroy_ = reinterpret_cast<decltype(&mpv_destroy)>(library.resolve("mpv_destroy"));
        if (!createClient || !destroy_ || !core)
            return;
        client_ = createClient(core, "bench");
        if (!client_)
            return;
        const platform::MpvLibrary& mpv = platform::mpvLibrary();
        // Ahead of the program's own hook there (lower runs first), which
        // holds a prepared opening until the page opens it: this is when the
        // headers came, not when that hold ended.
        mpv.hook_add(client_, 1, "on_preloaded", -1);
        thread_ = std::thread([this, &mpv] {
            while (!stop_) {
                const mpv_event* event = mpv.wait_event(client_, 0.1);
                if (event->event_id == MPV_EVENT_SHUTDOWN)
                    break; // the engine ends: its core waits for this client
                if (event->event_id != MPV_EVENT_HOOK)
                    continue;
                double expected = -1;
                at_.compare_exchange_strong(expected, nowMs());
                mpv.hook_continue(client_, static_cast<const mpv_event_hook*>(event->data)->id);
            }
            destroy_(client_);
        });
    }
    ~HeadersWatch()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    double at() const { return at_; }

private:
    decltype(&mpv_destroy) destroy_ = nullptr;
    mpv_handle* client_ = nullptr;
    std::atomic<bool> stop_{false};
    std::atomic<double> at_{-1};
    std::thread thread_;
};

struct Figures {
    // From the headers read to the first frame decoded: the process's first
    // film, and its later ones.
    std::vector<double> setUpFirst, setUpLater;
    std::vector<double> laterHeaders; // loadfile -> headers read, its later films
    std::vector<double> firstPictures; // the process's first film
    // The program's, to the frame under way at the engine's report.
    std::vector<double> firstPicturesInFlight, seeksInFlight;
    std::vector<double> seeks;
    std::vector<double> laterFirstPictures; // its later films, in the same process
    std::vector<double> laterSeeks;
    std::vector<long> rssAfter, anonAfter; // kB after each film, in a run of several
};

// The sound outputs the program's engine asks for on this machine.
QString programAudioOutputs()
{
    const QByteArray reachable = platform::reachableAudioOutputs();
    return QString::fromLatin1(reachable.isEmpty() ? QByteArray("null") : reachable + ",null");
}

// One run of the mpv command line on `url`, opening it `films` times in a row:
// its first pictures, its seeks and (for more than one film) its memory after each.
bool runReference(const QString& url, Figures& into, int films = 1)
{
    QProcess mpv;
    mpv.setStandardErrorFile(QProcess::nullDevice()); // its audio and driver probes
    mpv.start(QStringLiteral("mpv"),
        {QStringLiteral("--no-config"), QStringLiteral("--idle=yes"), QStringLiteral("--force-window=yes"),
            QStringLiteral("--pause"), QStringLiteral("--keep-open=yes"), QStringLiteral("--really-quiet"),
            QStringLiteral("--osc=no"), QStringLiteral("--load-scripts=no"), QStringLiteral("--hwdec=no"),
            QStringLiteral("--ao=") + programAudioOutputs(), QStringLiteral("--geometry=1280x720"),
            QStringLiteral("--tls-verify=yes"), QStringLiteral("--tls-ca-file=") + test::testCaFile(),
            QStringLiteral("--script=" VELMORA_MPV_REFERENCE_SCRIPT),
            QStringLiteral("--script-opts=bench-url=%1,bench-seeks=%2,bench-films=%3")
                .arg(url)
                .arg(kSeeksPerRound)
                .arg(films)});
    if (!mpv.waitForStarted(5000)) {
        std::fprintf(stderr, "mpv not started: is Debian's mpv installed?\n");
        return false;
    }
    // The event loop keeps turning while it runs, as the stand-in server needs.
    (void)QTest::qWaitFor([&] { return mpv.state() == QProcess::NotRunning; }, films * 60'000);
    if (mpv.state() != QProcess::NotRunning) {
        mpv.kill();
        mpv.waitForFinished(2000);
        std::fprintf(stderr, "mpv did not finish\n");
        return false;
    }
    bool first = false;
    int opened = 0;
    double headersAt = -1;
    for (const QByteArray& line : mpv.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() == 3 && words[0] == "memory") {
            into.rssAfter.push_back(words[1].toLong());
            into.anonAfter.push_back(words[2].toLong());
            continue;
        }
        if (words.size() != 2)
            continue;
        if (words[0] == "headers") {
            headersAt = words[1].toDouble();
        } else if (words[0] == "first") {
            if (headersAt >= 0) {
                (opened == 0 ? into.setUpFirst : into.setUpLater).push_back(words[1].toDouble() - headersAt);
                if (opened > 0)
                    into.laterHeaders.push_back(headersAt);
            }
            headersAt = -1;
            (opened++ == 0 ? into.firstPictures : into.laterFirstPictures).push_back(words[1].toDouble());
            first = true;
        } else if (words[0] == "seek") {
            (opened <= 1 ? into.seeks : into.laterSeeks).push_back(words[1].toDouble());
        } else if (words[0] == "error") {
            std::fprintf(stderr, "mpv: error %s\n", words[1].constData());
        }
    }
    return first;
}

void printRange(const char* what, const std::vector<double>& values)
{
    if (values.empty()) {
        std::printf("    %-38s none\n", what);
        return;
    }
    std::printf("    %-38s median %6.0f ms (min %.0f, max %.0f, n %zu)\n", what, median(values),
        *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()),
        values.size());
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 4); // as the program's start does, before any thread
#endif
    runClock().start();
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
    // The player leaves through the router; here its pop is only noted.
    struct LeaveWatch final : Navigation {
        bool push(const QString&, const QVariant&) override { return false; }
        bool go(const QString&, const QVariant&) override { return false; }
        bool replace(const QString&, const QVariant&) override { return false; }
        bool pop() override { return left = true; }
        bool left = false;
    };
    const auto leaves = std::make_shared<LeaveWatch>();
    container.set(navigationProvider, std::static_pointer_cast<Navigation>(leaves));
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
    FrameLog frames(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "no window shown\n");
        return 1;
    }

    PlayerRouteArgs args;
    args.title = QStringLiteral("Film long");
    args.streamUrl = QStringLiteral("/media/films/film-long.mkv");
    args.mediaItemId = QStringLiteral("film-long");
    const QString address = server->baseUrl() + args.streamUrl;

    Figures program;
    Figures reference;
    // The program's first picture in its steps, each from the view's creation.
    std::vector<double> pageMade, engineMade, headersRead, frameDecoded;
    // A film's own set-up once its headers are read: decoders, video output
    // and renderer, to its first decoded frame (what a core kept for the next
    // film would not make again).
    std::vector<double> setUpAfterHeaders;
    std::vector<double> positionNotices; // the engine's position at the target
    std::vector<double> seekRestarts; // the program's engine at its restart, as mpv is timed
    std::vector<long> rssAfter, anonAfter, pssAfter;
    std::vector<long> threadsAfter; // a player left running shows here

    std::vector<double> filmCpu; // the process's CPU per film, the server's share included
    auto runProgram = [&](int round) -> bool {
        const double cpuBefore = cpuMs();
        const double opened = nowMs();
        // As the program does when the viewer's choice leads to the player:
        // the engine's library starts loading as the page is made (once).
        platform::preloadVideoEngine();
        PictureWatch first;
        first.since = opened;
        auto* view = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"playerArgs", QVariant::fromValue(args)}}));
        if (!view) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
        view->setParentItem(window.contentItem());
        view->setSize(window.contentItem()->size());
        pageMade.push_back(nowMs() - opened);
        auto* state = view->property("state").value<PlayerState*>();

        double engineAt = -1, decodedAt = -1;
        std::unique_ptr<HeadersWatch> headers;
        QMetaObject::Connection restart;
        auto engineSeen = [&] {
            if (engineAt >= 0 || !state->engine())
                return;
            engineAt = nowMs();
            if (auto* mpv = qobject_cast<platform::MpvVideoEngine*>(state->engine()); mpv && mpv->core())
                headers = std::make_unique<HeadersWatch>(mpv->core()->handle());
            restart = QObject::connect(state->engine(), &platform::VideoEngine::playbackRestarted, [&] {
                if (decodedAt < 0)
                    decodedAt = nowMs();
            });
        };
        const auto engineChange = QObject::connect(state, &PlayerState::engineChanged, engineSeen);
        engineSeen();
        VideoItem* item = nullptr;
        const bool armed = loopUntil(
            [&] {
                item = qobject_cast<VideoItem*>(findNamed(view, QStringLiteral("videoItem")));
                return item && state->engine();
            },
            5000);
        QObject::disconnect(engineChange);
        if (!armed) {
            std::fprintf(stderr, "round %d: no engine or no video item\n", round + 1);
            return false;
        }
        // Armed after the engine exists: its first restart is the first picture.
        first.arm(state->engine(), item);
        first.since = opened;
        const double firstMs = first.wait(frames, 15'000);
        QObject::disconnect(restart);
        if (firstMs < 0) {
            std::fprintf(stderr, "round %d: no picture\n", round + 1);
            return false;
        }
        program.firstPictures.push_back(firstMs);
        if (first.inFlightMs >= 0)
            program.firstPicturesInFlight.push_back(first.inFlightMs);
        const auto step = [&](std::vector<double>& into, double at) {
            if (at >= 0)
                into.push_back(at - opened);
        };
        step(engineMade, engineAt);
        if (headers)
            step(headersRead, headers->at());
        if (headers && headers->at() >= 0 && decodedAt >= 0)
            setUpAfterHeaders.push_back(decodedAt - headers->at());
        step(frameDecoded, decodedAt);

        platform::VideoEngine* player = state->engine();
        (void)loopUntil([&] { return player->durationMs() > 0 && player->isPlaying(); }, 5000);
        const qint64 middle = player->durationMs() / 2;
        for (int i = 0; i < kSeeksPerRound; ++i) {
            PictureWatch back;
            back.arm(player, item);
            startDetached(player->seek(kBackMs), lcPlayer());
            if (back.wait(frames, 10'000) < 0)
                std::fprintf(stderr, "round %d: seek back not shown\n", round + 1);
            PictureWatch seek;
            seek.arm(player, item);
            double noticed = -1;
            const auto position =
                QObject::connect(player, &platform::VideoEngine::positionChanged, [&](qint64 ms) {
                    if (noticed < 0 && std::abs(ms - middle) <= kReachedMs)
                        noticed = nowMs();
                });
            startDetached(player->seek(middle), lcPlayer());
            const double ms = seek.wait(frames, 10'000);
            QObject::disconnect(position);
            if (ms < 0) {
                std::fprintf(stderr, "round %d: seek %d not shown\n", round + 1, i + 1);
                continue;
            }
            program.seeks.push_back(ms);
            if (seek.inFlightMs >= 0)
                program.seeksInFlight.push_back(seek.inFlightMs);
            seekRestarts.push_back(seek.restarted - seek.since);
            if (noticed >= 0)
                positionNotices.push_back(noticed - seek.since);
        }

        leaves->left = false;
        state->close();
        (void)QTest::qWaitFor([&] { return leaves->left; }, 10'000);
        delete view;
        QTest::qWait(500); // the engine is deleted from the event loop
        headers.reset();
        rssAfter.push_back(bench::memoryKb("Rss:"));
        anonAfter.push_back(bench::memoryKb("Anonymous:"));
        pssAfter.push_back(bench::memoryKb("Pss:"));
        threadsAfter.push_back(bench::procField(QStringLiteral("/proc/self/status"), "Threads:"));
        filmCpu.push_back(cpuMs() - cpuBefore);
        return true;
    };

    for (int round = 0; round < kRounds; ++round) {
        // Who goes first changes every round: neither always meets a warm cache.
        const bool programFirst = round % 2 == 0;
        if (programFirst && !runProgram(round))
            return 1;
        if (!runReference(address, reference, 2))
            std::fprintf(stderr, "round %d: the reference gave no picture\n", round + 1);
        if (!programFirst && !runProgram(round))
            return 1;
    }

    // mpv's memory over as many films in one process as the program played.
    Figures mpvFilms;
    if (!runReference(address, mpvFilms, kRounds))
        std::fprintf(stderr, "mpv's %d films in a row gave no figure\n", kRounds);

    std::printf("player on the made film over loopback HTTPS, next to the mpv command line on the same "
                "address (%d rounds, %d seeks each%s)\n",
        kRounds, kSeeksPerRound, subtitlesOff ? ", subtitles off by preference" : "");
    std::printf("  mpv's sound outputs: %s (the program's choice)\n", qPrintable(programAudioOutputs()));
    std::printf("  first picture on screen:\n");
    printRange("program (view made -> its frame swapped)", program.firstPicturesInFlight);
    printRange("program (view made -> next draw swapped)", program.firstPictures);
    printRange("program (view made -> engine restart)", frameDecoded);
    printRange("mpv, its 2nd film (loadfile -> restart)", reference.laterFirstPictures);
    printRange("mpv, its 1st film (loadfile -> restart)", reference.firstPictures);
    std::printf("    ratio on screen %.2f  aim <= 1.3 (to the next draw after the report %.2f); restart to "
                "restart %.2f\n    (to mpv's first films: %.2f, %.2f)\n",
        ratio(median(program.firstPicturesInFlight), median(reference.laterFirstPictures)),
        ratio(median(program.firstPictures), median(reference.laterFirstPictures)),
        ratio(median(frameDecoded), median(reference.laterFirstPictures)),
        ratio(median(program.firstPictures), median(reference.firstPictures)),
        ratio(median(frameDecoded), median(reference.firstPictures)));
    std::printf("    program's first film, its engine library loading as the page is made: %.0f ms (ratio "
                "%.2f to mpv's median)\n",
        program.firstPictures.front(),
        ratio(program.firstPictures.front(), median(reference.laterFirstPictures)));
    std::printf("  the program's first picture, step by step (median, from the view's creation):\n");
    std::printf("    page made %.0f ms, engine made %.0f ms, TLS and headers read %.0f ms,\n"
                "    first frame decoded (engine restart) %.0f ms, first frame on screen %.0f ms\n",
        median(pageMade), median(engineMade), median(headersRead), median(frameDecoded),
        median(program.firstPictures));
    std::printf("    mpv's 2nd film: TLS and headers read %.0f ms after its loadfile\n",
        median(reference.laterHeaders));
    std::printf("  seek to the middle until its picture is on screen:\n");
    std::vector<double> mpvSeeks = reference.seeks;
    mpvSeeks.insert(mpvSeeks.end(), reference.laterSeeks.begin(), reference.laterSeeks.end());
    printRange("program (seek -> its frame swapped)", program.seeksInFlight);
    printRange("program (seek -> next draw swapped)", program.seeks);
    printRange("program (seek -> engine restart)", seekRestarts);
    printRange("mpv (seek -> playback-restart)", mpvSeeks);
    std::printf("    ratio on screen %.2f  aim <= 1.2 (to the next draw after the report %.2f); restart to "
                "restart %.2f\n",
        ratio(median(program.seeksInFlight), median(mpvSeeks)),
        ratio(median(program.seeks), median(mpvSeeks)), ratio(median(seekRestarts), median(mpvSeeks)));
    printRange("program's position notice (side)", positionNotices);
    std::printf(
        "  program's memory after film 1 / 2 / %d: RSS %.1f / %.1f / %.1f MB, anonymous %.1f / %.1f / "
        "%.1f MB (PSS %.1f / %.1f / %.1f MB)\n",
        kRounds, rssAfter.front() / 1024.0, rssAfter[1] / 1024.0, rssAfter.back() / 1024.0,
        anonAfter.front() / 1024.0, anonAfter[1] / 1024.0, anonAfter.back() / 1024.0,
        pssAfter.front() / 1024.0, pssAfter[1] / 1024.0, pssAfter.back() / 1024.0);
    const auto series = [](const char* who, const std::vector<long>& values) {
        std::printf("    %s RSS after each film (MB):", who);
        for (long kb : values)
            std::printf(" %.1f", kb / 1024.0);
        std::printf("\n");
    };
    series("program's", rssAfter);
    series("mpv's    ", mpvFilms.rssAfter);
    const double growth = (rssAfter.back() - rssAfter[1]) / 1024.0;
    const double anonGrowth = (anonAfter.back() - anonAfter[1]) / 1024.0;
    if (mpvFilms.rssAfter.size() == std::size_t(kRounds)) {
        const auto& mpvRss = mpvFilms.rssAfter;
        const auto& mpvAnon = mpvFilms.anonAfter;
        const double mpvGrowth = (mpvRss.back() - mpvRss[1]) / 1024.0;
        std::printf(
            "  mpv, %d films in a row in one process: RSS after film 1 / 2 / %d: %.1f / %.1f / %.1f MB, "
            "anonymous %.1f / %.1f / %.1f MB\n",
            kRounds, kRounds, mpvRss.front() / 1024.0, mpvRss[1] / 1024.0, mpvRss.back() / 1024.0,
            mpvAnon.front() / 1024.0, mpvAnon[1] / 1024.0, mpvAnon.back() / 1024.0);
        std::printf("  growth from film 2 to film %d: program RSS %.1f MB (anonymous %.1f), mpv RSS %.1f MB "
                    "(anonymous %.1f)\n    program - mpv %.1f MB  aim <= 5 MB: %s\n",
            kRounds, growth, anonGrowth, mpvGrowth, (mpvAnon.back() - mpvAnon[1]) / 1024.0,
            growth - mpvGrowth, growth - mpvGrowth <= 5 ? "met" : "NOT met");
    } else {
        std::printf(
            "  RSS growth from film 2 to film %d: %.1f MB (mpv's films gave no figure)\n", kRounds, growth);
    }
    std::printf("  threads after film 1: %ld, after film %d: %ld\n", threadsAfter.front(), kRounds,
        threadsAfter.back());
    printRange("program's CPU per film (all threads)", filmCpu);

    // What one engine core for the whole session could save per film: the
    // film's set-up once its headers are read (decoders, video output,
    // renderer), the program's next to mpv's second film in one process,
    // which makes them again on its kept core, and its first.
    std::printf("  a film's set-up, headers read -> first frame decoded (what a kept core saves):\n");
    printRange("program, each film on a new core", setUpAfterHeaders);
    printRange("mpv, its 2nd film (kept core)", reference.setUpLater);
    printRange("mpv, its 1st film", reference.setUpFirst);
    std::printf("    program - mpv's 2nd film %.0f ms; mpv's 1st - 2nd film %.0f ms\n",
        median(setUpAfterHeaders) - median(reference.setUpLater),
        median(reference.setUpFirst) - median(reference.setUpLater));

    ProviderContainer::setInstance(nullptr);
    platform::WindowManager::setInstance(nullptr);
    return 0;
}
