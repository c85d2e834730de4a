// The cross-check has no Qt: its "Qt windows" are plain window handles.
#include "platform.h"

namespace velmora::host::platform {

std::uintptr_t nativeHandle(QWindow* window)
{
    return reinterpret_cast<std::uintptr_t>(window);
}

} // namespace velmora::host::platform
