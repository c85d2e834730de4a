#pragma once
// The X server's own pointer, driven through xdotool (XTEST): events that
// come to the program as a person's mouse gives them, in the X server's
// enter, motion and button order, not Qt's synthesised ones.
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

namespace velmora::test {

// The program's event loop runs meanwhile, as it does between a person's
// clicks: what the first click does has happened when the second comes.
inline bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted(15000))
        return false;
    const bool finished = QTest::qWaitFor([&tool] { return tool.state() == QProcess::NotRunning; }, 15000);
    return finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Whether the program runs on an X display where xdotool can move the pointer.
inline bool xPointerAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
        !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

// Moves the pointer to a point of the screen, in one motion.
inline bool xMovePointer(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

// Presses and releases the left button where the pointer is.
inline bool xClick()
{
    return xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Two clicks 150 ms apart where the pointer is, held still: a person's double click.
inline bool xDoubleClick()
{
    return xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
        QStringLiteral("--delay"), QStringLiteral("150"), QStringLiteral("1")});
}

// The centre of an item on the screen.
inline QPoint screenCentreOf(const QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    return item->window()->mapToGlobal(centre.toPoint());
}

} // namespace velmora::test
