import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The channel editor: seven fields and the source type. "Enregistrer"
// closes only once the state accepted the fields.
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

    function openFor(id) {
        const values = panelState.editorValues(id)
        channelId = id
        title = id === "" ? "Ajouter une chaîne" : "Modifier la chaîne"
        nameField.text = values.name
        numberField.text = values.number
        categoryField.text = values.category
        sourceType = values.sourceType
        urlField.text = values.sourceUrl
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

    // Its own buttons: "Enregistrer" closes only once the fields pass.
    acceptText: ""
    cancelText: ""
    closePolicy: Popup.CloseOnEscape
    onOpened: nameField.forceActiveFocus()

    Flickable {
        width: Math.min(500, editor.availableWidth)
        height: Math.min(fields.height, (editor.parent ? editor.parent.height : 700) - 220)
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
            AppTextField { id: rightsField; objectName: "editorRights"; width: parent.width; label: "Provenance / droits" }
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
            onClicked: if (editor.submit()) editor.close()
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
        return panelState.save(channelId, fieldsValue)
    }
}
