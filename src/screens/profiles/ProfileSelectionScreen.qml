import QtQuick
import Qt5Compat.GraphicalEffects
import QtQuick.Controls.Basic // qmllint disable unused-imports
import Velmora

// The page of "/profiles": "Qui regarde ?" with the master tile, the other
// profiles and the add tile; in edit mode tiles open the editor and carry a
// delete badge. The state decides; this file lays out and forwards input.
TvExitGuard {
    id: page
    objectName: "profilesPage"
    focus: true
    // Only the first page asks before leaving the program; pushed over
    // another page (managing profiles from the account menu), back pops.
    enabled: page.StackView.index < 1
    // The keyboard starts in the profiles (or on "Réessayer" when they failed),
    // never on "Déconnexion" below them.
    initialStop: profilesView

    property bool manage: false

    ProfileSelectionState {
        id: screenState
        manage: page.manage
    }

    // Home's effects made ready while a profile is chosen.
    HomeWarmUp {}

    // Manage mode is applied once, after the first frame.
    Timer {
        interval: 0
        running: page.manage
        onTriggered: screenState.applyManageMode()
    }

    function selectTile(profile) {
        if (screenState.editMode)
            openEditor(profile)
        else
            screenState.select(profile.id)
    }
    function openEditor(profile) {
        editorComponent.createObject(page, {
            profile: profile,
            agePolicySupported: screenState.agePolicySupported()
        }).open()
    }
    function openCreate() {
        editorComponent.createObject(page, {
            profile: null,
            agePolicySupported: screenState.agePolicySupported()
        }).open()
    }
    function askDelete(profile) {
        deleteDialog.profileId = profile.id
        deleteDialog.title = screenState.deleteTitle(profile.name)
        deleteDialog.open()
    }

    Component {
        id: editorComponent
        ProfileEditorDialog {
            id: editor
            onSaved: {
                const sent = editor.editedId === ""
                    ? screenState.createFrom(editor.editorState)
                    : screenState.saveEditFrom(editor.editedId, editor.editorState)
                // Refused before sending: the editor stays with what was typed.
                // Closed outside the key press that saved.
                if (sent)
                    Qt.callLater(editor.close)
            }
            onClosed: editor.destroy()
        }
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        property string profileId
        destructive: true
        acceptText: "Supprimer"
        background: Rectangle { color: Theme.surface; radius: Theme.dialogRadius }
        onAnswered: (confirmed) => {
            if (confirmed)
                screenState.remove(deleteDialog.profileId)
        }
    }

    // One profile: the avatar (gold frame while focused; the pointer only
    // scales the tile, so that one gold mark shows where Enter goes), its
    // name and, for the master, a shield; in edit mode a pencil and maybe a
    // delete badge.
    component ProfileTile: TvFocusable {
        id: tile
        required property var profile
        property bool deletable: false
        showFocusRing: false
        focusedScale: 1
        width: 96
        height: column.height
        onSelected: page.selectTile(tile.profile)

        Item {
            width: 96
            height: column.height
            scale: tile.active ? 1.08 : 1
            Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }

            Column {
                id: column
                width: 96
                spacing: 8
                Item {
                    width: 96
                    height: 80
                    RectangularGlow {
                        anchors.fill: frame
                        visible: tile.focused
                        glowRadius: 10
                        spread: 0.1
                        cornerRadius: 14 + glowRadius
                        color: Theme.withOpacity(Theme.gold, 0.5)
                    }
                    Rectangle {
                        id: frame
                        objectName: "avatarFrame"
                        anchors.centerIn: parent
                        width: 88
                        height: 88
                        radius: 14
                        color: "transparent"
                        border.width: 4
                        border.color: Theme.gold
                        visible: tile.focused
                    }
                    ProfileAvatar {
                        anchors.centerIn: parent
                        avatarKey: tile.profile.avatarKey
                        size: tile.focused ? 74 : 80
                    }
                    // A dark disc under the pencil keeps it readable on any
                    // avatar, the white icons included.
                    Rectangle {
                        objectName: "editPencil"
                        anchors.centerIn: parent
                        visible: screenState.editMode
                        width: 44
                        height: 44
                        radius: 22
                        color: Theme.withOpacity(Theme.black, 0.6)
                        border.width: 1
                        border.color: Theme.withOpacity(Theme.white, 0.35)
                        AppIcon {
                            anchors.centerIn: parent
                            name: "edit"
                            size: 24
                            color: Theme.white
                        }
                    }
                    // A stop of its own inside the tile: up from the tile reaches it.
                    Rectangle {
                        id: deleteBadge
                        objectName: "deleteBadge"
                        visible: screenState.editMode && tile.deletable
                        width: 24
                        height: 24
                        radius: 12
                        color: Theme.danger
                        x: parent.width / 2 + 40 - width + 6
                        y: -6
                        activeFocusOnTab: true
                        border.width: FocusMark.shown ? 2 : 0
                        border.color: Theme.white
                        scale: FocusMark.shown ? 1.25 : 1
                        KeyActivation {
                            onActivated: page.askDelete(tile.profile)
                        }
                        AppIcon {
                            anchors.centerIn: parent
                            name: "close"
                            size: 16
                            color: Theme.white
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: page.askDelete(tile.profile)
                        }
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4
                    Text {
                        objectName: "profileName"
                        width: Math.min(implicitWidth, 96 - (shield.visible ? shield.width + 4 : 0))
                        text: tile.profile.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.text
                        font: Theme.bodyMedium
                    }
                    AppIcon {
                        id: shield
                        objectName: "masterShield"
                        visible: tile.profile.isMaster
                        name: "shield"
                        size: 14
                        color: Theme.gold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            z: -1
            acceptedButtons: Qt.LeftButton
            onClicked: page.selectTile(tile.profile)
        }
    }

    component AddTile: TvFocusable {
        id: addTile
        objectName: "addProfileTile"
        showFocusRing: false
        focusedScale: 1
        width: 96
        height: addColumn.height
        onSelected: page.openCreate()

        Column {
            id: addColumn
            width: 96
            spacing: 8
            scale: addTile.active ? 1.08 : 1
            Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80
                height: 80
                radius: 14
                color: "transparent"
                border.width: addTile.focused ? 4 : 1.5
                border.color: addTile.focused ? Theme.gold : Theme.mutedText
                AppIcon {
                    anchors.centerIn: parent
                    name: "add"
                    size: 32
                    color: addTile.focused ? Theme.gold : Theme.mutedText
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Ajouter"
                textFormat: Text.PlainText
                color: Theme.text
                font: Theme.bodyMedium
            }
        }
        MouseArea {
            anchors.fill: parent
            z: -1
            onClicked: page.openCreate()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        readonly property real vertical: height >= 560 ? 24 : 12
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 2 * vertical)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: 16
            width: scroller.width - 32
            y: Math.max(scroller.vertical, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 24

            // The error replaces the tiles, a later failure's too; a reload
            // keeps them.
            AsyncListView {
                id: profilesView
                width: parent.width
                model: screenState.others
                name: "profiles"
                // The master is not among the others.
                hasData: screenState.master !== undefined
                errorReplacesData: true
                busyColor: Theme.gold

                Column {
                    width: parent.width
                    spacing: 24

                    // Welcome view.
                    Column {
                        objectName: "welcomeView"
                        width: parent.width
                        spacing: 24
                        visible: screenState.welcome
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Bienvenue"
                            textFormat: Text.PlainText
                            color: Theme.text
                            font: Theme.brandDisplayStyle(30)
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Crée ton profil principal pour commencer."
                            textFormat: Text.PlainText
                            color: Theme.mutedText
                            font: Theme.bodyLarge
                        }
                        Loader {
                            anchors.horizontalCenter: parent.horizontalCenter
                            active: parent.visible
                            sourceComponent: AddTile { autofocus: true }
                        }
                    }

                    // Choice view.
                    Column {
                        id: choiceView
                        objectName: "choiceView"
                        width: parent.width
                        spacing: 24
                        visible: !screenState.welcome && screenState.master !== undefined
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Qui regarde ?"
                            textFormat: Text.PlainText
                            color: Theme.text
                            font: Theme.brandDisplayStyle(30)
                        }
                        Loader {
                            id: masterLoader
                            anchors.horizontalCenter: parent.horizontalCenter
                            // Made again whenever the view comes back (a retry after a
                            // failure), so that the master takes the focus again.
                            active: choiceView.visible && screenState.master !== undefined
                                && screenState.master !== null
                            sourceComponent: ProfileTile {
                                objectName: "masterTile"
                                profile: screenState.master
                                autofocus: true
                            }
                        }
                        Flow {
                            id: othersRow
                            objectName: "othersRow"
                            // Centred: the row is as wide as its tiles, up to the page.
                            readonly property int perRow: Math.max(1, Math.floor((parent.width + 24) / 120))
                            readonly property int tiles: screenState.others.count + (screenState.showAddTile ? 1 : 0)
                            width: Math.min(parent.width, Math.min(perRow, tiles) * 120 - 24)
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 24
                            Repeater {
                                model: screenState.others
                                delegate: ProfileTile {
                                    required property int index
                                    required property var record
                                    objectName: "profileTile" + index
                                    profile: record
                                    deletable: true
                                }
                            }
                            Loader {
                                active: screenState.showAddTile
                                visible: active
                                sourceComponent: AddTile { }
                            }
                        }
                        Rectangle {
                            objectName: "editHint"
                            visible: screenState.editMode
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(560, parent.width)
                            height: hintRow.implicitHeight + 24
                            radius: 12
                            color: Theme.raised
                            Row {
                                id: hintRow
                                x: 12
                                y: 12
                                width: parent.width - 24
                                spacing: 10
                                AppIcon { id: pencil; name: "edit"; size: 20; color: Theme.gold }
                                Text {
                                    width: parent.width - pencil.width - 10
                                    text: "Sélectionne directement un profil pour modifier son nom, puis choisir sa nouvelle image et ses médiathèques."
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    color: Theme.text
                                    font: Theme.bodyMedium
                                }
                            }
                        }
                        AppButton {
                            objectName: "manageButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            variant: AppButton.Outlined
                            text: screenState.editMode ? "Terminé" : "Gérer les profils"
                            onClicked: screenState.toggleEditMode()
                        }
                    }
                }
            }

            AppButton {
                objectName: "logoutButton"
                anchors.horizontalCenter: parent.horizontalCenter
                // Whatever the list did, but while it first loads: a person
                // whose profiles fail to load can still sign out.
                visible: profilesView.shown !== AsyncList.Loading
                variant: AppButton.Text
                iconName: "logout"
                text: "Déconnexion"
                foregroundColor: focusMark ? look.foreground : Theme.danger
                onClicked: screenState.logout()
            }
        }
    }
}
