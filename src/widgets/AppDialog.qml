import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velmora

// The application's modal dialog: title, an optional message and children of
// the caller's, then the cancel and accept buttons. answered(confirmed) comes
// once per opening; "Annuler", Escape and every other way out answer false.
// A destructive dialog shows its accept button in the danger colour and opens
// with the focus on its cancel button.
Dialog {
    id: dialog

    property string message
    property string acceptText
    property string cancelText: "Annuler"
    property bool destructive: false
    // The accept button's look: a text button unless the caller asks for another.
    property int acceptVariant: AppButton.Text
    property string acceptIcon
    readonly property alias cancelButton: cancel
    readonly property alias acceptButton: accept

    signal answered(bool confirmed)

    property bool _confirmed: false

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(560, (parent ? parent.width : 600) - 48)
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

    contentItem: Column {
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

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.top: parent.top
            spacing: 8
            AppButton {
                id: cancel
                variant: AppButton.Text
                text: dialog.cancelText
                visible: dialog.cancelText !== ""
                KeyNavigation.right: accept
                onClicked: dialog.reject()
            }
            AppButton {
                id: accept
                variant: dialog.acceptVariant
                iconName: dialog.acceptIcon
                text: dialog.acceptText
                visible: dialog.acceptText !== ""
                foregroundColor: dialog.destructive && !focusMark ? Theme.danger : look.foreground
                KeyNavigation.left: cancel
                onClicked: dialog.accept()
            }
        }
    }

    onAboutToShow: _confirmed = false
    onOpened: {
        const target = dialog.destructive || !accept.visible ? cancel : accept
        target.forceActiveFocus()
    }
    onAccepted: _confirmed = true
    onClosed: answered(_confirmed)
}
