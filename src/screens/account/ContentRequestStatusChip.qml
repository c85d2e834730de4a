import QtQuick
import Velmora

// A content request's status as a coloured pill: the French label, or the
// status text itself when it is not a known one (in gold).
Rectangle {
    id: chip
    property string status
    readonly property color tone: ContentRequestStatus.colour(status)

    objectName: "contentRequestStatusChip"
    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 8
    radius: height / 2
    color: Theme.withOpacity(tone, 0.15)
    border.width: 1
    border.color: Theme.withOpacity(tone, 0.4)

    Text {
        id: label
        objectName: "contentRequestStatusLabel"
        anchors.centerIn: parent
        text: ContentRequestStatus.label(chip.status)
        textFormat: Text.PlainText
        color: chip.tone
        font: Theme.bodyFont(11, 600)
    }
}
