import QtQuick
import Velmora

// Poster and information: side by side from 600 px, stacked below. Title,
// tagline, badges, genres, the overview (wide only) and the actions.
Item {
    id: header

    required property ItemDetailState itemState
    required property var detail
    required property bool narrow
    readonly property bool hasPoster: !!detail.posterUrl
    readonly property real posterWidth: header.narrow ? 140 : 160
    signal trailerAsked()
    signal reportAsked()

    // Puts the focus on the first action shown ("Regarder" when there is one).
    function focusFirstAction() {
        return actionsRow.focusFirstAction()
    }

    objectName: "itemHeader"
    height: header.narrow ? poster.height + 16 + info.height
        : Math.max(poster.height, info.height)

    Rectangle {
        id: poster
        objectName: "itemPoster"
        x: header.narrow ? (header.width - width) / 2 : 0
        width: header.posterWidth
        height: width * 3 / 2
        radius: 10
        color: Theme.posterPlaceholder
        NetworkImage {
            anchors.fill: parent
            radius: 10
            visible: header.hasPoster
            source: header.hasPoster ? header.detail.posterUrl : ""
        }
    }

    Column {
        id: info
        objectName: "itemInfo"
        x: header.narrow ? 0 : poster.width + 24
        y: header.narrow ? poster.height + 16 : 0
        width: header.narrow ? header.width : header.width - poster.width - 24
        spacing: 12

        Text {
            objectName: "itemTitle"
            width: parent.width
            text: header.detail.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
            font: Theme.brandDisplayStyle(header.narrow ? 28 : 40)
        }
        Text {
            visible: !!header.detail.tagline
            width: parent.width
            text: header.detail.tagline ? header.detail.tagline : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.family: Theme.bodyFamily
            font.pixelSize: 15
            font.italic: true
        }

        Flow {
            id: badges
            objectName: "infoBadges"
            width: parent.width
            spacing: 12
            Text {
                visible: header.detail.year !== null && header.detail.year !== undefined
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: visible ? String(header.detail.year) : ""
                textFormat: Text.PlainText
                color: Theme.text
                font: Theme.bodyFont(14, 600)
            }
            Row {
                visible: header.itemState.voteLabel !== ""
                height: 30
                spacing: 4
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "star"
                    size: 18
                    color: Theme.gold
                }
                Text {
                    objectName: "voteLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: header.itemState.voteLabel
                    textFormat: Text.PlainText
                    color: Theme.gold
                    font: Theme.bodyFont(14, 600)
                }
            }
            ContentRatingBadge {
                rating: header.detail.contentRating
            }
            Text {
                visible: !!header.detail.runtimeLabel
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: header.detail.runtimeLabel ? header.detail.runtimeLabel : ""
                textFormat: Text.PlainText
                color: Theme.text
                font: Theme.bodyFont(14, 600)
            }
            Text {
                textFormat: Text.PlainText
                height: 30
                verticalAlignment: Text.AlignVCenter
                text: header.detail.isSeries ? "Série" : "Film"
                color: Theme.text
                font: Theme.bodyFont(14, 600)
            }
        }

        Flow {
            visible: header.detail.genres.length > 0
            width: parent.width
            spacing: 8
            Repeater {
                model: header.detail.genres
                Rectangle {
                    id: genre
                    required property string modelData
                    width: genreText.implicitWidth + 20
                    height: 26
                    radius: 13
                    color: Theme.pillFill
                    Text {
                        id: genreText
                        anchors.centerIn: parent
                        text: genre.modelData
                        textFormat: Text.PlainText
                        color: Theme.text
                        font: Theme.bodyFont(12, 500)
                    }
                }
            }
        }

        Text {
            objectName: "wideOverview"
            visible: !header.narrow && !!header.detail.overview
            width: parent.width
            text: header.detail.overview ? header.detail.overview : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font: Theme.bodyMedium
        }

        ItemDetailActions {
            id: actionsRow
            width: parent.width
            itemState: header.itemState
            detail: header.detail
            onTrailerAsked: header.trailerAsked()
            onReportAsked: header.reportAsked()
        }
    }
}
