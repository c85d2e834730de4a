import QtQuick
import QtQuick.Controls.Basic
import Velmora

// A linear progress bar, gold on a dark track; indeterminate, two segments
// run along it continuously. A view may pass its own colours.
ProgressBar {
    id: bar

    property color color: Theme.progress
    property color trackColor: Theme.container

    implicitWidth: 200
    implicitHeight: 4
    padding: 0

    background: Rectangle {
        color: bar.trackColor
    }

    contentItem: Item {
        id: track
        clip: true

        property real phase
        readonly property var segments: bar.indeterminate ? Theme.indeterminateBarSegments(phase) : [0, 0, 0, 0]

        NumberAnimation on phase {
            running: bar.indeterminate && bar.visible
            from: 0
            to: 1
            duration: 1800
            loops: Animation.Infinite
        }

        Rectangle {
            visible: !bar.indeterminate
            width: bar.visualPosition * track.width
            height: track.height
            color: bar.color
        }
        Rectangle {
            visible: bar.indeterminate
            x: track.segments[0] * track.width
            width: (track.segments[1] - track.segments[0]) * track.width
            height: track.height
            color: bar.color
        }
        Rectangle {
            visible: bar.indeterminate
            x: track.segments[2] * track.width
            width: (track.segments[3] - track.segments[2]) * track.width
            height: track.height
            color: bar.color
        }
    }
}
