import QtQuick
import Velmora

// The placeholder of every page that shows a loaded list or value: the
// spinner on a first load, the error text (with "Réessayer" when the model
// can load again) when nothing could be shown, the empty text for a loaded
// empty list, else the data (the caller's children). A refresh keeps the
// data shown and never brings the spinner back over it.
//
// A page whose failure must be seen sets errorReplacesData: a failed load or
// reload then shows the error in place of the data (a reload alone still
// keeps the data). retryShowsError makes the error the retry button's own
// text (one text button, "Annonces indisponibles. Réessayer"). Left without
// a height, the view is as tall as what it shows (inside a scrolling column).
//
//     AsyncListView {
//         model: screenState.invoices // a bridge list model or value holder
//         name: "invoices" // objectNames invoicesLoading, invoicesEmpty…
//         emptyText: screenState.emptyText
//         ListView { model: screenState.invoices … }
//     }
Item {
    id: root

    // A RecordListModel or ValueHolder; without one, set the three below.
    property var model: null
    property bool loading: model ? model.loading : false
    // The page's own failure text, else the model's.
    property string failedText
    property string errorText: model && model.failed ? (failedText !== "" ? failedText : model.errorText) : ""
    property bool hasData: !model ? false
        : model.count !== undefined ? model.count > 0
        : model.value !== null && model.value !== undefined
    property bool empty: model ? model.empty : false
    property string emptyText
    property bool retryable: model ? model.retryable : true
    property string retryText: "Réessayer"
    property bool errorReplacesData: false
    property bool retryShowsError: false
    property color textColor: Theme.mutedText
    property font textFont: Theme.bodyLarge
    property color busyColor: Theme.progress
    property string name: "async"
    default property alias content: dataView.data

    readonly property int shown: AsyncList.shownFor(loading, errorText !== "", hasData, errorReplacesData)
    readonly property bool emptyShown: shown === AsyncList.Data && empty && emptyText !== ""
    readonly property alias retryButton: retry

    implicitHeight: shown === AsyncList.Loading ? busy.implicitHeight
        : shown === AsyncList.Error ? errorView.implicitHeight
        : emptyShown ? emptyLine.implicitHeight
        : dataView.childrenRect.y + dataView.childrenRect.height

    // Without a model, the caller loads again.
    signal retryRequested()

    // A failure that takes the place of the data the focus was in hands the
    // focus to "Réessayer", which stands where the data was: the nearest
    // stop below (a sign-out, say) must not get it.
    onShownChanged: {
        if (shown === AsyncList.Error && errorReplacesData && retryable && holdsFocus(dataView))
            Qt.callLater(focusRetry) // once the error view shows
    }
    function focusRetry() {
        if (shown === AsyncList.Error && retry.visible)
            retry.forceActiveFocus()
    }
    function holdsFocus(item) {
        for (let p = root.Window.activeFocusItem; p; p = p.parent)
            if (p === item)
                return true
        return false
    }

    Item {
        id: dataView
        objectName: root.name + "Data"
        anchors.fill: parent
        visible: root.shown === AsyncList.Data && !root.emptyShown
    }

    AppBusyIndicator {
        id: busy
        objectName: root.name + "Loading"
        anchors.centerIn: parent
        running: root.shown === AsyncList.Loading
        visible: running
        color: root.busyColor
    }

    Text {
        id: emptyLine
        objectName: root.name + "Empty"
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 520)
        visible: root.emptyShown
        text: root.emptyText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: root.textColor
        font: root.textFont
    }

    Column {
        id: errorView
        objectName: root.name + "Error"
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 480)
        spacing: 16
        visible: root.shown === AsyncList.Error
        Text {
            objectName: root.name + "ErrorText"
            visible: !(root.retryShowsError && root.retryable)
            width: parent.width
            text: root.errorText
            font: root.textFont
            color: root.textColor
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        AppButton {
            id: retry
            objectName: root.name + "Retry"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.retryable
            variant: root.retryShowsError ? AppButton.Text : AppButton.Outlined
            iconName: root.retryShowsError ? "" : "refresh"
            text: root.retryShowsError ? root.errorText : root.retryText
            onClicked: {
                if (root.model)
                    root.model.retry()
                else
                    root.retryRequested()
            }
        }
    }
}
