import QtQuick
import Velmora

// The libraries a profile may be kept from: one row per library, "Visible"
// or "Masquée"; the master profile sees them all.
Column {
    id: list
    required property ProfileEditorState editor
    readonly property RecordListModel libraries: editor.libraries
    spacing: 8

    Text {
        text: list.editor.isMaster ? "Médiathèques" : "Médiathèques à masquer pour ce profil"
        textFormat: Text.PlainText
        color: Theme.text
        font: Theme.bodyFont(16, 600)
    }
    Text {
        width: parent.width
        text: list.editor.isMaster ? "Le profil principal a accès à toutes les médiathèques."
            : "Laisse tout décoché pour donner accès à toutes les médiathèques."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.mutedText
        font: Theme.bodyMedium
    }
    AppBusyIndicator {
        visible: !list.editor.isMaster && list.libraries.loading
        running: visible
        color: Theme.gold
    }
    Text {
        objectName: "librariesMessage"
        width: parent.width
        visible: !list.editor.isMaster && (list.libraries.failed || list.libraries.empty)
        text: list.libraries.failed
            ? "Impossible de charger les médiathèques. Tu peux quand même valider le profil."
            : "Aucune médiathèque disponible."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.mutedText
        font: Theme.bodyMedium
    }
    Repeater {
        model: list.editor.isMaster ? null : list.libraries
        delegate: TvFocusable {
            id: row
            required property int index
            required property var record
            readonly property string libraryId: record.id
            readonly property bool hidden: list.editor.restrictedLibraryIds.indexOf(libraryId) >= 0
            objectName: "libraryRow" + index
            width: list.width
            height: 48
            showFocusRing: true
            focusedScale: 1.035
            onSelected: list.editor.toggleLibrary(row.libraryId)

            // White with its gold ring for the keyboard's focus only; the
            // pointer tints, so that one row shows where Enter goes.
            Rectangle {
                width: row.width
                height: row.height
                radius: 10
                color: row.focused ? Theme.white : Theme.libraryRow
                border.width: row.focused ? 2 : 1
                border.color: row.focused ? Theme.white : Theme.divider
                Behavior on color { ColorAnimation { duration: 120 } }
                Rectangle {
                    objectName: "hoverTint"
                    anchors.fill: parent
                    radius: parent.radius
                    visible: row.hovered && !row.focused
                    color: Theme.hoverTint
                }
                Row {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    width: parent.width - 28
                    AppIcon {
                        name: row.hidden ? "visibility_off" : "visibility"
                        size: 20
                        color: row.focused ? Theme.black : row.hidden ? Theme.danger : Theme.text
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "libraryName"
                        width: parent.width - 32 - stateLabel.width - 12
                        text: row.record.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: row.focused ? Theme.black : Theme.text
                        font: Theme.bodyFont(14, row.focused ? 700 : 400)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        id: stateLabel
                        objectName: "libraryState"
                        text: row.hidden ? "Masquée" : "Visible"
                        textFormat: Text.PlainText
                        color: row.focused ? Theme.textOnWhite : Theme.mutedText
                        font: Theme.bodySmall
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: list.editor.toggleLibrary(row.libraryId)
                }
            }
        }
    }
}
