import QtQuick
import Velmora

// The console's "À vérifier" section: items without a reliable TMDB match,
// each retried by the server ("Actualiser") or identified by hand.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    UnmatchedPanelState {
        id: unmatchedState
    }

    Component {
        id: identifyComponent
        IdentifyDialog { }
    }

    function identify(itemId, itemTitle) {
        const dialog = identifyComponent.createObject(panel, { itemId: itemId, itemTitle: itemTitle })
        dialog.finished.connect((candidate) => {
            if (candidate)
                unmatchedState.applyMatch(itemId, candidate)
            dialog.destroy()
        })
        dialog.open()
    }

    AsyncListView {
        anchors.fill: parent
        model: unmatchedState.items
        name: "unmatched"

        Flickable {
            id: flick
            anchors.fill: parent
            contentHeight: pageColumn.height + 48
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -80) unmatchedState.load()

            Column {
                id: pageColumn
                x: 24
                y: 24
                width: flick.width - 48
                spacing: 8
                Text {
                    text: "À vérifier"
                    textFormat: Text.PlainText
                    font: Theme.brandDisplayStyle(22)
                    color: Theme.text
                }
                Text {
                    objectName: "unmatchedCount"
                    text: unmatchedState.countText
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(13)
                    color: Theme.mutedText
                }
                Item { width: 1; height: 8 }
                Text {
                    objectName: "unmatchedEmpty"
                    visible: unmatchedState.items.count === 0
                    text: "Tout est reconnu !"
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                }
                Repeater {
                    model: unmatchedState.items
                    delegate: Rectangle {
                        id: card
                        required property int index
                        required property var record
                        readonly property string itemId: record.id
                        readonly property string title: record.title
                        readonly property bool series: record.type === "SERIES"
                        readonly property bool busy: unmatchedState.busyIds.indexOf(itemId) >= 0
                        objectName: "unmatchedRow" + index
                        width: pageColumn.width
                        height: 64
                        radius: 8
                        color: Theme.surface
                        AppIcon {
                            id: kindIcon
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            name: card.series ? "tv" : "movie"
                            size: 24
                            color: Theme.mutedText
                        }
                        Column {
                            anchors.left: kindIcon.right
                            anchors.leftMargin: 16
                            anchors.right: actions.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                objectName: "unmatchedTitle"
                                width: parent.width
                                text: card.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.text
                            }
                            Text {
                                text: card.series ? "Série" : "Film"
                                textFormat: Text.PlainText
                                font: Theme.bodyFont(12)
                                color: Theme.mutedText
                            }
                        }
                        Row {
                            id: actions
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            AppBusyIndicator {
                                objectName: "rowBusy"
                                visible: card.busy
                                running: visible
                                width: 16
                                height: 16
                                strokeWidth: 2
                                color: Theme.gold
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            // In place and disabled while the row's action runs, so the focus stays.
                            AppButton {
                                objectName: "refreshButton" + card.index
                                enabled: !card.busy
                                variant: AppButton.Text
                                text: "Actualiser"
                                onClicked: unmatchedState.refresh(card.itemId)
                            }
                            AppButton {
                                objectName: "identifyButton" + card.index
                                enabled: !card.busy
                                variant: AppButton.Text
                                text: "Identifier"
                                onClicked: panel.identify(card.itemId, card.title)
                            }
                        }
                    }
                }
            }
        }
    }
}
