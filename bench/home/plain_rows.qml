// The plain reference for home: the same counts of posters in rows of
// ListViews, each row walked to its end and back one card at a time.
import QtQuick

Rectangle {
    id: root
    property var rows: [] // posters per row
    property string posterDir
    property int row: 0
    signal walked()
    color: "#0B0F1A"

    Column {
        id: column
        y: 40 - root.row * 260 // the walked row in view, as home scrolls
        spacing: 18
        Repeater {
            id: rowLists
            model: root.rows
            ListView {
                required property int index
                required property int modelData
                readonly property int rowIndex: index
                width: root.width
                height: 242
                orientation: ListView.Horizontal
                spacing: 16
                highlightMoveDuration: 120
                model: modelData
                delegate: Column {
                    required property int index
                    width: 132
                    spacing: 7
                    Image {
                        width: 132; height: 198
                        sourceSize: Qt.size(132, 198)
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        source: "file://" + root.posterDir + "/" + ((rowIndex * 100 + index) % 500) + ".jpg"
                    }
                    Text { text: "Titre " + index; color: "white"; font.pixelSize: 14 }
                }
            }
        }
    }

    Timer {
        property int step: 0
        interval: 33; repeat: true // the pace of a held arrow
        running: root.rows.length > 0
        onTriggered: {
            const list = rowLists.itemAt(root.row);
            const count = root.rows[root.row];
            list.currentIndex = step < count ? step : Math.max(0, 2 * count - 2 - step);
            if (++step < 2 * count - 1)
                return;
            step = 0;
            if (++root.row < root.rows.length)
                return;
            running = false;
            root.walked();
        }
    }
}
