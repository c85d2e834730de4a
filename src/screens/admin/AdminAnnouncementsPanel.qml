import QtQuick
import QtQuick.Controls.Basic
import Velmora

// "Brouillons et historique": the draft form and every announcement with
// its state, publish and archive behind a confirmation. The state decides.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    AnnouncementsPanelState {
        id: annState
        onDraftSaved: {
            titleField.text = ""
            imageField.text = ""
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
            spacing: 8
            Text {
                text: "Annonces Velmora"
                textFormat: Text.PlainText
                font: Theme.brandDisplayStyle(22)
                color: Theme.text
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Un seul envoi : cloche sur toutes les plateformes et notification mobile.\nUn brouillon devient visible seulement après publication."
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.mutedText
            }
            Item { width: 1; height: 8 }
            AppTextField {
                id: titleField
                objectName: "announcementTitle"
                width: parent.width
                label: "Titre"
                maximumLength: 120
            }
            Text {
                anchors.right: parent.right
                text: titleField.length + "/120"
                textFormat: Text.PlainText
                font: Theme.bodyFont(11)
                color: Theme.mutedText
            }
            AppTextField {
                id: imageField
                objectName: "announcementImage"
                width: parent.width
                label: "Image (adresse HTTPS, facultatif)"
            }
            Rectangle {
                width: parent.width
                height: Math.min(Math.max(messageField.implicitHeight, 4 * 22 + 32), 10 * 22 + 32)
                radius: 8
                color: Theme.container
                border.width: messageField.activeFocus ? 1.5 : 1
                border.color: messageField.activeFocus ? Theme.gold : Theme.divider
                // A Flickable, not a ScrollView: a ScrollView keeps every arrow to
                // itself, and Up on the first line or Down on the last must leave.
                Flickable {
                    anchors.fill: parent
                    clip: true
                    TextArea.flickable: TextArea {
                        id: messageField
                        objectName: "announcementMessage"
                        placeholderText: "Message"
                        placeholderTextColor: Theme.mutedText
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        color: Theme.text
                        font: Theme.bodyLarge
                        activeFocusOnTab: true
                        padding: 16
                        background: null
                        // Typed or pasted text stops at the limit: what does
                        // not fit of the new text is refused, what was there stays.
                        property string keptText: ""
                        onTextChanged: {
                            if (length > annState.messageLimit) {
                                const cut = annState.messageOverflow(keptText, text, cursorPosition)
                                if (cut.end !== undefined)
                                    remove(cut.start, cut.end)
                            }
                            keptText = text
                        }
                        Keys.onTabPressed: (event) => { nextItemInFocusChain().forceActiveFocus(Qt.TabFocusReason) }
                    }
                }
            }
            Text {
                anchors.right: parent.right
                text: messageField.length + "/" + annState.messageLimit
                textFormat: Text.PlainText
                font: Theme.bodyFont(11)
                color: Theme.mutedText
            }
            AppCheckBox {
                id: importantBox
                objectName: "importantBox"
                text: "Annonce importante"
                enabled: !annState.busy
                font: Theme.bodyFont(14)
            }
            AppButton {
                objectName: "saveDraftButton"
                text: "Enregistrer le brouillon"
                enabled: !annState.busy
                onClicked: annState.saveDraft(titleField.text, messageField.text, imageField.text, importantBox.checked)
            }
            Text {
                objectName: "announcementError"
                visible: annState.errorText !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                text: annState.errorText
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.danger
            }
            Item { width: 1; height: 16 }
            AppBusyIndicator {
                objectName: "announcementsLoading"
                // A retry after a failure runs over the failure, nothing shown.
                visible: annState.list.loading || (annState.list.failed && annState.list.refreshing)
                running: visible
                anchors.horizontalCenter: parent.horizontalCenter
            }
            AppButton {
                objectName: "announcementsRetry"
                visible: annState.list.failed && !annState.list.loading && !annState.list.refreshing
                variant: AppButton.Text
                text: "Chargement impossible. Réessayer"
                onClicked: annState.retry()
            }
            Repeater {
                model: annState.announcements
                delegate: Rectangle {
                    id: card
                    required property var record
                    required property int index
                    objectName: "announcementCard" + index
                    // Hidden, not destroyed, while the list loads or failed.
                    visible: !annState.list.loading && !annState.list.failed
                    width: content.width
                    height: cardColumn.height + 32
                    radius: 8
                    color: Theme.surface
                    Column {
                        id: cardColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 4
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: card.record.title
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(20, 600)
                            color: Theme.text
                        }
                        Text {
                            objectName: "announcementState" + card.index
                            text: card.record.state
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(12)
                            color: Theme.gold
                        }
                        Item { width: 1; height: 8 }
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: card.record.body
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(14)
                            color: Theme.mutedText
                        }
                        Flow {
                            visible: card.record.canArchive
                            width: parent.width
                            spacing: 16
                            AppButton {
                                objectName: "publish" + card.index
                                visible: card.record.canPublish
                                variant: AppButton.Text
                                text: "Publier"
                                enabled: !annState.busy
                                onClicked: confirmDialog.ask(card.record, "publish")
                            }
                            AppButton {
                                objectName: "archive" + card.index
                                variant: AppButton.Text
                                text: "Archiver"
                                enabled: !annState.busy
                                onClicked: confirmDialog.ask(card.record, "archive")
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: confirmDialog
        objectName: "announcementConfirm"
        property string announcementId
        property string action
        function ask(announcement, chosen) {
            announcementId = announcement.id
            action = chosen
            title = chosen === "publish" ? "Publier pour tous les comptes ?" : "Retirer cette annonce ?"
            message = announcement.title
            open()
        }
        acceptText: "Confirmer"
        acceptVariant: AppButton.Filled
        // Publishing reaches every account and archiving withdraws: the safe choice first.
        cancelHoldsFocus: true
        onAnswered: (confirmed) => { if (confirmed) annState.act(announcementId, action) }
    }
}
