import QtQuick
import Velmora

// The console's "Séries en cours" section: series missing aired episodes,
// each opening its sheet of missing episodes, and the sheet of ignored items.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    readonly property bool narrow: (Window.window ? Window.window.width : width) < 600

    TrackedSeriesPanelState {
        id: trackedState
        onIgnoredReady: ignoredSheet.open()
    }

    Component {
        id: missingSheetComponent
        MissingEpisodesSheet {
            onSeriesUpdated: (series) => trackedState.applyUpdated(series)
            onClosed: destroy()
        }
    }

    function showMissing(series) {
        const sheet = missingSheetComponent.createObject(panel, { series: series })
        sheet.open()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: pageColumn.height + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -80) trackedState.load()

        Column {
            id: pageColumn
            x: 24
            y: 24
            width: flick.width - 48
            spacing: 8

            Flow {
                width: parent.width
                spacing: 12
                Text {
                    text: "Séries en cours"
                    textFormat: Text.PlainText
                    font: Theme.brandDisplayStyle(22)
                    color: Theme.text
                }
                AppButton {
                    objectName: "ignoredButton"
                    variant: AppButton.Text
                    iconName: "visibility_off"
                    text: "Épisodes ignorés"
                    onClicked: trackedState.showIgnored()
                }
                Row {
                    objectName: "refreshProgress"
                    visible: trackedState.refreshing
                    spacing: 8
                    height: 40
                    AppBusyIndicator {
                        width: 14
                        height: 14
                        strokeWidth: 2
                        color: Theme.gold
                        running: parent.visible
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "refreshProgressText"
                        text: trackedState.progressText
                        textFormat: Text.PlainText
                        font: Theme.bodyFont(12)
                        color: Theme.mutedText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Séries reconnues où il te manque au moins un épisode déjà diffusé selon TMDB. Une série à jour n'apparaît pas ici ; elle revient dès qu'un nouvel épisode sort et n'est pas encore sur le NAS. Triée par date du prochain épisode connu."
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.mutedText
            }
            Item { width: 1; height: 8 }
            AppBusyIndicator {
                objectName: "trackedLoading"
                visible: trackedState.items.loading
                running: visible
                color: Theme.gold
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Text {
                objectName: "trackedEmpty"
                visible: trackedState.items.empty
                width: parent.width
                wrapMode: Text.WordWrap
                text: trackedState.emptyText
                textFormat: Text.PlainText
                color: Theme.mutedText
            }
            Repeater {
                model: trackedState.items
                delegate: TrackedSeriesCard {
                    required property int index
                    required property var record
                    objectName: "seriesCard" + index
                    width: pageColumn.width
                    narrow: panel.narrow
                    series: record
                    detail: trackedState.detailLine(record)
                    missingText: trackedState.missingBadge(record.missingEpisodesCount)
                    dateText: trackedState.nextDateText(record)
                    onSelected: panel.showMissing(record)
                }
            }
        }
    }

    // Everything ignored: seasons first, then episodes, each shown again on demand.
    AppSheet {
        id: ignoredSheet
        objectName: "ignoredSheet"
        height: (parent ? parent.height : 720) * 0.75

        Item {
            width: parent.width
            height: 40
            Row {
                spacing: 12
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: "Éléments ignorés"
                    textFormat: Text.PlainText
                    font: Theme.brandDisplayStyle(20)
                    color: Theme.text
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "ignoredTotal"
                    text: trackedState.ignoredTotal
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(13)
                    color: Theme.mutedText
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            AppIconButton {
                objectName: "ignoredClose"
                anchors.right: parent.right
                iconName: "close"
                toolTipText: "Fermer"
                onClicked: ignoredSheet.close()
            }
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: "Ces épisodes ou saisons ne sont plus affichés dans les épisodes manquants. Tu peux les réafficher à tout moment."
            textFormat: Text.PlainText
            font: Theme.bodyFont(13)
            color: Theme.mutedText
        }
        Text {
            objectName: "ignoredEmpty"
            visible: trackedState.ignoredTotal === 0
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Aucun épisode ou saison ignoré."
            textFormat: Text.PlainText
            color: Theme.mutedText
        }
        Flickable {
            width: parent.width
            height: Math.max(0, ignoredSheet.height - 200)
            contentHeight: ignoredColumn.height
            clip: true
            visible: trackedState.ignoredTotal > 0
            Column {
                id: ignoredColumn
                width: parent.width
                Repeater {
                    model: trackedState.ignoredSeasons
                    delegate: IgnoredRow {
                        required property int index
                        required property var record
                        objectName: "ignoredSeason" + index
                        width: ignoredColumn.width
                        title: record.seriesTitle
                        line: trackedState.seasonLine(record)
                        onShowAgain: trackedState.unignoreSeason(index)
                    }
                }
                Repeater {
                    model: trackedState.ignoredEpisodes
                    delegate: IgnoredRow {
                        required property int index
                        required property var record
                        objectName: "ignoredEpisode" + index
                        width: ignoredColumn.width
                        title: record.seriesTitle
                        line: trackedState.episodeLine(record)
                        onShowAgain: trackedState.unignoreEpisode(index)
                    }
                }
            }
        }
    }

    component IgnoredRow: Item {
        id: row
        property string title
        property string line
        signal showAgain()
        height: 56
        Column {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: again.left
            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
            }
            Text {
                objectName: "ignoredLine"
                width: parent.width
                text: row.line
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: Theme.bodyFont(12)
                color: Theme.mutedText
            }
        }
        AppButton {
            id: again
            objectName: "showAgainButton"
            variant: AppButton.Text
            text: "Réafficher"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onClicked: row.showAgain()
        }
        AppDivider { width: parent.width; anchors.bottom: parent.bottom }
    }
}
