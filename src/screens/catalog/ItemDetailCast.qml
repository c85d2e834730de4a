import QtQuick
import Velmora

// The cast: a row of cards, each opening the actor's page.
Column {
    id: castSection

    required property ItemDetailState itemState

    visible: castSection.itemState.cast.count > 0
    spacing: 8
    BrandHeading {
        text: "Distribution"
    }
    // Room around the cards for the focus ring's glow; the
    // cards stay aligned with the heading.
    Flickable {
        id: castFlick
        readonly property real inset: 18
        x: -inset
        width: parent.width + 2 * inset
        height: castRow.height + 2 * inset
        contentWidth: castRow.width + 2 * inset
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: castRow
            x: castFlick.inset
            y: castFlick.inset
            spacing: 16
            Repeater {
                model: castSection.itemState.cast
                TvFocusable {
                    id: castCard
                    required property int index
                    required property var record
                    objectName: "castCard" + index
                    width: 110
                    height: castColumn.height + 16
                    // The ring goes round the portrait: the name and role stay on the page.
                    ringHeight: castColumn.y + castPortrait.height + castColumn.spacing / 2
                    onSelected: castSection.itemState.openActor(record.name)
                    Column {
                        id: castColumn
                        y: 8
                        width: castCard.width
                        spacing: 4
                        Rectangle {
                            id: castPortrait
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 90
                            height: 90
                            radius: 45
                            color: Theme.posterPlaceholder
                            AppIcon {
                                anchors.centerIn: parent
                                visible: !castCard.record.profileUrl
                                name: "person"
                                size: 40
                                color: Theme.mutedText
                            }
                            NetworkImage {
                                anchors.fill: parent
                                radius: 45
                                visible: !!castCard.record.profileUrl
                                source: castCard.record.profileUrl ? castCard.record.profileUrl : ""
                            }
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: castCard.record.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.text
                            font: Theme.bodyFont(13, 600)
                        }
                        Text {
                            visible: castCard.record.character !== ""
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: castCard.record.character
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.mutedText
                            font: Theme.bodyFont(12)
                        }
                    }
                }
            }
        }
    }
}
