import QtQuick
import QtQuick.Controls
import Velmora

// The built-in player: the picture, and above it the title, the back button
// and play/pause. The session lives in PlayerState.
FocusScope {
    id: root
    objectName: "legacyPlayerScreen"
    property var playerArgs
    readonly property alias state: playerState
    signal leaveRequested()

    PlayerState {
        id: playerState
        objectName: "playerState"
        playerArgs: root.playerArgs
        window: root.Window.window
        onLeaveRequested: root.leaveRequested()
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Loader {
        anchors.fill: parent
        active: playerState.hasVideoOutput
        sourceComponent: VideoItem {
            objectName: "videoItem"
            engine: playerState.engine
        }
    }

    HoverHandler {
        id: hover
    }

    Item {
        id: controls
        anchors.fill: parent
        readonly property bool shown: playerState.controlsVisible || hover.hovered || backButton.activeFocus
                                      || playButton.activeFocus || playerState.closing
        opacity: shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 96
            gradient: Gradient {
                GradientStop { position: 0; color: "#CC000000" }
                GradientStop { position: 1; color: "#00000000" }
            }
        }

        Row {
            anchors { left: parent.left; top: parent.top; margins: 24 }
            spacing: 16

            Item {
                width: backButton.width
                height: backButton.height
                AppIconButton {
                    id: backButton
                    objectName: "playerBackButton"
                    iconName: "arrow_back"
                    iconColor: "white"
                    toolTipText: qsTr("Retour")
                    visible: !playerState.closing
                    focus: true
                    KeyNavigation.right: playButton
                    onClicked: playerState.close()
                }
                AppBusyIndicator {
                    anchors.centerIn: parent
                    running: playerState.closing
                    visible: running
                }
            }

            Text {
                objectName: "playerTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: playerState.title
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 22
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                width: Math.min(implicitWidth, root.width - 200)
            }
        }

        AppIconButton {
            id: playButton
            objectName: "playerPlayButton"
            anchors.centerIn: parent
            iconName: playerState.playing ? "pause" : "play_arrow"
            iconSize: 56
            padding: 16
            iconColor: "white"
            // Seen on any picture, bright or dark.
            backgroundColor: "#66000000"
            toolTipText: playerState.playing ? qsTr("Pause") : qsTr("Lecture")
            enabled: !playerState.closing
            KeyNavigation.left: backButton
            onClicked: playerState.togglePlayPause()
        }
    }

    Keys.onPressed: (event) => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            playerState.close()
            event.accepted = true
        } else if (event.key === Qt.Key_Space || event.key === Qt.Key_MediaTogglePlayPause) {
            playerState.togglePlayPause()
            event.accepted = true
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: playerState.close()
    }
}
