#pragma once
// Windows only, free of Qt (cross-compiled and tested alone): whether a path
// is a reparse point of any kind (a symbolic link, a junction, WSL's own
// links...), asked of the entry itself, never of what it points to.
#ifdef _WIN32
#include <string>

namespace velmora::platform::win {

bool isReparsePoint(const std::wstring& path);

} // namespace velmora::platform::win
#endif
