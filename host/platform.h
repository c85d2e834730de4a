#pragma once
// What the host needs of the operating system, one implementation per platform.
#include "core/host_core.h"

#include <string>
#include <vector>

class QWindow;

namespace velmora::host::platform {

// Console choice and COM apartment (Windows); nothing elsewhere.
void prepareProcess();
void finishProcess();

// The arguments without the program path, as UTF-8.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// DPI of the monitor nearest to a point in logical pixels (96 = 100 %).
int monitorDpiAt(Point origin);

// Title bar from the system's theme (Windows); nothing elsewhere.
void applySystemTheme(QWindow* window);

// Kept invisible but rendering until the first frame, then revealed.
void hideUntilFirstFrame(QWindow* window);
void revealAfterFirstFrame(QWindow* window);

} // namespace velmora::host::platform
