import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velmora

// A pop-up menu of focusable rows (AppMenuItem children). Opened by a key it
// starts on its current row (the one marked `current`, else its first);
// opened by the pointer its first row holds the focus unmarked, and the first
// arrow marks that row. It is a focus region (the arrows move between its rows and
// stay in it); the back request, a click outside or a chosen row close it.
// Taller than the window allows, its rows scroll, the focused one in view.
Popup {
    id: menu

    default property alias items: rows.data

    // Opens below `anchorItem` (or where it is placed when none is given),
    // above it when the window has no room below; never past the window's
    // edges, also when its rows or the window change while it is open.
    property Item anchorItem: null
    function openAt(anchorItem) {
        menu.anchorItem = anchorItem
        menu.place()
        menu.open()
    }
    function place() {
        const overlay = T.Overlay.overlay
        if (!anchorItem || !overlay)
            return
        const below = anchorItem.mapToItem(overlay, 0, anchorItem.height + 4)
        const above = anchorItem.mapToItem(overlay, 0, -4).y - menu.height
        const roomBelow = below.y + menu.height <= overlay.height - 8
        const y = roomBelow || above < 8 ? below.y : above
        menu.x = Math.max(8, Math.min(below.x, overlay.width - menu.width - 8))
        menu.y = Math.max(8, Math.min(y, overlay.height - menu.height - 8))
    }
    onHeightChanged: if (visible) place()
    onWidthChanged: if (visible) place()
    onAboutToShow: {
        openedByPointer = !region.FocusMark.lastInputWasKeyboard()
        scroll.contentY = 0
        place()
    }
    Connections {
        target: menu.visible ? T.Overlay.overlay : null
        function onHeightChanged() { menu.place() }
        function onWidthChanged() { menu.place() }
    }

    parent: T.Overlay.overlay
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    topPadding: 8
    bottomPadding: 8
    // As wide as its widest row (the rows themselves fill the menu's width,
    // so the column cannot tell it), within the window.
    readonly property real widestRow: {
        let widest = 0
        for (let i = 0; i < rows.children.length; ++i) {
            const row = rows.children[i]
            if (row.visible)
                widest = Math.max(widest, row.implicitWidth)
        }
        return widest
    }
    implicitWidth: Math.min(Math.max(200, widestRow),
                            T.Overlay.overlay ? T.Overlay.overlay.width - 16 : Number.MAX_VALUE)

    background: Rectangle {
        color: Theme.container
        radius: 8
        border.width: 1
        border.color: Theme.divider
    }

    // Opened by the pointer: the first row holds the focus unmarked until an arrow.
    property bool openedByPointer: false

    contentItem: FocusRegion {
        id: region
        objectName: "menuRegion"
        kind: FocusRegion.Menu
        handlesBack: true
        onBack: menu.close()
        // Opened by the pointer, no row shows the mark: the first arrow marks
        // the row the focus is on (the first) instead of moving past it.
        Keys.priority: Keys.BeforeItem
        Keys.onPressed: (event) => {
            const row = region.Window.activeFocusItem
            if (!menu.openedByPointer || (event.key !== Qt.Key_Down && event.key !== Qt.Key_Up)
                    || !row || row === region || row.focusMark) {
                event.accepted = false
                return
            }
            menu.openedByPointer = false
            // Taken again after this key press, the focus shows the mark.
            row.focus = false
            row.forceActiveFocus()
            event.accepted = true
        }
        implicitWidth: menu.widestRow
        implicitHeight: Math.min(rows.implicitHeight,
                                 T.Overlay.overlay ? T.Overlay.overlay.height - 16 - menu.topPadding - menu.bottomPadding
                                                   : rows.implicitHeight)
        PopupScroll {
            id: scroll
            objectName: "menuScroll"
            onHeightChanged: Qt.callLater(menu.keepFocusedRowInView)
            anchors.fill: parent
            contentHeight: rows.implicitHeight
            Column {
                id: rows
                width: parent.width
                onHeightChanged: Qt.callLater(menu.keepFocusedRowInView)
            }
        }
    }

    // The rows are laid out only once the menu shows, and the window may
    // change under it: the focused row is brought back into view.
    function keepFocusedRowInView() {
        const focused = region.Window.activeFocusItem
        if (!visible || !focused)
            return
        for (let item = focused; item; item = item.parent) {
            if (item.parent === rows) {
                FocusScroll.centre(item, 0, 0.5)
                return
            }
        }
    }

    Component.onCompleted: {
        for (let i = 0; i < rows.children.length; ++i)
            if (rows.children[i].hasOwnProperty("menu"))
                rows.children[i].menu = menu
    }

    onOpened: {
        let first = null
        for (let i = 0; i < rows.children.length; ++i) {
            const row = rows.children[i]
            if (row.visible && row.enabled && row.activeFocusOnTab) {
                if (row.current === true && !openedByPointer) {
                    first = row
                    break
                }
                first = first || row
            }
        }
        if (!first)
            return
        first.forceActiveFocus()
        // Its place is known once the rows are laid out in the opened menu.
        keepFocusedRowInView()
    }
}
