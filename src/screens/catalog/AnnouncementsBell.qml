import QtQuick
import Velmora

// The announcements bell of the home rail and the top bar: a bell with the
// unread count on a badge and, with showLabel, the caption "Annonces". It
// draws its own gold mark while it has the keyboard focus (never for the
// pointer alone); activating it opens the announcements page.
TvFocusable {
    id: bell
    property bool showLabel: false

    objectName: "announcementsBell"
    showFocusRing: false
    focusedScale: 1.0
    width: Math.max(48, column.implicitWidth + 16)
    height: Math.max(48, column.implicitHeight + 16)
    onSelected: bellState.open()

    Accessible.role: Accessible.Button
    Accessible.name: bellState.accessibleName

    AnnouncementsBellState {
        id: bellState
    }

    Rectangle {
        width: bell.width
        height: bell.height
        radius: 8
        color: "transparent"
        border.width: 2
        border.color: bell.focused ? Theme.focusRing : "transparent"

        Column {
            id: column
            anchors.centerIn: parent
            spacing: 2

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 28
                height: 28

                AppIcon {
                    anchors.centerIn: parent
                    name: "notifications_none"
                    size: 26
                    color: bell.focused ? Theme.focusRing : Theme.white
                }
                Rectangle {
                    objectName: "announcementsBadge"
                    visible: bellState.badgeText.length > 0
                    x: parent.width - width / 2 - 2
                    y: -4
                    height: 16
                    width: Math.max(16, badgeLabel.implicitWidth + 8)
                    radius: 8
                    color: Theme.badge

                    Text {
                        id: badgeLabel
                        anchors.centerIn: parent
                        text: bellState.badgeText
                        textFormat: Text.PlainText
                        color: Theme.white
                        font: Theme.bodyFont(10)
                    }
                }
            }
            Text {
                objectName: "announcementsCaption"
                visible: bell.showLabel
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, 64)
                text: "Annonces"
                textFormat: Text.PlainText
                color: Theme.white
                opacity: 0.7
                font: Theme.bodyFont(10)
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 6
                maximumLineCount: 1
            }
        }
    }

    AppToolTip {
        visible: bell.hovered
        text: "Annonces Velmora"
    }
}
