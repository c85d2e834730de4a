import QtQuick
import Velmora

// A 1 px separating line, white at 8 %.
Rectangle {
    implicitWidth: 100
    implicitHeight: 1
    color: Theme.divider
}
