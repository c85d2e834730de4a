import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The update host over every page: once per run, after the first frame with
// a page, it asks for a newer Windows build and shows the offer, the download
// progress and the error on the application's dialog.
Item {
    id: host

    // True once the router shows a page: dialogs have something to sit over.
    property bool navigatorReady: false
    readonly property alias updateState: hostState
    readonly property alias offerDialog: offer
    readonly property alias progressDialog: progress
    readonly property alias errorDialog: failure

    WindowsUpdateHostState {
        id: hostState
        navigatorReady: host.navigatorReady
        onOfferRequested: offer.open()
        onProgressRequested: progress.open()
        onProgressCloseRequested: progress.close()
        onErrorRequested: failure.open()
    }

    function startWhenReady() {
        if (host.navigatorReady && host.Window.window)
            hostState.startAfterNextFrame(host.Window.window)
    }
    onNavigatorReadyChanged: startWhenReady()
    Window.onWindowChanged: startWhenReady()
    Component.onCompleted: startWhenReady()

    AppDialog {
        id: offer
        objectName: "updateOfferDialog"
        title: hostState.offerTitle
        cancelText: hostState.offerMandatory ? "" : hostState.laterText
        acceptText: hostState.updateText
        acceptVariant: AppButton.Filled
        acceptIcon: "system_update"
        // Only its buttons close it.
        closePolicy: Popup.NoAutoClose
        width: Math.min(520 + leftPadding + rightPadding, (parent ? parent.width : 600) - 48)

        property bool answeredByButton: false
        onAboutToShow: answeredByButton = false
        onAccepted: {
            answeredByButton = true
            hostState.answerOffer(WindowsUpdateHostState.UpdateNow)
        }
        onRejected: {
            answeredByButton = true
            hostState.answerOffer(WindowsUpdateHostState.Later)
        }
        onClosed: {
            if (!answeredByButton)
                hostState.answerOffer(WindowsUpdateHostState.NoAnswer)
        }

        Column {
            width: parent.width
            spacing: 14
            Text {
                width: parent.width
                text: hostState.offerIntro
                font: Theme.bodyMedium
                color: Theme.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "updateNotes"
                visible: text !== ""
                width: parent.width
                text: hostState.offerNotes
                font: Theme.bodyMedium
                color: Theme.mutedText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: hostState.offerOutro
                font: Theme.bodyMedium
                color: Theme.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
    }

    AppDialog {
        id: progress
        objectName: "updateProgressDialog"
        title: hostState.progressTitle
        cancelText: ""
        acceptText: ""
        // The download cannot be interrupted from here.
        closePolicy: Popup.NoAutoClose
        width: 420 + leftPadding + rightPadding
        onClosed: hostState.progressDialogClosed()

        Column {
            width: parent.width
            spacing: 0
            Text {
                width: parent.width
                text: hostState.progressIntro
                font: Theme.bodyMedium
                color: Theme.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 16 }
            AppProgressBar {
                objectName: "updateProgressBar"
                width: parent.width
                // The dialog's own fill would hide the track.
                trackColor: Theme.background
                indeterminate: !hostState.progressKnown
                value: hostState.progress
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "updateProgressLabel"
                width: parent.width
                text: hostState.progressLabel
                font: Theme.bodyMedium
                color: Theme.mutedText
                textFormat: Text.PlainText
            }
        }
    }

    AppDialog {
        id: failure
        objectName: "updateErrorDialog"
        title: hostState.errorTitle
        cancelText: ""
        acceptText: hostState.okText
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        Text {
            width: parent.width
            text: hostState.errorText
            font: Theme.bodyMedium
            color: Theme.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }
}
