import QtQuick
import Velmora

// The console's "Chaînes TV" section: the HD review card, the strict import
// switch, the filters and one card per channel, through the placeholder of
// the channels' load; the dialogs of the editor, the delete, the import and
// the activation. The state decides.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    TvPanelState {
        id: tvState
        onImportReady: (count, preview) => {
            importDialog.count = count
            importDialog.preview = preview
            rightsField.text = ""
            importDialog.open()
        }
        onActivationReady: (count) => {
            activationDialog.count = count
            confirmBox.checked = false
            activationDialog.open()
        }
    }

    readonly property var qualities: ["Toutes", "720p à 1800p", "1080p à 1800p", "Non renseignée"]

    // The first load's spinner, or its failure with "Réessayer"; once the
    // channels came, a reload keeps them shown (a failed one says so in the
    // error line) and the dialogs over them open.
    AsyncListView {
        anchors.fill: parent
        model: tvState.channels
        name: "channels"

        Flickable {
            id: flick
            anchors.fill: parent
            contentHeight: content.height + 40
            clip: true

            Column {
                id: content
                x: 20
                y: 20
                width: flick.width - 40
                spacing: 0

                Flow {
                    width: parent.width
                    spacing: 12
                    Text {
                        objectName: "tvHeading"
                        text: "Chaînes TV"
                        textFormat: Text.PlainText
                        // The heading every other section has.
                        font: Theme.brandDisplayStyle(22)
                        color: Theme.text
                    }
                    AppButton {
                        objectName: "addChannelButton"
                        iconName: "add"
                        text: "Ajouter"
                        enabled: !tvState.busy
                        onClicked: editor.openFor("")
                    }
                    AppButton {
                        objectName: "importButton"
                        variant: AppButton.Outlined
                        iconName: "playlist_add"
                        text: "Importer M3U"
                        enabled: !tvState.busy
                        onClicked: tvState.importM3u()
                    }
                    AppIconButton {
                        objectName: "reloadButton"
                        iconName: "refresh"
                        toolTipText: "Actualiser"
                        enabled: !(tvState.busy || tvState.channels.loading || tvState.channels.refreshing)
                        onClicked: tvState.reload()
                    }
                }
                Item { width: 1; height: 12 }

                Rectangle {
                    width: parent.width
                    height: review.height + 32
                    radius: 8
                    color: Theme.surface
                    Column {
                        id: review
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 8
                        Text {
                            text: "Révision HD et classement TV"
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(18, 700)
                            color: Theme.text
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: "Chargez le rapport JSON du VPS. Aucune activation automatique."
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(13)
                            color: Theme.mutedText
                        }
                        AppButton {
                            objectName: "loadReportButton"
                            variant: AppButton.Outlined
                            iconName: "upload_file"
                            text: "Charger rapport HD JSON"
                            enabled: !tvState.busy
                            onClicked: tvState.loadHdReview()
                        }
                        AppButton {
                            objectName: "activateButton"
                            visible: tvState.hasReview
                            iconName: "check"
                            text: "Activer les chaînes HD validées (" + tvState.activatableCount + ")"
                            enabled: !tvState.busy && tvState.activatableCount > 0
                            onClicked: tvState.activateReviewedHd()
                        }
                        Text {
                            objectName: "reviewSummary"
                            visible: tvState.hasReview
                            text: tvState.reviewSummary
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(13)
                            color: Theme.text
                        }
                        AppButton {
                            id: reviewFilter
                            objectName: "reviewFilter"
                            visible: tvState.hasReview
                            variant: AppButton.Outlined
                            iconName: "filter_list"
                            text: tvState.reviewCategory
                            onClicked: reviewMenu.openAt(reviewFilter)
                        }
                        ListView {
                            objectName: "reviewList"
                            visible: tvState.hasReview
                            width: parent.width
                            height: Math.min(360, contentHeight)
                            clip: true
                            keyNavigationEnabled: false
                            currentIndex: -1
                            model: tvState.visibleReview
                            delegate: Item {
                                id: reviewRow
                                required property var record
                                required property int index
                                width: ListView.view.width
                                height: 48
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width - 140
                                    Text {
                                        width: parent.width
                                        elide: Text.ElideRight
                                        text: reviewRow.record.title
                                        textFormat: Text.PlainText
                                        font: Theme.bodyFont(14, 600)
                                        color: Theme.text
                                    }
                                    Text {
                                        width: parent.width
                                        elide: Text.ElideRight
                                        text: reviewRow.record.subtitle
                                        textFormat: Text.PlainText
                                        font: Theme.bodyFont(12)
                                        color: Theme.mutedText
                                    }
                                }
                                AppButton {
                                    objectName: "reviewAction" + reviewRow.index
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    variant: AppButton.Text
                                    text: reviewRow.record.action
                                    enabled: reviewRow.record.action === "Classer" && !tvState.busy
                                    onClicked: classifyDialog.openFor(reviewRow.record.id)
                                }
                            }
                        }
                    }
                }
                Item { width: 1; height: 12 }

                Item {
                    width: parent.width
                    height: Math.max(strictText.height, strictSwitch.height) + 8
                    Column {
                        id: strictText
                        width: parent.width - 60
                        Text {
                            text: "Import strict : français et 720p minimum"
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(15, 600)
                            color: Theme.text
                        }
                        Text {
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: "Exige une indication FR et une résolution 720p ou plus dans le nom. Les flux sans indication sont exclus, même s’ils sont compatibles."
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(12)
                            color: Theme.mutedText
                        }
                    }
                    AdminSwitch {
                        id: strictSwitch
                        objectName: "strictSwitch"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checked: tvState.strictImport
                        enabled: !tvState.busy
                        onToggled: (on) => tvState.strictImport = on
                    }
                }
                Item { width: 1; height: 12 }
                Text {
                    objectName: "countLine"
                    text: tvState.countLine
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(14)
                    color: Theme.text
                }
                Item { width: 1; height: 12 }
                Flow {
                    width: parent.width
                    spacing: 12
                    AppTextField {
                        objectName: "channelSearch"
                        width: 250
                        label: "Rechercher une chaîne"
                        onTextChanged: tvState.setSearchText(text)
                    }
                    AppButton {
                        id: qualityButton
                        objectName: "qualityFilter"
                        variant: AppButton.Outlined
                        iconName: "high_quality"
                        text: tvState.qualityFilter
                        onClicked: qualityMenu.openAt(qualityButton)
                    }
                    AppChip {
                        objectName: "frenchChip"
                        text: "Mention FR / France"
                        checkable: false
                        selected: tvState.frenchFilter
                        onClicked: tvState.frenchFilter = !tvState.frenchFilter
                    }
                    Text {
                        objectName: "visibleCount"
                        height: 40
                        verticalAlignment: Text.AlignVCenter
                        text: tvState.visibleChannels.count + " affichées"
                        textFormat: Text.PlainText
                        font: Theme.bodyFont(13)
                        color: Theme.mutedText
                    }
                }
                Item { width: 1; height: 12 }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Qualité indiquée dans le nom uniquement ; FR / France est un indice, pas une vérification du pays."
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(12)
                    color: Theme.withOpacity(Theme.white, 0.7)
                }
                AppProgressBar {
                    objectName: "busyBar"
                    visible: tvState.busy
                    width: parent.width
                    indeterminate: true
                }
                Text {
                    objectName: "statusText"
                    visible: tvState.statusText !== ""
                    width: parent.width
                    padding: 12
                    wrapMode: Text.WordWrap
                    text: tvState.statusText
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(13)
                    color: Theme.text
                }
                TextEdit {
                    objectName: "errorText"
                    // The editor shows its own save's refusal.
                    visible: text !== "" && !editor.answersError
                    width: parent.width
                    padding: 12
                    readOnly: true
                    selectByMouse: true
                    wrapMode: Text.WordWrap
                    // A change's failure, else a failed reload's over the rows shown.
                    text: tvState.errorText !== "" ? tvState.errorText : tvState.channels.errorText
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(13)
                    color: Theme.danger
                }
                Repeater {
                    model: tvState.visibleChannels
                    delegate: Rectangle {
                        id: card
                        required property var record
                        required property int index
                        objectName: "channelCard" + index
                        width: content.width
                        height: 64
                        radius: 8
                        color: Theme.surface
                        AppIcon {
                            x: 16
                            name: "live_tv"
                            size: 22
                            color: Theme.mutedText
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Column {
                            x: 52
                            width: parent.width - 52 - 160
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: card.record.title
                                textFormat: Text.PlainText
                                font: Theme.bodyFont(15, 600)
                                color: Theme.text
                            }
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: card.record.subtitle
                                textFormat: Text.PlainText
                                font: Theme.bodyFont(12)
                                color: Theme.mutedText
                            }
                        }
                        Row {
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            AdminSwitch {
                                objectName: "channelSwitch" + card.index
                                anchors.verticalCenter: parent.verticalCenter
                                checked: card.record.isActive
                                enabled: !tvState.busy
                                onToggled: (on) => tvState.setActive(card.record.id, on)
                            }
                            AppIconButton {
                                objectName: "editChannel" + card.index
                                iconName: "edit"
                                toolTipText: "Modifier"
                                enabled: !tvState.busy
                                onClicked: editor.openFor(card.record.id)
                            }
                            AppIconButton {
                                objectName: "deleteChannel" + card.index
                                iconName: "delete"
                                toolTipText: "Supprimer"
                                enabled: !tvState.busy
                                onClicked: {
                                    deleteDialog.channelId = card.record.id
                                    deleteDialog.message = "Supprimer " + card.record.title + " et ses programmes TV ?"
                                    deleteDialog.open()
                                }
                            }
                        }
                    }
                }
                Text {
                    objectName: "noChannels"
                    visible: tvState.channelCount === 0 && !tvState.busy
                    width: parent.width
                    padding: 32
                    horizontalAlignment: Text.AlignHCenter
                    text: "Aucune chaîne enregistrée."
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(14)
                    color: Theme.mutedText
                }
            }
        }

    }

    AppMenu {
        id: qualityMenu
        objectName: "qualityMenu"
        width: 220
        Repeater {
            model: panel.qualities
            delegate: AppMenuItem {
                required property string modelData
                objectName: "quality_" + modelData
                text: modelData
                menu: qualityMenu
                onTriggered: tvState.qualityFilter = modelData
            }
        }
    }
    AppMenu {
        id: reviewMenu
        objectName: "reviewMenu"
        width: 220
        Repeater {
            model: tvState.reviewCategories
            delegate: AppMenuItem {
                required property string modelData
                text: modelData
                menu: reviewMenu
                onTriggered: tvState.reviewCategory = modelData
            }
        }
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        // The channel it names, by id: a reload meanwhile reorders the rows.
        property string channelId
        title: "Supprimer la chaîne ?"
        acceptText: "Supprimer"
        acceptVariant: AppButton.Filled
        destructive: true
        onAnswered: (confirmed) => { if (confirmed) tvState.remove(channelId) }
    }

    AdminTvEditor {
        id: editor
        panelState: tvState
    }

    AppDialog {
        id: classifyDialog
        objectName: "classifyDialog"
        property string entryId
        function openFor(id) {
            const prompt = tvState.classifyPrompt(id)
            if (!prompt.title)
                return
            entryId = id
            title = prompt.title
            message = prompt.text
            open()
        }
        acceptText: ""
        Column {
            width: parent ? parent.width : 400
            Repeater {
                model: tvState.classifyCategories
                delegate: AppButton {
                    required property string modelData
                    required property int index
                    objectName: "classifyOption" + index
                    variant: AppButton.Text
                    text: modelData
                    onClicked: {
                        const chosen = modelData
                        classifyDialog.close()
                        tvState.classify(classifyDialog.entryId, chosen)
                    }
                }
            }
        }
    }

    AppDialog {
        id: importDialog
        objectName: "importDialog"
        property int count: 0
        property string preview
        title: "Importer " + count + " chaînes inactives ?"
        acceptText: "Importer"
        acceptVariant: AppButton.Filled
        onOpened: rightsField.forceActiveFocus()
        Column {
            width: Math.min(500, parent ? parent.width : 500)
            spacing: 0
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: importDialog.preview
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.text
            }
            Item { width: 1; height: 12 }
            AppTextField {
                id: rightsField
                objectName: "rightsField"
                width: parent.width
                label: "Provenance / autorisation des flux"
            }
            Text {
                text: "Obligatoire pour les flux HLS/DASH"
                textFormat: Text.PlainText
                font: Theme.bodyFont(12)
                color: Theme.mutedText
            }
        }
        Binding {
            target: importDialog.acceptButton
            property: "enabled"
            value: rightsField.text.trim() !== ""
        }
        // It closes on the press and the import runs on: "Importer M3U", which
        // gets the focus back, takes no Enter from that press, nor just after
        // the import answered, so a double press opens no second file dialog.
        property bool importing: false
        onAnswered: (confirmed) => {
            const note = rightsField.text
            rightsField.text = ""
            if (confirmed) {
                tvState.confirmImport(note)
                importing = tvState.busy
            }
        }
        Connections {
            target: tvState
            function onBusyChanged() {
                if (tvState.busy || !importDialog.importing)
                    return
                importDialog.importing = false
                importDialog.settleOpener()
            }
        }
    }

    AppDialog {
        id: activationDialog
        objectName: "activationDialog"
        property int count: 0
        title: "Activer les chaînes HD validées ?"
        acceptText: "Activer " + count + " chaînes"
        acceptVariant: AppButton.Filled
        Column {
            width: Math.min(480, parent ? parent.width : 480)
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: activationDialog.count + " chaînes inactives seront activées. Les démonstrations sont exclues."
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.text
            }
            Item { width: 1; height: 12 }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Le rapport technique ne prouve ni la lecture réelle ni les droits de diffusion."
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.text
            }
            AppCheckBox {
                id: confirmBox
                objectName: "activationConfirmBox"
                width: parent.width
                wrap: true
                text: "Je confirme avoir vérifié les autorisations de diffusion de toutes les chaînes concernées."
                font: Theme.bodyFont(13)
            }
        }
        Binding {
            target: activationDialog.acceptButton
            property: "enabled"
            value: confirmBox.checked
        }
        onAnswered: (confirmed) => { if (confirmed) tvState.confirmActivation() }
    }
}
