import QtQuick
import Velmora

// A Material Icons glyph, named by its ligature ("play_arrow", "search"…).
Text {
    id: icon
    property string name
    property int size: 24

    text: name
    // No glyph, no icon face: hidden icons of buttons would otherwise load
    // that face at start.
    font: name !== "" ? Theme.iconFont(size) : Theme.bodyMedium
    color: Theme.text
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
}
