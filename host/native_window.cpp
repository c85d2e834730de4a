/*
 * Gives Qt-free platform code a window's native handle through Qt's winId().
 */
#include "platform.h"

#include <QWindow>

namespace velmora::host::platform {

std::uintptr_t nativeHandle(QWindow* window)
{
    return static_cast<std::uintptr_t>(window->winId());
}

} // namespace velmora::host::platform
