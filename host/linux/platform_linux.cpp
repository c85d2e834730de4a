#include "../platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWindow>
#include <cmath>

namespace velmora::host::platform {

void prepareProcess()
{ }
void finishProcess()
{ }

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    // The local 8-bit arguments go through UTF-16 as on Windows, so that the
    // same conversion rules apply on both platforms.
    std::vector<std::u16string> entries;
    for (int i = 0; i < argc; ++i) {
        const QString text = QString::fromLocal8Bit(argv[i]);
        entries.emplace_back(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    }
    return argumentsWithoutProgram(entries);
}

int monitorDpiAt(Point origin)
{
    QScreen* screen = QGuiApplication::screenAt(QPoint(origin.x, origin.y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kBaseDpi;
    return static_cast<int>(std::lround(kBaseDpi * screen->devicePixelRatio()));
}

void applySystemTheme(QWindow*)
{ }

// A hidden window renders no frame: show it fully transparent instead.
void hideUntilFirstFrame(QWindow* window)
{
    window->setOpacity(0.0);
}
void revealAfterFirstFrame(QWindow* window)
{
    window->setOpacity(1.0);
}

} // namespace velmora::host::platform
