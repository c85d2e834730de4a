import QtQuick
import Velmora

// The live player page of one HLS channel, over the live-TV page: a black
// app bar with the back arrow and the channel's name, the picture in a 16:9
// box, the indicator while opening, the error panel with "Réessayer" and one
// play/pause button. Space, select and enter toggle play/pause. Every way
// back goes through the one close sequence; `finished` follows it.
FocusRegion {
    id: page
    objectName: "liveHlsPlayer"
    property alias name: playerState.name
    property alias sourceUrl: playerState.sourceUrl
    signal finished()

    focus: true
    handlesBack: true
    onBack: playerState.close()
    initialStop: body

    LiveHlsPlayerState {
        id: playerState
        onLeaveRequested: page.finished()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.black
    }
    // The page below takes no pointer input while this one is shown.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: Theme.appBarHeight
        AppIconButton {
            id: backButton
            objectName: "livePlayerBack"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            toolTipText: "Retour"
            iconColor: Theme.white
            onClicked: playerState.close()
        }
        Text {
            objectName: "livePlayerTitle"
            anchors.left: backButton.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: playerState.name
            textFormat: Text.PlainText
            color: Theme.white
            font: Theme.appBarTitle
            elide: Text.ElideRight
        }
    }

    Item {
        id: body
        objectName: "livePlayerBody"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        activeFocusOnTab: true
        focus: true

        Keys.onPressed: (event) => {
            if (playerState.togglesPlayback(event.key, KeyHold.isRepeat(event))) {
                playerState.togglePlayPause()
                event.accepted = true
            }
        }

        Item {
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height * 16 / 9)
            height: width * 9 / 16
            VideoItem {
                id: video
                objectName: "liveVideo"
                anchors.fill: parent
                engine: playerState.engine
            }
        }

        AppBusyIndicator {
            objectName: "livePlayerLoading"
            anchors.centerIn: parent
            visible: playerState.loading
            running: visible
        }

        Rectangle {
            objectName: "livePlayerError"
            anchors.centerIn: parent
            visible: playerState.errorText !== ""
            width: Math.min(parent.width - 48, errorColumn.implicitWidth + 48)
            height: errorColumn.implicitHeight + 48
            color: Theme.overlayPanel
            radius: 12
            Column {
                id: errorColumn
                anchors.centerIn: parent
                width: Math.min(480, page.width - 96)
                spacing: 12
                AppIcon {
                    name: "error_outline"
                    size: 42
                    color: Theme.white
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    objectName: "livePlayerErrorText"
                    width: parent.width
                    text: "Lecture impossible : " + playerState.errorText
                    textFormat: Text.PlainText
                    color: Theme.white
                    font: Theme.bodyMedium
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                AppButton {
                    objectName: "livePlayerRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Réessayer"
                    onClicked: playerState.retry()
                }
            }
        }

        AppIconButton {
            objectName: "livePlayPause"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 16
            iconName: playerState.playing ? "pause" : "play_arrow"
            toolTipText: playerState.playing ? "Pause" : "Lecture"
            backgroundColor: Theme.gold
            iconColor: Theme.black
            onClicked: playerState.togglePlayPause()
        }
    }
}
