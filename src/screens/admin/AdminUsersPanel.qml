import QtQuick
import Velmora

// The console's "Utilisateurs" section: the portal's users, searched by
// e-mail (Enter), with a password reset and a role change per row.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    UsersPanelState {
        id: usersState
    }

    Column {
        id: content
        x: 24
        y: 24
        width: panel.width - 48
        spacing: 16
        Text {
            text: "Utilisateurs"
            textFormat: Text.PlainText
            font: Theme.brandDisplayStyle(22)
            color: Theme.text
        }
        AppTextField {
            id: searchField
            objectName: "userSearchField"
            width: Math.min(320, content.width)
            hint: "Rechercher par email…"
            leftPadding: 40
            onAccepted: usersState.search(text)
            AppIcon { name: "search"; size: 20; color: Theme.mutedText; x: 12; anchors.verticalCenter: parent.verticalCenter }
        }
        Text {
            objectName: "usersError"
            visible: usersState.users.errorText !== ""
            text: usersState.users.errorText
            textFormat: Text.PlainText
            color: Theme.danger
        }
        AppBusyIndicator {
            objectName: "usersLoading"
            visible: usersState.users.errorText === "" && usersState.users.loading
            running: visible
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }

    ListView {
        id: list
        objectName: "usersList"
        visible: usersState.users.errorText === "" && !usersState.users.loading
        anchors.top: content.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        x: 24
        width: panel.width - 48
        clip: true
        model: usersState.users
        keyNavigationEnabled: false
        currentIndex: -1
        delegate: Item {
            id: row
            required property int index
            required property string email
            required property string role
            required property var record
            readonly property bool busy: usersState.busyUser !== "" && usersState.busyUser === record.id
            objectName: "userRow" + index
            width: list.width
            height: 56
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: row.email
                    textFormat: Text.PlainText
                    color: Theme.text
                }
                Text {
                    objectName: "userRole"
                    text: usersState.roleLabel(row.role)
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(12)
                    color: Theme.mutedText
                }
            }
            AppBusyIndicator {
                objectName: "userBusy" + row.index
                visible: row.busy
                running: visible
                width: 16
                height: 16
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            AppIconButton {
                id: rowMenuButton
                objectName: "userMenuButton" + row.index
                // Hidden but kept while the user is under action, so the keyboard focus stays here;
                // one user at a time: every row's menu waits for the action's end.
                opacity: row.busy ? 0 : 1
                enabled: usersState.busyUser === ""
                iconName: "more_vert"
                iconColor: Theme.mutedText
                toolTipText: "Actions"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                onClicked: rowMenu.openAt(rowMenuButton)
            }
            AppDivider { width: parent.width; anchors.bottom: parent.bottom }
            AppMenu {
                id: rowMenu
                width: 300
                AppMenuItem {
                    objectName: "userReset"
                    text: "Réinitialiser le mot de passe"
                    menu: rowMenu
                    onTriggered: usersState.resetPassword(row.record.id)
                }
                AppMenuItem {
                    objectName: "userRoleChange"
                    text: "Changer le rôle"
                    menu: rowMenu
                    onTriggered: roleDialog.ask(row.record.id, row.email, row.role)
                }
            }
        }
    }

    // "Rôle de <email>": one option per role, the current one in gold. It
    // holds the user's id, so a reload meanwhile changes the user it names.
    AppDialog {
        id: roleDialog
        objectName: "roleDialog"
        property string userId
        property string current
        acceptText: ""
        background: Rectangle { color: Theme.surface; radius: Theme.dialogRadius }
        function ask(id, email, role) {
            userId = id
            current = role
            title = "Rôle de " + email
            open()
        }
        onOpened: roleOptions.itemAt(0).forceActiveFocus()
        Repeater {
            id: roleOptions
            model: ["USER", "SUPPORT", "ADMIN"]
            delegate: TvFocusable {
                id: option
                required property string modelData
                required property int index
                objectName: "roleOption" + modelData
                width: 280
                height: 40
                showFocusRing: false
                focusedScale: 1.0
                onSelected: {
                    const chosen = modelData
                    roleDialog.close()
                    usersState.changeRole(roleDialog.userId, chosen, searchField.text)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: option.active ? Theme.raised : "transparent"
                    border.width: option.focused ? 2 : 0
                    border.color: Theme.gold
                }
                Text {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: usersState.roleLabel(option.modelData)
                    textFormat: Text.PlainText
                    color: option.modelData === roleDialog.current ? Theme.gold : Theme.text
                    font.weight: option.modelData === roleDialog.current ? Font.DemiBold : Font.Normal
                }
            }
        }
    }
}
