import QtQuick
import Velmora

// One favorite's card: the picture (the poster, or a plain fill), then one or
// two label lines. The card is a focus stop that opens on Enter or a click;
// its remove button in the top-right corner is a stop of its own.
TvFocusable {
    id: card

    property var posterUrl
    property string titleText
    property string subtitleText
    property bool removable: true
    property real cardWidth: 150
    property real rowHeight: 275
    property int labelGap: 6

    signal removeRequested()

    width: cardWidth
    height: rowHeight
    showFocusRing: false
    focusedScale: 1.0

    Item {
        width: card.width
        height: card.height

        Rectangle {
            id: picture
            width: parent.width
            height: card.cardWidth * 1.5
            radius: 7
            color: Theme.container
            clip: true
            border.width: card.focused ? 3 : 0
            border.color: Theme.focusRing

            NetworkImage {
                objectName: "favoritePoster"
                anchors.fill: parent
                anchors.margins: card.focused ? 3 : 0
                radius: 7
                visible: !!card.posterUrl
                source: card.posterUrl ? card.posterUrl : ""
                fillMode: Image.PreserveAspectCrop
            }
        }
        Column {
            anchors.top: picture.bottom
            anchors.topMargin: card.labelGap
            width: parent.width
            spacing: 2
            Text {
                width: parent.width
                text: card.titleText
                textFormat: Text.PlainText
                color: card.focused ? Theme.focusRing : Theme.text
                font: Theme.bodyFont(13, 500)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                width: parent.width
                visible: card.subtitleText !== ""
                text: card.subtitleText
                textFormat: Text.PlainText
                color: Theme.mutedText
                font: Theme.bodyFont(11)
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        AppIconButton {
            objectName: card.objectName + "Remove"
            visible: card.removable
            x: parent.width - width - 4
            y: 4
            width: 32
            height: 32
            iconName: "close"
            iconSize: 15
            toolTipText: "Retirer des favoris"
            iconColor: Theme.white
            backgroundColor: focusMark ? Theme.gold : Theme.scrim
            onClicked: card.removeRequested()
        }
    }
}
