import QtQuick
import Velmora

// Loading failed: the message and the ways out; "Retour" holds the focus.
Item {
    id: errorView

    required property ItemDetailState itemState

    Column {
        anchors.centerIn: parent
        width: Math.min(560, parent.width - 48)
        spacing: 16

        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_off"
            size: 48
            color: Theme.mutedText
        }
        Text {
            objectName: "itemErrorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: errorView.itemState.detail.errorText
            textFormat: Text.PlainText
            color: Theme.mutedText
            font: Theme.bodyLarge
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            AppButton {
                id: errorBack
                objectName: "errorBackButton"
                variant: AppButton.Outlined
                iconName: "arrow_back"
                text: "Retour"
                onClicked: errorView.itemState.back()
            }
            AppButton {
                objectName: "errorHomeButton"
                variant: AppButton.Filled
                iconName: "home"
                text: "Accueil"
                onClicked: errorView.itemState.home()
            }
            AppButton {
                objectName: "errorRetryButton"
                variant: AppButton.Text
                iconName: "refresh"
                text: "Réessayer"
                onClicked: errorView.itemState.retry()
            }
        }
    }
    Component.onCompleted: errorBack.forceActiveFocus()
}
