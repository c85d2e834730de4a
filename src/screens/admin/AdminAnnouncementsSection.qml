import QtQuick
import Velmora

// The "Annonces Velmora" section: two tabs, "Nouvel envoi" (the announcement
// pushed to the bell and the mobiles) and "Brouillons et historique" (the
// drafts and the sent ones). Like every panel, its root is a plain item.
Item {
    id: section
    property int tab: 0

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
        anchors.top: tabs.bottom
        anchors.topMargin: 8
        width: parent.width
        height: parent.height - y
        source: section.tab === 0 ? "AdminNotificationsPanel.qml" : "AdminAnnouncementsPanel.qml"
    }
}
