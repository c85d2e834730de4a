import QtQuick
import Velmora

// One film of the item's saga: poster with its "En cours" or "Non disponible"
// label, title and year. A film the catalog lacks is dimmed and inert; every
// other one is a tile that opens its page in place of the current one.
Item {
    id: card

    required property var movie
    signal opened(string localId)

    readonly property bool available: card.movie.localId !== null && card.movie.localId !== undefined
    readonly property bool grown: tile.active

    width: 140
    height: tile.height
    opacity: card.available ? 1.0 : 0.4

    TvFocusable {
        id: tile
        objectName: "sagaCard"
        width: parent.width
        height: column.height
        // The ring goes round the poster: the captions stay on the page.
        ringHeight: sagaPoster.height
        enabled: card.available
        activeFocusOnTab: card.available
        focusedScale: 1.035
        onSelected: if (card.available) card.opened(card.movie.localId)

        Column {
            id: column
            width: tile.width
            spacing: 6
            scale: card.grown ? 1.05 : 1.0
            Behavior on scale { NumberAnimation { duration: 140 } }

            Rectangle {
                id: sagaPoster
                width: parent.width
                height: width * 3 / 2
                radius: 8
                color: Theme.posterPlaceholder
                clip: true
                NetworkImage {
                    anchors.fill: parent
                    radius: 8
                    source: card.movie.posterUrl ? card.movie.posterUrl : ""
                    visible: !!card.movie.posterUrl
                }
                Rectangle {
                    objectName: "sagaLabel"
                    visible: card.movie.isCurrent || !card.available
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 6
                    width: labelText.implicitWidth + 10
                    height: labelText.implicitHeight + 4
                    radius: 4
                    color: card.movie.isCurrent ? Theme.gold : Theme.black
                    Text {
                        id: labelText
                        anchors.centerIn: parent
                        text: card.movie.isCurrent ? "En cours" : "Non disponible"
                        textFormat: Text.PlainText
                        color: card.movie.isCurrent ? Theme.textOnCurrent : Theme.mutedText
                        font: Theme.bodyFont(10, 700)
                    }
                }
            }
            Text {
                width: parent.width
                text: card.movie.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.text
                font: Theme.bodyFont(13, 600)
            }
            Text {
                visible: card.movie.year !== null && card.movie.year !== undefined
                text: visible ? String(card.movie.year) : ""
                textFormat: Text.PlainText
                color: Theme.mutedText
                font: Theme.bodyFont(12)
            }
        }
    }
}
