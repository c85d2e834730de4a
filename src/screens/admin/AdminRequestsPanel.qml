import QtQuick
import Velmora

// The console's "Demandes de contenu" section: the clients' requests,
// filtered by status, each one's status changed from its menu. Dragging the
// list down past its top reloads it.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    ContentRequestsPanelState {
        id: requestsState
    }

    Flickable {
        id: flick
        objectName: "requestsFlick"
        anchors.fill: parent
        contentHeight: pageColumn.height + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -64) requestsState.reload()

        AppBusyIndicator {
            visible: flick.contentY < -24
            running: visible
            width: 24
            height: 24
            x: (flick.width - width) / 2
            y: -flick.contentY / 2 - height / 2
        }

        Column {
            id: pageColumn
            x: 24
            y: 24
            width: flick.width - 48
            spacing: 12
            Column {
                spacing: 4
                Text {
                    text: "Demandes de contenu"
                    textFormat: Text.PlainText
                    font: Theme.brandDisplayStyle(22)
                    color: Theme.text
                }
                Text {
                    text: "Films et séries demandés par les clients."
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(13)
                    color: Theme.mutedText
                }
            }
            Flow {
                width: pageColumn.width
                spacing: 8
                Repeater {
                    model: requestsState.filterChips
                    delegate: AppButtonBase {
                        id: chip
                        required property var modelData
                        required property int index
                        readonly property bool chosen: requestsState.filter === modelData.value
                        objectName: "requestFilter" + index
                        text: modelData.label
                        leftPadding: 16
                        rightPadding: 16
                        implicitHeight: 32
                        contentItem: Text {
                            text: chip.text
                            textFormat: Text.PlainText
                            font: chip.font
                            color: chip.chosen ? Theme.gold : Theme.mutedText
                            verticalAlignment: Text.AlignVCenter
                        }
                        // Chosen: the gold fill and thin border; focused: a
                        // gold ring around the chip, whether chosen or not.
                        background: Rectangle {
                            radius: height / 2
                            color: chip.chosen ? Theme.withOpacity(Theme.gold, 0.25) : Theme.raised
                            border.width: 1
                            border.color: chip.chosen ? Theme.gold : Theme.chipBorder
                            Rectangle {
                                objectName: "requestFilterRing"
                                visible: chip.focusMark
                                anchors.fill: parent
                                anchors.margins: -4
                                radius: height / 2
                                color: "transparent"
                                border.width: 2
                                border.color: Theme.gold
                            }
                        }
                        onClicked: requestsState.chooseFilter(modelData.value)
                    }
                }
            }
            Item {
                visible: requestsState.requests.loading
                width: pageColumn.width
                height: 64
                AppBusyIndicator {
                    objectName: "requestsLoading"
                    running: parent.visible
                    anchors.centerIn: parent
                }
            }
            Text {
                objectName: "noRequests"
                visible: requestsState.requests.empty
                text: "Aucune demande pour ce filtre."
                textFormat: Text.PlainText
                color: Theme.mutedText
            }
            Repeater {
                model: requestsState.requests
                delegate: AdminRequestCard {
                    width: pageColumn.width
                    panelState: requestsState
                }
            }
        }
    }
}
