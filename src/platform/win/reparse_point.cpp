#ifdef _WIN32
#include "platform/win/reparse_point.h"

#include <windows.h>

namespace velmora::platform::win {

bool isReparsePoint(const std::wstring& path)
{
    // The attributes of the entry itself: GetFileAttributesW follows no link.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace velmora::platform::win
#endif
