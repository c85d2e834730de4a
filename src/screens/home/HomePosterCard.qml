import QtQuick
import Velmora

// The poster card of the home rows and the search results.
HomeCardBase {
    id: poster
    required property var record
    width: 132
    scale: focused ? 1.075 : 1.0
    Behavior on scale { NumberAnimation { duration: 145; easing.type: Easing.OutQuad } }

    // The page's one glow, taken when this card shows the focus.
    property HomeCardGlow glow: null
    readonly property alias pictureHeight: box.height
    onFocusedChanged: if (focused && glow) glow.card = poster

    Rectangle {
        id: box
        anchors.top: parent.top
        width: parent.width
        height: parent.height - 7 - posterTitle.height
        radius: 7
        color: Theme.container
        NetworkImage {
            id: posterImage
            anchors.fill: parent
            source: poster.record.posterUrl ? poster.screen.thumbUrl(poster.record.posterUrl) : ""
            opacity: showingImage ? 1 : 0
        }
        HomeCardFrame { anchors.fill: parent; active: poster.focused }
    }
    Text {
        id: posterTitle
        anchors.bottom: parent.bottom
        width: parent.width
        text: poster.record.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: poster.focused ? Theme.gold : Theme.softText
        font: Theme.bodyFont(12, poster.focused ? 700 : 500)
    }
}
