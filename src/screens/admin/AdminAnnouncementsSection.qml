import QtQuick
import Velmora

// The "Annonces Velmora" section: two tabs, "Nouvel envoi" (the announcement
// pushed to the bell and the mobiles) and "Brouillons et historique" (the
// drafts and the sent ones). Like every panel, its root is a plain item.
// Both tabs live while the section shows (a tab made on its first visit), so
// switching keeps what was typed, the selection and the request id.
Item {
    id: section
    property int tab: 0
    property bool historyMade: false
    onTabChanged: if (tab === 1) historyMade = true

    Row {
        id: tabs
        x: 24
        y: 16
        spacing: 8
        AppChip {
            objectName: "announcementsTabSend"
            text: "Nouvel envoi"
            checkable: false
            selected: section.tab === 0
            onClicked: section.tab = 0
        }
        AppChip {
            objectName: "announcementsTabHistory"
            text: "Brouillons et historique"
            checkable: false
            selected: section.tab === 1
            onClicked: section.tab = 1
        }
    }

    Loader {
        objectName: "announcementsSendTab"
        anchors.top: tabs.bottom
        anchors.topMargin: 8
        width: parent.width
        height: parent.height - y
        visible: section.tab === 0
        source: "AdminNotificationsPanel.qml"
    }
    Loader {
        objectName: "announcementsHistoryTab"
        anchors.top: tabs.bottom
        anchors.topMargin: 8
        width: parent.width
        height: parent.height - y
        visible: section.tab === 1
        active: section.historyMade
        source: "AdminAnnouncementsPanel.qml"
    }
}
