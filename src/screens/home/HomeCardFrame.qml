import QtQuick
import Velmora

// The frame of a home card: gold while active. It lies around the box it
// fills (outside by its own width), so it covers nothing of the picture or
// of the progress bar along the box's bottom.
Rectangle {
    objectName: "cardFrame"
    property bool active: false
    property real activeWidth: 3.5
    readonly property real boxRadius: 7
    anchors.margins: -border.width
    color: "transparent"
    radius: boxRadius + border.width
    border.width: active ? activeWidth : 1
    border.color: active ? Theme.gold : "transparent"
    Behavior on border.width { NumberAnimation { duration: 145 } }
}
