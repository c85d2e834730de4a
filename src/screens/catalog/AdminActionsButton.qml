import QtQuick
import Velmora

// The administrator's "more" button beside an item (show it to
// administrators only). It opens a sheet of four actions: refresh the
// metadata (a series has its episodes rescanned), identify by a TMDB id,
// edit the metadata, lock or unlock. Every outcome shows in a 4 s snack bar.
// Inputs: itemId, itemTitle (required); isLocked (read once: from then on the
// button keeps its own lock state); isSeries; color (icon and spinner);
// year, overview, genres, posterUrl (for the editor: leave out what is not
// known, it then sends nothing for them).
// Read-only: busy (an action runs), locked. No result: the button invalidates
// the item's detail and the library lists itself.
AppIconButton {
    id: button
    objectName: "adminActionsButton"

    required property string itemId
    required property string itemTitle
    property bool isLocked: false
    property bool isSeries: false
    property color color: Theme.text
    property var year: null
    property var overview: null
    property var genres: null
    property var posterUrl: null

    readonly property bool busy: actionsState.busy
    readonly property bool locked: actionsState.locked
    readonly property alias actionsState: actionsState
    readonly property alias sheet: sheet

    iconName: actionsState.busy ? "" : "more_vert"
    iconColor: focusMark ? Theme.gold : button.color
    toolTipText: "Actions admin"
    enabled: !actionsState.busy
    onClicked: button.openMenu()

    AppBusyIndicator {
        objectName: "adminActionsBusy"
        anchors.centerIn: parent
        visible: actionsState.busy
        running: actionsState.busy
        width: 18
        height: 18
        strokeWidth: 2
        color: button.color
    }

    AdminActionsState {
        id: actionsState
        itemId: button.itemId
        title: button.itemTitle
        isLocked: button.isLocked
        isSeries: button.isSeries
    }

    function openMenu() {
        if (actionsState.busy)
            return
        sheet.open()
    }

    function identify() {
        const dialog = identifyComponent.createObject(button, {
            itemId: button.itemId,
            itemTitle: button.itemTitle
        })
        dialog.finished.connect((candidate) => {
            if (candidate)
                actionsState.applyMatch(candidate)
            dialog.destroy()
        })
        dialog.open()
    }

    function editMetadata() {
        const dialog = editComponent.createObject(button, {
            itemId: button.itemId,
            itemTitle: button.itemTitle,
            year: button.year,
            overview: button.overview,
            genres: button.genres,
            posterUrl: button.posterUrl
        })
        dialog.finished.connect((result) => {
            if (result === true)
                actionsState.metadataSaved()
            dialog.destroy()
        })
        dialog.open()
    }

    Component {
        id: identifyComponent
        IdentifyDialog { }
    }
    Component {
        id: editComponent
        EditMetadataDialog { }
    }

    // One row of the sheet: an icon, a text and an optional muted subtitle.
    component ActionRow: AppButtonBase {
        id: row
        property string iconName
        property string subtitle
        signal triggered()

        width: parent ? parent.width : implicitWidth
        leftPadding: 16
        rightPadding: 24
        topPadding: 12
        bottomPadding: 12
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Math.max(52, implicitContentHeight + topPadding + bottomPadding)
        readonly property color labelColor: focusMark ? Theme.gold : Theme.text

        contentItem: Row {
            spacing: 16
            AppIcon {
                name: row.iconName
                size: 22
                color: row.labelColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "actionLabel"
                    text: row.text
                    textFormat: Text.PlainText
                    font: Theme.bodyLarge
                    color: row.labelColor
                }
                Text {
                    objectName: "actionSubtitle"
                    visible: row.subtitle !== ""
                    text: row.subtitle
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(11, 400)
                    color: Theme.mutedText
                }
            }
        }
        background: Rectangle {
            radius: 8
            color: row.focusMark ? Theme.withOpacity(Theme.gold, 0.12)
                 : row.hovered ? Theme.hoverTint : "transparent"
        }
        onClicked: {
            // The sheet closes first, so that the action may open a dialog.
            sheet.close()
            row.triggered()
        }
    }

    AppSheet {
        id: sheet
        objectName: "adminActionsSheet"
        onOpened: refreshRow.forceActiveFocus(Qt.TabFocusReason)

        ActionRow {
            id: refreshRow
            objectName: "adminRefresh"
            iconName: "refresh"
            text: "Actualiser les métadonnées"
            onTriggered: actionsState.refresh()
        }
        ActionRow {
            objectName: "adminIdentify"
            iconName: "push_pin"
            text: "Identifier (id TMDB)"
            onTriggered: button.identify()
        }
        ActionRow {
            objectName: "adminEdit"
            iconName: "edit"
            text: "Modifier les métadonnées"
            onTriggered: button.editMetadata()
        }
        ActionRow {
            objectName: "adminLock"
            iconName: actionsState.locked ? "lock_open" : "lock"
            text: actionsState.lockText
            subtitle: actionsState.lockSubtitle
            onTriggered: actionsState.toggleLock()
        }
    }
}
