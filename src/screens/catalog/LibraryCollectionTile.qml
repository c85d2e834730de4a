import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// One collection (saga) of the grouped film grid: its poster (or a plain
// fill), the count of its films and its name. Selecting it opens its first
// film (the page decides). Kept in its own file: it is a grid delegate with
// an animated scale.
TvFocusable {
    id: tile
    objectName: "collectionTile"

    required property var collection
    readonly property int filmCount: collection ? collection.movieIds.length : 0

    showFocusRing: true
    focusedScale: 1.035

    Item {
        id: content
        width: tile.width
        height: tile.height
        scale: tile.active ? 1.04 : 1.0
        Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }

        Item {
            id: picture
            width: parent.width
            height: Math.max(0, parent.height - 8 - name.height)

            Rectangle {
                id: mask
                anchors.fill: parent
                radius: 6
                color: Theme.container
            }
            NetworkImage {
                objectName: "collectionImage"
                anchors.fill: parent
                visible: showingImage
                source: tile.collection && tile.collection.posterUrl ? tile.collection.posterUrl : ""
                layer.enabled: visible
                layer.effect: OpacityMask {
                    maskSource: mask
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: "transparent"
                border.width: tile.focused ? 2 : 0
                border.color: Theme.gold
            }
            Rectangle {
                objectName: "collectionBadge"
                x: 6
                y: 6
                width: badgeRow.implicitWidth + 12
                height: badgeRow.implicitHeight + 6
                radius: 4
                color: Theme.pictureShade
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 3
                    AppIcon {
                        name: "video_library"
                        size: 11
                        color: Theme.gold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "collectionCount"
                        text: String(tile.filmCount)
                        textFormat: Text.PlainText
                        color: Theme.gold
                        font: Theme.bodyFont(10, 600)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
        Text {
            id: name
            objectName: "collectionName"
            anchors.bottom: parent.bottom
            width: parent.width
            text: tile.collection ? tile.collection.name : ""
            textFormat: Text.PlainText
            color: Theme.text
            font: Theme.bodyFont(13, 500)
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
