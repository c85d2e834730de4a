import QtQuick
import QtQuick.Controls // qmllint disable unused-imports
import Velmora

// The "/player" route: one black frame with a progress indicator while the
// player is chosen, then the built-in player with the request unchanged.
Rectangle {
    id: root
    objectName: "playerScreen"
    property var playerArgs
    color: Theme.black

    PlayerScreenState {
        id: screenState
    }
    FirstFrameWatch {
        window: root.Window.window
        onShownChanged: screenState.resolvePlayer()
    }

    AppBusyIndicator {
        anchors.centerIn: parent
        running: screenState.useNativePlayer === undefined
        visible: running
    }

    Loader {
        id: player
        objectName: "playerLoader"
        anchors.fill: parent
        active: screenState.useNativePlayer === false
        focus: true
        sourceComponent: LegacyPlayerScreen {
            playerArgs: root.playerArgs
            focus: true
        }
    }
}
