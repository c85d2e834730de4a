// The whole program's start next to the minimal Qt Quick window's, one run
// after the other, each in a fresh process: the first frame (read from each
// window's own first swap, timed from the spawn) and the RSS and anonymous
// memory once the first page has settled (from /proc/PID/smaps_rollup, PSS
// as a side figure). Prints the ratios.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/velmora_startup_bench [runs [--before BENCH LIBRARY]]
// With --program it is the program itself, started as the host starts it:
// OpenGL with shared contexts, the widgets application, the window, then the
// application library loaded from the data folder. Like the host, this bench
// does not link Qt WebView, which would load the web engine at start.
// With --before BENCH LIBRARY each round also starts an earlier build's bench
// binary as its program, loading that build's library: before and after side
// by side, on the same load.
#include "../../host/core/host_core.h"
#include "../../src/app_entry.h"
#include "../proc_fields.h"
#include "startup_clock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLibrary>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

int runProgram(int argc, char** argv)
{
    // As the host's process set-up: no session bus started on demand.
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool runtimeBus =
        !runtimeDir.isEmpty() && std::filesystem::exists(runtimeDir.toStdString() + "/bus");
    if (const auto address = velmora::host::sessionBusWithoutAutolaunch(
            qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").toStdString(), runtimeDir.toStdString(),
            runtimeBus))
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(*address));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    static int appArgc = argc;
    QApplication app(appArgc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Velmora"));
    QGuiApplication::setOrganizationName(QStringLiteral("Velmora"));
    auto* window = new QQuickWindow;
    window->setTitle(QStringLiteral("Velmora"));
    window->resize(1280, 720);
    window->setColor(QColor(0x0B, 0x0F, 0x1A));
    const QString libraryPath = qEnvironmentVariableIsSet("VELMORA_BENCH_APP_LIBRARY")
        ? qEnvironmentVariable("VELMORA_BENCH_APP_LIBRARY")
        : QStringLiteral(VELMORA_DATA_DIR "/libapp.so");
    auto* library = new QLibrary(libraryPath);
    if (!library->load()) {
        std::fprintf(stderr, "%s\n", qPrintable(library->errorString()));
        return 1;
    }
    auto entry = reinterpret_cast<VelmoraMainFunction>(library->resolve("velmoraMain"));
    const VelmoraHost host{static_cast<int>(sizeof(VelmoraHost)), window, nullptr, 0};
    if (!entry || entry(&host) != 0)
        return 1;
    velmora::bench::reportFirstFrame(window);
    window->show();
    return app.exec();
}

long memoryKbOf(qint64 pid, const char* field)
{
    return velmora::bench::procField(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), field);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Run {
    double firstFrameMs = -1;
    long rssKb = -1;
    long anonKb = -1;
    long pssKb = -1;
};

// Starts one program, reads its first frame, lets its first page settle for
// settleMs, reads its memory, then ends it.
Run measure(const QString& program, const QStringList& arguments, const QString& home, int settleMs,
    const QString& library = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!library.isEmpty())
        env.insert(QStringLiteral("VELMORA_BENCH_APP_LIBRARY"), library);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELMORA_BENCH_SPAWN_NS"), QString::number(velmora::bench::monotonicNs()));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    Run run;
    QElapsedTimer waited;
    waited.start();
    QByteArray out;
    while (run.firstFrameMs < 0 && waited.elapsed() < 20'000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        out += process.readAllStandardOutput();
        const int at = out.indexOf("first-frame-ms ");
        const int end = at >= 0 ? out.indexOf('\n', at) : -1;
        if (end > at)
            run.firstFrameMs = out.mid(at + 15, end - at - 15).toDouble();
    }
    if (run.firstFrameMs >= 0) {
        QThread::msleep(settleMs);
        run.rssKb = memoryKbOf(process.processId(), "Rss:");
        run.anonKb = memoryKbOf(process.processId(), "Anonymous:");
        run.pssKb = memoryKbOf(process.processId(), "Pss:");
    }
    process.kill();
    process.waitForFinished(5000);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--program") == 0)
        return runProgram(argc, argv);

    QCoreApplication app(argc, argv);
    QString beforeProgram, beforeLibrary;
    if (argc > 4 && std::strcmp(argv[2], "--before") == 0) {
        beforeProgram = QString::fromLocal8Bit(argv[3]);
        beforeLibrary = QString::fromLocal8Bit(argv[4]);
    }
    const int runs = std::max(10, argc > 1 ? std::atoi(argv[1]) : 10);
    const QString self = QCoreApplication::applicationFilePath();
    const QString minimal =
        QCoreApplication::applicationDirPath() + QStringLiteral("/velmora_minimal_window");
    QTemporaryDir home;

    std::vector<double> frameMinimal, frameProgram, rssMinimal, rssProgram, anonMinimal, anonProgram,
        pssMinimal, pssProgram, frameBefore, rssBefore, anonBefore;
    for (int i = 0; i < runs; ++i) {
        // Alternated, so that a change of the machine's load falls on both.
        const Run a = measure(minimal, {}, home.path(), 1500);
        // The splash stays a few seconds before the first real page.
        const Run b = measure(self, {QStringLiteral("--program")}, home.path(), 6000);
        if (!beforeProgram.isEmpty()) {
            const Run d =
                measure(beforeProgram, {QStringLiteral("--program")}, home.path(), 6000, beforeLibrary);
            if (d.firstFrameMs >= 0 && d.rssKb >= 0) {
                frameBefore.push_back(d.firstFrameMs);
                rssBefore.push_back(d.rssKb / 1024.0);
                anonBefore.push_back(d.anonKb / 1024.0);
            }
        }
        if (a.firstFrameMs < 0 || b.firstFrameMs < 0 || a.pssKb < 0 || b.pssKb < 0) {
            std::fprintf(stderr, "run %d: no first frame\n", i + 1);
            continue;
        }
        frameMinimal.push_back(a.firstFrameMs);
        frameProgram.push_back(b.firstFrameMs);
        rssMinimal.push_back(a.rssKb / 1024.0);
        rssProgram.push_back(b.rssKb / 1024.0);
        anonMinimal.push_back(a.anonKb / 1024.0);
        anonProgram.push_back(b.anonKb / 1024.0);
        pssMinimal.push_back(a.pssKb / 1024.0);
        pssProgram.push_back(b.pssKb / 1024.0);
    }
    if (frameMinimal.empty())
        return 1;
    const double fm = median(frameMinimal), fp = median(frameProgram);
    const double rm = median(rssMinimal), rp = median(rssProgram);
    const double am = median(anonMinimal), ap = median(anonProgram);
    const double pm = median(pssMinimal), pp = median(pssProgram);
    std::printf(
        "start-up, median of %zu runs         minimal window   program   ratio   aim\n", frameMinimal.size());
    std::printf("  first frame after spawn (ms)  %14.0f %9.0f %7.2f   <= 1.10\n", fm, fp, fp / fm);
    std::printf("  RSS on the first page (MiB)   %14.1f %9.1f %7.2f   <= 1.20\n", rm, rp, rp / rm);
    std::printf("  anonymous (MiB)               %14.1f %9.1f %7.2f\n", am, ap, ap / am);
    std::printf("  PSS, side figure (MiB)        %14.1f %9.1f %7.2f\n", pm, pp, pp / pm);
    if (!frameBefore.empty()) {
        const double fb = median(frameBefore), rb = median(rssBefore), ab = median(anonBefore);
        std::printf(
            "  the earlier build, %zu runs: first frame %.0f ms (ratio %.2f), RSS %.1f MiB (ratio %.2f), "
            "anonymous %.1f MiB (ratio %.2f)\n",
            frameBefore.size(), fb, fb / fm, rb, rb / rm, ab, ab / am);
    }
    return 0;
}
