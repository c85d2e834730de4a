import QtQuick
import Velmora

// The page of "/content-request/mine": the viewer's requests with their
// status; pulling the body down (or F5) reads them again.
FocusRegion {
    id: page
    objectName: "myContentRequestsScreen"
    focus: true
    // The first request once the list shows (waited for while it loads).
    initialStop: screenState.items.loading || page.hasItems ? list : null
    handlesBack: true
    onBack: screenState.back()

    MyContentRequestsState {
        id: screenState
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_F5) {
            screenState.load()
            event.accepted = true
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Mes demandes de contenu"
        showBack: true
        onBackRequested: screenState.back()
    }

    readonly property bool hasItems: screenState.items.count > 0

    // The pull indicator: follows the drag, then turns while the list is read again.
    AppBusyIndicator {
        id: pullIndicator
        objectName: "myRequestsRefreshing"
        readonly property real pull: Math.max(0, -(list.contentY + list.topMargin))
        anchors.horizontalCenter: parent.horizontalCenter
        y: bar.height + Math.min(pull, 72) - 8
        width: 28
        height: 28
        strokeWidth: 2.5
        color: Theme.gold
        z: 2
        visible: pull > 8 || screenState.items.refreshing
        running: screenState.items.refreshing
        opacity: running ? 1 : Math.min(1, pull / 72)
    }

    // The empty text is the list's header, so an empty list can be pulled too.
    AsyncListView {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        model: screenState.items
        name: "myRequests"

        ListView {
            id: list
            objectName: "myRequestsList"
            anchors.fill: parent
            model: screenState.items
            clip: true
            spacing: 8
            topMargin: 16
            bottomMargin: 16
            boundsBehavior: Flickable.DragOverBounds
            keyNavigationEnabled: false // the focus navigator moves between rows
            // The view can always be pulled, even when it is empty or short.
            onDragEnded: if (-(contentY + topMargin) > 72) screenState.load()

            header: Item {
                width: ListView.view.width
                height: screenState.items.empty ? list.height - 32 : 0
                Text {
                    objectName: "myRequestsEmpty"
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 48, 520)
                    visible: screenState.items.empty
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screenState.emptyText
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                    font: Theme.bodyMedium
                }
            }

            // Each request is a keyboard stop, so the list can be walked and scrolled.
            delegate: Item {
                id: row
                required property int index
                required property var record
                width: ListView.view.width
                height: card.height

                TvFocusable {
                    id: card
                    objectName: "myRequest" + row.index
                    width: Math.min(600, row.width - 32)
                    height: cardBody.height
                    anchors.horizontalCenter: parent.horizontalCenter
                    focusedScale: 1.0

                    Rectangle {
                        id: cardBody
                        width: card.width
                        height: Math.max(69, column.implicitHeight) + 20
                        radius: 6
                        color: Theme.surface

                        Rectangle {
                            id: poster
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: 46
                            height: 69
                            radius: 4
                            color: Theme.container
                            AppIcon {
                                anchors.centerIn: parent
                                name: row.record.type === "SERIES" ? "tv" : "movie"
                                size: 20
                                color: Theme.mutedText
                            }
                            NetworkImage {
                                anchors.fill: parent
                                visible: row.record.posterUrl !== undefined && row.record.posterUrl !== null
                                source: visible ? row.record.posterUrl : ""
                                placeholderIcon: row.record.type === "SERIES" ? "tv" : "movie"
                                radius: 4
                                fillMode: Image.PreserveAspectCrop
                            }
                        }

                        Column {
                            id: column
                            anchors.left: poster.right
                            anchors.leftMargin: 12
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                objectName: "myRequestTitle"
                                width: parent.width
                                text: row.record.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.text
                                font: Theme.bodyFont(15, 600)
                            }
                            Item { width: 1; height: 2 }
                            Text {
                                objectName: "myRequestSubtitle"
                                width: parent.width
                                text: screenState.subtitle(row.record)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.mutedText
                                font: Theme.bodyFont(12)
                            }
                            Item { width: 1; height: 8 }
                            ContentRequestStatusChip {
                                status: row.record.status
                            }
                        }
                    }
                }
            }
        }
    }
}
