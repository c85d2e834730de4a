import QtQuick
import Velmora

// A count or a date on a series card: the text in its colour on a pill of the
// same colour.
Rectangle {
    id: badge
    property string text
    property color tone: Theme.gold
    property int sidePadding: 8
    implicitWidth: label.implicitWidth + 2 * sidePadding
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Theme.withOpacity(tone, 0.15)
    border.width: 1
    border.color: Theme.withOpacity(tone, 0.4)
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font: Theme.bodyFont(11, 600)
        color: badge.tone
    }
}
