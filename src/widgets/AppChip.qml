import QtQuick
import Velmora

// A chip: a rounded label on the raised colour with a faint border; selected,
// it turns gold with dark text. Checkable by default (selected follows
// checked). With the keyboard focus it takes a 2 px gold border (selected,
// a white fill inside it).
AppButtonBase {
    id: control

    property alias selected: control.checked
    // A Material Icons ligature shown before the label, or none.
    property string iconName

    checkable: true
    font: Theme.labelLarge
    leftPadding: 16
    rightPadding: 16
    topPadding: 6
    bottomPadding: 6
    spacing: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(32, implicitContentHeight + topPadding + bottomPadding)

    readonly property color labelColor: checked ? Theme.background : Theme.text

    contentItem: Row {
        spacing: control.spacing
        AppIcon {
            visible: control.iconName !== ""
            name: control.iconName
            size: 18
            color: control.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "chipLabel"
            text: control.text
            font: control.font
            color: control.labelColor
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        objectName: "chipBackground"
        radius: Theme.chipRadius
        // Selected and focused, it turns white inside its gold border, as the
        // filled button does: gold on gold would hide the mark.
        color: !control.checked ? Theme.raised : control.focusMark ? Theme.white : Theme.gold
        border.width: control.focusMark ? 2 : Theme.chipBorderWidth
        border.color: control.focusMark ? Theme.gold : Theme.chipBorder

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.labelColor
            opacity: control.pressed ? 0.10 : 0.08
            visible: control.enabled && (control.hovered || control.pressed)
        }
    }
}
