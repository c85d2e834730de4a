import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The application's input field: filled with the raised colour, a faint 1 px
// border, and a 1.5 px gold border while it holds the focus (typing goes
// there, so a mouse click shows it too). The label floats above the text when
// the field has the focus or content; hint is the muted text shown while the
// field is empty (with a label, only once the label has floated), shortened
// to whole words where the field is too narrow for it.
// With the focus navigator: left and right move the caret and never leave
// the field, even at its ends; up, down, Tab and Shift+Tab leave it.
TextField {
    id: field

    property string label
    property string hint

    readonly property bool floating: label !== "" && (activeFocus || text.length > 0)

    font: Theme.bodyLarge
    color: Theme.text
    placeholderTextColor: Theme.mutedText
    selectionColor: Theme.withOpacity(Theme.gold, 0.4)
    selectedTextColor: Theme.text
    // A hint too long for the field ends at a whole word.
    placeholderText: label === "" || activeFocus
        ? Theme.wholeWordsFitting(hint, font, width - leftPadding - rightPadding) : ""
    leftPadding: 16
    rightPadding: 16
    topPadding: label !== "" ? 24 : 16
    bottomPadding: label !== "" ? 8 : 16
    implicitWidth: 280
    implicitHeight: 56
    verticalAlignment: TextInput.AlignVCenter

    // After the field's own handling: the caret did not move (an end of the
    // text), yet the key stays here.
    Keys.priority: Keys.AfterItem
    Keys.onPressed: (event) => {
        if ((event.key === Qt.Key_Left || event.key === Qt.Key_Right)
                && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
            event.accepted = true
    }

    background: Rectangle {
        objectName: "fieldBackground"
        color: Theme.raised
        radius: Theme.inputRadius
        border.width: field.activeFocus ? Theme.inputFocusedBorderWidth : Theme.inputBorderWidth
        border.color: field.activeFocus ? Theme.gold : Theme.inputBorder

        Text {
            objectName: "fieldLabel"
            visible: field.label !== ""
            text: field.label
            textFormat: Text.PlainText
            x: field.leftPadding
            y: field.floating ? 8 : (parent.height - height) / 2
            font: field.floating ? Theme.bodySmall : Theme.bodyLarge
            color: field.activeFocus ? Theme.gold : Theme.mutedText
            Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
    }
}
