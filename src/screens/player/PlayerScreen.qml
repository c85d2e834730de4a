import QtQuick
import QtQuick.Controls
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
        // A page popped before its first frame (the frame comes while it
        // leaves) makes no player.
        onShownChanged: {
            const status = root.StackView.status;
            if (!root.StackView.view || status === StackView.Active || status === StackView.Activating)
                screenState.resolvePlayer();
        }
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
