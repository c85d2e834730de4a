import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// One entry of the home rail: an icon over a one-line caption. Lit in gold
// only while it holds the focus the keyboard gave (never after a click);
// select and the enter keys press it once per press, the arrows pass on.
Item {
    id: button
    property string icon
    property bool compact: false
    property real railWidth: 84
    property string label
    signal pressed()
    readonly property bool focused: FocusMark.shown

    width: button.railWidth - (button.compact ? 10 : 14)
    height: (button.compact ? 21 : 24) + 4 + caption.height + (button.compact ? 12 : 18)
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    activeFocusOnTab: true

    KeyActivation {
        onActivated: button.pressed()
    }

    RectangularGlow {
        anchors.fill: face
        glowRadius: 10
        spread: 0.15
        cornerRadius: 10
        color: Theme.railGlow
        opacity: button.focused ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 130 } }
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 10
        color: button.focused ? Theme.goldTint : "transparent"
        border.width: button.focused ? 3 : 1
        border.color: button.focused ? Theme.gold : "transparent"
        Behavior on color { ColorAnimation { duration: 130 } }
    }
    Column {
        anchors.centerIn: parent
        spacing: 4
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: button.icon
            size: button.compact ? 21 : 24
            color: button.focused ? Theme.gold : Theme.softText
            Behavior on color { ColorAnimation { duration: 130 } }
        }
        Text {
            id: caption
            anchors.horizontalCenter: parent.horizontalCenter
            text: button.label
            textFormat: Text.PlainText
            maximumLineCount: 1
            color: button.focused ? Theme.white : Theme.dimText
            font: Theme.bodyFont(button.compact ? 8 : 9, button.focused ? 700 : 500)
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.pressed()
    }
}
