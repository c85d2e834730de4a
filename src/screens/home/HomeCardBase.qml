import QtQuick
import Velmora

// What every home card shares: one stop, select and the enter keys on the
// key-down only, the hero and the scroll into view on focus. Its gold
// follows `focused`, the keyboard's focus: a click never shows it.
Item {
    id: card
    required property int index
    property string row
    property var upAction: null
    property var downAction: null
    property HomeState screen: null
    readonly property bool focused: FocusMark.shown
    // Where the navigator brings a focused card: at 45 % of its row and page.
    readonly property real focusAlignment: 0.45
    readonly property int focusScrollMs: 180
    // The page's first focus lands where the card already shows: the rows
    // do not move under it.
    readonly property bool focusScrolls: !card.screen || !card.screen.firstFocusPending
    signal selected()

    activeFocusOnTab: true
    objectName: "card_" + row + "_" + index

    onActiveFocusChanged: {
        if (!activeFocus)
            return
        if (row !== "search")
            card.screen.cardFocused(row, index)
    }
    KeyActivation {
        onActivated: card.selected()
    }
    Keys.onPressed: (event) => {
        if (KeyHold.isRepeat(event))
            return
        if (event.key === Qt.Key_Up && typeof card.upAction === "function") {
            card.upAction()
            event.accepted = true
        } else if (event.key === Qt.Key_Down && typeof card.downAction === "function") {
            card.downAction()
            event.accepted = true
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: card.selected()
    }
}
