import QtQuick
import Velmora

// The saga, in release order.
Column {
    id: sagaSection

    required property ItemDetailState itemState

    visible: sagaSection.itemState.sagaMovies.count > 0
    spacing: 4
    BrandHeading {
        text: sagaSection.itemState.sagaName
    }
    Text {
        textFormat: Text.PlainText
        text: "Dans l'ordre de sortie"
        color: Theme.mutedText
        font: Theme.bodySmall
    }
    Flickable {
        width: parent.width
        height: sagaRow.height + 24
        contentWidth: sagaRow.width + 24
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: sagaRow
            x: 12
            y: 12
            spacing: 16
            Repeater {
                model: sagaSection.itemState.sagaMovies
                ItemDetailSagaCard {
                    required property int index
                    required property var record
                    objectName: "sagaMovie" + index
                    movie: record
                    onOpened: (localId) => sagaSection.itemState.openSagaMovie(localId)
                }
            }
        }
    }
}
