import QtQuick
import Velmora

// The missing episodes of one series: ignore one or a whole season, rescan
// the series on the server, or open its page.
// Input: series (a TrackedSeriesItem). seriesUpdated(series) follows each
// ignore or rescan. Make one per opening and destroy it once closed.
AppSheet {
    id: sheet
    objectName: "missingSheet"

    property var series
    signal seriesUpdated(var series)

    height: (parent ? parent.height : 720) * 0.6
    maximumHeight: (parent ? parent.height : 720) * 0.9
    onAboutToHide: sheetState.drop()

    MissingEpisodesSheetState {
        id: sheetState
        series: sheet.series
        onSeriesUpdated: (series) => sheet.seriesUpdated(series)
        onCloseRequested: sheet.close()
    }

    Item {
        width: parent.width
        height: 40
        Text {
            objectName: "sheetTitle"
            anchors.left: parent.left
            anchors.right: rescanButton.left
            anchors.verticalCenter: parent.verticalCenter
            text: sheetState.series.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.brandDisplayStyle(18)
            color: Theme.text
        }
        AppButton {
            id: rescanButton
            objectName: "rescanButton"
            variant: AppButton.Text
            iconName: "refresh"
            // The spinner turns where the icon was: "Actualiser" stays readable.
            iconBusy: sheetState.busy
            text: "Actualiser"
            enabled: !sheetState.busy
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onClicked: sheetState.rescan()
        }
    }
    Text {
        objectName: "sheetCount"
        text: sheetState.countText
        textFormat: Text.PlainText
        font: Theme.bodyFont(13)
        color: Theme.mutedText
    }
    Text {
        objectName: "sheetUpToDate"
        visible: sheetState.episodes.count === 0
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "Tout est à jour."
        textFormat: Text.PlainText
        color: Theme.mutedText
    }
    Flickable {
        visible: sheetState.episodes.count > 0
        width: parent.width
        height: Math.max(0, sheet.height - 220)
        contentHeight: rows.height
        clip: true
        Column {
            id: rows
            width: parent.width
            Repeater {
                model: sheetState.episodes
                delegate: Item {
                    id: row
                    required property int index
                    required property var record
                    objectName: "missingRow" + index
                    width: rows.width
                    height: 44
                    Text {
                        objectName: "missingLabel"
                        anchors.left: parent.left
                        anchors.right: airDate.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.record.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.bodyFont(13)
                        color: Theme.text
                    }
                    Text {
                        id: airDate
                        anchors.right: optionsButton.left
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheetState.airDateText(row.record)
                        textFormat: Text.PlainText
                        font: Theme.bodyFont(12)
                        color: Theme.mutedText
                    }
                    AppIconButton {
                        id: optionsButton
                        objectName: "episodeOptions" + row.index
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "more_vert"
                        iconSize: 20
                        iconColor: Theme.mutedText
                        toolTipText: "Options"
                        onClicked: episodeMenu.openAt(optionsButton)
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        anchors.bottom: parent.bottom
                        color: Theme.withOpacity(Theme.white, 0.12)
                    }
                    AppMenu {
                        id: episodeMenu
                        width: 280
                        AppMenuItem {
                            objectName: "ignoreEpisode"
                            height: 48
                            text: "Ignorer cet épisode"
                            menu: episodeMenu
                            onTriggered: sheetState.ignoreEpisode(row.index)
                        }
                        AppMenuItem {
                            objectName: "ignoreSeason"
                            height: 48
                            text: "Ignorer toute la saison " + row.record.seasonNumber
                            menu: episodeMenu
                            onTriggered: sheetState.ignoreSeason(row.record.seasonNumber)
                        }
                    }
                }
            }
        }
    }
    Item {
        width: parent.width
        height: 40
        AppButton {
            objectName: "openSeriesButton"
            variant: AppButton.Text
            text: "Voir la fiche"
            anchors.right: parent.right
            onClicked: sheetState.openSeries()
        }
    }
}
