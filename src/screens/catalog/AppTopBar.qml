import QtQuick
import QtQuick.Layouts
import Velmora

// The top bar of the browsing pages, with the catalog search.
//
// Use: put it at the top of the page, inside the page's FocusRegion, full
// width; it is 56 px high.
//     AppTopBar {
//         width: parent.width
//         title: "Films"                    // required, cut with an ellipsis
//         actions: [ AdminButton { … } ]    // optional extra controls after the title
//     }
// It holds "Retour" (only when a page lies below), "Accueil", "Favoris", the
// search field, the announcements bell and the account menu; every way out
// closes the search first. Typing two or more characters (not counting the
// white space at the ends) shows the results layer over the whole window below
// the bar, and the title then names the search; choosing a result opens
// "/item/<id>" over the page. The layout is narrow when the window's smaller
// side is under 600 px.
// Keys: Down in the field goes to the first result, Up from the first line of
// results back to the field; Escape in the results (or in a field holding a
// query) closes the search.
Item {
    id: bar

    required property string title
    property list<Item> actions

    readonly property bool narrow: barState.narrow(Window.width, Window.height)
    readonly property bool searchOpen: barState.searchOpen
    readonly property AppTopBarState searchState: barState

    implicitHeight: 56
    height: 56
    z: 10

    AppTopBarState {
        id: barState
        pageTitle: bar.title
        // The focus leaves the field and the results for the page's content:
        // the stop the person left it from, else the page's first one. So a
        // result's page, closed, gives the focus back there too.
        onDismissed: {
            if (field.text !== "")
                field.text = ""
            if (field.activeFocus || resultsLayer.activeFocus || !bar.Window.activeFocusItem) {
                const page = bar.pageRegion()
                if (page)
                    page.focusOutside(bar)
                else
                    bar.forceActiveFocus(Qt.OtherFocusReason)
            }
        }
    }

    // A resize into the narrow layout keeps the query in view.
    onNarrowChanged: if (narrow && barState.query !== "") barState.openSearch()

    function focusField() {
        field.forceActiveFocus(Qt.TabFocusReason)
    }

    // The focus region of the page the bar belongs to.
    function pageRegion() {
        for (let p = bar.parent; p; p = p.parent) {
            if (p instanceof FocusRegion)
                return p
        }
        return null
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.rightMargin: 8
        spacing: bar.narrow ? 4 : 0

        readonly property bool fieldOnly: bar.narrow && barState.searchOpen

        AppIconButton {
            objectName: "closeSearchButton"
            visible: row.fieldOnly
            iconName: "arrow_back"
            toolTipText: "Fermer la recherche"
            onClicked: barState.closeSearch()
        }
        AppIconButton {
            objectName: "backButton"
            visible: !row.fieldOnly && barState.canGoBack
            iconName: "arrow_back"
            toolTipText: "Retour"
            onClicked: barState.back()
        }
        AppIconButton {
            objectName: "homeButton"
            visible: !row.fieldOnly && (!bar.narrow || !barState.canGoBack)
            iconName: "home"
            toolTipText: "Accueil"
            onClicked: barState.home()
        }
        Text {
            objectName: "barTitle"
            visible: !row.fieldOnly
            Layout.fillWidth: true
            Layout.leftMargin: bar.narrow ? 0 : 4
            // While results cover the page, the title says what they are.
            text: barState.shownTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.text
            font: Theme.brandDisplayStyle(bar.narrow ? 16 : 18)
        }
        AppButton {
            objectName: "favoritesButton"
            visible: !bar.narrow
            Layout.leftMargin: 12
            variant: AppButton.Text
            iconName: "favorite_border"
            text: "Favoris"
            foregroundColor: Theme.text
            onClicked: barState.favorites()
        }
        AppTextField {
            id: field
            objectName: "searchField"
            visible: !bar.narrow || barState.searchOpen
            Layout.leftMargin: bar.narrow ? 0 : 12
            Layout.preferredWidth: bar.narrow ? -1 : 320
            Layout.fillWidth: bar.narrow
            implicitHeight: bar.narrow ? 48 : 40
            hint: "Rechercher…"
            font: Theme.bodyFont(bar.narrow ? 15 : 14)
            color: Theme.text
            placeholderTextColor: Theme.mutedText
            topPadding: 10
            bottomPadding: 10
            leftPadding: bar.narrow ? 8 : 40
            rightPadding: text !== "" ? 36 : 12
            background.visible: !bar.narrow
            onTextChanged: barState.setQuery(text)
            // The narrow field takes the focus when it opens.
            onVisibleChanged: if (visible && bar.narrow) forceActiveFocus(Qt.OtherFocusReason)

            Keys.onDownPressed: (event) => {
                event.accepted = resultsLayer.visible && resultsLayer.focusFirst()
            }
            Keys.onEscapePressed: (event) => {
                event.accepted = barState.query !== ""
                if (event.accepted)
                    barState.dismiss()
            }

            AppIcon {
                visible: !bar.narrow
                name: "search"
                size: 20
                color: Theme.mutedText
                x: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            AppIcon {
                objectName: "clearSearch"
                visible: barState.query !== ""
                name: "close"
                size: 18
                color: Theme.mutedText
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                TapHandler {
                    // Wide: closes the search; narrow: empties the field, which stays open.
                    onTapped: {
                        if (bar.narrow) {
                            field.text = ""
                            field.forceActiveFocus(Qt.MouseFocusReason)
                        } else {
                            barState.dismiss()
                        }
                    }
                }
            }
        }
        Row {
            id: actionsHolder
            visible: !row.fieldOnly && bar.actions.length > 0
            Layout.leftMargin: bar.narrow ? 0 : 12
            spacing: 4
            children: bar.actions
        }
        AppIconButton {
            objectName: "favoritesIconButton"
            visible: bar.narrow && !row.fieldOnly
            iconName: "favorite_border"
            toolTipText: "Favoris"
            onClicked: barState.favorites()
        }
        AppIconButton {
            objectName: "searchButton"
            visible: bar.narrow && !row.fieldOnly
            iconName: "search"
            toolTipText: "Rechercher"
            onClicked: barState.openSearch()
        }
        AnnouncementsBell {
            visible: !row.fieldOnly
            showLabel: false
            // Leaving for the announcements closes the search too.
            onSelected: barState.dismiss()
        }
        AccountPanelButton {
            visible: !row.fieldOnly
        }
    }

    // One tile of the results: poster (or a plain fill), then the title.
    component ResultTile: TvFocusable {
        id: tile
        required property string itemId
        required property string itemTitle
        required property var poster
        // Up from here goes back to the search field.
        property bool firstLine: false

        objectName: "searchResult_" + itemId
        showFocusRing: true
        focusedScale: 1.035
        // The ring goes round the poster: the title stays on the page.
        ringHeight: picture.height
        onSelected: barState.openItem(itemId)
        Keys.onUpPressed: (event) => {
            event.accepted = tile.firstLine
            if (event.accepted)
                bar.focusField()
        }

        Item {
            width: tile.width
            height: tile.height

            Rectangle {
                id: picture
                objectName: "resultPoster"
                width: parent.width
                height: parent.height - 7 - label.height
                radius: 8
                color: Theme.container
                clip: true
                // The tile's own ring marks the focus: no second border here.
                NetworkImage {
                    anchors.fill: parent
                    visible: !!tile.poster
                    source: tile.poster ? tile.poster : ""
                    radius: 8
                }
            }
            Text {
                id: label
                objectName: "resultTitle"
                y: picture.height + 7
                width: parent.width
                text: tile.itemTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.text
                font: Theme.bodyFont(13, 500)
            }
        }
    }

    // A row of results: "Films (n)" or "Séries (n)", then the tiles.
    component ResultRow: Column {
        id: resultRow
        required property string header
        required property RecordListModel model
        property bool first: false

        function firstTile() {
            return bar.narrow ? flowTiles.itemAt(0) : lineTiles.itemAtIndex(0)
        }

        width: parent ? parent.width : 0
        visible: model.count > 0
        bottomPadding: 28

        Text {
            objectName: "resultRowHeader"
            x: bar.narrow ? 16 : 24
            width: resultRow.width - 2 * x
            text: resultRow.header
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font: Theme.bodyFont(bar.narrow ? 18 : 16, 700)
        }
        Item { width: 1; height: 12 }
        AppRow {
            id: lineTiles
            visible: !bar.narrow
            width: resultRow.width
            height: visible ? 230 + 2 * inset : 0
            leftMargin: 24
            rightMargin: 24
            spacing: 14
            model: bar.narrow ? null : resultRow.model
            delegate: ResultTile {
                required property int index
                required property string id
                required property string title
                required property var posterUrl
                y: ListView.view.inset
                width: 140
                height: 230
                itemId: id
                itemTitle: title
                poster: posterUrl
                firstLine: resultRow.first
            }
        }
        // 14 px between tiles, 18 between lines.
        Grid {
            id: flow
            visible: bar.narrow
            x: 16
            width: resultRow.width - 32
            columns: 2
            columnSpacing: 14
            rowSpacing: 18
            readonly property size tileSize: barState.narrowTileSize(resultRow.width)
            Repeater {
                id: flowTiles
                model: bar.narrow ? resultRow.model : null
                delegate: ResultTile {
                    required property int index
                    required property string id
                    required property string title
                    required property var posterUrl
                    width: flow.tileSize.width
                    height: flow.tileSize.height
                    itemId: id
                    itemTitle: title
                    poster: posterUrl
                    firstLine: resultRow.first && index < 2
                }
            }
        }
    }

    // The results layer: over the whole window below the bar, while the
    // query has two significant characters. It joins the window's focus
    // regions only while it holds the focus, so showing it never takes the
    // focus from the field.
    FocusRegion {
        id: resultsLayer
        objectName: "searchResultsLayer"
        kind: FocusRegion.SearchLayer
        parent: bar.Window.window ? bar.Window.window.contentItem : bar
        visible: barState.resultsShown && bar.visible
        active: activeFocus
        handlesBack: true
        onBack: barState.dismiss()
        z: 1000
        x: 0
        y: bar.Window.window ? bar.mapToItem(null, 0, 0).y + bar.height : bar.height
        width: parent ? parent.width : 0
        height: parent ? parent.height - y : 0
        clip: true

        function focusFirst() {
            const rows = [filmsRow, seriesRow]
            for (const r of rows) {
                if (!r.visible)
                    continue
                const tile = r.firstTile()
                if (tile) {
                    tile.forceActiveFocus(Qt.TabFocusReason)
                    return true
                }
            }
            return false
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.background
            // Clicks on the layer stay on it.
            MouseArea {
                anchors.fill: parent
            }
        }
        AsyncListView {
            anchors.fill: parent
            model: barState.results
            name: "search"
            // Set only for an answer without any item.
            empty: barState.emptyText !== ""
            emptyText: barState.emptyText

            Flickable {
                id: results
                objectName: "searchResults"
                anchors.fill: parent
                contentHeight: column.height
                boundsBehavior: Flickable.StopAtBounds
                Column {
                    id: column
                    width: results.width
                    topPadding: 16
                    bottomPadding: 16
                    ResultRow {
                        id: filmsRow
                        objectName: "filmsRow"
                        header: barState.filmsHeader
                        model: barState.films
                        first: true
                    }
                    ResultRow {
                        id: seriesRow
                        objectName: "seriesRow"
                        header: barState.seriesHeader
                        model: barState.series
                        first: !filmsRow.visible
                    }
                }
            }
        }
    }
}
