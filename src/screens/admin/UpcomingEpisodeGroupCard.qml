import QtQuick
import Velmora

// New episodes of one series and season, acted on together.
Rectangle {
    id: card
    required property var group // the panel's pending card (AdminUpcomingCard)
    // Its action runs: the buttons stay in place, disabled, and keep the focus.
    property bool busy: false
    // Where the card stands in the pending list: its buttons' names end with it.
    property string place
    signal schedule()
    signal publish()
    signal hide()

    readonly property var first: group.release
    readonly property bool hasImage: first.imageUrl !== undefined && first.imageUrl !== null

    height: column.height + 24
    radius: 8
    color: Theme.surface
    clip: true

    Column {
        id: column
        width: parent.width
        spacing: 4
        Rectangle {
            width: parent.width
            height: 108
            color: Theme.background
            AppIcon {
                anchors.centerIn: parent
                visible: !image.showingImage
                name: "tv"
                size: 32
                color: Theme.mutedText
            }
            NetworkImage {
                id: image
                anchors.fill: parent
                visible: card.hasImage && showingImage
                source: card.hasImage ? card.first.imageUrl : ""
                placeholderIcon: "tv"
            }
        }
        Column {
            x: 12
            width: parent.width - 24
            spacing: 4
            Text {
                text: "SÉRIE · NOUVEAUX ÉPISODES"
                textFormat: Text.PlainText
                font: Theme.bodyFont(11, 600)
                color: Theme.gold
            }
            Text {
                objectName: "groupTitle"
                width: parent.width
                text: card.first.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodyFont(15, 600)
                color: Theme.text
            }
            Text {
                objectName: "groupCount"
                text: card.group.countLine
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.mutedText
            }
            Repeater {
                model: card.group.lines
                delegate: Text {
                    required property int index
                    required property string modelData
                    objectName: "groupLine" + index
                    width: column.width - 24
                    text: modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: Theme.bodyFont(12)
                    color: Theme.text
                }
            }
            Text {
                objectName: "groupMore"
                visible: card.group.moreLine !== ""
                text: card.group.moreLine
                textFormat: Text.PlainText
                font: Theme.bodyFont(12)
                color: Theme.mutedText
            }
            Flow {
                width: parent.width
                spacing: 4
                AppButton {
                    objectName: "groupScheduleButton" + card.place
                    variant: AppButton.Text
                    iconName: "schedule"
                    text: "Programmer la saison"
                    enabled: !card.busy
                    onClicked: card.schedule()
                }
                AppButton {
                    objectName: "groupPublishButton" + card.place
                    variant: AppButton.Text
                    iconName: "publish"
                    text: "Publier tout"
                    enabled: !card.busy
                    onClicked: card.publish()
                }
                AppButton {
                    objectName: "groupHideButton" + card.place
                    variant: AppButton.Text
                    iconName: "visibility_off"
                    text: "Masquer tout"
                    enabled: !card.busy
                    onClicked: card.hide()
                }
            }
        }
    }
}
