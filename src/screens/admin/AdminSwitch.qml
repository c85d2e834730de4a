import QtQuick
import Velmora

// An on/off switch as one focus stop: a click, Enter or select toggles it.
TvFocusable {
    id: control
    property bool checked: false
    signal toggled(bool on)
    width: 44
    height: 28
    showFocusRing: false
    focusedScale: 1.0
    opacity: enabled ? 1.0 : 0.4
    onSelected: if (enabled) control.toggled(!control.checked)

    Rectangle {
        anchors.centerIn: parent
        width: 40
        height: 22
        radius: 11
        color: control.checked ? Theme.gold : Theme.withOpacity(Theme.text, 0.2)
        border.width: control.focused ? 2 : 0
        border.color: Theme.text
        Rectangle {
            width: 16
            height: 16
            radius: 8
            y: 3
            x: control.checked ? parent.width - width - 3 : 3
            color: control.checked ? Theme.black : Theme.text
        }
    }
}
