#pragma once
// Win32 calls of the host, free of Qt so that they cross-compile on their own.
#include "../core/host_core.h"

#include <windows.h>

namespace velmora::host::win {

// The icon group of the program file (window class, title bar, taskbar).
inline constexpr int kProgramIconId = 101;

// AttachConsole(ATTACH_PARENT_PROCESS), else a new console under a debugger.
void attachConsoleAsNeeded();
// Gives the process a console and points stdout and stderr at it.
void attachDebugConsole();

// Asks Windows to start the program again after an installer closed it
// (Restart Manager: the update installer's /RESTARTAPPLICATIONS), without
// arguments; never after a crash, a hang or a reboot.
inline constexpr DWORD kRestartFlags = RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_REBOOT;
bool registerForRestart();

// CommandLineToArgvW(GetCommandLineW()) without the program path.
std::vector<std::string> readCommandLineArguments();

// Software\Microsoft\Windows\CurrentVersion\Themes\Personalize\AppsUseLightTheme.
std::optional<std::uint32_t> readAppsUseLightTheme();
void applySystemTheme(HWND window);

// The messages by which Windows says that the light or dark choice changed.
bool isThemeChange(UINT message, LPARAM lParam);
// Calls onThemeChange after the window has handled each such message, by
// chaining its window procedure; the chain is removed when the window goes.
void followSystemTheme(HWND window, void (*onThemeChange)(HWND) = applySystemTheme);

// Window and taskbar icons from the program file's icon group.
bool applyProgramIcon(HWND window);

// Cloaked windows are composed and drawn but not shown.
void setCloaked(HWND window, bool cloaked);

// Effective DPI of the monitor nearest to a point (96 = 100 %).
int monitorDpiAt(Point origin);

// Moves the outer window (frame and title bar included) to the origin and size
// scaled by the DPI of the monitor at the origin; returns that rectangle.
Rect placeOuterWindow(HWND window, Point origin, Size size);

} // namespace velmora::host::win
