import QtQuick
import Velmora

// The seasons of a series: wrapped tiles in their order.
Column {
    id: seasonsSection

    required property ItemDetailState itemState
    required property var detail

    visible: seasonsSection.detail.isSeries
    spacing: 12
    BrandHeading {
        text: "Saisons"
    }
    Flow {
        id: seasonTiles
        width: parent.width
        spacing: 18

        // Seen from outside, only the tile last focused here
        // (the first at the start) is a stop: Up and Down
        // enter the tiles there, not at whichever lies across,
        // so that they are gone through in their order.
        property int lastIndex: 0
        property bool focusInside: false

        function focusTile(index) {
            const tile = seasonRepeater.itemAt(index)
            if (!tile)
                return false
            tile.forceActiveFocus()
            return true
        }

        // Left and right run through the tiles in order,
        // from the end of one line to the next line.
        Keys.onRightPressed: (event) => {
            event.accepted = seasonTiles.onTile()
                && seasonTiles.focusTile(seasonTiles.lastIndex + 1)
        }
        Keys.onLeftPressed: (event) => {
            event.accepted = seasonTiles.onTile() && seasonTiles.lastIndex > 0
                && seasonTiles.focusTile(seasonTiles.lastIndex - 1)
        }
        // A tile itself holds the focus (not its administrator's button).
        function onTile() {
            return Window.activeFocusItem === seasonRepeater.itemAt(lastIndex)
        }

        Repeater {
            id: seasonRepeater
            model: seasonsSection.itemState.seasons
            TvFocusable {
                id: seasonTile
                required property int index
                required property var record
                objectName: "seasonTile" + index
                width: 150
                height: seasonColumn.height
                // The ring and its glow go round the poster: the captions
                // below stay on the page's background.
                ringHeight: poster.height
                onSelected: seasonsSection.itemState.openSeason(index)
                activeFocusOnTab: seasonTiles.focusInside
                    || index === Math.min(seasonTiles.lastIndex, seasonRepeater.count - 1)
                onActiveFocusChanged: {
                    if (activeFocus) {
                        seasonTiles.lastIndex = index
                        seasonTiles.focusInside = true
                    } else if (index === seasonTiles.lastIndex) {
                        seasonTiles.focusInside = false
                    }
                }

                Column {
                    id: seasonColumn
                    width: seasonTile.width
                    spacing: 4
                    Rectangle {
                        id: poster
                        width: parent.width
                        height: width * 3 / 2
                        radius: 8
                        color: Theme.posterPlaceholder
                        AppIcon {
                            anchors.centerIn: parent
                            visible: !seasonTile.record.posterUrl
                            name: "tv"
                            size: 36
                            color: Theme.mutedText
                        }
                        NetworkImage {
                            anchors.fill: parent
                            radius: 8
                            visible: !!seasonTile.record.posterUrl
                            source: seasonTile.record.posterUrl ? seasonTile.record.posterUrl : ""
                        }
                        Rectangle {
                            visible: seasonsSection.itemState.isAdmin
                            anchors.top: parent.top
                            anchors.right: parent.right
                            anchors.margins: 4
                            width: 40
                            height: 40
                            radius: 20
                            color: Theme.darkShade
                            AdminActionsButton {
                                anchors.centerIn: parent
                                visible: seasonsSection.itemState.isAdmin
                                iconSize: 20
                                itemId: seasonsSection.detail.id
                                itemTitle: seasonsSection.detail.title
                                isLocked: seasonsSection.detail.isLocked
                                isSeries: true
                                color: Theme.white
                                genres: []
                            }
                        }
                    }
                    Text {
                        text: seasonTile.record.label
                        textFormat: Text.PlainText
                        color: Theme.text
                        font: Theme.bodyFont(14, 600)
                    }
                    Text {
                        text: seasonsSection.itemState.episodeCount(seasonTile.record.episodes.length)
                        textFormat: Text.PlainText
                        color: Theme.mutedText
                        font: Theme.bodyFont(12)
                    }
                }
            }
        }
    }
}
