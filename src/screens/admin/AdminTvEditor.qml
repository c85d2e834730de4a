import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The channel editor: seven fields and the source type. "Enregistrer"
// sends once the state accepted the fields; the editor closes when the server
// took the change, and a refusal shows in it with every field kept.
AppDialog {
    id: editor
    objectName: "channelEditor"

    property var panelState
    // The channel edited, by id ("" for a new one).
    property string channelId
    property string sourceType: "OFFICIAL"
    readonly property var sourceTypes: [
        { value: "OFFICIAL", label: "Service officiel" },
        { value: "HLS", label: "HLS / M3U8" },
        { value: "DASH", label: "DASH / MPD" }
    ]

    // A save of this opening was sent: the error line is its answer, shown
    // here (the panel's own line under the scrim keeps it to itself).
    property bool sent: false
    readonly property bool answersError: visible && sent && !!panelState && panelState.errorText !== ""

    function openFor(id) {
        const values = panelState.editorValues(id)
        sent = false
        channelId = id
        title = id === "" ? "Ajouter une chaîne" : "Modifier la chaîne"
        nameField.text = values.name
        numberField.text = values.number
        categoryField.text = values.category
        sourceType = values.sourceType
        urlField.text = values.sourceUrl
        // A long address shows from its start.
        urlField.cursorPosition = 0
        urlField.ensureVisible(0)
        logoField.text = values.logoUrl
        epgField.text = values.epgId
        rightsField.text = values.rightsNote
        open()
    }
    function typeLabel(value) {
        for (let i = 0; i < sourceTypes.length; ++i)
            if (sourceTypes[i].value === value)
                return sourceTypes[i].label
        return value
    }

    // Its own buttons: "Enregistrer" closes only once the server took the change.
    acceptText: ""
    cancelText: ""
    closePolicy: Popup.CloseOnEscape
    onOpened: nameField.forceActiveFocus()
    Connections {
        target: editor.panelState
        function onChannelSaved() { if (editor.opened) editor.close() }
    }

    // A refused save reads at the top of the form, in sight whatever field
    // the form was scrolled to.
    Text {
        id: errorLine
        objectName: "editorError"
        visible: editor.answersError
        width: Math.min(500, editor.availableWidth)
        wrapMode: Text.WordWrap
        text: editor.panelState ? editor.panelState.errorText : ""
        textFormat: Text.PlainText
        font: Theme.bodyFont(13)
        color: Theme.danger
    }
    Flickable {
        width: Math.min(500, editor.availableWidth)
        // The error line takes its room from the fields, so the dialog keeps its height.
        height: Math.min(fields.height, (editor.parent ? editor.parent.height : 700) - 220
            - (errorLine.visible ? errorLine.height + 12 : 0))
        contentHeight: fields.height
        clip: true
        Column {
            id: fields
            width: parent.width
            spacing: 8
            AppTextField { id: nameField; objectName: "editorName"; width: parent.width; label: "Nom" }
            AppTextField {
                id: numberField
                objectName: "editorNumber"
                width: parent.width
                label: "Numéro (facultatif)"
                inputMethodHints: Qt.ImhDigitsOnly
            }
            AppTextField { id: categoryField; objectName: "editorCategory"; width: parent.width; label: "Catégorie" }
            AppButton {
                id: typeButton
                objectName: "editorSourceType"
                variant: AppButton.Outlined
                iconName: "stream"
                text: "Type de source : " + editor.typeLabel(editor.sourceType)
                onClicked: typeMenu.openAt(typeButton)
            }
            AppTextField { id: urlField; objectName: "editorUrl"; width: parent.width; label: "URL HTTPS" }
            AppTextField { id: logoField; objectName: "editorLogo"; width: parent.width; label: "Logo HTTPS" }
            AppTextField { id: epgField; objectName: "editorEpg"; width: parent.width; label: "Identifiant EPG" }
            // Up to two lines, wrapped.
            Rectangle {
                width: parent.width
                height: 2 * rightsField.font.pixelSize * 1.4 + rightsField.topPadding + rightsField.bottomPadding
                radius: 8
                color: Theme.container
                border.width: rightsField.activeFocus ? 1.5 : 1
                border.color: rightsField.activeFocus ? Theme.gold : Theme.divider
                TextArea {
                    id: rightsField
                    objectName: "editorRights"
                    anchors.fill: parent
                    placeholderText: "Provenance / droits"
                    placeholderTextColor: Theme.mutedText
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    color: Theme.text
                    font: Theme.bodyLarge
                    activeFocusOnTab: true
                    padding: 12
                    background: null
                    Keys.onTabPressed: (event) => { nextItemInFocusChain().forceActiveFocus(Qt.TabFocusReason) }
                    Keys.onBacktabPressed: (event) => { nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason) }
                }
            }
        }
    }
    Row {
        anchors.right: parent ? parent.right : undefined
        spacing: 8
        AppButton {
            objectName: "editorCancel"
            variant: AppButton.Text
            text: "Annuler"
            onClicked: editor.reject()
        }
        AppButton {
            objectName: "editorSave"
            text: "Enregistrer"
            enabled: editor.panelState ? !editor.panelState.busy : false
            onClicked: editor.submit()
        }
    }

    AppMenu {
        id: typeMenu
        objectName: "sourceTypeMenu"
        width: 220
        AppMenuItem { objectName: "typeOFFICIAL"; text: "Service officiel"; menu: typeMenu; onTriggered: editor.sourceType = "OFFICIAL" }
        AppMenuItem { objectName: "typeHLS"; text: "HLS / M3U8"; menu: typeMenu; onTriggered: editor.sourceType = "HLS" }
        AppMenuItem { objectName: "typeDASH"; text: "DASH / MPD"; menu: typeMenu; onTriggered: editor.sourceType = "DASH" }
    }

    function submit() {
        const fieldsValue = {
            name: nameField.text, number: numberField.text, category: categoryField.text,
            sourceType: editor.sourceType, sourceUrl: urlField.text, logoUrl: logoField.text,
            epgId: epgField.text, rightsNote: rightsField.text
        }
        if (panelState.save(channelId, fieldsValue))
            sent = true
    }
}
