import QtQuick
import Velmora

// The page of "/favorites": the top bar, then the rows of favorite films,
// series and episodes (one card per series), or the loading, failed or empty
// state. A series card opens the page of its favorite episodes over this one.
FocusRegion {
    id: page
    objectName: "favoritesScreen"
    focus: true
    handlesBack: true
    onBack: screenState.back()
    // The first card; the top bar when there is none to show.
    initialStop: favoritesView.shown === AsyncList.Error || screenState.empty ? null : rows

    FavoritesState {
        id: screenState
    }

    readonly property var layout: screenState.layout(width)

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    AppTopBar {
        id: topBar
        width: parent.width
        title: "Mes favoris"
    }

    Item {
        id: body
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        AsyncListView {
            id: favoritesView
            anchors.fill: parent
            model: screenState.favorites
            name: "favorites"
            // Entries of no shown kind leave the page empty too.
            empty: screenState.empty
            emptyText: "Aucun favori pour l'instant."
            busyColor: Theme.gold
            textFont: Theme.bodyMedium

            Flickable {
                id: scroller
                objectName: "favoritesList"
                anchors.fill: parent
                anchors.leftMargin: page.layout.left
                clip: true
                contentWidth: width
                contentHeight: rows.height + 16 + 40
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: rows
                    y: 16
                    width: scroller.width

                    FavoriteSection {
                        objectName: "favoriteFilms"
                        width: parent.width
                        visible: count > 0
                        title: "Films"
                        count: screenState.films.count
                        model: screenState.films
                        rowHeight: page.layout.rowHeight
                        delegate: FavoriteCard {
                            required property int index
                            required property var record
                            objectName: "favoriteFilm" + index
                            cardWidth: page.layout.cardWidth
                            rowHeight: page.layout.rowHeight
                            posterUrl: record.posterUrl
                            titleText: record.title ? record.title : ""
                            focusKey: record.id
                            onSelected: screenState.open(FavoritesState.Films, index)
                            onRemoveRequested: screenState.remove(FavoritesState.Films, index)
                        }
                    }
                    FavoriteSection {
                        objectName: "favoriteSeries"
                        width: parent.width
                        visible: count > 0
                        title: "Séries"
                        count: screenState.series.count
                        model: screenState.series
                        rowHeight: page.layout.rowHeight
                        delegate: FavoriteCard {
                            required property int index
                            required property var record
                            objectName: "favoriteSeries" + index
                            cardWidth: page.layout.cardWidth
                            rowHeight: page.layout.rowHeight
                            posterUrl: record.posterUrl
                            titleText: record.title ? record.title : ""
                            focusKey: record.id
                            onSelected: screenState.open(FavoritesState.Series, index)
                            onRemoveRequested: screenState.remove(FavoritesState.Series, index)
                        }
                    }
                    FavoriteSection {
                        objectName: "favoriteEpisodes"
                        width: parent.width
                        visible: count > 0
                        title: "Épisodes"
                        count: screenState.groups.count
                        model: screenState.groups
                        rowHeight: page.layout.rowHeight
                        delegate: FavoriteCard {
                            required property int index
                            required property var record
                            objectName: "favoriteGroup" + index
                            cardWidth: page.layout.cardWidth
                            rowHeight: page.layout.rowHeight
                            labelGap: 7
                            removable: false
                            posterUrl: record.posterUrl
                            titleText: record.title
                            subtitleText: record.countLabel
                            onSelected: screenState.openGroup(index)
                        }
                    }
                }
            }
        }
    }

    Loader {
        id: groupPage
        anchors.fill: parent
        active: screenState.groupOpen
        z: 20
        sourceComponent: FavoriteEpisodesPage {
            screen: screenState
        }
        onLoaded: item.forceActiveFocus()
    }
}
