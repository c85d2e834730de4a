#pragma once
// What the host needs of the operating system, one implementation per platform.
// Free of Qt: the Windows implementation is cross-compiled without it.
#include "core/host_core.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWindow;

namespace velmora::host::platform {

// Console choice and COM apartment (Windows); nothing elsewhere.
void prepareProcess();
void finishProcess();

// The arguments without the program path, as UTF-8.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Why no window can be shown here (a line for the user), or nothing when the
// platform is usable. Checked before the GUI application exists, because its
// constructor aborts the process without a display.
std::optional<std::string> displayProblem(int argc, char** argv);

// Places the main window, which Qt has already placed in its own logical
// pixels: on Windows the outer window (frame and title bar included) at the
// origin and size scaled by the DPI of the monitor at the origin.
void placeMainWindow(QWindow* window, Point origin, Size size);

// The program's icon and a title bar that follows the system's light or dark
// theme, now and whenever it changes (Windows); nothing elsewhere.
void decorateMainWindow(QWindow* window);

// Kept invisible but rendering until the first frame, then revealed.
void hideUntilFirstFrame(QWindow* window);
void revealAfterFirstFrame(QWindow* window);

// The window's native handle (an HWND on Windows), created on first use.
// Defined with Qt in native_window.cpp.
std::uintptr_t nativeHandle(QWindow* window);

} // namespace velmora::host::platform
