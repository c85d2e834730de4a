#pragma once
// The keys that activate a control: select, return, numpad enter (same key
// code as enter) and, on Windows, the game-pad's A button, which Qt does not
// name and reports by its virtual-key code only.
#include <QtCore/qnamespace.h>
#include <QtGlobal>

namespace velmora {

inline constexpr quint32 kGamepadAVirtualKey = 0xC3; // VK_GAMEPAD_A

constexpr bool isActivationKey(int key, quint32 nativeVirtualKey, bool windows)
{
    switch (key) {
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return windows && nativeVirtualKey == kGamepadAVirtualKey;
    }
}

} // namespace velmora
