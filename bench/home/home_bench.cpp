// Home with a catalog of 500 titles (posters included) served over loopback by
// the tests' scripted server, in the program's own root view: the profiles
// page is up and drawn, as it is when a viewer chooses; the clock runs from
// the Enter on a profile to the first frame of home with every row filled.
// Then the program's memory once every row has been scrolled to its end, and
// the frame times while an arrow key is held along the rows, next to the memory
// of a plain Qt Quick window of rows with the same posters on home's road
// (over loopback HTTP, a backdrop cross-fading on focus, key events, the
// focused card scaled), run after it and walked the same way, with the
// ratios of the two: first full frame, frame gaps and costs, memory. It
// runs twice: a first start with empty caches (just installed), then, in the
// same process replaced by a new program image (so no other process shares its
// pages), a second start on the shader caches the first left (its images come
// from a new server address): a returning user. Run under a display:
//   xvfb-run -a -s "-screen 0 1920x1080x24 -dpi 96" build/bench/velmora_home_bench
#include "app_bootstrap.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "shell/app_session.h"
#include "shell/router.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "../proc_fields.h"
#include "frame_walk.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace velmora;
using test::Reply;

namespace {

constexpr int kTitles = 500;
const char* const kGenres[] = {"Drame", "Comédie", "Action"};

using velmora::bench::holdArrow;
using velmora::bench::memoryKb;
using velmora::bench::Pass;
using velmora::bench::percentile;

bool writePoster(const QString& path, int n)
{
    QImage image(300, 450, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 160, 120));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(90);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    painter.end();
    return image.save(path, "JPEG", 85);
}

std::string itemJson(int n, const std::string& base)
{
    const std::string id = "t" + std::to_string(n);
    const bool series = n % 5 == 0;
    return R"({"id":")" + id + R"(","type":")" + (series ? "SERIES" : "MOVIE") + R"(","title":"Titre )" +
        std::to_string(n) + R"(","matchStatus":"MATCHED","year":)" + std::to_string(1990 + n % 35) +
        R"(,"runtimeMinutes":)" + std::to_string(80 + n % 60) + R"(,"voteAverage":)" +
        std::to_string(5 + n % 5) + R"(.5,"genres":[")" + kGenres[n % 3] + R"("],"posterUrl":")" + base +
        "/posters/" + std::to_string(n) + R"(.jpg","backdropUrl":")" + base + "/posters/" +
        std::to_string(n) + R"(.jpg"})";
}

// A page of the catalog: `limit` titles from `offset`, one genre or all.
std::string libraryPage(const std::string& base, int offset, int limit, int genre)
{
    std::string body = R"({"items":[)";
    int written = 0;
    for (int n = offset; n < kTitles + offset && written < limit; ++n) {
        const int at = n % kTitles;
        if (genre >= 0 && at % 3 != genre)
            continue;
        body += (written ? "," : "") + itemJson(at, base);
        ++written;
    }
    return body + "]}";
}

std::string continueJson(const std::string& base)
{
    std::string body = R"({"items":[)";
    for (int n = 0; n < 20; ++n) {
        body += (n ? "," : "") + std::string(R"({"id":"t)") + std::to_string(n * 7) +
            R"(","type":"MOVIE","title":"Reprise )" + std::to_string(n) +
            R"(","positionSeconds":600,"durationSeconds":5400,"posterUrl":")" + base + "/posters/" +
            std::to_string(n * 7) + R"(.jpg"})";
    }
    return body + "]}";
}

// The row lists of the home screen that are shown, and whether each has its items.
bool everyRowFilled(test::QmlView& view, int expectedRows)
{
    int filled = 0;
    for (QQuickItem* item : test::allItems(view.root())) {
        if (!item->objectName().startsWith(QLatin1String("row_")) || !item->isVisible())
            continue;
        if (item->property("count").toInt() == 0)
            return false;
        ++filled;
    }
    return filled >= expectedRows;
}

} // namespace

int main(int argc, char** argv)
{
    // "--second-start DIR": the caches of a first start in DIR.
    const bool secondStart = argc == 3 && qstrcmp(argv[1], "--second-start") == 0;
    QTemporaryDir fresh; // empty shader and image caches, removed by the second start
    fresh.setAutoRemove(false);
    const QString cacheHome = secondStart ? QString::fromLocal8Bit(argv[2]) : fresh.path();
    qputenv("XDG_CACHE_HOME", cacheHome.toUtf8());
    // As the program's start does, before any thread and the first frame; the
    // plain rows keep Qt's defaults.
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 4);
#endif
    const bool atlasGiven =
        qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") || qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT");
    AppBootstrap::limitTextureAtlas();
    QGuiApplication app(argc, argv);

    const QString posters = QDir(cacheHome).filePath(QStringLiteral("posters"));
    QDir().mkpath(posters);
    for (int n = 0; n < kTitles && !secondStart; ++n) {
        if (!writePoster(posters + QStringLiteral("/%1.jpg").arg(n), n)) {
            std::fprintf(stderr, "poster %d not written\n", n);
            return 1;
        }
    }

    test::ScriptedServer server;
    const std::string base = server.baseUrl().toStdString();
    server.mount("/posters", posters.toStdString());
    server.on("GET", "/api/profiles/p1/continue-watching", Reply::json(200, continueJson(base)));
    server.on("GET", "/api/profiles/p1/next-up", Reply::json(200, R"({"items":[]})"));
    server.on("GET", "/api/upcoming", Reply::json(200, R"({"items":[]})"));
    server.on("GET", "/api/profiles",
        Reply::json(200,
            R"({"agePolicyVersion":1,"profiles":[{"id":"p1","name":"Léa","avatarKey":"moon","isMaster":true},)"
            R"({"id":"p2","name":"Max","avatarKey":"bolt","isMaster":false}]})"));
    server.on("GET", "/api/genres",
        Reply::json(200, R"({"genres":[{"name":"Drame"},{"name":"Comédie"},{"name":"Action"}]})"));
    // The details of the titles being watched, whose genres feed "Recommandé pour vous".
    for (int n = 0; n < 20; ++n)
        server.on("GET", "/api/library/t" + std::to_string(n * 7), Reply::json(200, itemJson(n * 7, base)));
    server.on("GET", "/api/library", [base](const test::RecordedRequest& request) {
        const QUrlQuery query(QString::fromStdString(request.query));
        const int limit = query.hasQueryItem(QStringLiteral("limit"))
            ? query.queryItemValue(QStringLiteral("limit")).toInt()
            : kTitles;
        const QString sort = query.queryItemValue(QStringLiteral("sort"));
        const QString genreName = query.queryItemValue(QStringLiteral("genre"), QUrl::FullyDecoded);
        int genre = -1;
        for (int g = 0; g < 3; ++g)
            if (genreName == QString::fromUtf8(kGenres[g]))
                genre = g;
        const int offset = sort == QLatin1String("playCount") ? 200
            : sort == QLatin1String("recent")                 ? 0
                                                              : 100;
        return Reply::json(200, libraryPage(base, offset, limit, genre));
    });

    qputenv("VELMORA_CATALOG_URL", server.baseUrl().toUtf8());
    ProviderContainer container;
    auto store = std::make_shared<test::MemoryKeyStore>();
    overrideKeyStore(container, store);
    store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
    test::runTask(container.future(authTokenProvider));
    ProviderContainer::setInstance(&container);
    std::unique_ptr<Router> router(createRouter(container, nullptr));
    auto view = std::make_unique<test::QmlView>(QStringLiteral("AppRoot.qml"),
        QVariantMap{{"router", QVariant::fromValue(router.get())}}, QSize{1920, 1080});
    if (!view->ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(view->errors()));
        return 1;
    }
    router->go(QStringLiteral("/"));
    // Past the splash, the profiles page, drawn. Home goes without the video
    // engine: the program loads it once a title is chosen.
    if (!QTest::qWaitFor([&] { return view->find(QStringLiteral("masterTile")) != nullptr; }, 15000)) {
        std::fprintf(stderr, "the profiles page did not show\n");
        return 1;
    }
    QTest::qWait(1500);
    if (view->focusedName() != QLatin1String("masterTile")) {
        std::fprintf(stderr, "the profiles page has no focused tile\n");
        return 1;
    }

    // The profile choice: from here to the first frame with every row filled.
    QElapsedTimer sinceChoice;
    sinceChoice.start();
    view->key(Qt::Key_Return);
    // continue, recent, top and the three genres ("Recommandé pour vous" stays
    // hidden here: the scripted details lack "originalTitle", so no detail is
    // read and nothing is recommended)
    constexpr int kRows = 6;
    if (!QTest::qWaitFor([&] { return everyRowFilled(*view, kRows); }, 30000)) {
        std::fprintf(stderr, "the rows were not filled:\n");
        for (QQuickItem* item : test::allItems(view->root()))
            if (item->objectName().startsWith(QLatin1String("row_")))
                std::fprintf(stderr, "  %s visible %d count %d\n", qPrintable(item->objectName()),
                    int(item->isVisible()), item->property("count").toInt());
        return 1;
    }
    const double filledMs = double(sinceChoice.nsecsElapsed()) / 1e6;
    // Every picture on screen drawn, as the plain rows are timed.
    const double firstFullMs = bench::firstFullFrame(view->root(), view->window(), sinceChoice, 30'000);
    if (firstFullMs < 0)
        std::fprintf(stderr, "no full frame after the rows were filled\n");
    QTest::qWait(1500);
    const long settledPss = memoryKb("Pss:"), settledRss = memoryKb("Rss:");

    // Every row walked to its end and back with the arrows.
    const QStringList rows{QStringLiteral("continue"), QStringLiteral("recent"),
        QStringLiteral("recommended"), QStringLiteral("top"), QStringLiteral("genre0"),
        QStringLiteral("genre1"), QStringLiteral("genre2")};
    Pass right, left;
    for (const QString& row : rows) {
        // A row the screen leaves out (empty: "Recommandé pour vous" here) has nothing to walk.
        QQuickItem* list = view->find(QStringLiteral("row_%1").arg(row));
        if (list && !list->isVisible())
            continue;
        QQuickItem* first = view->find(QStringLiteral("card_%1_0").arg(row));
        if (!first) {
            std::fprintf(stderr, "no first card in row %s\n", qPrintable(row));
            continue;
        }
        first->forceActiveFocus(Qt::TabFocusReason);
        QTest::qWait(300);
        holdArrow(*view->window(), Qt::Key_Right, right);
        holdArrow(*view->window(), Qt::Key_Left, left);
    }
    const long walkedPss = memoryKb("Pss:"), walkedRss = memoryKb("Rss:"),
               walkedAnon = memoryKb("Anonymous:");

    // Each of home's layers, hidden in turn, along the row being watched: what
    // the frame costs without it, next to the frame with every layer (rounds
    // interleaved). Made and hidden again at each step: the focused card's
    // glow is made for the focused card only.
    struct Layer {
        const char* name;
        std::function<bool(QQuickItem*)> is;
    };
    const auto typeStarts = [](const char* prefix) {
        return [prefix](QQuickItem* item) {
            return qstrncmp(item->metaObject()->className(), prefix, qstrlen(prefix)) == 0;
        };
    };
    const auto within = [](QQuickItem* item, const char* name) {
        for (QQuickItem* up = item->parentItem(); up; up = up->parentItem())
            if (up->objectName() == QLatin1String(name))
                return true;
        return false;
    };
    const std::vector<Layer> layers{
        {"every layer shown", [](QQuickItem*) { return false; }},
        {"without the hero's backdrop",
            [](QQuickItem* item) { return item->objectName() == QLatin1String("heroImage"); }},
        {"without the title's shadow",
            [&](QQuickItem* item) {
                return within(item, "heroText") &&
                    (item->inherits("QQuickShaderEffect") || item->inherits("QQuickShaderEffectSource"));
            }},
        {"without the two radial glows",
            [&](QQuickItem* item) {
                // The glow, or the picture it was drawn into once.
                const QQuickItem* source = item->inherits("QQuickShaderEffectSource")
                    ? item->property("sourceItem").value<QQuickItem*>()
                    : item;
                return source && typeStarts("RadialGradient")(const_cast<QQuickItem*>(source));
            }},
        {"without the focused card's glow",
            [&](QQuickItem* item) {
                return item->objectName() == QLatin1String("cardGlow") || typeStarts("RectangularGlow")(item);
            }},
    };
    std::vector<Pass> layerPasses(layers.size());
    const bool measureLayers = !secondStart;
    for (int round = 0; round < 3 && measureLayers; ++round) {
        for (std::size_t i = 0; i < layers.size(); ++i) {
            std::vector<QPointer<QQuickItem>> hidden;
            const auto hide = [&] {
                for (QQuickItem* item : test::allItems(view->root()))
                    if (item->isVisible() && layers[i].is(item)) {
                        item->setVisible(false);
                        hidden.push_back(item);
                    }
            };
            QQuickItem* first = view->find(QStringLiteral("card_continue_0"));
            if (!first)
                break;
            first->forceActiveFocus(Qt::TabFocusReason);
            hide();
            QTest::qWait(300);
            holdArrow(*view->window(), Qt::Key_Right, layerPasses[i], hide);
            holdArrow(*view->window(), Qt::Key_Left, layerPasses[i], hide);
            for (const QPointer<QQuickItem>& item : hidden)
                if (item)
                    item->setVisible(true);
        }
    }

    // The plain rows with the posters home showed, counted row by row.
    QStringList counts;
    int posterCount = 0;
    for (const QString& row : rows) {
        QQuickItem* list = view->find(QStringLiteral("row_%1").arg(row));
        if (!list || !list->isVisible())
            continue;
        counts << QString::number(list->property("count").toInt());
        posterCount += counts.back().toInt();
    }
    long plainRss = -1, plainAnon = -1, plainPss = -1;
    double plainFirst = -1, plainFrame = -1, plainGap = -1, plainFrame99 = -1, plainGap99 = -1;
    QProcess plain;
    plain.setStandardErrorFile(QProcess::nullDevice());
    if (!atlasGiven) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QSG_ATLAS_WIDTH"));
        environment.remove(QStringLiteral("QSG_ATLAS_HEIGHT"));
        plain.setProcessEnvironment(environment);
    }
    plain.start(QCoreApplication::applicationDirPath() + QStringLiteral("/velmora_plain_rows"),
        {server.baseUrl() + QStringLiteral("/posters"), counts.join(QLatin1Char(','))});
    if (QTest::qWaitFor([&] { return plain.state() == QProcess::NotRunning; }, 240'000)) {
        const QList<QByteArray> words = plain.readAllStandardOutput().trimmed().split(' ');
        const auto figure = [&](const char* name) {
            for (int i = 0; i + 1 < words.size(); i += 2)
                if (words[i] == name)
                    return words[i + 1].toDouble();
            return -1.0;
        };
        plainRss = long(figure("rss"));
        plainAnon = long(figure("anon"));
        plainPss = long(figure("pss"));
        plainFirst = figure("first");
        plainFrame = figure("frame");
        plainGap = figure("gap");
        plainFrame99 = figure("framep99");
        plainGap99 = figure("gapp99");
    } else {
        plain.kill();
        plain.waitForFinished(2000);
    }

    std::printf("home, 1920x1080 window, %d titles, posters 300x450 JPEG over loopback, %s\n", kTitles,
        secondStart ? "second start (shader caches of the first)" : "first start (empty caches)");
    std::printf("%-34s %8.1f ms\n", "profile choice to rows filled", filledMs);
    std::printf("%-34s %8.1f ms   (every picture on screen drawn; aim < 1000 ms: %s)\n",
        "profile choice to first full frame", firstFullMs, firstFullMs < 1000 ? "met" : "NOT met");
    std::printf("%-34s PSS %7.1f MiB  RSS %7.1f MiB\n", "home settled", double(settledPss) / 1024.0,
        double(settledRss) / 1024.0);
    std::printf("%-34s PSS %7.1f MiB  RSS %7.1f MiB   (aim PSS < 150 MiB: %s)\n",
        "every row walked to its end", double(walkedPss) / 1024.0, double(walkedRss) / 1024.0,
        walkedPss / 1024.0 < 150 ? "met" : "NOT met");
    if (plainRss > 0) {
        std::printf("%-34s RSS %7.1f MiB  anonymous %7.1f MiB  (PSS %.1f MiB), %d posters in %lld rows\n",
            "plain Qt Quick rows, walked", double(plainRss) / 1024.0, double(plainAnon) / 1024.0,
            double(plainPss) / 1024.0, posterCount, static_cast<long long>(counts.size()));
        std::printf("%-34s RSS %7.1f MiB  anonymous %7.1f MiB\n", "program, every row walked",
            double(walkedRss) / 1024.0, double(walkedAnon) / 1024.0);
        std::printf("%-34s RSS %.2f  anonymous %.2f   (aim RSS <= 1.25)\n", "ratio program / plain rows",
            double(walkedRss) / double(plainRss), double(walkedAnon) / double(plainAnon));
    } else {
        std::fprintf(stderr, "the plain rows gave no figure\n");
    }
    const auto report = [](const char* name, const Pass& pass) {
        std::printf("%-34s steps %4d  frames %5zu  frame median %6.2f ms  p99 %6.2f ms  |  between frames "
                    "median %6.2f ms  p99 %6.2f ms\n",
            name, pass.steps, pass.frameMs.size(), percentile(pass.frameMs, 0.5),
            percentile(pass.frameMs, 0.99), percentile(pass.intervalMs, 0.5),
            percentile(pass.intervalMs, 0.99));
    };
    report("held Right along the rows", right);
    report("held Left back", left);
    for (std::size_t i = 0; i < layers.size() && measureLayers; ++i)
        report(layers[i].name, layerPasses[i]);
    Pass both = right;
    both.add(left);
    const std::vector<double>& all = both.frameMs;
    std::printf("aim: p99 frame < 33 ms while held: %s\n", percentile(all, 0.99) < 33 ? "met" : "NOT met");
    if (plainFrame > 0) {
        std::printf("%-34s frame median %6.2f ms  p99 %6.2f ms  |  between frames median %6.2f ms  p99 %6.2f "
                    "ms\n",
            "plain rows, arrow held", plainFrame, plainFrame99, plainGap, plainGap99);
        std::printf("%-34s %8.1f ms   (every picture on screen drawn)\n",
            "plain rows: page made to full frame", plainFirst);
        const double gap = percentile(both.intervalMs, 0.5) / plainGap;
        const double cost = percentile(all, 0.5) / plainFrame;
        const double first = plainFirst > 0 ? firstFullMs / plainFirst : -1;
        std::printf(
            "ratios program / plain rows: between frames %.2f (aim <= 1.3), frame cost %.2f (aim <= 1.5), "
            "first full frame %.2f (aim <= 1.3)\n",
            gap, cost, first);
    } else {
        std::fprintf(stderr, "the plain rows gave no frame figure\n");
    }

    view.reset();
    router.reset();
    ProviderContainer::setInstance(nullptr);
    if (secondStart) {
        QDir(cacheHome).removeRecursively();
        return 0;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // The same process as a new program: nothing warm in memory and no page
    // shared with the first start, only what it left on disk.
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray dir = cacheHome.toLocal8Bit();
    char* const arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>("--second-start"),
        const_cast<char*>(dir.constData()), nullptr};
    execv(program.constData(), arguments);
    std::perror("execv");
    return 1;
}
