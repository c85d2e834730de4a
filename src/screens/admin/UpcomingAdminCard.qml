import QtQuick
import Velmora

// One release of the upcoming administration: image, type, title, date,
// path and its actions (hide only where the section offers it).
Rectangle {
    id: card
    required property var release
    required property string dateLine
    property bool canHide: true
    // Where the card stands ("0", "Scheduled1"…): its buttons' names end
    // with it, one name per button of the panel.
    property string place
    // Its action runs: the buttons stay in place, disabled, and keep the focus.
    property bool busy: false
    signal schedule()
    signal publish()
    signal hide()

    readonly property bool hasImage: release.imageUrl !== undefined && release.imageUrl !== null
    readonly property bool scheduled: release.availableAt !== undefined && release.availableAt !== null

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
                name: "movie"
                size: 32
                color: Theme.mutedText
            }
            NetworkImage {
                id: image
                anchors.fill: parent
                visible: card.hasImage && showingImage
                source: card.hasImage ? card.release.imageUrl : ""
                placeholderIcon: "movie"
            }
        }
        Column {
            x: 12
            width: parent.width - 24
            spacing: 4
            Text {
                objectName: "typeLabel"
                text: card.release.type === "EPISODE" ? "ÉPISODE" : card.release.type === "SERIES" ? "SÉRIE" : "FILM"
                textFormat: Text.PlainText
                font: Theme.bodyFont(11, 600)
                color: Theme.gold
            }
            Text {
                objectName: "releaseTitle"
                width: parent.width
                text: card.release.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodyFont(15, 600)
                color: Theme.text
            }
            Text {
                visible: card.release.subtitle !== undefined && card.release.subtitle !== null && card.release.subtitle !== ""
                width: parent.width
                text: visible ? card.release.subtitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodyFont(13)
                color: Theme.mutedText
            }
            Text {
                objectName: "releaseDate"
                width: parent.width
                text: card.dateLine
                textFormat: Text.PlainText
                font: Theme.bodyFont(12)
                color: card.scheduled ? Theme.gold : Theme.mutedText
            }
            Text {
                visible: card.release.mediaPath !== undefined && card.release.mediaPath !== null && card.release.mediaPath !== ""
                width: parent.width
                text: visible ? card.release.mediaPath : ""
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
                font: Theme.bodyFont(11)
                color: Theme.mutedText
            }
            Flow {
                width: parent.width
                spacing: 4
                AppButton {
                    objectName: "scheduleButton" + card.place
                    variant: AppButton.Text
                    iconName: "schedule"
                    text: card.release.status === "UPCOMING" ? "Modifier la date" : "Programmer"
                    enabled: !card.busy
                    onClicked: card.schedule()
                }
                AppButton {
                    objectName: "publishButton" + card.place
                    variant: AppButton.Text
                    iconName: "publish"
                    text: "Publier"
                    enabled: !card.busy
                    onClicked: card.publish()
                }
                AppButton {
                    objectName: "hideButton" + card.place
                    visible: card.canHide
                    variant: AppButton.Text
                    iconName: "visibility_off"
                    text: "Masquer"
                    enabled: !card.busy
                    onClicked: card.hide()
                }
            }
        }
    }
}
