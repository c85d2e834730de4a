import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velmora

// The trailer of a title, in a modal dialog: the catalog host's trailer page
// for the video id of `url`, in an embedded web view made only while the
// dialog is open with a valid id. The view stays on that page; any other
// address goes to the system's browser. Open it with open(); `closed` tells
// the caller it is gone. The close button, Escape or a click outside close it.
Popup {
    id: dialog
    objectName: "trailerDialog"

    property alias url: trailerState.url

    TrailerDialogState {
        id: trailerState
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(1100, (parent ? parent.width : 1148) - 48)
    padding: 0

    T.Overlay.modal: Rectangle { color: Theme.scrim }

    background: Rectangle {
        color: Theme.trailerBackground
        radius: 12
    }

    contentItem: FocusRegion {
        objectName: "trailerRegion"
        kind: FocusRegion.Dialog
        handlesBack: true
        onBack: dialog.close()
        initialStop: closeButton
        implicitWidth: dialog.width
        implicitHeight: column.implicitHeight

        Column {
            id: column
            width: parent.width

            Item {
                width: parent.width
                height: 56
                Text {
                    textFormat: Text.PlainText
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.right: closeButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Bande-annonce"
                    color: Theme.white
                    font: Theme.bodyFont(18, 600)
                }
                AppIconButton {
                    id: closeButton
                    objectName: "trailerClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "close"
                    iconColor: Theme.white
                    toolTipText: "Fermer la bande-annonce"
                    focus: true
                    onClicked: dialog.close()
                }
            }

            Item {
                id: area
                objectName: "trailerArea"
                width: parent.width
                height: width * 9 / 16
                clip: true

                Loader {
                    id: web
                    objectName: "trailerWebLoader"
                    anchors.fill: parent
                    // The web view lives only while the dialog shows a valid id.
                    active: dialog.visible && trailerState.valid && trailerState.errorText === ""
                    visible: trailerState.ready
                    // Loaded by name: the web engine starts only for a valid id.
                    source: active && trailerState.prepareWebView() ? "TrailerWebView.qml" : ""
                    onLoaded: item.trailer = trailerState
                }
                AppBusyIndicator {
                    objectName: "trailerLoading"
                    anchors.centerIn: parent
                    visible: trailerState.errorText === "" && !trailerState.ready
                    running: visible
                }
                Text {
                    objectName: "trailerError"
                    anchors.fill: parent
                    anchors.margins: 20
                    visible: trailerState.errorText !== ""
                    text: trailerState.errorText
                    textFormat: Text.PlainText
                    color: Theme.white
                    font: Theme.bodyLarge
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    onOpened: closeButton.forceActiveFocus()
}
