import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Velmora

// A circular progress indicator: a gold arc turning while running.
BusyIndicator {
    id: indicator

    property color color: Theme.progress
    property real strokeWidth: 4

    implicitWidth: 36
    implicitHeight: 36
    padding: 0

    contentItem: Item {
        visible: indicator.running
        Shape {
            id: arc
            anchors.fill: parent
            ShapePath {
                strokeColor: indicator.color
                strokeWidth: indicator.strokeWidth
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: arc.width / 2
                    centerY: arc.height / 2
                    radiusX: (arc.width - indicator.strokeWidth) / 2
                    radiusY: radiusX
                    startAngle: 0
                    sweepAngle: 270
                }
            }
            RotationAnimator on rotation {
                running: indicator.running && indicator.visible
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
            }
        }
    }
}
