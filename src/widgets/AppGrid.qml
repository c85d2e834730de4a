import QtQuick
import Velmora

// A grid of focusable tiles over any list model. Its column count is the one
// rule of the results grids (TvGrid.columnCount: tiles at most 160 px wide
// with 16 px between columns); cellHeight is the caller's. Models that update
// in place by id keep the focused tile and the scroll position through a
// refresh. The arrows are the focus navigator's.
GridView {
    id: grid

    readonly property int columns: TvGrid.columnCount(width)
    property real tileHeight: 240
    // Whether the model index is in the first or the last row.
    function isFirstRow(index) { return index < columns }
    function isLastRow(index) { return index >= Math.floor((count - 1) / columns) * columns }

    cellWidth: width / columns
    cellHeight: tileHeight + 16
    keyNavigationEnabled: false
    // No current item: a view hands the focus to its current item whenever
    // the model changes, which would pull it off the focused tile.
    currentIndex: -1
    onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: Math.max(0, height)
    activeFocusOnTab: false
}
