import QtQuick
import Velmora

// One content request of the console's requests section: poster, title, the
// type, year, requester and date line, the notes, the status chip and the
// status menu (a progress ring while its change runs).
Rectangle {
    id: card
    required property int index
    required property var record
    required property var panelState
    readonly property bool busy: panelState.changing.indexOf(record.id) >= 0
    readonly property bool hasPoster: record.posterUrl !== undefined && record.posterUrl !== null && record.posterUrl !== ""

    objectName: "requestCard" + index
    height: Math.max(84, lines.height + 24)
    radius: 8
    color: Theme.surface

    Rectangle {
        id: posterBox
        x: 12
        width: 40
        height: 60
        radius: 4
        color: Theme.background
        anchors.verticalCenter: parent.verticalCenter
        AppIcon {
            visible: !card.hasPoster
            name: card.record.typeIcon
            size: 20
            color: Theme.mutedText
            anchors.centerIn: parent
        }
        NetworkImage {
            visible: card.hasPoster
            anchors.fill: parent
            radius: 4
            source: card.hasPoster ? card.record.posterUrl : ""
        }
    }
    Column {
        id: lines
        anchors.left: posterBox.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            width: parent.width
            elide: Text.ElideRight
            text: card.record.title
            textFormat: Text.PlainText
            font: Theme.bodyFont(15, 600)
            color: Theme.text
        }
        Text {
            objectName: "requestDetail" + card.index
            width: parent.width
            elide: Text.ElideRight
            text: card.record.detailLine
            textFormat: Text.PlainText
            font: Theme.bodyFont(12)
            color: Theme.mutedText
        }
        Text {
            objectName: "requestNotes" + card.index
            visible: card.record.notesText !== ""
            width: parent.width
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            text: card.record.notesText
            textFormat: Text.PlainText
            font: Theme.bodyFont(13)
            color: Theme.text
        }
        ContentRequestStatusChip {
            status: card.record.status
        }
    }
    Item {
        id: trailing
        width: 40
        height: 40
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        AppBusyIndicator {
            objectName: "requestChanging" + card.index
            visible: card.busy
            running: visible
            width: 16
            height: 16
            strokeWidth: 2
            color: Theme.gold
            anchors.centerIn: parent
        }
        AppIconButton {
            id: menuButton
            objectName: "requestMenuButton" + card.index
            // Hidden but kept while the change runs, so the keyboard focus stays here.
            opacity: card.busy ? 0 : 1
            enabled: !card.busy
            iconName: "more_vert"
            iconColor: Theme.mutedText
            toolTipText: "Changer le statut"
            anchors.centerIn: parent
            onClicked: {
                statusMenu.requestId = card.record.id
                statusEntries.model = card.panelState.statusMenu(statusMenu.requestId)
                statusMenu.openAt(menuButton)
            }
        }
    }
    AppMenu {
        id: statusMenu
        // The request the menu was opened for, whatever a reload does to the rows.
        property string requestId
        width: 240
        Repeater {
            id: statusEntries
            delegate: AppMenuItem {
                required property var modelData
                objectName: "requestStatus" + modelData.value
                text: modelData.label
                menu: statusMenu
                onTriggered: card.panelState.changeStatus(statusMenu.requestId, modelData.value)
            }
        }
    }
}
