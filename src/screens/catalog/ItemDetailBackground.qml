import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The item's backdrop, or else its blurred poster, fading out downwards.
Item {
    id: backdrop

    required property var detail
    readonly property bool hasBackdrop: !!detail.backdropUrl
    readonly property bool hasPoster: !!detail.posterUrl

    Item {
        id: background
        objectName: "itemBackground"
        anchors.fill: parent
        visible: backdrop.hasBackdrop || backdrop.hasPoster
        layer.enabled: visible
        layer.effect: OpacityMask {
            maskSource: fade
        }
        NetworkImage {
            id: backgroundImage
            anchors.fill: parent
            source: backdrop.hasBackdrop ? backdrop.detail.backdropUrl
                : backdrop.hasPoster ? backdrop.detail.posterUrl : ""
            placeholderIcon: ""
            layer.enabled: !backdrop.hasBackdrop && backdrop.hasPoster
            layer.effect: FastBlur {
                radius: 80
            }
        }
        Rectangle {
            anchors.fill: parent
            color: Theme.black
            opacity: backdrop.hasBackdrop ? 0.35 : 0.45
        }
    }
    Rectangle {
        id: fade
        anchors.fill: parent
        visible: false
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.white }
            GradientStop { position: 0.55; color: "transparent" }
        }
    }
}
