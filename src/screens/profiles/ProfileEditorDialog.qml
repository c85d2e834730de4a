import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The profile editor in three steps: the name, the avatar, what the profile
// may watch. It sends nothing: saved(result) hands the choices to the page,
// which closes it once they went out;
// "Annuler", Escape or a click outside close it without a result.
AppDialog {
    id: dialog
    objectName: "profileEditor"

    property var profile: null
    property bool agePolicySupported: false
    readonly property string editedId: profile ? profile.id : ""
    readonly property alias editorState: editorState

    // The result is read from editorState.
    signal saved()

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(720, (parent ? parent.width : 760) - 48)
    // One size for every step: the dialog does not jump between them.
    height: Math.min(620, (parent ? parent.height : 660) - 48)
    background: Rectangle { color: Theme.surface; radius: 14 }
    title: editorState.title
    cancelButton.objectName: "editorCancel"
    acceptText: editorState.primaryText
    acceptVariant: AppButton.Filled
    acceptCloses: false
    acceptButton.objectName: "editorPrimary"
    onAcceptRequested: editorState.step === 2 ? editorState.save() : editorState.next()
    middleButtons: AppButton {
        objectName: "editorBack"
        visible: editorState.step >= 1
        variant: AppButton.Outlined
        text: "Retour"
        onClicked: editorState.previous()
    }

    ProfileEditorState {
        id: editorState
        profile: dialog.profile
        agePolicySupported: dialog.agePolicySupported
        // The page closes the dialog once the request went out.
        onFinished: dialog.saved()
        onStepChanged: {
            fade.restart()
            Qt.callLater(dialog.focusStep)
        }
    }

    // Each step shows where Enter goes, however it was reached (a click on
    // "Suivant" included), as the dialog's opening does.
    function focusStep() {
        FocusMark.countAsKeyboardInput()
        const target = editorState.step === 0 ? nameField : dialog.acceptButton
        // The button just clicked holds the focus already: taken again, it shows the mark.
        if (target.activeFocus)
            target.focus = false
        target.forceActiveFocus()
    }
    onOpened: nameField.forceActiveFocus()

    Text {
        objectName: "stepCaption"
        width: parent ? parent.width : 0
        text: editorState.caption
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.mutedText
        font: Theme.bodyMedium
    }

    Item {
        id: stepView
        width: parent ? parent.width : 0
        implicitHeight: editorState.step === 0 ? nameStep.implicitHeight
            : editorState.step === 1 ? avatarStep.implicitHeight : accessStep.implicitHeight

        // The new step fades in over 180 ms.
        NumberAnimation on opacity {
            id: fade
            from: 0
            to: 1
            duration: 180
            running: false
        }

        // Step 0: the name.
        Column {
            id: nameStep
            width: parent.width
            spacing: 12
            visible: editorState.step === 0
            Text {
                text: "Comment veux-tu appeler ce profil ?"
                textFormat: Text.PlainText
                color: Theme.text
                font: Theme.bodyFont(16, 600)
            }
            AppTextField {
                id: nameField
                objectName: "nameField"
                width: parent.width
                label: "Pseudo"
                maximumLength: 30
                text: editorState.name
                onTextEdited: editorState.name = text
                Keys.onReturnPressed: editorState.next()
                Keys.onEnterPressed: editorState.next()
            }
            Row {
                width: parent.width
                Text {
                    objectName: "nameError"
                    width: parent.width - counter.width
                    text: editorState.nameError
                    textFormat: Text.PlainText
                    color: Theme.danger
                    font: Theme.bodySmall
                }
                Text {
                    id: counter
                    text: nameField.text.length + "/30"
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                    font: Theme.bodySmall
                }
            }
        }

        // Step 1: the avatar.
        Column {
            id: avatarStep
            width: parent.width
            spacing: 8
            visible: editorState.step === 1
            readonly property RecordListModel choices: editorState.avatarChoices
            Text {
                text: "Choisis ton avatar"
                textFormat: Text.PlainText
                color: Theme.text
                font: Theme.bodyFont(16, 600)
            }
            Text {
                width: parent.width
                text: "Les images viennent de ton catalogue Velmora et se renouvellent avec tes films et séries."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.mutedText
                font: Theme.bodyMedium
            }
            AppBusyIndicator {
                visible: avatarStep.choices.loading
                running: visible
                color: Theme.gold
            }
            Text {
                objectName: "avatarsMessage"
                width: parent.width
                visible: avatarStep.choices.failed || avatarStep.choices.empty
                text: avatarStep.choices.failed
                    ? "Impossible de charger les avatars du catalogue pour le moment."
                    : "Ajoute des affiches ou des métadonnées de casting au catalogue pour obtenir des avatars."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.mutedText
                font: Theme.bodyMedium
            }
            Repeater {
                model: ["Films", "Séries", "Jeunesse", "Personnages"]
                delegate: Column {
                    id: section
                    required property string modelData
                    width: avatarStep.width
                    spacing: 8
                    bottomPadding: 18
                    visible: avatarStep.choices.count >= 0
                        && editorState.hasChoicesIn(section.modelData)
                    Text {
                        text: section.modelData
                        textFormat: Text.PlainText
                        color: Theme.text
                        font: Theme.bodyFont(15, 700)
                    }
                    Flow {
                        id: groupRow
                        width: parent.width
                        spacing: 12
                        Repeater {
                            model: avatarStep.choices
                            delegate: TvFocusable {
                                id: choice
                                required property int index
                                required property string key
                                required property string label
                                required property string group
                                readonly property bool mine: group === section.modelData
                                objectName: mine ? "avatarChoice" + index : ""
                                visible: mine
                                width: mine ? 76 : 0
                                height: mine ? 76 : 0
                                showFocusRing: false
                                focusedScale: 1
                                activeFocusOnTab: mine
                                onSelected: editorState.chooseAvatar(key)
                                Item {
                                    width: 76
                                    height: 76
                                    scale: choice.active ? 1.1 : 1
                                    Behavior on scale { NumberAnimation { duration: 120 } }
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 14
                                        color: "transparent"
                                        border.color: Theme.gold
                                        border.width: choice.focused ? 4
                                            : choice.key === editorState.avatarKey ? 3 : 0
                                    }
                                    ProfileAvatar {
                                        anchors.centerIn: parent
                                        avatarKey: choice.key
                                        size: 62
                                    }
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    z: -1
                                    onClicked: editorState.chooseAvatar(choice.key)
                                }
                                AppToolTip {
                                    visible: choice.hovered && choice.label !== ""
                                    text: choice.label
                                }
                            }
                        }
                    }
                }
            }
        }

        // Step 2: what the profile may watch.
        Column {
            id: accessStep
            width: parent.width
            spacing: 16
            visible: editorState.step === 2
            Text {
                width: parent.width
                visible: !editorState.agePolicySupported
                text: "Le filtrage par âge nécessite une mise à jour du serveur. Les restrictions de médiathèques restent disponibles."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.mutedText
                font: Theme.bodyMedium
            }
            ProfileAgeSettings {
                width: parent.width
                visible: editorState.agePolicySupported
                editor: editorState
            }
            AppButton {
                objectName: "advancedButton"
                visible: editorState.agePolicySupported && !editorState.isMaster
                variant: AppButton.Text
                iconName: editorState.advancedOpen ? "expand_less" : "expand_more"
                text: editorState.advancedLabel
                onClicked: editorState.toggleAdvanced()
            }
            ProfileLibraryList {
                width: parent.width
                visible: !editorState.agePolicySupported
                    || (editorState.advancedOpen && !editorState.isMaster)
                editor: editorState
            }
        }
    }
}
