import QtQuick
import Velmora

// Shows the snack bars of SnackBarService at the bottom of the window: the
// raised colour, the text colour and a gold action. Place one over the whole
// window; it takes no input outside the bar.
Item {
    id: host

    readonly property var service: SnackBarService
    // The engine drops its singletons first when the window closes.
    readonly property bool showing: service ? service.showing : false
    readonly property string message: service ? service.text : ""
    readonly property string actionText: service ? service.actionText : ""

    Rectangle {
        id: bar
        objectName: "snackBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: content.implicitHeight + 28
        y: host.showing ? host.height - height : host.height
        visible: host.showing || y < host.height
        color: Theme.raised
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        Item {
            id: content
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            implicitHeight: Math.max(message.implicitHeight, action.visible ? action.implicitHeight : 0)

            Text {
                id: message
                objectName: "snackBarText"
                anchors.left: parent.left
                anchors.right: action.visible ? action.left : parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: host.message
                font: Theme.bodyMedium
                color: Theme.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            AppButton {
                id: action
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                variant: AppButton.Text
                visible: host.actionText !== ""
                text: host.actionText
                foregroundColor: Theme.gold
                onClicked: host.service.triggerAction()
            }
        }
    }
}
