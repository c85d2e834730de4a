import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The page of "/season": the top bar ("<series> — Saison N", and for an
// administrator the series' identify button), then the episodes of the
// season, one row each. The state decides; this file lays out and forwards.
FocusRegion {
    id: page
    focus: true
    // The page's work is its episodes: it opens on the first one, once made.
    initialStop: list

    property var seasonArgs

    SeasonDetailState {
        id: screenState
        seasonArgs: page.seasonArgs
    }

    function openIdentify() {
        const dialog = identifyComponent.createObject(page, {
            itemId: screenState.seriesId,
            itemTitle: screenState.seriesTitle
        })
        dialog.finished.connect((candidate) => {
            if (candidate)
                screenState.applyMatch(candidate)
            dialog.destroy()
        })
        dialog.open()
    }

    function openRename(rowState) {
        const dialog = renameComponent.createObject(page, { startText: rowState.currentName })
        dialog.answered.connect((confirmed) => {
            if (confirmed)
                rowState.rename(dialog.enteredText)
            dialog.destroy()
        })
        dialog.open()
    }

    Component {
        id: identifyComponent
        IdentifyDialog { }
    }

    Component {
        id: renameComponent
        AppDialog {
            id: renameDialog
            objectName: "renameDialog"
            property string startText
            readonly property string enteredText: nameField.text.trim()
            title: "Nom de l'épisode"
            acceptText: "Enregistrer"
            acceptVariant: AppButton.Filled
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            width: 380 + leftPadding + rightPadding
            background: Rectangle {
                color: Theme.surface
                radius: Theme.dialogRadius
            }
            // After the dialog's own opening focus, which goes to its buttons.
            onOpened: fieldFocus.start()
            Timer {
                id: fieldFocus
                interval: 1
                onTriggered: nameField.forceActiveFocus(Qt.TabFocusReason)
            }

            AppTextField {
                id: nameField
                objectName: "renameField"
                width: parent.width
                label: "Nom"
                text: renameDialog.startText
                onAccepted: renameDialog.accept()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    AppTopBar {
        id: topBar
        width: parent.width
        title: screenState.title
        actions: [
            AppIconButton {
                objectName: "identifySeriesButton"
                visible: screenState.isAdmin
                // While the series' identification runs.
                enabled: !screenState.busy
                iconName: "push_pin"
                toolTipText: "Identifier la série (TMDB)"
                onClicked: page.openIdentify()
            }
        ]
    }

    ListView {
        id: list
        objectName: "episodeList"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        clip: true
        model: screenState.episodes
        // The navigator moves between the rows and their buttons.
        keyNavigationEnabled: false
        currentIndex: -1
        onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
        boundsBehavior: Flickable.StopAtBounds

        delegate: Column {
            id: cell
            required property int index
            required property var record
            required property string id
            required property string code
            required property bool isFavorite
            required property bool watched
            required property var name
            required property var airDate
            required property var overview
            width: ListView.view.width

            AppDivider {
                visible: cell.index > 0
                width: parent.width
            }
            SeasonEpisodeRow {
                width: parent.width
                screen: screenState
                index: cell.index
                record: cell.record
                episodeId: cell.id
                code: cell.code
                isFavorite: cell.isFavorite
                watched: cell.watched
                name: cell.name
                airDate: cell.airDate
                overview: cell.overview
                onRenameRequested: (rowState) => page.openRename(rowState)
            }
        }
    }
}
