import QtQuick
import Velmora

// One row of the favorites page: the heading with its count, then the cards
// in a horizontal line. The page fills the line through `delegate`.
Column {
    id: section

    property string title
    property int count: 0
    property var model
    property real rowHeight: 275
    property Component delegate

    spacing: 12
    bottomPadding: 28

    Row {
        spacing: 10
        rightPadding: 20
        Text {
            text: section.title
            textFormat: Text.PlainText
            color: Theme.text
            font: Theme.brandDisplayStyle(19)
            anchors.baseline: countLabel.baseline
        }
        Text {
            id: countLabel
            text: section.count
            textFormat: Text.PlainText
            color: Theme.mutedText
            font: Theme.bodyFont(12)
        }
    }
    ListView {
        objectName: section.objectName + "Row"
        width: section.width
        height: section.rowHeight
        orientation: ListView.Horizontal
        spacing: 13
        rightMargin: 24
        clip: true
        model: section.model
        delegate: section.delegate
        // The navigator moves between the cards.
        keyNavigationEnabled: false
        currentIndex: -1
        onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
        boundsBehavior: Flickable.StopAtBounds
    }
}
