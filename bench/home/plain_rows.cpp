// The plain reference for the home bench: a Qt Quick window of the same size
// with the same counts of posters in rows, drawn through OpenGL like the
// program's. Once every row was walked, prints its memory and ends:
//   velmora_plain_rows POSTER_DIR COUNT[,COUNT...]
//   -> "rss <kB> anon <kB> pss <kB>"
#include "../proc_fields.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora_plain_rows POSTER_DIR COUNT[,COUNT...]\n");
        return 2;
    }
    QVariantList rows;
    for (const QString& count : QString::fromLocal8Bit(argv[2]).split(QLatin1Char(',')))
        rows.append(count.toInt());

    QQuickWindow window;
    window.resize(1920, 1080);
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(VELMORA_PLAIN_ROWS_QML)));
    auto* page = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{"posterDir", QString::fromLocal8Bit(argv[1])}, {"rows", rows}}));
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1920, 1080));
    QObject::connect(page, SIGNAL(walked()), &app, SLOT(quit()));
    window.show();
    const int walked = app.exec();
    QTimer::singleShot(300, &app, &QCoreApplication::quit); // the last images and frames settle
    app.exec();
    using velmora::bench::memoryKb;
    std::printf("rss %ld anon %ld pss %ld\n", memoryKb("Rss:"), memoryKb("Anonymous:"), memoryKb("Pss:"));
    return walked;
}
