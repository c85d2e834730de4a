import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// Draws any avatar key as a rounded square: an "image:" key through the
// network image (grey with a spinner while it loads, the built-in avatar when
// it fails), any other key as its built-in gradient and icon ("fox" when unknown).
Item {
    id: avatar

    property string avatarKey
    property real size: 80
    readonly property real cornerRadius: 0.14 * size
    readonly property string imageUrl: ProfileAvatars.imageUrl(avatarKey)
    readonly property bool imageFailed: imageUrl !== "" && (picture.status === Image.Error || picture.status === Image.Null)

    width: size
    height: size

    Rectangle {
        id: mask
        anchors.fill: parent
        radius: avatar.cornerRadius
        visible: false
    }

    // The built-in avatar.
    Item {
        objectName: "legacyAvatar"
        anchors.fill: parent
        visible: avatar.imageUrl === "" || avatar.imageFailed
        LinearGradient {
            anchors.fill: parent
            source: mask
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0; color: ProfileAvatars.firstColour(avatar.avatarKey) }
                GradientStop { position: 1; color: ProfileAvatars.secondColour(avatar.avatarKey) }
            }
        }
        AppIcon {
            objectName: "legacyAvatarIcon"
            anchors.centerIn: parent
            name: ProfileAvatars.icon(avatar.avatarKey)
            size: Math.round(avatar.size * 0.5)
            color: Theme.white
        }
    }

    // The image avatar.
    Item {
        anchors.fill: parent
        visible: avatar.imageUrl !== "" && !avatar.imageFailed
        Rectangle {
            anchors.fill: parent
            radius: avatar.cornerRadius
            color: Theme.profileTile
            visible: picture.status !== Image.Ready
            AppBusyIndicator {
                anchors.centerIn: parent
                width: avatar.size * 0.28
                height: width
                strokeWidth: 2
                running: parent.visible
            }
        }
        NetworkImage {
            id: picture
            objectName: "avatarImage"
            anchors.fill: parent
            source: avatar.imageUrl
            radius: avatar.cornerRadius
            placeholderIcon: ""
            opacity: picture.showingImage ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
            layer.enabled: picture.showingImage
            layer.effect: OpacityMask { maskSource: mask }
        }
    }
}
