import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The page of "/upcoming/:id": the preview of an announced title. A progress
// ring while it loads, the error view with "Retour" when it cannot load, else
// the background, the back button, the header (poster beside the facts, or
// above them under 700 px), the seasons and the cast. Nothing here plays or
// opens another page.
FocusRegion {
    id: page
    focus: true
    initialStop: screenState.preview.failed ? errorBack : backButton

    property var release

    readonly property bool narrow: screenState.narrow(width)

    UpcomingDetailState {
        id: screenState
        release: page.release
    }

    // A small rounded label of one fact.
    component MetaChip: Rectangle {
        property alias text: chipText.text
        implicitWidth: chipText.implicitWidth + 20
        implicitHeight: chipText.implicitHeight + 8
        radius: height / 2
        color: Theme.withOpacity(Theme.upcomingChip, 0.85)
        Text {
            id: chipText
            objectName: "metaChipText"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: Theme.mutedText
            font: Theme.bodyFont(13, 500)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // The background fades out from the top down to 62 % of the page.
    Item {
        id: background
        objectName: "upcomingBackground"
        anchors.fill: parent
        visible: !screenState.preview.loading && !screenState.preview.failed && screenState.backgroundUrl !== ""
        layer.enabled: visible
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: background.width
                height: background.height
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.black }
                    GradientStop { position: 0.62; color: "transparent" }
                }
            }
        }

        NetworkImage {
            id: backgroundImage
            objectName: "upcomingBackgroundImage"
            anchors.fill: parent
            source: screenState.backgroundUrl
            visible: !screenState.backgroundBlurred
            placeholderIcon: ""
        }
        GaussianBlur {
            objectName: "upcomingBackgroundBlur"
            anchors.fill: parent
            visible: screenState.backgroundBlurred
            source: backgroundImage
            radius: 64
            samples: 65
            deviation: 35
        }
        Rectangle {
            anchors.fill: parent
            color: Theme.black
            opacity: screenState.backgroundDarken
        }
    }

    AppBusyIndicator {
        objectName: "upcomingLoading"
        anchors.centerIn: parent
        visible: screenState.preview.loading
        running: visible
    }

    Column {
        objectName: "upcomingError"
        anchors.centerIn: parent
        visible: screenState.preview.failed
        spacing: 16
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cloud_off"
            size: 48
            color: Theme.mutedText
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: screenState.preview.errorText
            textFormat: Text.PlainText
            color: Theme.mutedText
            font: Theme.bodyLarge
        }
        AppButton {
            id: errorBack
            objectName: "errorBackButton"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: AppButton.Outlined
            iconName: "arrow_back"
            text: "Retour"
            onClicked: screenState.back()
        }
    }

    Flickable {
        id: scroll
        objectName: "upcomingScroll"
        anchors.fill: parent
        visible: !screenState.preview.loading && !screenState.preview.failed
        contentWidth: width
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: page.narrow ? 16 : 32
            y: 16
            width: scroll.width - 2 * x
            spacing: 24

            AppIconButton {
                id: backButton
                objectName: "backButton"
                iconName: "arrow_back"
                toolTipText: "Retour"
                onClicked: screenState.back()
            }

            Grid {
                id: header
                objectName: "upcomingHeader"
                width: parent.width
                columns: page.narrow ? 1 : 2
                spacing: 24
                horizontalItemAlignment: page.narrow ? Grid.AlignHCenter : Grid.AlignLeft

                Rectangle {
                    id: poster
                    objectName: "upcomingPoster"
                    width: page.narrow ? 180 : 220
                    height: width * 3 / 2
                    radius: 12
                    color: Theme.thumbPlaceholder
                    clip: true
                    AppIcon {
                        anchors.centerIn: parent
                        visible: !posterImage.showingImage
                        name: "movie"
                        size: 48
                        color: Theme.mutedText
                    }
                    NetworkImage {
                        id: posterImage
                        anchors.fill: parent
                        radius: 12
                        visible: screenState.posterUrl !== ""
                        source: screenState.posterUrl
                        placeholderIcon: "movie"
                    }
                }

                Column {
                    id: info
                    objectName: "upcomingInfo"
                    width: page.narrow ? header.width : header.width - poster.width - header.spacing
                    spacing: 12

                    Text {
                        objectName: "upcomingTitle"
                        width: parent.width
                        text: screenState.title
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        horizontalAlignment: page.narrow ? Text.AlignHCenter : Text.AlignLeft
                        color: Theme.text
                        font: Theme.brandDisplayStyle(page.narrow ? 30 : 40)
                    }
                    Text {
                        objectName: "upcomingSubtitle"
                        width: parent.width
                        visible: screenState.subtitle !== ""
                        text: screenState.subtitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.gold
                        font: Theme.bodyFont(17, 700)
                    }
                    Flow {
                        objectName: "upcomingChips"
                        width: parent.width
                        spacing: 8
                        visible: screenState.chips.length > 0
                        Repeater {
                            model: screenState.chips
                            MetaChip {
                                required property string modelData
                                text: modelData
                            }
                        }
                    }
                    Text {
                        objectName: "upcomingOverview"
                        width: parent.width
                        visible: screenState.overview !== ""
                        text: screenState.overview
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.mutedText
                        font: Theme.bodyFont(15)
                    }
                    Rectangle {
                        objectName: "availabilityBanner"
                        width: parent.width
                        height: bannerRow.implicitHeight + 24
                        radius: 10
                        color: Theme.withOpacity(Theme.gold, 0.12)
                        border.color: Theme.gold
                        border.width: 1
                        Row {
                            id: bannerRow
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - 28
                            spacing: 10
                            AppIcon {
                                name: "event_available"
                                size: 22
                                color: Theme.gold
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                objectName: "availabilityText"
                                width: parent.width - 32
                                anchors.verticalCenter: parent.verticalCenter
                                text: screenState.availability
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Theme.gold
                                font: Theme.bodyFont(15, 700)
                            }
                        }
                    }
                }
            }

            Column {
                objectName: "upcomingSeasons"
                width: parent.width
                spacing: 12
                visible: screenState.seasons.count > 0
                Text {
                    textFormat: Text.PlainText
                    text: "Saisons"
                    color: Theme.text
                    font: Theme.brandDisplayStyle(24)
                }
                Flow {
                    width: parent.width
                    spacing: 14
                    Repeater {
                        model: screenState.seasons
                        Column {
                            id: seasonCard
                            required property var record
                            objectName: "seasonCard"
                            width: 130
                            spacing: 6
                            Rectangle {
                                width: 130
                                height: 195
                                radius: 8
                                color: Theme.thumbPlaceholder
                                clip: true
                                NetworkImage {
                                    anchors.fill: parent
                                    radius: 8
                                    visible: !!seasonCard.record.posterUrl
                                    source: seasonCard.record.posterUrl ? seasonCard.record.posterUrl : ""
                                    placeholderIcon: "movie"
                                }
                            }
                            Text {
                                width: parent.width
                                text: seasonCard.record.label
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.text
                                font: Theme.bodyFont(14, 700)
                            }
                            Text {
                                width: parent.width
                                text: screenState.episodeCount(seasonCard.record.episodes.length)
                                textFormat: Text.PlainText
                                color: Theme.mutedText
                                font: Theme.bodyFont(13)
                            }
                        }
                    }
                }
            }

            Column {
                objectName: "upcomingCast"
                width: parent.width
                spacing: 12
                visible: screenState.cast.count > 0
                Text {
                    textFormat: Text.PlainText
                    text: "Distribution"
                    color: Theme.text
                    font: Theme.brandDisplayStyle(24)
                }
                ListView {
                    width: parent.width
                    height: 150
                    orientation: ListView.Horizontal
                    spacing: 16
                    clip: true
                    interactive: true
                    keyNavigationEnabled: false
                    currentIndex: -1
                    boundsBehavior: Flickable.StopAtBounds
                    model: screenState.cast
                    delegate: Column {
                        id: castCard
                        required property var record
                        width: 96
                        spacing: 6
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 84
                            height: 84
                            radius: 42
                            color: Theme.upcomingChip
                            clip: true
                            AppIcon {
                                anchors.centerIn: parent
                                visible: !castImage.showingImage
                                name: "person"
                                size: 40
                                color: Theme.mutedText
                            }
                            NetworkImage {
                                id: castImage
                                anchors.fill: parent
                                radius: 42
                                visible: !!castCard.record.profileUrl
                                source: castCard.record.profileUrl ? castCard.record.profileUrl : ""
                                placeholderIcon: "person"
                            }
                        }
                        Text {
                            width: parent.width
                            text: castCard.record.name
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: Theme.text
                            font: Theme.bodyFont(13)
                        }
                    }
                }
            }
        }
    }
}
