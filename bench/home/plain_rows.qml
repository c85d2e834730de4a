// The plain reference for home on home's road: the same counts of posters in
// rows of ListViews, read over loopback HTTP, the focused card scaled, and the
// focused title's picture cross-fading into a backdrop at the top right, as
// home's hero does. The walk (key events) is driven from outside.
import QtQuick

Rectangle {
    id: root
    property var rows: [] // posters per row
    property string posterBase // http address of the posters' folder
    property int row: 0 // the focused row, in view
    property string focusedPoster
    color: "#0B0F1A"

    function posterOf(rowIndex, index) {
        return root.posterBase + "/" + ((rowIndex * 100 + index) % 500) + ".jpg"
    }
    // The first card of `rowIndex` takes the focus.
    function focusRow(rowIndex) {
        root.row = rowIndex
        const list = rowLists.itemAt(rowIndex)
        list.currentIndex = 0
        list.forceActiveFocus()
    }

    Item {
        id: hero
        x: root.width * 0.52
        width: root.width * 0.48
        height: root.height * 0.57
        property int front: 0
        readonly property Image spare: front === 0 ? second : first
        function settle() {
            if (fade.running)
                fade.complete()
            hero.spare.opacity = 0
            hero.spare.source = root.focusedPoster
        }
        function show(image) {
            if (image !== hero.spare || image.status !== Image.Ready)
                return
            const other = image === first ? second : first
            image.z = 1
            other.z = 0
            hero.front = image === first ? 0 : 1
            fade.target = image
            fade.start()
        }
        Connections {
            target: root
            function onFocusedPosterChanged() { hero.settle() }
        }
        Image {
            id: first
            anchors.fill: parent
            // At the file's own size, as home decodes a picture smaller than
            // its box: cover cropping to the box would decode it larger.
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            opacity: 0
            onStatusChanged: hero.show(first)
        }
        Image {
            id: second
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            opacity: 0
            onStatusChanged: hero.show(second)
        }
        NumberAnimation { id: fade; property: "opacity"; to: 1; duration: 220 }
    }

    Column {
        id: column
        y: 420 - root.row * 260 // the walked row in view, as home scrolls
        Behavior on y { NumberAnimation { duration: 200 } }
        spacing: 18
        Repeater {
            id: rowLists
            model: root.rows
            ListView {
                id: list
                required property int index
                required property int modelData
                readonly property int rowIndex: index
                width: root.width
                height: 242 + 24
                leftMargin: 22
                rightMargin: 34
                orientation: ListView.Horizontal
                spacing: 13
                cacheBuffer: 2 * (132 + 13)
                highlightMoveDuration: 120
                model: modelData
                delegate: Column {
                    id: card
                    required property int index
                    y: 12
                    width: 132
                    spacing: 7
                    focus: ListView.isCurrentItem
                    scale: activeFocus ? 1.075 : 1
                    Behavior on scale { NumberAnimation { duration: 145; easing.type: Easing.OutQuad } }
                    onActiveFocusChanged: if (activeFocus) root.focusedPoster = root.posterOf(list.rowIndex, index)
                    Image {
                        width: 132; height: 198
                        sourceSize: Qt.size(132, 198)
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        source: root.posterOf(list.rowIndex, card.index)
                    }
                    Text {
                        text: "Titre " + card.index
                        textFormat: Text.PlainText
                        color: card.activeFocus ? "gold" : "white"
                        font.pixelSize: 12
                        font.weight: card.activeFocus ? 700 : 500
                    }
                }
            }
        }
    }
}
