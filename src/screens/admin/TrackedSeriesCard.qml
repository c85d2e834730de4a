import QtQuick
import Velmora

// One tracked series: poster, title, details and the two badges (under the
// line when narrow, at the right otherwise). Selecting it opens its sheet.
TvFocusable {
    id: card
    required property var series
    required property string detail
    required property string missingText
    required property string dateText
    property bool narrow: false
    showFocusRing: false
    focusedScale: 1.0
    height: narrow ? 96 : 76

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: card.active ? Theme.raised : Theme.surface
        border.width: card.focused ? 2 : 0
        border.color: Theme.gold
    }
    Rectangle {
        id: poster
        x: 12
        width: 40
        height: 60
        radius: 4
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.container
        clip: true
        AppIcon {
            anchors.centerIn: parent
            visible: !image.showingImage
            name: "tv"
            size: 18
            color: Theme.mutedText
        }
        NetworkImage {
            id: image
            anchors.fill: parent
            radius: 4
            visible: card.series.posterUrl !== undefined && card.series.posterUrl !== null
            source: visible ? card.series.posterUrl : ""
            placeholderIcon: "tv"
        }
    }
    Column {
        anchors.left: poster.right
        anchors.leftMargin: 12
        anchors.right: wideBadges.visible ? wideBadges.left : chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "seriesTitle"
            width: parent.width
            text: card.series.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
        }
        Text {
            objectName: "seriesDetail"
            width: parent.width
            text: card.detail
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: Theme.bodyFont(12)
            color: Theme.mutedText
        }
        Item { width: 1; height: 6; visible: card.narrow }
        Flow {
            visible: card.narrow
            width: parent.width
            spacing: 6
            TrackedBadge { objectName: "missingBadge"; text: card.missingText; tone: Theme.danger }
            TrackedBadge { visible: card.dateText !== ""; text: card.dateText; tone: Theme.gold }
        }
    }
    Row {
        id: wideBadges
        visible: !card.narrow
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        TrackedBadge { objectName: "missingBadge"; text: card.missingText; tone: Theme.danger; sidePadding: 10 }
        TrackedBadge {
            objectName: "dateBadge"
            visible: card.dateText !== ""
            text: card.dateText
            tone: Theme.gold
            sidePadding: 10
        }
    }
    AppIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: 18
        color: Theme.mutedText
    }
}
