import QtQuick
import Velmora

// The frame of a home card: gold while active.
Rectangle {
    property bool active: false
    property real activeWidth: 3.5
    color: "transparent"
    radius: 7
    border.width: active ? activeWidth : 1
    border.color: active ? Theme.gold : "transparent"
    Behavior on border.width { NumberAnimation { duration: 145 } }
}
