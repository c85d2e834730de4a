import QtQuick
import Velmora

// The three states of a list that loads asynchronously: the spinner on a
// first load, the error text with "Réessayer" when nothing could be shown,
// else the data (the caller's children). A refresh keeps the data shown and
// never brings the spinner back over it. Bind loading, errorText and hasData
// to the list model (a bridge model's loading, errorText and count).
Item {
    id: root

    property bool loading: false
    property string errorText
    property bool hasData: false
    property string retryText: "Réessayer"
    default property alias content: dataView.data

    readonly property int shown: AsyncList.shownFor(loading, errorText !== "", hasData)
    readonly property alias retryButton: retry

    signal retryRequested()

    Item {
        id: dataView
        objectName: "asyncData"
        anchors.fill: parent
        visible: root.shown === AsyncList.Data
    }

    AppBusyIndicator {
        objectName: "asyncLoading"
        anchors.centerIn: parent
        running: root.shown === AsyncList.Loading
        visible: running
    }

    Column {
        objectName: "asyncError"
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 480)
        spacing: 16
        visible: root.shown === AsyncList.Error
        Text {
            objectName: "asyncErrorText"
            width: parent.width
            text: root.errorText
            font: Theme.bodyLarge
            color: Theme.mutedText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        AppButton {
            id: retry
            objectName: "asyncRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: AppButton.Outlined
            iconName: "refresh"
            text: root.retryText
            onClicked: root.retryRequested()
        }
    }
}
