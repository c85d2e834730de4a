import QtQuick
import Velmora

// The page of "/live-tv": the app bar with the refresh action, the two view
// tiles, then the channel grid or the programme guide, both under the
// category chips. The state decides; this file lays out and forwards input.
// An HLS channel plays in the live player page, shown over this one.
FocusRegion {
    id: page
    objectName: "liveTvScreen"
    focus: true
    initialStop: liveTile

    LiveTvState {
        id: screenState
        onPlayRequested: (name, sourceUrl) => {
            playerPage.name = name
            playerPage.sourceUrl = sourceUrl
            playerPage.active = true
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // One of the two view tiles.
    component ViewTile: TvFocusable {
        id: viewTile
        required property int view
        required property string title
        required property string subtitle
        required property string iconName
        required property color accent
        readonly property bool chosen: screenState.selectedView === view
        width: 220
        height: 112
        focusedScale: 1.0
        onSelected: screenState.selectedView = view
        // Space selects a view too, once per press.
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Space) {
                if (!KeyHold.isRepeat(event))
                    screenState.selectedView = view
                event.accepted = true
            }
        }

        Rectangle {
            width: viewTile.width
            height: viewTile.height
            radius: 12
            // Opaque, so that the focus glow behind the tile does not turn it gold.
            color: viewTile.chosen ? Qt.tint(Theme.container, Qt.rgba(viewTile.accent.r, viewTile.accent.g, viewTile.accent.b, 0.24))
                                   : Theme.container
            border.width: viewTile.chosen ? 2 : 1
            border.color: viewTile.chosen ? viewTile.accent : Theme.line

            Row {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                AppIcon {
                    name: viewTile.iconName
                    size: 36
                    color: viewTile.chosen ? viewTile.accent : Theme.softText
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    width: parent.width - 48
                    spacing: 5
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        textFormat: Text.PlainText
                        text: viewTile.title
                        color: Theme.white
                        font: Theme.bodyFont(16, 700)
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: viewTile.subtitle
                        color: Theme.softText
                        font: Theme.bodyFont(11)
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    // A channel's tile in the "En direct" grid.
    component ChannelTile: TvFocusable {
        id: channelTile
        required property var channel
        required property int index
        readonly property string name: screenState.channelName(channel)
        readonly property string logo: channel.logoUrl === undefined || channel.logoUrl === null ? "" : String(channel.logoUrl).trim()
        readonly property bool logoShown: screenState.isHttps(logo) && logoImage.status !== Image.Error
        objectName: "channelTile" + index
        onSelected: screenState.open(channel)

        Rectangle {
            width: channelTile.width
            height: channelTile.height
            radius: 12
            color: Theme.container
            clip: true

            Item {
                id: artwork
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: nameText.top
                anchors.margins: 10

                Image {
                    id: logoImage
                    objectName: "channelLogo"
                    anchors.fill: parent
                    // A logo that is not https is never requested.
                    source: screenState.isHttps(channelTile.logo) ? channelTile.logo : ""
                    fillMode: Image.PreserveAspectFit
                    sourceSize.width: width
                    asynchronous: true
                    visible: channelTile.logoShown
                }
                Column {
                    objectName: "channelFallback"
                    visible: !channelTile.logoShown
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 10
                    AppIcon {
                        name: "live_tv"
                        size: 44
                        color: Theme.softText
                        anchors.horizontalCenter: parent.horizontalCenter
                    }
                    Text {
                        width: parent.width
                        leftPadding: 8
                        rightPadding: 8
                        text: channelTile.name
                        textFormat: Text.PlainText
                        color: Theme.white
                        font: Theme.bodyFont(16, 700)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
            Text {
                id: nameText
                objectName: "channelName"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: programmeText.top
                anchors.margins: 8
                anchors.bottomMargin: 2
                text: channelTile.name
                textFormat: Text.PlainText
                color: Theme.text
                font: Theme.bodyFont(14, 600)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                id: programmeText
                objectName: "channelProgramme"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 8
                anchors.bottomMargin: 12
                text: screenState.programmeLine(channelTile.channel)
                textFormat: Text.PlainText
                color: Theme.mutedText
                font: Theme.bodyFont(11)
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "TV en direct & Programmes"
        showBack: true
        onBackRequested: screenState.back()
        AppIconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            toolTipText: "Actualiser le guide"
            onClicked: screenState.reload()
        }
    }

    Row {
        id: viewStrip
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.leftMargin: 16
        height: 140
        spacing: 16
        ViewTile {
            id: liveTile
            objectName: "liveViewTile"
            anchors.verticalCenter: parent.verticalCenter
            view: 0
            title: "En direct"
            subtitle: "Regarder les chaînes"
            iconName: "live_tv"
            accent: Theme.liveAccent
        }
        ViewTile {
            objectName: "guideViewTile"
            anchors.verticalCenter: parent.verticalCenter
            view: 1
            title: "Programme TV"
            subtitle: "Guide des émissions"
            iconName: "calendar_month"
            accent: Theme.guideAccent
        }
    }

    Item {
        id: content
        anchors.top: viewStrip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        readonly property bool live: screenState.selectedView === 0

        // The indicator on the first load, the failure when nothing could be
        // shown, else the selected view. A reload keeps the view shown, so the
        // focused tile keeps the focus.
        AsyncListView {
            id: guideLoad
            anchors.fill: parent
            model: screenState.channels
            name: "liveTv"
            failedText: content.live
                ? "Guide TV indisponible. Vérifiez que le serveur a été mis à jour.\n" + screenState.channels.errorText
                : "Guide indisponible : " + screenState.channels.errorText
            // The guide shows its empty rows.
            emptyText: content.live ? "Aucune chaîne dans cette catégorie." : ""
            textColor: Theme.softText
            retryable: false

            GridView {
                id: grid
                objectName: "channelGrid"
                anchors.fill: parent
                // The view takes ringRoom of the padding on the left and at the
                // top and gives it back as its own margins, so that the focused
                // tile's ring and grown scale are not clipped.
                readonly property real ringRoom: 12
                anchors.topMargin: chipRow.height + 20 - ringRoom
                anchors.margins: 20
                anchors.leftMargin: 20 - ringRoom
                // Each cell carries one column gap on its right, inside the padding.
                anchors.rightMargin: 4
                leftMargin: ringRoom
                topMargin: ringRoom
                bottomMargin: ringRoom
                visible: content.live
                readonly property real tilesWidth: width - ringRoom
                readonly property int columns: screenState.columns(tilesWidth - 16)
                cellWidth: Math.floor(tilesWidth / columns)
                cellHeight: (cellWidth - 16) / 0.92 + 18
                clip: true
                keyNavigationEnabled: false
                currentIndex: -1
                onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
                boundsBehavior: Flickable.StopAtBounds
                model: content.live ? screenState.channels : []
                delegate: Item {
                    id: cell
                    required property var channel
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    ChannelTile {
                        width: cell.width - 16
                        height: cell.height - 18
                        channel: cell.channel
                        index: cell.index
                    }
                }
            }

            TvTimelineGuide {
                id: guide
                objectName: "timelineGuide"
                anchors.fill: parent
                anchors.topMargin: chipRow.height
                visible: !content.live
                channels: screenState.channels
                onOpen: (channel) => screenState.open(channel)
            }
        }

        ListView {
            id: chipRow
            objectName: "categoryChips"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 54
            // Over the placeholder: an empty category keeps its chips.
            visible: guideLoad.shown === AsyncList.Data
            orientation: ListView.Horizontal
            leftMargin: 16
            rightMargin: 16
            spacing: 8
            clip: true
            keyNavigationEnabled: false
            currentIndex: -1
            onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
            model: screenState.chips
            delegate: Item {
                required property string modelData
                required property int index
                width: chip.implicitWidth
                height: chipRow.height
                AppChip {
                    id: chip
                    objectName: "chip_" + parent.modelData
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.modelData
                    checkable: false
                    selected: screenState.selectedCategory === parent.modelData
                    onClicked: screenState.selectCategory(parent.modelData)
                    onActiveFocusChanged: if (activeFocus) FocusScroll.centre(chip)
                }
            }
        }
    }

    // The live player page, over this one while a channel plays.
    Loader {
        id: playerPage
        objectName: "livePlayerPage"
        property string name
        property string sourceUrl
        anchors.fill: parent
        active: false
        sourceComponent: LiveHlsPlayerScreen {
            name: playerPage.name
            sourceUrl: playerPage.sourceUrl
            onFinished: playerPage.active = false
        }
    }
}
