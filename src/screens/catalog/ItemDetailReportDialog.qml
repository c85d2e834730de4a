import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The problem report: one reason, an optional comment. Only a sent
// report answers true; the dialog stays open on a failure.
AppDialog {
    id: reportDialog
    objectName: "reportDialog"
    property string itemId
    property string itemTitle
    title: reportState.heading
    acceptText: ""
    cancelText: ""

    ReportDialogState {
        id: reportState
        itemId: reportDialog.itemId
        title: reportDialog.itemTitle
        onSent: reportDialog.accept()
    }
    onOpened: reasonRepeater.itemAt(0).forceActiveFocus()
    onClosed: reportState.stop()

    Column {
        width: parent.width
        spacing: 2
        Repeater {
            id: reasonRepeater
            model: reportState.reasonLabels
            AppButton {
                required property int index
                required property string modelData
                objectName: "reportReason" + index
                variant: AppButton.Text
                iconName: reportState.reasonIndex === index
                    ? "radio_button_checked" : "radio_button_unchecked"
                text: modelData
                onClicked: reportState.reasonIndex = index
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        text: "Précisions (facultatif)"
        color: Theme.mutedText
        font: Theme.bodySmall
    }
    TextArea {
        id: commentField
        objectName: "reportComment"
        width: parent.width
        height: 3 * font.pixelSize * 1.5 + topPadding + bottomPadding
        activeFocusOnTab: true
        wrapMode: TextEdit.Wrap
        placeholderText: "Décris le problème si tu veux…"
        placeholderTextColor: Theme.mutedText
        color: Theme.text
        font: Theme.bodyMedium
        textFormat: TextEdit.PlainText
        background: Rectangle {
            color: "transparent"
            radius: Theme.inputRadius
            border.width: commentField.activeFocus ? Theme.inputFocusedBorderWidth : Theme.inputBorderWidth
            border.color: commentField.activeFocus ? Theme.gold : Theme.inputBorder
        }
        Keys.onTabPressed: (event) => {
            commentField.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
        }
        Keys.onBacktabPressed: (event) => {
            commentField.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            event.accepted = true
        }
    }
    Text {
        objectName: "reportError"
        visible: reportState.errorText !== ""
        width: parent.width
        text: reportState.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.danger
        font: Theme.bodySmall
    }
    Row {
        anchors.right: parent.right
        spacing: 8
        AppButton {
            objectName: "reportCancel"
            variant: AppButton.Text
            text: "Annuler"
            onClicked: reportDialog.reject()
        }
        AppButton {
            id: sendButton
            objectName: "reportSend"
            variant: AppButton.Filled
            text: reportState.busy ? "" : "Envoyer"
            enabled: !reportState.busy
            onClicked: reportState.send(commentField.text)
            AppBusyIndicator {
                anchors.centerIn: parent
                width: 18
                height: 18
                visible: reportState.busy
                running: visible
            }
        }
    }
}
