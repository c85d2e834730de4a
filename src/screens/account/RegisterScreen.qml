import QtQuick
import Velmora

// The page of "/register": the bar with the way back, then the form, or the
// confirmation view once the account exists. The state decides; this file
// lays out and forwards input.
FocusRegion {
    id: page
    initialStop: emailField

    RegisterState {
        id: screenState
    }

    // A password field with its eye button.
    component SecretField: AppTextField {
        id: secret
        property bool hidden: true
        signal toggled()
        echoMode: hidden ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhHiddenText
        activeFocusOnTab: true
        rightPadding: 52

        AppIconButton {
            objectName: secret.objectName + "Eye"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            iconName: secret.hidden ? "visibility_off" : "visibility"
            iconSize: 20
            iconColor: Theme.mutedText
            toolTipText: secret.hidden ? "Afficher le mot de passe" : "Masquer le mot de passe"
            onClicked: secret.toggled()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    AppBar {
        id: bar
        width: parent.width
        showBack: true
        onBackRequested: screenState.back()
    }

    Flickable {
        id: scroller
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: Math.max(height, body.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: body
            width: Math.min(380, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.contentHeight - implicitHeight) / 2)
            implicitHeight: screenState.done ? doneView.implicitHeight : form.implicitHeight

            // The form.
            Column {
                id: form
                visible: !screenState.done
                width: parent.width
                spacing: 16

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Créer un compte"
                    textFormat: Text.PlainText
                    color: Theme.text
                    font: Theme.brandDisplayStyle(30)
                }
                AppTextField {
                    id: emailField
                    objectName: "registerEmail"
                    width: parent.width
                    label: "Email"
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    activeFocusOnTab: true
                    text: screenState.email
                    onTextEdited: screenState.email = text
                }
                SecretField {
                    objectName: "registerPassword"
                    width: parent.width
                    label: "Mot de passe (8 caractères min.)"
                    hidden: screenState.passwordHidden
                    onToggled: screenState.passwordHidden = !screenState.passwordHidden
                    text: screenState.password
                    onTextEdited: screenState.password = text
                }
                SecretField {
                    objectName: "registerConfirmation"
                    width: parent.width
                    label: "Confirmer le mot de passe"
                    hidden: screenState.confirmationHidden
                    onToggled: screenState.confirmationHidden = !screenState.confirmationHidden
                    text: screenState.confirmation
                    onTextEdited: screenState.confirmation = text
                    // The state ignores it while an account is being created.
                    onAccepted: screenState.createAccount()
                }
                Text {
                    objectName: "registerError"
                    visible: screenState.errorText !== ""
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: screenState.errorText
                    textFormat: Text.PlainText
                    color: Theme.danger
                    font: Theme.bodyFont(13)
                }
                AppButton {
                    objectName: "createButton"
                    width: parent.width
                    variant: AppButton.Filled
                    enabled: !screenState.busy
                    busy: screenState.busy
                    activeFocusOnTab: true
                    text: "Créer mon compte"
                    onClicked: screenState.createAccount()
                }
            }

            // The confirmation view.
            Column {
                id: doneView
                objectName: "registerDone"
                visible: screenState.done
                width: parent.width
                spacing: 14

                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "mark_email_read"
                    size: 48
                    color: Theme.gold
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Compte créé"
                    textFormat: Text.PlainText
                    color: Theme.text
                    font: Theme.brandDisplayStyle(24)
                }
                Text {
                    objectName: "sentTo"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screenState.sentToText
                    textFormat: Text.PlainText
                    color: Theme.text
                    font: Theme.bodyFont(15, 600)
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Merci de valider ton adresse e-mail avec le lien contenu dans ce message."
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                    font: Theme.bodyMedium
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "Cet email contient également ton premier code de connexion. Après avoir validé ton adresse e-mail, tu pourras revenir dans l’application et choisir « Se connecter avec un code »."
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                    font: Theme.bodyMedium
                }
                Rectangle {
                    width: parent.width
                    height: note.implicitHeight + 24
                    color: Theme.raised
                    radius: 8
                    border.width: 1
                    border.color: Theme.withOpacity(Theme.white, 0.12)

                    Row {
                        id: note
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 10
                        AppIcon {
                            name: "info"
                            size: 20
                            color: Theme.gold
                        }
                        Text {
                            width: parent.width - 30
                            wrapMode: Text.WordWrap
                            text: "Le code est temporaire, valable 30 minutes et utilisable une seule fois. Ton adresse e-mail doit être validée avant de pouvoir l’utiliser."
                            textFormat: Text.PlainText
                            color: Theme.mutedText
                            font: Theme.bodyFont(13)
                        }
                    }
                }
                Text {
                    objectName: "registerInfo"
                    visible: screenState.infoText !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: screenState.infoText
                    textFormat: Text.PlainText
                    color: Theme.gold
                    font: Theme.bodyFont(13)
                }
                Text {
                    objectName: "registerDoneError"
                    visible: screenState.errorText !== ""
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: screenState.errorText
                    textFormat: Text.PlainText
                    color: Theme.danger
                    font: Theme.bodyFont(13)
                }
                AppButton {
                    objectName: "resendButton"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: AppButton.Outlined
                    iconName: screenState.resending ? "" : "refresh"
                    leftPadding: screenState.resending ? 48 : 24
                    text: screenState.resending ? "Envoi en cours..." : "Renvoyer l’e-mail et un nouveau code"
                    enabled: !screenState.resending
                    activeFocusOnTab: true
                    onClicked: screenState.resendVerification()

                    AppBusyIndicator {
                        anchors.left: parent.left
                        anchors.leftMargin: 22
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        strokeWidth: 2
                        visible: screenState.resending
                        running: visible
                    }
                }
                AppButton {
                    objectName: "backToLogin"
                    width: parent.width
                    variant: AppButton.Filled
                    text: "Retour à la connexion"
                    enabled: !screenState.resending
                    activeFocusOnTab: true
                    onClicked: screenState.back()
                }
            }
        }
    }
}
