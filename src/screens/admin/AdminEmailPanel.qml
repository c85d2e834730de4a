import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The console's "Envoyer un email" section: one address or every client
// with a confirmed address, through the portal.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel
    property string audience: "single"

    SendEmailPanelState {
        id: emailState
        onSent: {
            recipientField.text = ""
            subjectField.text = ""
            messageField.text = ""
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.height + 48
        clip: true

        Column {
            id: content
            x: 24
            y: 24
            width: flick.width - 48
            spacing: 16
            Text {
                text: "Envoyer un email"
                textFormat: Text.PlainText
                font: Theme.brandDisplayStyle(22)
                color: Theme.text
            }
            Rectangle {
                width: Math.min(500, content.width)
                height: card.height + 40
                radius: 8
                color: Theme.surface
                Column {
                    id: card
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 12
                    Row {
                        spacing: 8
                        AppChip {
                            id: singleChip
                            objectName: "audienceSingle"
                            text: "Une adresse"

                            selected: panel.audience === "single"
                            onClicked: {
                                panel.audience = "single"
                                singleChip.selected = true
                                allChip.selected = false
                            }
                        }
                        AppChip {
                            id: allChip
                            objectName: "audienceAll"
                            text: "Tous les clients"

                            selected: panel.audience === "all"
                            onClicked: {
                                panel.audience = "all"
                                singleChip.selected = false
                                allChip.selected = true
                            }
                        }
                    }
                    AppTextField {
                        id: recipientField
                        objectName: "recipientField"
                        visible: panel.audience === "single"
                        width: parent.width
                        label: "Email du destinataire"
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                    }
                    Text {
                        visible: panel.audience === "all"
                        text: "Envoyé à tous les comptes avec un email confirmé."
                        textFormat: Text.PlainText
                        font: Theme.bodyFont(12)
                        color: Theme.mutedText
                    }
                    AppTextField {
                        id: subjectField
                        objectName: "subjectField"
                        width: parent.width
                        label: "Objet"
                    }
                    // Several lines, six at most in view; the text scrolls beyond.
                    Rectangle {
                        width: parent.width
                        height: Math.min(Math.max(messageField.implicitHeight, 3 * 22 + 32), 6 * 22 + 32)
                        radius: Theme.inputRadius
                        color: Theme.raised
                        border.width: messageField.activeFocus ? 1.5 : 1
                        border.color: messageField.activeFocus ? Theme.gold : Theme.inputBorder
                        // A Flickable, not a ScrollView: a ScrollView keeps every arrow to
                        // itself, and Up on the first line or Down on the last must leave.
                        Flickable {
                            anchors.fill: parent
                            clip: true
                            TextArea.flickable: TextArea {
                                id: messageField
                                objectName: "messageField"
                                placeholderText: "Message"
                                placeholderTextColor: Theme.mutedText
                                wrapMode: TextEdit.Wrap
                                textFormat: TextEdit.PlainText
                                color: Theme.text
                                font: Theme.bodyLarge
                                padding: 16
                                background: null
                                activeFocusOnTab: true
                                // Tab moves on, so the keyboard reaches "Envoyer".
                                Keys.onTabPressed: (event) => { nextItemInFocusChain().forceActiveFocus(Qt.TabFocusReason) }
                            }
                        }
                    }
                    Text {
                        objectName: "emailError"
                        visible: emailState.errorText !== ""
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: emailState.errorText
                        textFormat: Text.PlainText
                        font: Theme.bodyFont(13)
                        color: Theme.danger
                    }
                    AppButton {
                        objectName: "sendEmailButton"
                        text: emailState.sending ? "" : "Envoyer"
                        enabled: !emailState.sending
                        onClicked: emailState.send(panel.audience, recipientField.text, subjectField.text, messageField.text)
                        AppBusyIndicator {
                            visible: emailState.sending
                            running: visible
                            width: 16
                            height: 16
                            anchors.centerIn: parent
                        }
                    }
                }
            }
        }
    }
}
