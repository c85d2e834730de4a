import QtQuick
import Velmora

// A round icon button (Material Icons ligature in iconName). With the keyboard
// focus: gold icon, gold tint and a 3 px gold ring. iconColor overrides the
// icon's colour (the player's white icons). toolTipText shows on hover while
// the button is enabled.
AppButtonBase {
    id: control

    property string iconName
    property int iconSize: 24
    property string toolTipText
    // False hides the tip (while the menu the button opened shows).
    property bool toolTipShown: true

    readonly property var look: Theme.buttonLook(Theme.IconButton, focusMark)
    property color iconColor: look.foreground
    property color backgroundColor: look.background
    property color borderColor: look.border
    property real borderWidth: look.borderWidth

    padding: 8
    implicitWidth: iconSize + leftPadding + rightPadding
    implicitHeight: iconSize + topPadding + bottomPadding
    Accessible.name: toolTipText

    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.iconColor
    }

    background: Rectangle {
        objectName: "buttonBackground"
        radius: width / 2
        color: control.backgroundColor
        border.width: control.borderWidth
        border.color: control.borderColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.iconColor
            opacity: control.pressed ? 0.10 : 0.08
            visible: control.enabled && (control.hovered || control.pressed)
        }
    }

    // A disabled button keeps the hover it had: no tip outlives its bar.
    AppToolTip {
        text: control.toolTipText
        visible: control.toolTipShown && control.toolTipText !== "" && control.hovered && control.enabled
    }
}
