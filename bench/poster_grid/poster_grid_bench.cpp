// A grid of 500 poster tiles (500×750 JPEG posters served over loopback),
// walked down with an arrow key held: the program's memory after every poster
// has been scrolled through, next to the same window without posters, on a
// first and a second pass, and the frame times while the key is held (from
// the window's frame swaps). Run under a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/velmora_poster_grid_bench
#include "app_bootstrap.h"
#include "theme/app_fonts.h"
#include "theme/ui_defaults.h"
#include "../proc_fields.h"

#include <httplib.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

// Declared by hand so that holdArrow can set the autorep flag itself. The signature must match Qt
// GUI's exactly, or the link fails.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
    Qt::KeyboardModifiers modifiers, const QString& text, bool autorep, ushort count);

namespace {

// Sizes the image list, the server's range check and the model. The printed heading has 500 in its
// own text and must be changed along with it.
constexpr int kPosters = 500;

using velmora::bench::memoryKb;

// Makes every image different: the hue steps by 37 degrees and, as 37 and 360 share no factor,
// comes round again only after 360 posters, while the number drawn on top tells those apart.
// Poster 10 gets hue 370 % 360 = 10. Drawing text needs the QGuiApplication to exist already.
std::string poster(int n)
{
    QImage image(500, 750, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 160, 120));
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(120);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

// The posters list starts empty, so main can measure the page before any tile exists. The object
// names "poster" + index are a contract with the C++ side: main looks up "poster0" and holdArrow
// reads the number back from the name.
const char* kGrid = R"(
import QtQuick
import Velmora
FocusRegion {
    id: root
    property var posters: []
    property alias grid: grid
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppGrid {
        id: grid
        anchors.fill: parent
        anchors.margins: 24
        tileHeight: 240
        clip: true
        model: root.posters
        delegate: TvFocusable {
            id: tile
            objectName: "poster" + index
            width: Math.min(160, grid.cellWidth - 16); height: 240
            autofocus: index === 0
            NetworkImage { anchors.fill: parent; radius: 8; source: modelData }
        }
    }
}
)";

struct Pass {
    // Gaps between successive swaps, so n swaps give n - 1 values.
    std::vector<double> frameMs;
    // Stays -1 when no item had the focus at the end.
    int reached = -1;
};

// Holds the arrow key (X11-style repeats, 30 a second) until the focus stops moving.
Pass holdArrow(QQuickWindow& window, int key)
{
    Pass pass;
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    // Connected without a context object, the lambda runs directly in the thread that emits the
    // signal, so the time is taken at the swap and not after a wait in the event loop.
    auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
        const qint64 now = clock.nsecsElapsed();
        // The first swap only sets the starting point; it has no gap to record.
        if (last >= 0)
            pass.frameMs.push_back((now - last) / 1e6);
        last = now;
    });
    qt_handleKeyEvent(&window, QEvent::KeyPress, key, Qt::NoModifier, {}, false, 1);
    QQuickItem* previous = nullptr;
    int still = 0;
    // Twenty rounds of 33 ms without a change, about 660 ms, count as the end of the grid. A
    // shorter limit could take a slow focus move for the end.
    while (still < 20) {
        QTest::qWait(33);
        qt_handleKeyEvent(&window, QEvent::KeyRelease, key, Qt::NoModifier, {}, true, 1);
        qt_handleKeyEvent(&window, QEvent::KeyPress, key, Qt::NoModifier, {}, true, 1);
        QQuickItem* now = window.activeFocusItem();
        still = now == previous ? still + 1 : 0;
        previous = now;
    }
    qt_handleKeyEvent(&window, QEvent::KeyRelease, key, Qt::NoModifier, {}, false, 1);
    // The connection is still open here, so the frames of the last scrolling are counted too.
    QTest::qWait(500);
    // The lambda refers to this function's locals, so it must be cut off before they go.
    QObject::disconnect(connection);
    // Drops the six letters of "poster": "poster499" gives 499. A name with no number there gives
    // 0.
    if (previous)
        pass.reached = previous->objectName().mid(6).toInt();
    return pass;
}

// Nearest rank on a sorted copy, so the caller's frame order stays as it was. With 200 values the
// p99 index is 0.99 * 199 + 0.5 = 197.51, cut to 197; with 10 values the median is index 5,
// without averaging the middle two.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5));
    return values[at];
}

void report(const char* name, const Pass& pass)
{
    std::printf("%-28s frames %5zu  median %6.2f ms  p99 %6.2f ms  reached poster %d\n", name,
        pass.frameMs.size(), percentile(pass.frameMs, 0.5), percentile(pass.frameMs, 0.99), pass.reached);
}

} // namespace

int main(int argc, char** argv)
{
    // The variable has to be set before anything asks for the cache folder. Being declared ahead
    // of the application object, the folder is also removed after it.
    QTemporaryDir cacheHome; // a cold disk cache for the first pass
    qputenv("XDG_CACHE_HOME", cacheHome.path().toUtf8());
    QGuiApplication app(argc, argv);

    std::vector<std::string> images;
    images.reserve(kPosters);
    // Encoded before the window opens, so JPEG encoding does not disturb the frame times. These
    // bytes live in the measured process, but they are in the empty-window figure as well and
    // cancel out in the differences.
    for (int i = 0; i < kPosters; ++i)
        images.push_back(poster(i));
    httplib::Server server;
    // The handler reads the images by reference from the server's threads; the list must not
    // change once serving has begun.
    server.Get(R"(/posters/(\d+)\.jpg)", [&](const httplib::Request& request, httplib::Response& response) {
        const int n = std::stoi(request.matches[1]);
        if (n < 0 || n >= kPosters) {
            response.status = 404;
            return;
        }
        response.set_content(images[size_t(n)], "image/jpeg");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // listen_after_bind blocks until the server is stopped, hence a thread of its own.
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    velmora::loadApplicationFonts();
    velmora::installUiDefaults();
    QQmlEngine engine;
    velmora::AppBootstrap::prepareEngine(engine);
    QQuickWindow window;
    window.resize(1280, 720);
    QQmlComponent component(&engine);
    component.setData(kGrid, QUrl(QStringLiteral("qrc:/Velmora/bench_poster_grid.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto* root = qobject_cast<QQuickItem*>(component.create());
    // This sets only the visual parent; the object still belongs to main, which deletes it at the
    // end.
    root->setParentItem(window.contentItem());
    root->setSize(window.size());
    window.show();
    window.requestActivate();
    // holdArrow follows the window's active focus item, so the walk cannot start before the window
    // is active.
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "no active window (is there a display?)\n");
        return 1;
    }
    QTest::qWait(1500);
    // The baseline: fonts, engine and grid are loaded, but the model is empty.
    const long emptyPss = memoryKb("Pss:"), emptyRss = memoryKb("Rss:");

    QStringList posters;
    for (int i = 0; i < kPosters; ++i)
        posters << QStringLiteral("http://127.0.0.1:%1/posters/%2.jpg").arg(port).arg(i);
    root->setProperty("posters", posters);
    QTest::qWait(1500);
    // The walk down has to start from the first tile.
    if (QQuickItem* first = root->findChild<QQuickItem*>(QStringLiteral("poster0")))
        first->forceActiveFocus();
    QTest::qWait(500);

    // The order matters: the first pass meets a cold cache, Up brings the focus back to the top,
    // and the second pass covers the same posters again. Growth between the two readings is memory
    // that repeated scrolling adds.
    const Pass down1 = holdArrow(window, Qt::Key_Down);
    const long pss1 = memoryKb("Pss:"), rss1 = memoryKb("Rss:");
    const Pass up = holdArrow(window, Qt::Key_Up);
    const Pass down2 = holdArrow(window, Qt::Key_Down);
    const long pss2 = memoryKb("Pss:"), rss2 = memoryKb("Rss:");

    std::printf("500-poster grid, 1280x720 window, posters 500x750 JPEG shown at 160x240\n");
    std::printf("%-28s PSS %7.1f MiB  RSS %7.1f MiB\n", "empty window", emptyPss / 1024.0, emptyRss / 1024.0);
    std::printf("%-28s PSS %7.1f MiB  RSS %7.1f MiB  (+%.1f MiB PSS, +%.1f MiB RSS)\n", "after first pass",
        pss1 / 1024.0, rss1 / 1024.0, (pss1 - emptyPss) / 1024.0, (rss1 - emptyRss) / 1024.0);
    std::printf("%-28s PSS %7.1f MiB  RSS %7.1f MiB  (+%.1f MiB PSS over the first pass)\n",
        "after up and second pass", pss2 / 1024.0, rss2 / 1024.0, (pss2 - pss1) / 1024.0);
    report("held Down, first pass", down1);
    report("held Up", up);
    report("held Down, second pass", down2);
    // Judged on PSS alone, after the first pass: 200,000 kB empty and 250,000 kB after is 48.8
    // MiB, which meets the aim.
    std::printf("aim: posters < 60 MiB over the empty window: %s\n",
        (pss1 - emptyPss) / 1024.0 < 60 ? "met" : "NOT met");

    // The tiles go while their engine and server still exist. Then stop() makes listen_after_bind
    // return; without it the join would wait forever.
    delete root;
    server.stop();
    serving.join();
    return 0;
}
