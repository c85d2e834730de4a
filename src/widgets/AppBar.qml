import QtQuick
import QtQuick.Controls.Basic
import Velmora

// A page's app bar: the page colour, no shadow, an optional back button, the
// title in Fraunces italic 22 px and the caller's actions (children) on the right.
ToolBar {
    id: bar

    property string title
    property bool showBack: false
    default property alias actions: actionsRow.data
    // A page's first stop may be its way back.
    readonly property alias backButton: back

    signal backRequested()

    implicitHeight: Theme.appBarHeight
    leftPadding: showBack ? 4 : 16
    rightPadding: 8

    background: Rectangle { color: Theme.background }

    contentItem: Item {
        AppIconButton {
            id: back
            objectName: "appBarBack"
            visible: bar.showBack
            iconName: "arrow_back"
            toolTipText: "Retour"
            iconColor: focusMark ? look.foreground : Theme.appBarIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            onClicked: bar.backRequested()
        }
        Text {
            objectName: "appBarTitle"
            anchors.left: back.visible ? back.right : parent.left
            anchors.leftMargin: back.visible ? 12 : 0
            anchors.right: actionsRow.left
            anchors.verticalCenter: parent.verticalCenter
            text: bar.title
            font: Theme.appBarTitle
            color: Theme.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
        }
        Row {
            id: actionsRow
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
        }
    }
}
