#pragma once
// Win32 calls of the host, free of Qt so that they cross-compile on their own.
#include "../core/host_core.h"

#include <windows.h>

namespace velmora::host::win {

// AttachConsole(ATTACH_PARENT_PROCESS), else a new console under a debugger.
void attachConsoleAsNeeded();
// Gives the process a console and points stdout and stderr at it.
void attachDebugConsole();

// CommandLineToArgvW(GetCommandLineW()) without the program path.
std::vector<std::string> readCommandLineArguments();

// Software\Microsoft\Windows\CurrentVersion\Themes\Personalize\AppsUseLightTheme.
std::optional<std::uint32_t> readAppsUseLightTheme();
void applySystemTheme(HWND window);

// Cloaked windows are composed and drawn but not shown.
void setCloaked(HWND window, bool cloaked);

int monitorDpiAt(Point origin);

} // namespace velmora::host::win
