import QtQuick
import Velmora

// The favorite episodes of one series, over the favorites page: a row per
// episode (code and name); Enter or a click plays it, the heart removes it.
// The page closes with its back arrow, the back request, or its last removal.
FocusRegion {
    id: groupPage
    objectName: "favoriteEpisodesPage"
    required property FavoritesState screen

    focus: true
    handlesBack: true
    onBack: screen.closeGroup()

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }
    // Nothing of the page below reacts through this one.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    Row {
        id: bar
        x: 8
        height: 56
        spacing: 8
        AppIconButton {
            objectName: "favoriteEpisodesBack"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            iconColor: Theme.text
            toolTipText: "Retour"
            onClicked: groupPage.screen.closeGroup()
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: groupPage.screen.groupTitle
            textFormat: Text.PlainText
            color: Theme.text
            font: Theme.titleLarge
            elide: Text.ElideRight
            width: groupPage.width - 96
        }
    }

    ListView {
        id: list
        objectName: "favoriteEpisodesList"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 10
        clip: true
        model: groupPage.screen.groupEpisodes
        keyNavigationEnabled: false
        currentIndex: -1
        onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
        boundsBehavior: Flickable.StopAtBounds

        delegate: Item {
            id: row
            required property int index
            required property var record
            width: ListView.view.width
            height: Math.max(56 * 1.5, texts.implicitHeight) + 12

            TvFocusable {
                id: tile
                objectName: "favoriteEpisode" + row.index
                width: row.width - removeButton.width - 8
                height: row.height
                showFocusRing: false
                focusedScale: 1.0
                autofocus: row.index === 0
                onSelected: groupPage.screen.open(FavoritesState.GroupPage, row.index)

                Rectangle {
                    width: tile.width
                    height: tile.height
                    radius: 8
                    color: Theme.container
                    border.width: tile.focused ? 2 : 0
                    border.color: Theme.focusRing

                    Rectangle {
                        id: poster
                        x: 14
                        y: 6
                        width: 56
                        height: 84
                        radius: 7
                        color: Theme.container
                        NetworkImage {
                            anchors.fill: parent
                            radius: 7
                            visible: !!row.record.posterUrl
                            source: row.record.posterUrl ? row.record.posterUrl : ""
                        }
                    }
                    Column {
                        id: texts
                        anchors.left: poster.right
                        anchors.leftMargin: 16
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            text: row.record.episodeCode ? row.record.episodeCode : ""
                            textFormat: Text.PlainText
                            color: Theme.text
                            font: Theme.bodyFont(15, 600)
                        }
                        Text {
                            width: parent.width
                            visible: !!row.record.episodeName
                            text: row.record.episodeName ? row.record.episodeName : ""
                            textFormat: Text.PlainText
                            color: Theme.mutedText
                            font: Theme.bodyFont(13)
                            wrapMode: Text.Wrap
                            elide: Text.ElideRight
                            maximumLineCount: 2
                        }
                    }
                }
            }
            AppIconButton {
                id: removeButton
                objectName: "favoriteEpisodeRemove" + row.index
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "favorite"
                iconColor: Theme.gold
                toolTipText: "Retirer des favoris"
                onClicked: groupPage.screen.remove(FavoritesState.GroupPage, row.index)
            }
        }
    }
}
