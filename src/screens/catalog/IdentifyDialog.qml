import QtQuick
import QtQuick.Controls.Basic
import Velmora

// Identifies one catalog item by a TMDB id.
// Inputs: itemId and itemTitle (both required; the heading reads
// "Identifier "<itemTitle>"").
// Result: finished(candidate) once per opening: the TmdbCandidate shown when
// "Appliquer" is pressed, or null after "Annuler", Escape or a click outside.
// The dialog applies nothing: the caller sends the candidate with
// applyItemMatch and reports the outcome.
// Make one per opening (Component.createObject with both inputs, then
// open()) and destroy it after finished: the field and the lookups live with it.
AppDialog {
    id: dialog
    objectName: "identifyDialog"

    required property string itemId
    required property string itemTitle
    readonly property alias identifyState: identifyState

    signal finished(var candidate)

    property var _result: null

    title: identifyState.heading
    width: 360 + leftPadding + rightPadding
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        color: Theme.surface
        radius: Theme.dialogRadius
    }
    acceptText: "Appliquer"
    acceptVariant: AppButton.Filled
    acceptButton.enabled: identifyState.hasCandidate

    IdentifyDialogState {
        id: identifyState
        itemId: dialog.itemId
        title: dialog.itemTitle
    }

    // The item's path on the server, when it could be read.
    Rectangle {
        objectName: "identifyPathBox"
        visible: identifyState.itemPath !== ""
        width: parent.width
        height: pathText.implicitHeight + 16
        radius: 4
        color: Theme.background
        TextEdit {
            id: pathText
            objectName: "identifyPath"
            x: 8
            y: 8
            width: parent.width - 16
            text: identifyState.itemPath
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            activeFocusOnTab: false
            wrapMode: TextEdit.WrapAnywhere
            font.family: "monospace"
            font.pixelSize: 11
            color: Theme.mutedText
            selectionColor: Theme.withOpacity(Theme.gold, 0.4)
        }
    }

    Row {
        width: parent.width
        spacing: 12
        AppTextField {
            id: idField
            objectName: "identifyIdField"
            width: parent.width - searchButton.width - parent.spacing
            label: "Identifiant TMDB"
            hint: "ex: 1399"
            inputMethodHints: Qt.ImhDigitsOnly
            // Enter looks up even while a search runs.
            Keys.onReturnPressed: identifyState.lookup(text)
            Keys.onEnterPressed: identifyState.lookup(text)
        }
        AppButton {
            id: searchButton
            objectName: "identifySearch"
            anchors.verticalCenter: idField.verticalCenter
            variant: AppButton.Filled
            text: "Chercher"
            enabled: !identifyState.search.loading
            onClicked: identifyState.lookup(idField.text)
        }
    }

    Item {
        visible: identifyState.search.loading
        width: parent.width
        height: busy.height + 4
        AppBusyIndicator {
            id: busy
            objectName: "identifySearching"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4
            width: 28
            height: 28
            color: Theme.gold
            running: identifyState.search.loading
        }
    }

    Text {
        objectName: "identifyError"
        visible: identifyState.errorText !== ""
        width: parent.width
        text: identifyState.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.danger
        font: Theme.bodyFont(13, 400)
    }

    Row {
        objectName: "identifyCandidate"
        visible: identifyState.hasCandidate
        width: parent.width
        spacing: 12
        topPadding: 4
        Item {
            width: 70
            height: 105
            Rectangle {
                objectName: "identifyNoPoster"
                anchors.fill: parent
                visible: identifyState.candidatePosterUrl === ""
                radius: 4
                color: Theme.container
                border.width: 1
                border.color: Theme.divider
            }
            NetworkImage {
                objectName: "identifyPoster"
                anchors.fill: parent
                visible: identifyState.candidatePosterUrl !== ""
                source: identifyState.candidatePosterUrl
                radius: 4
            }
        }
        Column {
            width: parent.width - 70 - parent.spacing
            spacing: 6
            Text {
                objectName: "identifyCandidateTitle"
                width: parent.width
                text: identifyState.candidateHeading
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.text
                font: Theme.bodyFont(15, 600)
            }
            Text {
                objectName: "identifyCandidateOverview"
                width: parent.width
                text: identifyState.candidateOverview
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 4
                elide: Text.ElideRight
                color: Theme.mutedText
                font: Theme.bodyFont(12, 400)
            }
        }
    }

    onAboutToShow: _result = null
    // Taken when pressed: a lookup answering during the closing changes nothing.
    onAccepted: {
        _result = identifyState.candidate
        identifyState.stop()
    }
    onAboutToHide: identifyState.stop()
    onOpened: Qt.callLater(() => idField.forceActiveFocus(Qt.TabFocusReason))
    onAnswered: (confirmed) => dialog.finished(confirmed ? dialog._result : null)
}
