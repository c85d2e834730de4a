// The smallest Qt Quick window the program could show: one coloured page with
// a line of text, drawn through OpenGL like the program's window. Prints the
// time of its first frame since the moment its starter gave (monotonic clock,
// VELMORA_BENCH_SPAWN_NS), then runs until it is ended.
#include "startup_clock.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQuickWindow window;
    window.setTitle(QStringLiteral("Minimal"));
    window.resize(1280, 720);
    window.setColor(QColor(0x0B, 0x0F, 0x1A));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\n"
        "Rectangle { anchors.fill: parent; color: '#0B0F1A'\n"
        "  Text { anchors.centerIn: parent; text: 'Velmora'; color: 'white'; font.pixelSize: 32 } }",
        QUrl());
    auto* page = qobject_cast<QQuickItem*>(component.create());
    if (!page)
        return 1;
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1280, 720));
    velmora::bench::reportFirstFrame(&window);
    window.show();
    return app.exec();
}
