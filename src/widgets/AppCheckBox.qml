import QtQuick
import QtQuick.Controls.Basic
import Velmora

// A tick box in the product's look: a rounded square outlined in the muted
// colour, filled gold with a dark tick once checked; with the keyboard focus its
// border and label turn gold. Select, Enter and Return toggle it like Space,
// once per press.
CheckBox {
    id: control

    property bool wrap: false

    activeFocusOnTab: true
    leftPadding: 0
    font: Theme.bodyMedium
    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 4
        color: control.checked ? Theme.gold : "transparent"
        border.width: control.visualFocus || FocusMark.shown ? 2 : 1.5
        border.color: control.checked || control.activeFocus ? Theme.gold : Theme.mutedText
        opacity: control.enabled ? 1 : 0.5
        AppIcon {
            anchors.centerIn: parent
            visible: control.checked
            name: "check"
            size: 16
            color: "#0B0F1A"
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + 10
        text: control.text
        textFormat: Text.PlainText
        wrapMode: control.wrap ? Text.WordWrap : Text.NoWrap
        color: control.activeFocus ? Theme.gold : Theme.text
        opacity: control.enabled ? 1 : 0.5
        font: control.font
        verticalAlignment: Text.AlignVCenter
    }
    KeyActivation {
        enabled: control.enabled
        onActivated: control.toggle()
    }
}
