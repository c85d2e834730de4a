import QtQuick
import Velmora

// One row of an AppMenu: an optional icon and a text; the keyboard focus
// turns it gold. Activating it closes its menu and then emits triggered().
AppButtonBase {
    id: row

    property string iconName
    // Set by the menu that holds the row.
    property var menu: null
    // The menu's current choice: drawn gold, and where a menu opened by a key starts.
    property bool current: false
    // The row's own colour for its icon and label (gold or red actions).
    property color toneColor: current ? Theme.gold : Theme.text
    signal triggered()

    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    rightPadding: 24
    topPadding: 12
    bottomPadding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)

    readonly property color labelColor: focusMark ? Theme.gold : toneColor

    contentItem: Row {
        spacing: 12
        AppIcon {
            visible: row.iconName !== ""
            name: row.iconName
            size: 20
            color: row.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "menuItemLabel"
            text: row.text
            font: Theme.bodyLarge
            color: row.enabled ? row.labelColor : Theme.mutedText
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        color: row.focusMark ? Theme.withOpacity(Theme.gold, 0.12)
             : row.hovered ? Theme.hoverTint : "transparent"
        Rectangle {
            visible: row.focusMark
            width: 3
            height: parent.height
            color: Theme.gold
        }
    }

    onClicked: {
        // The menu closes first, so that the action may open a dialog.
        if (row.menu)
            row.menu.close()
        row.triggered()
    }
}
