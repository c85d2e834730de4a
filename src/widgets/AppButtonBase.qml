import QtQuick
import QtQuick.Controls.Basic
import Velmora

// What every button of the application shares: the keyboard focus that the
// looks follow (focusMark: a mouse click never shows it) and activation from
// the keyboard — select, enter, numpad enter and space act on the key-down,
// never on a key repeat, so a held key activates once.
Button {
    id: control

    readonly property bool focusMark: FocusMark.shown

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font: Theme.labelLarge

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter
                && event.key !== Qt.Key_Space && event.key !== Qt.Key_Select)
            return
        event.accepted = true
        if (event.isAutoRepeat || !control.enabled)
            return
        if (control.checkable)
            control.toggle()
        control.clicked()
    }
    Keys.onReleased: (event) => {
        if (event.key === Qt.Key_Space)
            event.accepted = true
    }
}
