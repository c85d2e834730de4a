import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The application's tool tip: a small raised label that appears after a short delay.
ToolTip {
    id: tip
    delay: 500
    padding: 8
    font: Theme.bodySmall

    contentItem: Text {
        text: tip.text
        font: tip.font
        color: Theme.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        color: Theme.container
        radius: 4
    }
}
