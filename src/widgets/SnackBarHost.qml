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
    // The last message stays written while its bar slides away.
    property string shownText: ""
    property string shownActionText: ""

    function follow() {
        if (!showing)
            return
        shownText = service.text
        shownActionText = service.actionText
    }
    Component.onCompleted: follow()
    Connections {
        target: host.service
        function onCurrentChanged() { host.follow() }
    }

    Rectangle {
        id: bar
        objectName: "snackBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: content.implicitHeight + 28
        // Only showing and hiding slide: the bar follows a resize of the
        // window at once and stays out of sight while nothing is up.
        property real shown: host.showing ? 1 : 0
        Behavior on shown { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        y: host.height - height * shown
        visible: shown > 0
        color: Theme.raised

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
                text: host.shownText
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
                visible: host.shownActionText !== ""
                text: host.shownActionText
                foregroundColor: Theme.gold
                onClicked: host.service.triggerAction()
            }
        }
    }
}
