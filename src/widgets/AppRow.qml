import QtQuick

// A horizontal row of focusable tiles over any list model (one delegate per
// row of the model). Models that update in place by id keep the focused tile
// and the scroll position through a refresh. The arrows are the focus
// navigator's: the row does not move its own current item. Tiles get `inset`
// px of room above, below and at both ends for their ring and glows, so the
// row's height is the tiles' height plus twice the inset.
ListView {
    id: row

    readonly property real inset: 18

    orientation: ListView.Horizontal
    spacing: 16
    clip: true
    keyNavigationEnabled: false
    // No current item: a view hands the focus to its current item whenever
    // the model changes, which would pull it off the focused tile.
    currentIndex: -1
    onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
    boundsBehavior: Flickable.StopAtBounds
    leftMargin: inset
    rightMargin: inset
    // Keep the neighbours of the visible tiles alive, so that an arrow at an
    // edge finds the next tile before it scrolls in.
    cacheBuffer: Math.max(0, width)
    // The delegates place themselves `inset` below the top (y:
    // ListView.view.inset); the content is not offset as well, so that the
    // room below the tiles stays free for a focused tile's growth and ring.
    activeFocusOnTab: false
}
