import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The poster card of the home rows and the search results.
HomeCardBase {
    id: poster
    required property var record
    width: 132
    scale: focused ? 1.075 : 1.0
    Behavior on scale { NumberAnimation { duration: 145; easing.type: Easing.OutQuad } }

    // Made for the focused card only: a row holds dozens of cards, one glows.
    Loader {
        anchors.fill: box
        active: poster.focused
        sourceComponent: RectangularGlow {
            glowRadius: 11
            spread: 0.2
            cornerRadius: 9
            color: Theme.posterGlow
        }
    }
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
