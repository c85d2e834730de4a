import QtQuick
import Velmora

// The page of "/account": the top bar (back, title, sign-out), then the
// account's address and the "Déconnexion" button, or the load's error.
FocusRegion {
    id: page
    objectName: "accountScreen"
    focus: true
    handlesBack: true
    onBack: screenState.back()
    // The keyboard starts on the way back: both other buttons sign out, and
    // a stray Enter must not.
    initialStop: bar.backButton

    AccountState {
        id: screenState
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Mon compte"
        showBack: true
        onBackRequested: screenState.back()
        background: Rectangle { color: Theme.background }

        AccountPanelButton { }
        AppIconButton {
            objectName: "topLogoutButton"
            iconName: "logout"
            toolTipText: "Se déconnecter"
            onClicked: screenState.logout()
        }
    }

    AppBusyIndicator {
        objectName: "accountLoading"
        anchors.centerIn: parent
        visible: screenState.account.loading
        running: visible
        color: Theme.gold
    }

    Flickable {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !screenState.account.loading
        contentHeight: column.implicitHeight + 2 * column.margin
        clip: true

        Column {
            id: column
            readonly property int margin: screenState.columnMargin(body.height)
            width: Math.min(420, body.width - 2 * margin)
            x: (body.width - width) / 2
            y: margin
            spacing: 16

            Text {
                objectName: "accountEmail"
                visible: screenState.hasAccount
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screenState.email
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Theme.text
                font: Theme.bodyFont(16, 600)
            }
            AppButton {
                objectName: "logoutButton"
                visible: screenState.hasAccount
                anchors.horizontalCenter: parent.horizontalCenter
                variant: AppButton.Outlined
                iconName: "logout"
                text: "Déconnexion"
                foregroundColor: Theme.danger
                borderColor: Theme.danger
                onClicked: screenState.logout()
            }
            Text {
                objectName: "accountError"
                visible: screenState.account.errorText !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screenState.account.errorText
                textFormat: Text.PlainText
                color: Theme.danger
                font: Theme.bodyFont(13)
            }
        }
    }
}
