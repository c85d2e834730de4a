import QtQuick
import Velmora

// One episode of the season page: the row itself is one focus stop that
// plays the episode (click, select or the enter keys); the pencil
// (administrators) and the heart at the right end of its first line are stops
// of their own, reached with Right from the row.
Item {
    id: row

    required property SeasonDetailState screen
    required property int index
    required property var record
    required property string episodeId
    required property string code
    required property bool isFavorite
    required property bool watched
    required property var name
    required property var airDate
    required property var overview

    signal renameRequested(EpisodeRowState rowState)

    readonly property EpisodeRowState rowState: rowState
    readonly property string thumbnail: screen.thumbnailUrl(record)

    objectName: "episodeRow" + index
    implicitHeight: Math.max(thumb.height, texts.implicitHeight) + 24

    EpisodeRowState {
        id: rowState
        episodeId: row.episodeId
        initialFavorite: row.isFavorite
        initialName: row.name ? row.name : ""
    }

    TvFocusable {
        id: stop
        objectName: "episodeStop" + row.index
        x: 8
        y: 6
        width: buttons.x - 8 - x
        height: row.height - 12
        focusedScale: 1.0
        onSelected: row.screen.play(row.index, rowState.nameOverride)

        Rectangle {
            width: stop.width
            height: stop.height
            radius: 8
            // Opaque: the focus glow is drawn behind the content.
            color: stop.active ? Theme.rowActive : Theme.background

            Rectangle {
                id: thumb
                objectName: "episodeThumbnail"
                x: 6
                y: 6
                width: 160
                height: 90
                radius: 6
                color: Theme.thumbPlaceholder
                clip: true

                NetworkImage {
                    objectName: "episodeThumbnailImage"
                    anchors.fill: parent
                    visible: row.thumbnail !== ""
                    source: row.thumbnail
                    placeholderIcon: "movie"
                }
                AppIcon {
                    anchors.centerIn: parent
                    name: "play_circle_outline"
                    size: 40
                    color: Theme.onPicture
                }
                Rectangle {
                    objectName: "watchedBadge"
                    visible: row.watched
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: 6
                    width: 22
                    height: 22
                    radius: 11
                    color: Theme.infoBadge
                    AppIcon {
                        anchors.centerIn: parent
                        name: "check"
                        size: 16
                        color: Theme.white
                    }
                }
            }

            Column {
                id: texts
                anchors.left: thumb.right
                anchors.leftMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 8
                y: 6
                spacing: 4

                Text {
                    objectName: "episodeLine"
                    width: parent.width
                    height: 36
                    verticalAlignment: Text.AlignVCenter
                    text: row.screen.lineText(row.record, rowState.nameOverride)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.text
                    font: Theme.bodyFont(16, 600)
                }
                Text {
                    objectName: "episodeAirDate"
                    visible: !!row.airDate
                    text: row.airDate ? row.airDate : ""
                    textFormat: Text.PlainText
                    color: Theme.gold
                    font: Theme.bodyFont(13)
                }
                Text {
                    objectName: "episodeOverview"
                    visible: !!row.overview && row.overview.trim() !== ""
                    width: parent.width
                    text: row.overview ? row.overview : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: Theme.mutedText
                    font: Theme.bodyFont(13)
                }
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 12
        spacing: 4

        AppIconButton {
            objectName: "renameButton"
            visible: row.screen.isAdmin
            enabled: !rowState.busy
            iconName: "edit"
            toolTipText: "Modifier le nom de l'épisode"
            onClicked: row.renameRequested(rowState)
        }
        AppIconButton {
            objectName: "favoriteButton"
            enabled: !rowState.busy
            iconName: rowState.isFavorite ? "favorite" : "favorite_border"
            iconColor: rowState.isFavorite ? Theme.gold : (focusMark ? look.foreground : Theme.mutedText)
            toolTipText: rowState.isFavorite ? "Retirer des favoris" : "Ajouter aux favoris"
            onClicked: rowState.toggleFavorite()
        }
    }
}
