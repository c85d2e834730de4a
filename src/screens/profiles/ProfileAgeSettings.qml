import QtQuick
import Velmora

// The age-limit picker: six option tiles and the unrated-content switch.
Column {
    id: settings
    required property ProfileEditorState editor
    spacing: 12

    Text {
        text: "Âge des contenus autorisés"
        textFormat: Text.PlainText
        color: Theme.text
        font: Theme.bodyFont(18, 700)
    }
    Text {
        width: parent.width
        text: "Autorise les contenus classés à cet âge ou en dessous. Les épisodes suivent la classification de leur série."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.mutedText
        font: Theme.bodyMedium
    }
    Flow {
        width: parent.width
        spacing: 12
        Repeater {
            model: settings.editor.ageOptions
            delegate: TvFocusable {
                id: option
                required property var modelData
                required property int index
                // Re-read whenever the age changes.
                readonly property bool chosen: settings.editor.maxContentAge,
                    settings.editor.isChosenAge(modelData.value)
                objectName: "ageOption" + index
                showFocusRing: false
                focusedScale: 1.035
                width: Math.max(90, Math.min(180, (settings.width - 24) / 3))
                height: Math.max(60, label.implicitHeight + 16)
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checked: chosen
                onSelected: settings.editor.chooseAge(modelData.value)

                // White for the keyboard's focus only; the pointer tints, so
                // that one option shows where Enter goes.
                Rectangle {
                    width: option.width
                    height: option.height
                    radius: 10
                    color: option.focused ? Theme.white : option.chosen ? Theme.optionChosen : Theme.profileTile
                    border.width: option.chosen ? 2 : 1
                    border.color: option.chosen ? Theme.focusRing : Theme.withOpacity(Theme.white, 0.12)
                    Rectangle {
                        objectName: "hoverTint"
                        anchors.fill: parent
                        radius: parent.radius
                        visible: option.hovered && !option.focused
                        color: Theme.hoverTint
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        AppIcon {
                            visible: option.chosen
                            name: "check"
                            size: 18
                            color: option.focused ? Theme.black : Theme.white
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            id: label
                            objectName: "ageLabel"
                            text: option.modelData.label
                            textFormat: Text.PlainText
                            color: option.focused ? Theme.black : Theme.white
                            font: Theme.bodyFont(14, 600)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: settings.editor.chooseAge(option.modelData.value)
                    }
                }
            }
        }
    }
    TvFocusable {
        id: unrated
        objectName: "unratedSwitch"
        width: parent.width
        height: unratedRow.implicitHeight + 12
        onSelected: settings.editor.setAllowUnrated(!settings.editor.allowUnratedContent)
        Row {
            id: unratedRow
            y: 6
            spacing: 12
            width: parent.width
            Rectangle {
                objectName: "unratedBox"
                width: 20
                height: 20
                radius: 4
                anchors.verticalCenter: parent.verticalCenter
                color: settings.editor.allowUnratedContent ? Theme.gold : "transparent"
                border.width: 2
                border.color: settings.editor.allowUnratedContent ? Theme.gold : Theme.mutedText
                AppIcon {
                    anchors.centerIn: parent
                    visible: settings.editor.allowUnratedContent
                    name: "check"
                    size: 16
                    color: Theme.black
                }
            }
            Column {
                width: parent.width - 32
                Text {
                    text: "Autoriser les contenus non classés"
                    textFormat: Text.PlainText
                    color: Theme.text
                    font: Theme.bodyLarge
                }
                Text {
                    width: parent.width
                    text: "Une classification absente ou inconnue ne signifie pas « tous publics »."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.mutedText
                    font: Theme.bodySmall
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: settings.editor.setAllowUnrated(!settings.editor.allowUnratedContent)
        }
    }
}
