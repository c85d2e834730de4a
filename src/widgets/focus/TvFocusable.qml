import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The focusable tile wrapper: one keyboard focus stop around the caller's
// content. A click or the key-down of select, enter, numpad enter or game-pad
// A runs selected(); a held key runs it once; the arrows pass on to the
// navigator. `active` (keyboard focus or pointer over the tile) is what the
// content reads to change its own look; while active the content is scaled
// to focusedScale (paint only: the layout does not move). The gold ring with
// its two glows (showFocusRing) marks where Enter goes, so it follows
// `focused` only: the pointer over another tile never draws a second one. Gaining the focus
// centres the tile in every enclosing scrolling view (the navigator does it
// for every stop); hovering never moves the focus nor scrolls. focusKey
// names the record the tile shows, so that the tile of a removal undone
// gets the focus back.
Item {
    id: tile

    signal selected()
    property bool autofocus: false
    property bool showFocusRing: true
    property real focusedScale: 1.035
    // How much of the tile, from its top, the ring and its glows go round:
    // the whole tile, unless captions below a poster must stay on the page's
    // own background to be read.
    property real ringHeight: height
    property var focusKey
    default property alias content: holder.data

    readonly property bool focused: FocusMark.shown
    readonly property bool hovered: hover.hovered
    readonly property bool active: focused || hovered

    activeFocusOnTab: true
    implicitWidth: holder.childrenRect.x + holder.childrenRect.width
    implicitHeight: holder.childrenRect.y + holder.childrenRect.height

    Component.onCompleted: if (autofocus) tile.forceActiveFocus()

    KeyActivation {
        onActivated: tile.selected()
    }

    Item {
        id: scaled
        objectName: "tileScaled"
        anchors.fill: parent
        scale: tile.active ? tile.focusedScale : 1.0
        Behavior on scale {
            NumberAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
        }

        Item {
            id: ringArea
            width: parent.width
            height: tile.ringHeight
        }
        // The glows sit behind the content, the ring over its edge.
        RectangularGlow {
            anchors.fill: ringArea
            anchors.margins: -2
            visible: tile.showFocusRing && tile.focused
            glowRadius: 11
            spread: 0
            cornerRadius: 10 + glowRadius
            color: Theme.withOpacity(Theme.focusRing, 0.62)
        }
        RectangularGlow {
            anchors.fill: ringArea
            anchors.margins: -0.5
            visible: tile.showFocusRing && tile.focused
            glowRadius: 3.5
            spread: 0
            cornerRadius: 8.5 + glowRadius
            color: Qt.rgba(1, 1, 1, 0.22)
        }
        Item {
            id: holder
            anchors.fill: parent
        }
        Rectangle {
            objectName: "tileRing"
            anchors.fill: ringArea
            visible: tile.showFocusRing
            radius: 8
            color: "transparent"
            border.width: tile.focused ? 3.2 : 1.0
            border.color: tile.focused ? Theme.focusRing : "transparent"
        }
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: tile.selected()
    }
}
