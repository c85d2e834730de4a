// The plain reference for the home bench: a Qt Quick window of the same size
// with the same counts of posters in rows, drawn through OpenGL like the
// program's, its posters read over loopback HTTP. It times its first frame
// with every picture on screen drawn, walks every row to its end and back with
// a held arrow key (as the bench walks home), then prints its figures and ends:
//   velmora_plain_rows POSTER_ADDRESS COUNT[,COUNT...]
//   -> "rss <kB> anon <kB> pss <kB> first <ms> frame <ms> gap <ms> framep99 <ms> gapp99 <ms>"
#include "../proc_fields.h"
#include "frame_walk.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace {

// As the program's image requests go: without pipelining, which stalls
// batches of image requests against the scripted server.
class PlainAccess final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override
    {
        QNetworkRequest request(original);
        request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, false);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

class PlainAccessFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return new PlainAccess(parent); }
};

} // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora_plain_rows POSTER_ADDRESS COUNT[,COUNT...]\n");
        return 2;
    }
    QVariantList rows;
    for (const QString& count : QString::fromLocal8Bit(argv[2]).split(QLatin1Char(',')))
        rows.append(count.toInt());

    QQuickWindow window;
    window.resize(1920, 1080);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "no window shown\n");
        return 1;
    }
    QTest::qWait(300);
    QQmlEngine engine;
    PlainAccessFactory access;
    engine.setNetworkAccessManagerFactory(&access);
    QElapsedTimer clock;
    clock.start();
    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(VELMORA_PLAIN_ROWS_QML)));
    auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{"posterBase", QString::fromLocal8Bit(argv[1])}, {"rows", rows}}));
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1920, 1080));
    QMetaObject::invokeMethod(page, "focusRow", Q_ARG(QVariant, 0));
    const double firstMs = velmora::bench::firstFullFrame(page, &window, clock, 30'000);
    QTest::qWait(1500);

    velmora::bench::Pass walk;
    for (int row = 0; row < rows.size(); ++row) {
        QMetaObject::invokeMethod(page, "focusRow", Q_ARG(QVariant, row));
        QTest::qWait(300);
        velmora::bench::holdArrow(window, Qt::Key_Right, walk);
        velmora::bench::holdArrow(window, Qt::Key_Left, walk);
    }
    QTest::qWait(300); // the last images and frames settle
    using velmora::bench::memoryKb;
    using velmora::bench::percentile;
    std::printf(
        "rss %ld anon %ld pss %ld first %.1f frame %.2f gap %.2f framep99 %.2f gapp99 %.2f steps %d\n",
        memoryKb("Rss:"), memoryKb("Anonymous:"), memoryKb("Pss:"), firstMs, percentile(walk.frameMs, 0.5),
        percentile(walk.intervalMs, 0.5), percentile(walk.frameMs, 0.99), percentile(walk.intervalMs, 0.99),
        walk.steps);
    delete page;
    return 0;
}
