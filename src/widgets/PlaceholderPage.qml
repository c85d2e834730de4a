import QtQuick
import Velmora

// Stands for a screen that is not built yet: shows the route's path.
Rectangle {
    id: page
    property string path
    color: Theme.background

    Text {
        objectName: "placeholderPath"
        anchors.centerIn: parent
        text: page.path
        textFormat: Text.PlainText
        color: Theme.mutedText
        font.pixelSize: 18
    }
}
