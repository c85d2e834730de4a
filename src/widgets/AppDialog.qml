import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velmora

// The application's modal dialog: title, an optional message and children of
// the caller's, then the cancel and accept buttons. answered(confirmed) comes
// once per opening; "Annuler", Escape and every other way out answer false.
// A destructive dialog shows its accept button in the danger colour and opens
// with the focus on its cancel button (cancelHoldsFocus does the same without
// the colour). The dialog is a focus region: the arrows stay inside it, the
// back request closes it (unless closePolicy leaves out Escape), and the
// focus returns to where it was. In a window too low for it the dialog keeps
// inside: its body scrolls above the buttons. A dialog whose accept runs a
// request and stays open until it answers sets acceptCloses to false, takes
// acceptRequested() and calls accept() itself on success. Closed by anything
// but Escape or a click outside (an answer, its own buttons), the opener that
// gets the focus back takes no Enter for a moment: a second press meant for
// the dialog opens nothing. settleOpener() says the same of the answer to an
// action the dialog's accept started once it closed. Buttons of the caller's
// own (a step back) go in middleButtons, between cancel and accept.
Dialog {
    id: dialog

    property string message
    property string acceptText
    property string cancelText: "Annuler"
    property bool destructive: false
    property bool cancelHoldsFocus: destructive
    // The accept button's look: a text button unless the caller asks for another.
    property int acceptVariant: AppButton.Text
    property string acceptIcon
    property bool acceptCloses: true
    default property alias content: body.data
    property alias middleButtons: middle.data
    readonly property alias cancelButton: cancel
    readonly property alias acceptButton: accept

    signal answered(bool confirmed)
    signal acceptRequested()

    property bool _confirmed: false

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(560, (parent ? parent.width : 600) - 48)
    // Never taller than the window.
    height: Math.min(implicitHeight, (parent ? parent.height : 720) - 48)
    padding: 24
    topPadding: 16
    font: Theme.bodyMedium

    T.Overlay.modal: Rectangle { color: Theme.scrim }

    background: Rectangle {
        color: Theme.container
        radius: Theme.dialogRadius
    }

    header: Text {
        visible: dialog.title !== ""
        text: dialog.title
        font: Theme.headlineSmall
        color: Theme.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
    }

    function settleOpener() { region.closingByItself() }

    contentItem: FocusRegion {
        id: region
        objectName: "dialogRegion"
        kind: FocusRegion.Dialog
        handlesBack: true
        // A dialog only its buttons may close keeps the back request to
        // itself: the page below must not get it either.
        onBack: if (dialog.closePolicy & Popup.CloseOnEscape) dialog.reject()
        implicitWidth: Math.max(body.implicitWidth, buttons.visible ? buttons.implicitWidth : 0)
        implicitHeight: body.implicitHeight + buttonsSpace

        readonly property real buttonsSpace: buttons.visible ? 24 + buttons.height : 0

        // Where the window is too low the body scrolls and the buttons stay
        // below it.
        PopupScroll {
            id: bodyScroll
            objectName: "dialogScroll"
            width: parent.width
            height: parent.height - parent.buttonsSpace
            contentHeight: body.implicitHeight

            Column {
                id: body
                width: bodyScroll.width
                spacing: 12
                Text {
                    visible: dialog.message !== ""
                    width: parent.width
                    text: dialog.message
                    font: dialog.font
                    color: Theme.mutedText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
            }
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: dialog.cancelText !== "" || dialog.acceptText !== ""
            spacing: 8
            AppButton {
                id: cancel
                objectName: "dialogCancel"
                variant: AppButton.Text
                text: dialog.cancelText
                visible: dialog.cancelText !== ""
                anchors.verticalCenter: parent.verticalCenter
                onClicked: dialog.reject()
            }
            // Empty, it has no width: the row leaves no second gap for it.
            Row {
                id: middle
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
            }
            AppButton {
                id: accept
                objectName: "dialogAccept"
                variant: dialog.acceptVariant
                iconName: dialog.acceptIcon
                text: dialog.acceptText
                visible: dialog.acceptText !== ""
                anchors.verticalCenter: parent.verticalCenter
                foregroundColor: dialog.destructive && !focusMark ? Theme.danger : look.foreground
                onClicked: dialog.acceptCloses ? dialog.accept() : dialog.acceptRequested()
            }
        }
    }

    // Whatever opened it (a click included), the dialog shows where Enter
    // goes: its opening counts as keyboard input, so the stop it opens on
    // shows the mark, the first time and every time after (the focus the
    // pop-up gives back to the stop it remembers included).
    onAboutToShow: {
        _confirmed = false
        FocusMark.countAsKeyboardInput()
    }
    onOpened: {
        const target = dialog.cancelHoldsFocus || !accept.visible ? cancel : accept
        target.forceActiveFocus(Qt.ShortcutFocusReason)
    }
    onAccepted: _confirmed = true
    onClosed: answered(_confirmed)
}
