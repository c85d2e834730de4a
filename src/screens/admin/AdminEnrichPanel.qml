import QtQuick
import Velmora

// The console's enrichment section: the server fetches cast and sagas, one
// request after another, until no title remains. It goes on while another
// section is shown.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel
    required property AdminState admin

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.height + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -80) panel.admin.reload()

        Column {
            id: content
            x: 24
            y: 24
            width: flick.width - 48
            spacing: 16
            Text {
                text: "Enrichissement"
                textFormat: Text.PlainText
                font: Theme.brandDisplayStyle(22)
                color: Theme.text
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Récupère le casting et les sagas pour les titres reconnus qui n'ont pas encore de fiche consultée — alimente la recherche par acteur et le regroupement automatique des sagas dans la grille."
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.mutedText
            }
            Rectangle {
                width: Math.min(parent.width, 480)
                height: 72
                radius: 12
                color: Theme.surface
                Row {
                    x: 16
                    spacing: 12
                    anchors.verticalCenter: parent.verticalCenter
                    AppBusyIndicator {
                        visible: panel.admin.enriching
                        width: 20
                        height: 20
                        running: visible
                    }
                    Text {
                        visible: !panel.admin.enriching
                        text: "Enrichir le catalogue"
                        textFormat: Text.PlainText
                        color: Theme.text
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "enrichProgress"
                        visible: panel.admin.enriching
                        text: panel.admin.enrichText
                        textFormat: Text.PlainText
                        color: Theme.text
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                // In place and disabled while it runs, so the focus stays on it.
                AppButton {
                    objectName: "enrichButton"
                    text: "Lancer"
                    enabled: !panel.admin.enriching
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    onClicked: panel.admin.startEnrichment()
                }
            }
        }
    }
}
