import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The glow under the focused poster, one for the whole page: it moves into
// the card that takes the focus, under its picture and scaled with it,
// instead of a glow made and thrown away at every step of a held arrow.
RectangularGlow {
    objectName: "cardGlow"
    // The card it lies under; it glows while that card shows the focus.
    property Item card: null
    parent: card
    z: -1
    width: card ? card.width : 0
    height: card ? card.pictureHeight : 0
    visible: !!card && card.focused
    glowRadius: 11
    spread: 0.2
    cornerRadius: 9
    color: Theme.posterGlow
}
