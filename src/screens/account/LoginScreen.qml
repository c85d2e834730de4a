import QtQuick
import Velmora

// The page of "/login": the logo, the form of the current mode (password, or
// e-mailed code), the recent addresses under the e-mail field, the messages,
// and the mode and registration buttons. The state decides; this file lays
// out and forwards input.
TvExitGuard {
    id: page

    // No field takes the focus when the page opens: the page holds it, and
    // Tab leads to the e-mail field. Coming back on top restores the last stop.
    property bool opened: false
    initialStop: page
    objectName: "loginScreen"

    // The field after the address: the password, or in code mode the code
    // (the main button before a code was sent).
    function focusAfterEmail() {
        if (!screenState.codeMode)
            passwordField.forceActiveFocus()
        else if (screenState.codeSent)
            codeField.forceActiveFocus()
        else
            mainButton.forceActiveFocus()
    }
    onOnTopChanged: {
        if (onTop && !opened) {
            opened = true
            page.forceActiveFocus()
        }
    }

    LoginState {
        id: screenState
        onFocusEmailRequested: emailField.forceActiveFocus()
        onFocusPasswordRequested: page.focusAfterEmail()
        onEmailCaretToEnd: emailField.cursorPosition = emailField.text.length
        // Once the code is sent, its field shows: it takes the focus.
        onCodeSentChanged: if (screenState.codeSent && screenState.codeMode) codeField.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: Math.min(380, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
            spacing: 16

            Image {
                objectName: "loginLogo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 150
                height: 150
                source: "qrc:/Velmora/assets/icon/windows_velmora.png"
                sourceSize: Qt.size(300, 300)
                fillMode: Image.PreserveAspectFit
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: "Velmora"
            }

            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Connecte-toi avec les identifiants de ton compte."
                textFormat: Text.PlainText
                color: Theme.mutedText
                font: Theme.bodyMedium
            }

            Column {
                id: emailColumn
                width: parent.width
                spacing: 4

                // The list stays while the keyboard walks into it.
                function followFocus() {
                    screenState.setEmailFocused(emailField.activeFocus || historyList.activeFocus)
                }

                AppTextField {
                    id: emailField
                    objectName: "emailField"
                    width: parent.width
                    label: "Email"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    activeFocusOnTab: true
                    text: screenState.email
                    onTextEdited: screenState.email = text
                    onActiveFocusChanged: emailColumn.followFocus()
                    onAccepted: page.focusAfterEmail()
                }

                // The recent addresses that match what is typed.
                Rectangle {
                    objectName: "emailHistory"
                    width: parent.width
                    visible: screenState.historyShown && screenState.filteredHistory.length > 0
                    height: visible ? Math.min(170, historyList.contentHeight + 2) : 0
                    color: Theme.raised
                    radius: 8
                    border.width: 1
                    border.color: Theme.inputBorder

                    ListView {
                        id: historyList
                        anchors.fill: parent
                        anchors.margins: 1
                        clip: true
                        model: screenState.filteredHistory
                        onActiveFocusChanged: emailColumn.followFocus()
                        boundsBehavior: Flickable.StopAtBounds
                        delegate: TvFocusable {
                            id: historyRow
                            required property string modelData
                            required property int index
                            objectName: "historyRow" + index
                            width: historyList.width
                            height: 40
                            showFocusRing: false
                            focusedScale: 1.0
                            onSelected: screenState.selectSavedEmail(modelData)

                            Rectangle {
                                anchors.fill: parent
                                radius: 6
                                color: historyRow.focused ? Theme.withOpacity(Theme.gold, 0.14)
                                     : historyRow.hovered ? Theme.hoverTint : "transparent"
                            }
                            Row {
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                spacing: 10
                                AppIcon {
                                    name: "history"
                                    size: 18
                                    color: Theme.mutedText
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Text {
                                    objectName: "historyEmail"
                                    width: parent.width - 28
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: historyRow.modelData
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: Theme.text
                                    font: Theme.bodyMedium
                                }
                            }
                        }
                    }
                }
            }

            // Password mode.
            AppTextField {
                id: passwordField
                objectName: "passwordField"
                visible: !screenState.codeMode
                width: parent.width
                label: "Mot de passe"
                echoMode: screenState.passwordHidden ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
                activeFocusOnTab: true
                rightPadding: 52
                text: screenState.password
                onTextEdited: screenState.password = text
                // The state ignores it while a sign-in runs.
                onAccepted: screenState.login()

                AppIconButton {
                    objectName: "passwordEye"
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: screenState.passwordHidden ? "visibility_off" : "visibility"
                    iconSize: 20
                    toolTipText: screenState.passwordHidden ? "Afficher le mot de passe" : "Masquer le mot de passe"
                    onClicked: screenState.passwordHidden = !screenState.passwordHidden
                }
            }

            AppCheckBox {
                id: rememberBox
                objectName: "rememberBox"
                visible: !screenState.codeMode
                text: "Se souvenir de mes identifiants"
                checked: screenState.remember
                onToggled: screenState.remember = checked
            }

            // Code mode.
            AppTextField {
                id: codeField
                objectName: "codeField"
                visible: screenState.codeMode && screenState.codeSent
                width: parent.width
                label: "Code reçu par email"
                hint: "ABC123"
                horizontalAlignment: TextInput.AlignHCenter
                font: Qt.font({ family: Theme.bodyFamily, pixelSize: 20, weight: Font.DemiBold, letterSpacing: 5 })
                maximumLength: 6
                validator: RegularExpressionValidator { regularExpression: /[a-zA-Z0-9]{0,6}/ }
                inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText
                activeFocusOnTab: true
                text: screenState.code
                onTextEdited: {
                    const upper = text !== text.toUpperCase()
                    screenState.code = text
                    if (upper)
                        cursorPosition = length
                }
                onAccepted: {
                    if (!screenState.busy)
                        screenState.loginWithCode()
                }
            }

            AppButton {
                objectName: "sendCodeButton"
                visible: screenState.codeMode
                anchors.horizontalCenter: parent.horizontalCenter
                variant: AppButton.Outlined
                iconName: screenState.codeSent ? "refresh" : "mark_email_unread"
                text: screenState.codeSent ? "Renvoyer un nouveau code" : "Envoyer mon code"
                enabled: !screenState.busy
                activeFocusOnTab: true
                onClicked: screenState.requestLoginCode()
            }

            Text {
                objectName: "loginInfo"
                visible: screenState.codeMode && screenState.infoText !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: screenState.infoText
                textFormat: Text.PlainText
                color: Theme.gold
                font: Theme.bodyFont(13)
            }

            Text {
                objectName: "loginError"
                visible: screenState.errorText !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                text: screenState.errorText
                textFormat: Text.PlainText
                color: Theme.danger
                font: Theme.bodyFont(13)
            }

            AppButton {
                id: mainButton
                objectName: "mainButton"
                width: parent.width
                variant: AppButton.Filled
                enabled: !screenState.busy
                busy: screenState.busy
                activeFocusOnTab: true
                text: !screenState.codeMode ? "Se connecter"
                    : screenState.codeSent ? "Se connecter avec le code" : "Recevoir mon code"
                onClicked: {
                    if (!screenState.codeMode)
                        screenState.login()
                    else if (screenState.codeSent)
                        screenState.loginWithCode()
                    else
                        screenState.requestLoginCode()
                }
            }

            AppButton {
                objectName: "modeButton"
                anchors.horizontalCenter: parent.horizontalCenter
                variant: AppButton.Text
                iconName: screenState.codeMode ? "password" : "mail"
                text: screenState.codeMode ? "Utiliser mon mot de passe" : "Se connecter avec un code"
                enabled: !screenState.busy
                activeFocusOnTab: true
                onClicked: screenState.setCodeMode(!screenState.codeMode)
            }

            AppButton {
                objectName: "registerButton"
                anchors.horizontalCenter: parent.horizontalCenter
                variant: AppButton.Text
                text: "Créer un compte"
                enabled: !screenState.busy
                activeFocusOnTab: true
                onClicked: screenState.openRegister()
            }
        }
    }
}
