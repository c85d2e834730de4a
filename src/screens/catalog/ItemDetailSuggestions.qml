import QtQuick
import Velmora

// Titles of the same genre among those the catalog holds.
Column {
    id: suggestionsSection

    required property ItemDetailState itemState

    visible: suggestionsSection.itemState.suggestions.count > 0
    spacing: 4
    BrandHeading {
        text: "Dans le même genre"
    }
    Text {
        textFormat: Text.PlainText
        text: "Parmi ce que tu as déjà"
        color: Theme.mutedText
        font: Theme.bodySmall
    }
    Flickable {
        width: parent.width
        height: suggestionRow.height + 24
        contentWidth: suggestionRow.width + 24
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: suggestionRow
            x: 12
            y: 12
            spacing: 16
            Repeater {
                model: suggestionsSection.itemState.suggestions
                TvFocusable {
                    id: suggestionCard
                    required property int index
                    required property var record
                    objectName: "suggestionCard" + index
                    width: 140
                    height: suggestionColumn.height
                    // The ring goes round the poster: the captions stay on the page.
                    ringHeight: suggestionPoster.height
                    onSelected: suggestionsSection.itemState.openSuggestion(record.id)
                    Column {
                        id: suggestionColumn
                        width: suggestionCard.width
                        spacing: 4
                        Rectangle {
                            id: suggestionPoster
                            width: parent.width
                            height: width * 3 / 2
                            radius: 8
                            color: Theme.posterPlaceholder
                            NetworkImage {
                                anchors.fill: parent
                                radius: 8
                                visible: !!suggestionCard.record.posterUrl
                                source: suggestionCard.record.posterUrl ? suggestionCard.record.posterUrl : ""
                            }
                        }
                        Text {
                            width: parent.width
                            text: suggestionCard.record.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.text
                            font: Theme.bodyFont(13, 600)
                        }
                        Text {
                            visible: suggestionCard.record.year !== null && suggestionCard.record.year !== undefined
                            text: visible ? String(suggestionCard.record.year) : ""
                            textFormat: Text.PlainText
                            color: Theme.mutedText
                            font: Theme.bodyFont(12)
                        }
                    }
                }
            }
        }
    }
}
