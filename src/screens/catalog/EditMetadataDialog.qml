import QtQuick
import QtQuick.Controls.Basic
import Velmora

// Corrects an item's title, year, synopsis, genres and poster address and
// saves them on the catalog server.
// Inputs: itemId and itemTitle (required); year (number), overview, genres
// (list of texts) and posterUrl: leave out what the caller does not know.
// Only the fields given or edited are sent, so a caller without the synopsis
// never erases it.
// Result: finished(result) once per opening: true after a successful save,
// false after "Annuler", undefined after Escape or a click outside. A click
// outside or Escape closes it only while nothing was typed (Escape also
// while a save runs). A save
// that went through reloads the item everywhere, whoever opened the dialog.
// Closed during a save, it waits for the answer: finished(true) when it went
// through, so the caller still reports it.
// Make one per opening (Component.createObject, then open()) and destroy it
// after finished: the fields live with it.
AppDialog {
    id: dialog
    objectName: "editMetadataDialog"

    required property string itemId
    required property string itemTitle
    property var year: null
    property var overview: null
    property var genres: null
    property var posterUrl: null
    readonly property alias editState: editState

    signal finished(var result)

    property var _result: undefined
    // The save's answer came (it closes the dialog) / the dialog closed before it did.
    property bool _saved: false
    property bool _waitingForSave: false
    // Any field differs from what it opened with.
    readonly property bool edited: titleField.text !== editState.titleText
                                   || yearField.text !== editState.yearText
                                   || overviewField.text !== editState.overviewText
                                   || genresField.text !== editState.genresText
                                   || posterField.text !== editState.posterText

    title: "Modifier les métadonnées"
    // The buttons are the dialog's own: "Enregistrer" keeps it open until the save ends.
    acceptText: ""
    cancelText: ""
    // A stray click outside or a stray Escape never throws away what was
    // typed ("Annuler" does); during a save, Escape leaves it to its answer.
    closePolicy: editState.saving ? Popup.CloseOnEscape
                                  : edited ? Popup.NoAutoClose
                                           : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(420, (parent ? parent.width : 500) - 80) + leftPadding + rightPadding
    background: Rectangle {
        color: Theme.surface
        radius: Theme.dialogRadius
    }

    EditMetadataState {
        id: editState
        itemId: dialog.itemId
        title: dialog.itemTitle
        year: dialog.year
        overview: dialog.overview
        genres: dialog.genres
        posterUrl: dialog.posterUrl
        onSaved: {
            dialog._result = true
            dialog._saved = true
            if (dialog._waitingForSave)
                dialog.finished(true)
            else
                // Not inside the key press that saved.
                Qt.callLater(dialog.close)
        }
        onSaveAbandoned: {
            if (dialog._waitingForSave)
                dialog.finished(undefined)
        }
    }

    function save() {
        editState.save(titleField.text, yearField.text, overviewField.text, genresField.text, posterField.text)
    }

    Flickable {
        id: scroll
        objectName: "editMetadataScroll"
        width: parent.width
        // Taller than the window: the fields scroll.
        height: Math.min(fields.implicitHeight,
                         (dialog.parent ? dialog.parent.height : 720) - 220)
        contentWidth: width
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: fields
            width: scroll.width
            spacing: 12
            topPadding: 4
            AppTextField {
                id: titleField
                objectName: "editTitleField"
                width: parent.width
                label: "Titre"
                text: editState.titleText
            }
            AppTextField {
                id: yearField
                objectName: "editYearField"
                width: parent.width
                label: "Année"
                inputMethodHints: Qt.ImhDigitsOnly
                text: editState.yearText
            }
            // Multi-line: Enter adds a line; it grows up to four lines.
            TextArea {
                id: overviewField
                objectName: "editOverviewField"
                width: parent.width
                readonly property bool floating: activeFocus || text.length > 0
                text: editState.overviewText
                wrapMode: TextEdit.Wrap
                font: Theme.bodyLarge
                color: Theme.text
                selectionColor: Theme.withOpacity(Theme.gold, 0.4)
                selectedTextColor: Theme.text
                leftPadding: 16
                rightPadding: 16
                topPadding: 24
                bottomPadding: 8
                readonly property real lineHeight: fontMetrics.lineSpacing
                height: Math.max(56, Math.min(contentHeight, lineHeight * 4) + topPadding + bottomPadding)
                activeFocusOnTab: true
                FontMetrics { id: fontMetrics; font: overviewField.font }
                background: Rectangle {
                    color: Theme.raised
                    radius: Theme.inputRadius
                    border.width: overviewField.activeFocus ? Theme.inputFocusedBorderWidth : Theme.inputBorderWidth
                    border.color: overviewField.activeFocus ? Theme.gold : Theme.inputBorder
                    Text {
                        text: "Synopsis"
                        textFormat: Text.PlainText
                        x: overviewField.leftPadding
                        y: overviewField.floating ? 8 : (parent.height - height) / 2
                        font: overviewField.floating ? Theme.bodySmall : Theme.bodyLarge
                        color: overviewField.activeFocus ? Theme.gold : Theme.mutedText
                    }
                }
            }
            AppTextField {
                id: genresField
                objectName: "editGenresField"
                width: parent.width
                label: "Genres"
                hint: "Séparés par des virgules — ex: Action, Aventure"
                text: editState.genresText
            }
            AppTextField {
                id: posterField
                objectName: "editPosterField"
                width: parent.width
                label: "URL de l'affiche"
                inputMethodHints: Qt.ImhUrlCharactersOnly
                text: editState.posterText
            }
        }
    }

    Text {
        objectName: "editError"
        visible: editState.errorText !== ""
        width: parent.width
        text: editState.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.danger
        font: Theme.bodyFont(13, 400)
    }

    Row {
        anchors.right: parent.right
        spacing: 8
        AppButton {
            id: cancelButton
            objectName: "editCancel"
            anchors.verticalCenter: parent.verticalCenter
            variant: AppButton.Text
            text: "Annuler"
            enabled: !editState.saving
            onClicked: {
                dialog._result = false
                dialog.close()
            }
        }
        AppButton {
            id: saveButton
            objectName: "editSave"
            anchors.verticalCenter: parent.verticalCenter
            variant: AppButton.Filled
            text: editState.saving ? "" : "Enregistrer"
            enabled: !editState.saving
            implicitWidth: Math.max(implicitContentWidth + leftPadding + rightPadding, 120)
            onClicked: dialog.save()
            AppBusyIndicator {
                objectName: "editSaving"
                anchors.centerIn: parent
                visible: editState.saving
                running: editState.saving
                width: 16
                height: 16
                strokeWidth: 2
                color: Theme.background
            }
        }
    }

    onAboutToShow: _result = undefined
    onAboutToHide: editState.stop()
    onOpened: Qt.callLater(() => titleField.forceActiveFocus(Qt.TabFocusReason))
    onClosed: {
        if (editState.saving && !_saved) {
            _waitingForSave = true
            return
        }
        dialog.finished(dialog._result)
    }
}
