import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The page of "/tv/libraries": a back button and the heading, then the grid of
// library tiles inside the placeholder every list page uses (loading, failed,
// empty). The state decides; this file lays out and forwards input. The
// arrows are the focus navigator's: the back button and the tiles are its
// stops.
FocusRegion {
    id: page
    focus: true
    // The first library; the back button only when there is none to open.
    initialStop: body.list.failed || body.list.empty ? backButton : grid

    TvLibrariesState {
        id: screenState
    }

    // One library: cover or gradient, the readable bottom gradient, icon,
    // name and count. Grows and glows while it holds the keyboard focus;
    // select and the enter keys open it (game-pad A does not).
    component LibraryTile: Item {
        id: tile
        required property TvLibrariesState screen
        required property int index
        required property string name
        required property var itemCount
        required property var coverUrl
        property bool compact: false
        readonly property bool focused: FocusMark.shown
        // Only web addresses load (NetworkImage); none shows the gradient.
        readonly property bool coverShown: coverImage.showingImage

        objectName: "libraryTile" + index
        activeFocusOnTab: true
        scale: focused ? 1.045 : 1.0
        Behavior on scale { NumberAnimation { duration: 130 } }
        onActiveFocusChanged: if (activeFocus) FocusScroll.centre(tile)

        Keys.onPressed: (event) => {
            event.accepted = tile.screen.opensTile(event.key, KeyHold.isRepeat(event))
            if (event.accepted)
                tile.screen.open(tile.index)
        }

        RectangularGlow {
            anchors.fill: face
            anchors.margins: -2
            glowRadius: 10
            spread: 0.2
            cornerRadius: 14
            color: Theme.gold
            opacity: tile.focused ? 0.52 : 0
            Behavior on opacity { NumberAnimation { duration: 130 } }
        }

        Rectangle {
            id: face
            anchors.fill: parent
            radius: 12
            color: Theme.libraryTile
            clip: true

            Rectangle {
                id: shape
                anchors.fill: parent
                radius: 12
                visible: false
            }
            // The grey diagonal gradient when there is no cover, and while
            // the cover loads or after it failed.
            LinearGradient {
                objectName: "libraryGradient"
                anchors.fill: parent
                source: shape
                visible: !tile.coverShown
                start: Qt.point(0, 0)
                end: Qt.point(width, height)
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.libraryTileTop }
                    GradientStop { position: 1; color: Theme.libraryTile }
                }
            }
            NetworkImage {
                id: coverImage
                objectName: "libraryCover"
                anchors.fill: parent
                visible: tile.coverShown
                source: tile.coverUrl ? tile.coverUrl : ""
                opacity: 0.32
                // Rounded like the tile.
                layer.enabled: visible
                layer.effect: OpacityMask {
                    maskSource: shape
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.tileShadeTop }
                    GradientStop { position: 1; color: Theme.tileShadeBottom }
                }
            }

            Column {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: tile.compact ? 12 : 16
                spacing: 2

                AppIcon {
                    name: "video_library"
                    size: tile.compact ? 22 : 28
                    color: Theme.white
                }
                Text {
                    objectName: "libraryName"
                    width: parent.width
                    text: tile.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.white
                    font: Theme.bodyFont(tile.compact ? 15 : 17, 800)
                }
                Text {
                    objectName: "libraryCount"
                    text: tile.screen.countLabel(tile.itemCount)
                    textFormat: Text.PlainText
                    color: Theme.dimText
                    font: Theme.bodyFont(tile.compact ? 10 : 11)
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: "transparent"
            border.width: tile.focused ? 3.5 : 1
            border.color: tile.focused ? Theme.gold : Theme.faintFill
            Behavior on border.width { NumberAnimation { duration: 130 } }
            Behavior on border.color { ColorAnimation { duration: 130 } }
        }

        MouseArea {
            anchors.fill: parent
            onClicked: tile.screen.open(tile.index)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.black
    }

    Row {
        id: header
        x: 24
        y: 16
        spacing: 12

        AppIconButton {
            id: backButton
            objectName: "backButton"
            iconName: "arrow_back"
            toolTipText: "Retour"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: screenState.back()
        }
        Text {
            text: screenState.title
            textFormat: Text.PlainText
            color: Theme.text
            font: Theme.brandDisplayStyle(28)
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        readonly property var layout: screenState.gridLayout(width, height)
        readonly property RecordListModel list: screenState.libraries

        AsyncListView {
            anchors.fill: parent
            model: body.list
            name: "libraries"
            failedText: screenState.failedText
            emptyText: screenState.emptyText
            textColor: Theme.withOpacity(Theme.white, 0.7)

            GridView {
                id: grid
                objectName: "librariesGrid"
                anchors.fill: parent
                anchors.leftMargin: body.layout.left
                // Each cell carries one gap on its right, so the row ends with a gap.
                anchors.rightMargin: body.layout.right - body.layout.gap
                topMargin: body.layout.top
                bottomMargin: body.layout.bottom
                    model: body.list
                clip: true
                cellWidth: Math.floor(width / body.layout.columns)
                cellHeight: body.layout.tileHeight + body.layout.gap
                // The navigator moves between the tiles; a focused tile scrolls
                // itself to the middle of the grid.
                keyNavigationEnabled: false
                // No current item: the view would hand it the focus whenever the
                // model changes, pulling it off the focused tile.
                currentIndex: -1
                onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
                boundsBehavior: Flickable.StopAtBounds

                delegate: Item {
                    id: cell
                    required property int index
                    required property string name
                    required property var itemCount
                    required property var coverUrl
                    width: grid.cellWidth
                    height: grid.cellHeight

                    LibraryTile {
                        screen: screenState
                        width: cell.width - body.layout.gap
                        height: body.layout.tileHeight
                        index: cell.index
                        name: cell.name
                        itemCount: cell.itemCount
                        coverUrl: cell.coverUrl
                        compact: body.layout.compact
                    }
                }
            }
        }
    }
}
