import QtQuick
import Velmora

// The wide card of a title to resume or of the next episode.
HomeCardBase {
    id: wide
    property string imageUrl
    property string caption
    property string code
    property real progress: -1
    width: 238
    scale: focused ? 1.055 : 1.0
    Behavior on scale { NumberAnimation { duration: 145 } }

    Rectangle {
        id: wideBox
        width: parent.width
        height: parent.height - 7 - wideTitle.height
        radius: 7
        color: Theme.container
        NetworkImage {
            anchors.fill: parent
            source: wide.imageUrl
            opacity: showingImage ? 1 : 0
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Theme.pictureShade }
            }
        }
        AppIcon {
            anchors.centerIn: parent
            name: "play_circle"
            size: 40
            color: Theme.white
        }
        Text {
            visible: wide.code !== ""
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            anchors.bottomMargin: 8
            text: wide.code
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.white
            font: Theme.bodyFont(12, 800)
        }
        Rectangle {
            objectName: "progressTrack"
            visible: wide.progress >= 0
            anchors.bottom: parent.bottom
            width: parent.width
            height: 4
            color: Theme.line
            Rectangle {
                objectName: "progressFill"
                height: parent.height
                width: parent.width * Math.max(0, wide.progress)
                color: Theme.gold
            }
        }
        HomeCardFrame { anchors.fill: parent; active: wide.focused }
    }
    Text {
        id: wideTitle
        anchors.bottom: parent.bottom
        width: parent.width
        text: wide.caption
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: wide.focused ? Theme.gold : Theme.softText
        font: Theme.bodyFont(12, wide.focused ? 700 : 500)
    }
}
