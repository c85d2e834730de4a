#include "../platform.h"
#include "win_api.h"

#include <QWindow>
#include <objbase.h>

namespace velmora::host::platform {

void prepareProcess()
{
    win::attachConsoleAsNeeded();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void finishProcess()
{
    CoUninitialize();
}

std::vector<std::string> commandLineArguments(int, char**)
{
    // The narrow argv is in the ANSI code page; the wide command line is not.
    return win::readCommandLineArguments();
}

int monitorDpiAt(Point origin)
{
    return win::monitorDpiAt(origin);
}

void applySystemTheme(QWindow* window)
{
    win::applySystemTheme(reinterpret_cast<HWND>(window->winId()));
}

void hideUntilFirstFrame(QWindow* window)
{
    win::setCloaked(reinterpret_cast<HWND>(window->winId()), true);
}

void revealAfterFirstFrame(QWindow* window)
{
    win::setCloaked(reinterpret_cast<HWND>(window->winId()), false);
}

} // namespace velmora::host::platform
