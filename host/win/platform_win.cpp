// Free of Qt (the window arrives through its native handle), so that the
// cross-check compiles it with mingw-w64.
#include "../platform.h"
#include "win_api.h"

#include <objbase.h>

namespace velmora::host::platform {

namespace {
HWND handleOf(QWindow* window)
{
    return reinterpret_cast<HWND>(nativeHandle(window));
}
} // namespace

void prepareProcess()
{
    win::attachConsoleAsNeeded();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    win::registerForRestart();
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

// The desktop is always there for a GUI program.
std::optional<std::string> displayProblem(int, char**)
{
    return std::nullopt;
}

void placeMainWindow(QWindow* window, Point origin, Size size)
{
    win::placeOuterWindow(handleOf(window), origin, size);
}

void decorateMainWindow(QWindow* window)
{
    const HWND handle = handleOf(window);
    win::applyProgramIcon(handle);
    win::applySystemTheme(handle);
    win::followSystemTheme(handle);
}

void hideUntilFirstFrame(QWindow* window)
{
    win::setCloaked(handleOf(window), true);
}

void revealAfterFirstFrame(QWindow* window)
{
    win::setCloaked(handleOf(window), false);
}

} // namespace velmora::host::platform
