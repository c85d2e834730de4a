import QtQuick
import QtQuick.Controls.Basic
import Velmora

// What every button of the application shares: the keyboard focus that the
// looks follow (focusMark: a mouse click never shows it) and activation from
// the keyboard — select, enter, numpad enter and space act on the key-down,
// never on a key repeat, so a held key activates once. The arrows pass on to
// the focus navigator. Disabled, it is drawn faint.
Button {
    id: control

    readonly property bool focusMark: FocusMark.shown
    // Working: the button is disabled but does not look it (AppButton shows
    // a spinner instead of its label).
    property bool busy: false

    // A disabled button looks it, unless it is working.
    opacity: enabled || busy ? 1 : 0.38

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font: Theme.labelLarge

    KeyActivation {
        space: true
        enabled: control.enabled
        onActivated: {
            if (control.checkable)
                control.toggle()
            control.clicked()
        }
    }
}
