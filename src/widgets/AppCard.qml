import QtQuick
import QtQuick.Controls.Basic
import Velmora

// A card: the raised colour, corner radius 6, no border and no shadow. Its
// children go inside; padding is the caller's (none by default).
Pane {
    padding: 0
    background: Rectangle {
        color: Theme.raised
        radius: Theme.cardRadius
    }
}
