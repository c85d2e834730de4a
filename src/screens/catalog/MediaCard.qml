import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The poster card of one catalog title: poster (or the type's placeholder),
// the "À vérifier" badge, the title; it grows while focused or hovered, and
// its gold glow and border mark the keyboard focus only (the pointer over
// another card never draws a second one). A click or the key-down of an
// activation key runs tapped().
// For administrators a three-dot button (shown while the card is focused,
// hovered or busy; Up from the card reaches it, and the menu key opens the
// same) opens the sheet of maintenance actions.
// Inputs: item (a LibraryItem, required) and controller (the page's
// MediaCardController, required): the card's busy flag and overrides live
// there, keyed by the item's id; its messages go to the window's snack bar.
Item {
    id: card
    objectName: "mediaCard"

    required property var item
    required property MediaCardController controller
    signal tapped()

    readonly property string itemId: item ? item.id : ""
    readonly property int revision: controller.revision
    readonly property bool busy: { revision; return controller.busy(itemId) }
    readonly property string posterSource: { revision; return controller.posterSource(item) }
    readonly property bool needsReview: { revision; return controller.needsReview(item) }
    readonly property bool hovered: hover.hovered
    // The card's own button holding the focus keeps the card lifted (and
    // the button shown), without the card's gold.
    readonly property bool active: activeFocus || adminButton.activeFocus || hovered
    readonly property bool focused: FocusMark.shown
    readonly property bool adminButtonShown: controller.admin && (active || busy)

    activeFocusOnTab: true
    scale: active ? 1.04 : 1.0
    Behavior on scale { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
    onActiveFocusChanged: if (activeFocus) FocusScroll.centre(card, 200)

    KeyActivation {
        onActivated: card.tapped()
    }
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Menu && !KeyHold.isRepeat(event) && card.controller.admin) {
            event.accepted = true
            card.openMenu()
        }
    }

    HoverHandler {
        id: hover
    }
    MouseArea {
        anchors.fill: parent
        onClicked: card.tapped()
    }

    function openMenu() {
        if (!controller.admin || busy)
            return
        const sheet = sheetComponent.createObject(card)
        sheet.closed.connect(() => sheet.destroy())
        sheet.open()
    }

    function identify() {
        const dialog = identifyComponent.createObject(card, {
            itemId: card.item.id,
            itemTitle: card.item.title
        })
        const shown = card.item
        dialog.finished.connect((candidate) => {
            if (candidate)
                card.controller.applyMatch(shown, candidate)
            dialog.destroy()
        })
        dialog.open()
    }

    function editMetadata() {
        const dialog = editComponent.createObject(card, {
            itemId: card.item.id,
            itemTitle: card.item.title,
            year: card.item.year,
            genres: card.item.genres,
            posterUrl: card.controller.posterUrl(card.item) || null
        })
        const shown = card.item
        dialog.finished.connect((result) => {
            if (result === true)
                card.controller.metadataSaved(shown)
            dialog.destroy()
            // Back on the card whose menu opened it, not on the page's first one.
            card.forceActiveFocus(Qt.TabFocusReason)
        })
        dialog.open()
    }

    function confirmDelete() {
        const dialog = deleteComponent.createObject(card)
        const shown = card.item
        dialog.answered.connect((confirmed) => {
            if (confirmed)
                card.controller.deleteConfirmed(shown)
            dialog.destroy()
        })
        dialog.open()
    }

    Item {
        id: poster
        objectName: "mediaCardPoster"
        width: parent.width
        height: Math.max(0, parent.height - 8 - title.height)

        RectangularGlow {
            anchors.fill: parent
            visible: card.focused
            glowRadius: 22
            spread: 0.1
            cornerRadius: 6 + glowRadius
            color: Theme.withOpacity(Theme.gold, 0.58)
        }

        Item {
            id: layers
            anchors.fill: parent
            anchors.margins: 1
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: layers.width
                    height: layers.height
                    radius: 5
                }
            }

            Rectangle {
                objectName: "mediaCardPlaceholder"
                anchors.fill: parent
                color: Theme.container
                visible: !image.showingImage
                AppIcon {
                    objectName: "mediaCardPlaceholderIcon"
                    anchors.centerIn: parent
                    name: card.item && card.item.type === "SERIES" ? "tv" : "movie"
                    size: Math.max(16, Math.min(parent.width, parent.height) - 16) * 0.4
                    color: Theme.mutedText
                }
            }
            NetworkImage {
                id: image
                objectName: "mediaCardImage"
                anchors.fill: parent
                visible: showingImage
                source: card.posterSource
            }

            Rectangle {
                objectName: "mediaCardReviewBadge"
                visible: card.needsReview
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 6
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: 4
                color: Theme.pictureShade
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "À vérifier"
                    textFormat: Text.PlainText
                    color: Theme.gold
                    font: Theme.bodyFont(10, 600)
                }
            }

            Rectangle {
                objectName: "mediaCardBusy"
                anchors.fill: parent
                visible: card.busy
                color: Theme.busyShade
                AppBusyIndicator {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    strokeWidth: 2.5
                    color: Theme.gold
                    running: parent.visible
                }
            }
        }

        // The administrator's button, over the busy overlay (shown disabled):
        // a stop of its own, reached with Up from the card.
        AppIconButton {
            id: adminButton
            objectName: "mediaCardAdminButton"
            visible: card.adminButtonShown
            enabled: !card.busy
            x: 4
            y: 4
            width: 24
            height: 24
            padding: 4
            iconName: "more_vert"
            iconSize: 16
            iconColor: Theme.white
            backgroundColor: focusMark ? Theme.gold : hovered ? Theme.darkShade : Theme.scrim
            borderWidth: 0
            onClicked: card.openMenu()
        }

        Rectangle {
            objectName: "mediaCardBorder"
            anchors.fill: parent
            radius: 6
            color: "transparent"
            border.width: card.focused ? 3.2 : 1
            border.color: card.focused ? Theme.gold : "transparent"
        }
    }

    Text {
        id: title
        objectName: "mediaCardTitle"
        anchors.bottom: parent.bottom
        width: parent.width
        text: card.item ? card.item.title : ""
        textFormat: Text.PlainText
        color: Theme.text
        font: Theme.bodyFont(13, 500)
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    // One row of the sheet: an icon, a label and an optional muted second line.
    component ActionRow: AppButtonBase {
        id: row
        property string iconName
        property string subtitle
        property color tone: Theme.text
        signal triggered()

        width: parent ? parent.width : implicitWidth
        leftPadding: 16
        rightPadding: 24
        topPadding: 12
        bottomPadding: 12
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: Math.max(52, implicitContentHeight + topPadding + bottomPadding)
        readonly property color labelColor: focusMark ? Theme.gold : tone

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
    }

    Component {
        id: sheetComponent
        AppSheet {
            id: sheet
            objectName: "mediaCardSheet"
            readonly property bool locked: card.controller.isLocked(card.item)
            onOpened: refreshRow.forceActiveFocus(Qt.TabFocusReason)

            // The sheet closes first, so that the action may open a dialog.
            function run(action) {
                sheet.close()
                action()
            }

            ActionRow {
                id: refreshRow
                objectName: "cardRefresh"
                iconName: "refresh"
                text: "Actualiser les métadonnées"
                onClicked: sheet.run(() => card.controller.refresh(card.item))
            }
            ActionRow {
                objectName: "cardIdentify"
                iconName: "push_pin"
                text: "Identifier (id TMDB)"
                onClicked: sheet.run(card.identify)
            }
            ActionRow {
                objectName: "cardEdit"
                iconName: "edit"
                text: "Modifier les métadonnées"
                onClicked: sheet.run(card.editMetadata)
            }
            ActionRow {
                objectName: "cardLock"
                iconName: sheet.locked ? "lock_open" : "lock"
                text: card.controller.lockText(card.item)
                subtitle: card.controller.lockSubtitle(card.item)
                onClicked: sheet.run(() => card.controller.toggleLock(card.item))
            }
            ActionRow {
                objectName: "cardCopyPath"
                iconName: "folder_copy"
                text: "Copier le chemin du fichier"
                onClicked: sheet.run(() => card.controller.copyPath(card.item))
            }
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.faintFill
            }
            ActionRow {
                objectName: "cardDelete"
                iconName: "delete_forever"
                tone: Theme.danger
                text: "Supprimer le média"
                onClicked: sheet.run(card.confirmDelete)
            }
        }
    }

    Component {
        id: identifyComponent
        IdentifyDialog { }
    }
    Component {
        id: editComponent
        EditMetadataDialog { }
    }
    Component {
        id: deleteComponent
        // Erases the real file: opens on "Annuler"; the buttons act once per
        // press, so a held or repeated Enter cannot confirm.
        AppDialog {
            objectName: "mediaCardDeleteDialog"
            destructive: true
            title: "Supprimer définitivement ?"
            message: card.controller.deleteMessage(card.item)
            acceptText: "Supprimer définitivement"
            background: Rectangle {
                color: Theme.raised
                radius: Theme.dialogRadius
            }
        }
    }
}
