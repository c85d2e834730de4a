import QtQuick
import Velmora

// A picture from the network: http and https addresses only (anything else
// shows the placeholder), decoded at the size it is shown (sourceSize), so
// long lists of posters stay bounded in memory, and never above its own size
// (the stock loader scales a small picture up to cover a cropped box); the
// placeholder also shows while loading and when the load fails. Images come
// through the engine's disk cache.
Item {
    id: root

    property url source
    property int fillMode: Image.PreserveAspectCrop
    property real radius: 0
    // The placeholder's icon (a Material Icons ligature).
    property string placeholderIcon: "image"
    readonly property int status: image.status
    readonly property bool showingImage: image.status === Image.Ready

    implicitWidth: 160
    implicitHeight: 240

    Rectangle {
        objectName: "imagePlaceholder"
        anchors.fill: parent
        visible: !root.showingImage
        color: Theme.raised
        radius: root.radius
        AppIcon {
            anchors.centerIn: parent
            name: root.placeholderIcon
            size: Math.max(16, Math.min(48, Math.min(root.width, root.height) / 3))
            color: Theme.mutedText
        }
    }

    Image {
        id: image
        objectName: "networkImage"
        anchors.fill: parent
        source: NetworkImages.providerSource(root.source, root.fillMode === Image.PreserveAspectCrop)
        sourceSize: Qt.size(Math.ceil(root.width), Math.ceil(root.height))
        fillMode: root.fillMode
        asynchronous: true
        // Qt's pixmap cache keeps a bounded few pictures that left the view,
        // with their textures: a card made again as its row scrolls back
        // shows its poster at once, without another request or decode.
        cache: true
        smooth: true
        visible: root.showingImage
    }
}
