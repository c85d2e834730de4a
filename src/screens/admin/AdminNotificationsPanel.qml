import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The "Nouvel envoi" of "Annonces Velmora": one announcement for the bell on
// every platform, pushed to the mobiles, optionally about a catalog title.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    NotificationsPanelState {
        id: notifyState
        onSent: {
            titleField.text = ""
            bodyField.text = ""
            imageField.text = ""
            searchField.text = ""
        }
    }

    // A stop the keyboard reaches below or above the fold scrolls into view
    // (the tiles do it themselves; the fields and buttons do not).
    Connections {
        target: panel.Window.window
        function onActiveFocusItemChanged() {
            for (let item = panel.Window.window.activeFocusItem; item; item = item.parent) {
                if (item === pageColumn) {
                    FocusScroll.centre(panel.Window.window.activeFocusItem, 200)
                    return
                }
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: pageColumn.height + 48
        clip: true

        Column {
            id: pageColumn
            x: 24
            y: 24
            width: Math.min(flick.width - 48, 640)
            spacing: 14
            Text {
                text: "Annonces Velmora"
                textFormat: Text.PlainText
                font: Theme.brandDisplayStyle(22)
                color: Theme.text
            }
            Text {
                width: pageColumn.width
                wrapMode: Text.WordWrap
                text: "Un seul envoi : annonce avec image et description dans la cloche sur toutes les plateformes, et notification mobile. Le film ou la série est facultatif ; sa fiche ne peut être ouverte que sur téléphone et tablette."
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.mutedText
            }
            AppTextField {
                id: titleField
                objectName: "notificationTitleField"
                width: pageColumn.width
                label: "Titre de l’annonce"
            }
            ScrollView {
                width: pageColumn.width
                height: Math.min(Math.max(bodyField.implicitHeight, 48), 3 * 20 + 24)
                TextArea {
                    id: bodyField
                    objectName: "notificationBodyField"
                    placeholderText: "Texte"
                    wrapMode: TextEdit.Wrap
                    color: Theme.text
                    placeholderTextColor: Theme.mutedText
                    activeFocusOnTab: true
                    background: Rectangle {
                        color: Theme.raised
                        radius: Theme.inputRadius
                        border.width: bodyField.activeFocus ? 1.5 : 1
                        border.color: bodyField.activeFocus ? Theme.gold : Theme.inputBorder
                    }
                }
            }
            Column {
                width: pageColumn.width
                spacing: 4
                AppTextField {
                    id: imageField
                    objectName: "notificationImageField"
                    width: pageColumn.width
                    label: "Image personnalisée (adresse HTTPS, facultatif)"
                    inputMethodHints: Qt.ImhUrlCharactersOnly
                }
                Text {
                    width: pageColumn.width
                    wrapMode: Text.WordWrap
                    text: "Sans image personnalisée, l’affiche du contenu sélectionné est utilisée."
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(12)
                    color: Theme.mutedText
                }
            }
            Text {
                text: "Film ou série mentionné (facultatif)"
                textFormat: Text.PlainText
                font: Theme.brandDisplayStyle(16)
                color: Theme.text
            }
            AppTextField {
                id: searchField
                objectName: "notificationSearchField"
                visible: !notifyState.hasSelection
                width: Math.min(400, pageColumn.width)
                hint: "Rechercher un titre déjà présent dans le catalogue…"
                leftPadding: 40
                onTextChanged: notifyState.searchChanged(text)
                AppIcon { name: "search"; size: 20; color: Theme.mutedText; x: 12; anchors.verticalCenter: parent.verticalCenter }
            }
            AppBusyIndicator {
                objectName: "notificationSearching"
                visible: !notifyState.hasSelection && (notifyState.results.loading || notifyState.results.refreshing)
                running: visible
                width: 16
                height: 16
                strokeWidth: 2
                color: Theme.gold
            }
            Column {
                visible: !notifyState.hasSelection && !(notifyState.results.loading || notifyState.results.refreshing)
                width: pageColumn.width
                spacing: 6
                Repeater {
                    model: notifyState.results
                    delegate: TvFocusable {
                        id: result
                        required property int index
                        required property var record
                        readonly property bool hasPoster: record.posterUrl !== undefined && record.posterUrl !== null && record.posterUrl !== ""
                        objectName: "notificationResult" + index
                        width: Math.min(400, pageColumn.width)
                        height: 56
                        showFocusRing: false
                        focusedScale: 1.0
                        onSelected: notifyState.select(index)
                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: result.active ? Theme.raised : Theme.surface
                            border.width: result.focused ? 2 : 0
                            border.color: Theme.gold
                        }
                        Rectangle {
                            id: smallPoster
                            x: 8
                            width: 32
                            height: 48
                            radius: 4
                            color: Theme.background
                            anchors.verticalCenter: parent.verticalCenter
                            NetworkImage {
                                visible: result.hasPoster
                                anchors.fill: parent
                                radius: 4
                                source: result.hasPoster ? result.record.posterUrl : ""
                            }
                        }
                        Column {
                            anchors.left: smallPoster.right
                            anchors.leftMargin: 10
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: result.record.title
                                textFormat: Text.PlainText
                                color: Theme.text
                            }
                            Text {
                                text: notifyState.typeLabel(result.record.type)
                                textFormat: Text.PlainText
                                font: Theme.bodyFont(12)
                                color: Theme.mutedText
                            }
                        }
                    }
                }
            }
            Rectangle {
                objectName: "notificationSelection"
                visible: notifyState.hasSelection
                width: Math.min(400, pageColumn.width)
                height: 70
                radius: 8
                color: Theme.surface
                Rectangle {
                    id: selectedPoster
                    x: 8
                    width: 36
                    height: 54
                    radius: 4
                    color: Theme.background
                    anchors.verticalCenter: parent.verticalCenter
                    NetworkImage {
                        visible: notifyState.selectedPoster !== ""
                        anchors.fill: parent
                        radius: 4
                        source: notifyState.selectedPoster
                    }
                }
                Column {
                    anchors.left: selectedPoster.right
                    anchors.leftMargin: 10
                    anchors.right: removeSelection.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        objectName: "notificationSelectedTitle"
                        width: parent.width
                        elide: Text.ElideRight
                        text: notifyState.selectedTitle
                        textFormat: Text.PlainText
                        color: Theme.text
                    }
                    Text {
                        text: notifyState.selectedType
                        textFormat: Text.PlainText
                        font: Theme.bodyFont(12)
                        color: Theme.mutedText
                    }
                }
                AppIconButton {
                    id: removeSelection
                    objectName: "notificationClearSelection"
                    iconName: "close"
                    toolTipText: "Retirer"
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: {
                        searchField.text = ""
                        notifyState.clearSelection()
                    }
                }
            }
            Text {
                objectName: "notificationMessage"
                visible: notifyState.message !== ""
                width: pageColumn.width
                wrapMode: Text.WordWrap
                text: notifyState.message
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.gold
            }
            AppButton {
                objectName: "notificationSendButton"
                text: "Publier dans la cloche et notifier les mobiles"
                iconName: notifyState.sending ? "" : "send"
                enabled: !notifyState.sending
                onClicked: notifyState.send(titleField.text, bodyField.text, imageField.text)
                AppBusyIndicator {
                    visible: notifyState.sending
                    running: visible
                    width: 16
                    height: 16
                    strokeWidth: 2
                    color: Theme.background
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
}
