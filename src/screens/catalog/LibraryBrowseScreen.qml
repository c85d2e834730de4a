import QtQuick
import Velmora

// The page of "/library/<id>": the top bar with the library's name, the
// control row (type chips unless the library holds one kind only, the genre
// and sort menus) and the poster grid; films are shown with their
// collections folded into one tile each. The state decides; this file lays
// out and forwards input.
FocusRegion {
    id: page
    objectName: "libraryBrowseScreen"
    focus: true
    // The first title, not the top bar; the page's first stop when there is none.
    initialStop: screenState.grouped
        ? (screenState.tiles.failed || screenState.tiles.empty ? null : groupedGrid)
        : (screenState.items.failed || screenState.items.empty ? null : plainGrid)

    required property string libraryId
    required property string name
    readonly property alias screenState: screenState

    LibraryBrowseState {
        id: screenState
        libraryId: page.libraryId
        name: page.name
    }

    // The face of both menus: icon, label and drop-down arrow.
    component MenuButtonChrome: AppButtonBase {
        id: chrome
        property string iconName
        property bool active: false
        readonly property color accent: active || focusMark ? Theme.gold : Theme.mutedText
        leftPadding: 12
        rightPadding: 12
        topPadding: 8
        bottomPadding: 8
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        contentItem: Row {
            spacing: 0
            AppIcon {
                name: chrome.iconName
                size: 16
                color: chrome.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 6; height: 1 }
            Text {
                objectName: "menuButtonLabel"
                text: chrome.text
                textFormat: Text.PlainText
                font: Theme.bodyFont(13, 500)
                color: chrome.active || chrome.focusMark ? Theme.gold : Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 4; height: 1 }
            AppIcon {
                name: "arrow_drop_down"
                size: 18
                color: chrome.accent
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        background: Rectangle {
            radius: 6
            color: chrome.active ? Theme.withOpacity(Theme.gold, 0.15) : Theme.raised
            border.width: chrome.focusMark ? 2 : 1
            border.color: chrome.focusMark ? Theme.gold
                        : chrome.active ? Theme.withOpacity(Theme.gold, 0.4) : Theme.faintFill
        }
    }

    component ChoiceMenu: AppMenu {
        background: Rectangle {
            color: Theme.container
            radius: 8
            border.width: 1
            border.color: Theme.divider
        }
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

    Row {
        id: controls
        objectName: "libraryControls"
        anchors.top: topBar.bottom
        anchors.topMargin: 12
        x: 24
        width: parent.width - 48
        spacing: 0

        Row {
            visible: screenState.chipsShown
            spacing: 8
            AppChip {
                objectName: "chipAll"
                text: "Tout"
                checkable: false
                selected: screenState.type === ""
                onClicked: screenState.chooseType("")
            }
            AppChip {
                objectName: "chipMovies"
                text: "Films"
                checkable: false
                selected: screenState.type === "MOVIE"
                onClicked: screenState.chooseType("MOVIE")
            }
            AppChip {
                objectName: "chipSeries"
                text: "Séries"
                checkable: false
                selected: screenState.type === "SERIES"
                onClicked: screenState.chooseType("SERIES")
            }
        }
        Item {
            visible: screenState.chipsShown
            width: 16
            height: 1
        }
        MenuButtonChrome {
            id: genreButton
            objectName: "genreMenuButton"
            visible: screenState.genres.length > 0
            iconName: "category"
            text: screenState.genreLabel
            active: screenState.genreActive
            onClicked: genreMenu.openAt(genreButton)
        }
        Item {
            visible: genreButton.visible
            width: 8
            height: 1
        }
        MenuButtonChrome {
            id: sortButton
            objectName: "sortMenuButton"
            iconName: "sort"
            text: screenState.sortLabel
            active: screenState.sortActive
            onClicked: sortMenu.openAt(sortButton)
        }
    }

    ChoiceMenu {
        id: genreMenu
        objectName: "genreMenu"
        AppMenuItem {
            objectName: "genreAll"
            text: "Tous les genres"
            current: screenState.genreValue === "__all__"
            onTriggered: screenState.chooseGenre("__all__")
        }
        Item {
            width: parent ? parent.width : 0
            height: 16
            Rectangle {
                anchors.centerIn: parent
                width: parent.width
                height: 1
                color: Theme.divider
            }
        }
        Repeater {
            model: screenState.genres
            AppMenuItem {
                required property string modelData
                objectName: "genre_" + modelData
                menu: genreMenu
                text: modelData
                current: screenState.genreValue === modelData
                onTriggered: screenState.chooseGenre(modelData)
            }
        }
    }

    ChoiceMenu {
        id: sortMenu
        objectName: "sortMenu"
        Repeater {
            model: screenState.sortEntries
            AppMenuItem {
                required property var modelData
                objectName: "sort_" + modelData.value
                menu: sortMenu
                text: modelData.label
                current: screenState.sortValue === modelData.value
                onTriggered: screenState.chooseSort(modelData.value)
            }
        }
    }

    Item {
        id: body
        anchors.top: controls.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        readonly property RecordListModel list: screenState.grouped ? screenState.tiles : screenState.items

        AsyncListView {
            anchors.fill: parent
            model: body.list
            name: "library"
            emptyText: screenState.emptyText
            busyColor: Theme.gold

            PosterGrid {
                id: plainGrid
                objectName: "libraryGrid"
                visible: !screenState.grouped
                model: screenState.grouped ? null : screenState.items
                delegate: Item {
                    id: cell
                    required property var record
                    width: plainGrid.cellWidth
                    height: plainGrid.cellHeight
                    MediaCard {
                        width: plainGrid.tileWidth
                        height: plainGrid.tileHeight
                        item: cell.record
                        controller: screenState.cards
                        onTapped: screenState.openItem(cell.record.id)
                    }
                }
            }

            PosterGrid {
                id: groupedGrid
                objectName: "groupedGrid"
                visible: screenState.grouped
                model: screenState.grouped ? screenState.tiles : null
                delegate: Item {
                    id: tileCell
                    required property var record
                    readonly property bool isCollection: !record.item
                    width: groupedGrid.cellWidth
                    height: groupedGrid.cellHeight
                    MediaCard {
                        visible: !tileCell.isCollection
                        enabled: visible
                        width: groupedGrid.tileWidth
                        height: groupedGrid.tileHeight
                        item: tileCell.isCollection ? null : tileCell.record.item
                        controller: screenState.cards
                        onTapped: screenState.openItem(tileCell.record.item.id)
                    }
                    LibraryCollectionTile {
                        visible: tileCell.isCollection
                        enabled: visible
                        width: groupedGrid.tileWidth
                        height: groupedGrid.tileHeight
                        collection: tileCell.isCollection ? tileCell.record.collection : null
                        onSelected: screenState.openCollection(tileCell.record.collection.movieIds)
                    }
                }
            }
        }
    }

    // Tiles as wide as possible up to 160 px, 16 px between columns and 24
    // between rows, width / height = 0.55.
    component PosterGrid: GridView {
        id: grid
        readonly property real available: width - 48
        readonly property int columns: Math.max(1, Math.ceil((available + 16) / (160 + 16)))
        readonly property real tileWidth: Math.floor((available - 16 * (columns - 1)) / columns)
        readonly property real tileHeight: Math.round(tileWidth / 0.55)
        anchors.fill: parent
        // The view reaches into the gap above it by as much as the first row
        // is pushed down, so that the focused tile's ring and grown scale are
        // not clipped while the row stays where it was.
        readonly property real ringRoom: 12
        anchors.topMargin: -ringRoom
        leftMargin: 24
        rightMargin: 8 // each cell carries its 16 px gap on the right
        bottomMargin: 24
        topMargin: ringRoom
        cellWidth: tileWidth + 16
        cellHeight: tileHeight + 24
        clip: true
        keyNavigationEnabled: false
        currentIndex: -1
        onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 0
    }
}
