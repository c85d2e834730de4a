import QtQuick
import Velmora

// The console's "Signalements" section: the viewers' problem reports, each
// one opened on its title's page or marked as handled. Dragging the list
// down past its top reloads it.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    ReportsPanelState {
        id: reportsState
    }

    AsyncListView {
        anchors.fill: parent
        model: reportsState.reports
        name: "reports"

        Flickable {
            id: flick
            objectName: "reportsFlick"
            anchors.fill: parent
            contentHeight: pageColumn.height + 48
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -64) reportsState.reload()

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
                Text {
                    text: "Signalements"
                    textFormat: Text.PlainText
                    font: Theme.brandDisplayStyle(22)
                    color: Theme.text
                }
                Text {
                    objectName: "reportsCount"
                    text: reportsState.countLine
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(13)
                    color: Theme.mutedText
                }
                Text {
                    objectName: "noReports"
                    visible: reportsState.reports.count === 0
                    text: "Aucun signalement en attente."
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                }
                Repeater {
                    model: reportsState.reports
                    delegate: Rectangle {
                        id: card
                        required property int index
                        required property var record
                        readonly property string commentText: reportsState.comment(record)
                        objectName: "reportCard" + index
                        width: pageColumn.width
                        height: lines.height + 24
                        radius: 8
                        color: Theme.surface
                        AppIcon {
                            id: kindIcon
                            name: card.record.itemType === "SERIES" ? "tv" : "movie"
                            size: 24
                            color: Theme.mutedText
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Column {
                            id: lines
                            objectName: "reportLines"
                            anchors.left: kindIcon.right
                            anchors.leftMargin: 16
                            anchors.right: actions.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: card.record.itemTitle
                                textFormat: Text.PlainText
                                font: Theme.bodyFont(15, 600)
                                color: Theme.text
                            }
                            Text {
                                objectName: "reportDetail"
                                width: parent.width
                                // Wraps in a narrow window, so that the date stays readable.
                                wrapMode: Text.WordWrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                text: reportsState.detail(card.record)
                                textFormat: Text.PlainText
                                font: Theme.bodyFont(12)
                                color: Theme.mutedText
                            }
                            Text {
                                objectName: "reportComment"
                                visible: card.commentText !== ""
                                width: parent.width
                                wrapMode: Text.WordWrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                text: card.commentText
                                textFormat: Text.PlainText
                                font: Theme.bodyFont(13)
                                color: Theme.text
                            }
                        }
                        Row {
                            id: actions
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            AppButton {
                                objectName: "openReportItem" + card.index
                                variant: AppButton.Text
                                text: "Voir la fiche"
                                anchors.verticalCenter: parent.verticalCenter
                                onClicked: reportsState.openItem(card.record.id)
                            }
                            AppIconButton {
                                objectName: "resolveReport" + card.index
                                iconName: "check_circle"
                                iconColor: Theme.gold
                                toolTipText: "Marquer comme traité"
                                anchors.verticalCenter: parent.verticalCenter
                                onClicked: reportsState.resolve(card.record.id)
                            }
                        }
                    }
                }
            }
        }
    }
}
