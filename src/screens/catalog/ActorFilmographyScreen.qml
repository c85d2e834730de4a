import QtQuick
import Velmora

// The page of "/actor": the top bar with the person's name, then every title
// of the catalog the person appears in, as poster cards (or the loading,
// failed or empty state).
FocusRegion {
    id: page
    objectName: "actorFilmographyScreen"
    focus: true
    // The first film; the page's first stop when there is none.
    initialStop: screenState.items.failed || screenState.items.empty ? null : grid

    required property string name
    readonly property alias screenState: screenState

    ActorFilmographyState {
        id: screenState
        name: page.name
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    AppTopBar {
        id: topBar
        width: parent.width
        title: page.name
    }

    Item {
        id: body
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        readonly property RecordListModel list: screenState.items

        AsyncListView {
            anchors.fill: parent
            model: body.list
            name: "filmography"
            emptyText: screenState.emptyText
            busyColor: Theme.gold

            // Tiles as wide as possible up to 160 px, 16 px between columns and
            // 24 between rows, width / height = 0.55, 24 px around.
            GridView {
                id: grid
                objectName: "filmographyGrid"
                readonly property real available: width - 48
                readonly property int columns: Math.max(1, Math.ceil((available + 16) / (160 + 16)))
                readonly property real tileWidth: Math.floor((available - 16 * (columns - 1)) / columns)
                readonly property real tileHeight: Math.round(tileWidth / 0.55)
                anchors.fill: parent
                leftMargin: 24
                rightMargin: 8 // each cell carries its 16 px gap on the right
                topMargin: 24
                bottomMargin: 24
                cellWidth: tileWidth + 16
                cellHeight: tileHeight + 24
                clip: true
                keyNavigationEnabled: false
                currentIndex: -1
                onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
                boundsBehavior: Flickable.StopAtBounds
                model: body.list
                delegate: Item {
                    id: cell
                    required property var record
                    width: grid.cellWidth
                    height: grid.cellHeight
                    MediaCard {
                        width: grid.tileWidth
                        height: grid.tileHeight
                        item: cell.record
                        controller: screenState.cards
                        onTapped: screenState.openItem(cell.record.id)
                    }
                }
            }
        }
    }
}
