import QtQuick
import Velmora

// The age-rating badge: "TP", "NC" or "-<age>" in a black box with a white
// border, round for an age. Its explanation is the tooltip and what
// assistive tools read.
Rectangle {
    id: badge
    objectName: "contentRatingBadge"

    // The item's free-form rating, or null.
    property var rating: null
    readonly property string label: ratingState.label
    readonly property string explanation: ratingState.explanation
    readonly property bool round: ratingState.round

    ContentRatingState {
        id: ratingState
        rating: badge.rating
    }

    implicitWidth: Math.max(30, labelText.implicitWidth + 12)
    implicitHeight: 30
    width: implicitWidth
    height: badge.round ? width : implicitHeight
    radius: badge.round ? width / 2 : 5
    color: Theme.black
    border.color: Theme.white
    border.width: 1.5

    Accessible.role: Accessible.StaticText
    Accessible.name: badge.explanation

    Text {
        id: labelText
        objectName: "contentRatingLabel"
        anchors.centerIn: parent
        text: badge.label
        textFormat: Text.PlainText
        color: Theme.white
        font: Theme.bodyFont(12, 700)
        Accessible.ignored: true
    }

    HoverHandler {
        id: hover
    }
    AppToolTip {
        visible: hover.hovered
        text: badge.explanation
    }
}
