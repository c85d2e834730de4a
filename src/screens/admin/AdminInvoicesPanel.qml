import QtQuick
import Velmora

// The console's "Factures" section: a client's invoices found by e-mail,
// each one saved as a PDF file.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    InvoicesAdminPanelState {
        id: invoicesState
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: pageColumn.height + 48
        clip: true

        Column {
            id: pageColumn
            x: 24
            y: 24
            width: flick.width - 48
            spacing: 16
            Column {
                spacing: 4
                Text {
                    text: "Factures"
                    textFormat: Text.PlainText
                    font: Theme.brandDisplayStyle(22)
                    color: Theme.text
                }
                Text {
                    text: "Recherche les factures d'un client par email."
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(13)
                    color: Theme.mutedText
                }
            }
            Row {
                spacing: 12
                AppTextField {
                    id: emailField
                    objectName: "invoiceEmailField"
                    width: Math.min(360, pageColumn.width - searchButton.width - 12)
                    label: "Email du client"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    onAccepted: invoicesState.search(text)
                }
                AppButton {
                    id: searchButton
                    objectName: "invoiceSearchButton"
                    text: (invoicesState.invoices.loading || invoicesState.invoices.refreshing) ? "" : "Chercher"
                    enabled: !(invoicesState.invoices.loading || invoicesState.invoices.refreshing)
                    anchors.verticalCenter: emailField.verticalCenter
                    onClicked: invoicesState.search(emailField.text)
                    AppBusyIndicator {
                        visible: (invoicesState.invoices.loading || invoicesState.invoices.refreshing)
                        running: visible
                        width: 16
                        height: 16
                        strokeWidth: 2
                        color: Theme.background
                        anchors.centerIn: parent
                    }
                }
            }
            Text {
                objectName: "invoiceSearchError"
                visible: invoicesState.invoices.errorText !== ""
                width: pageColumn.width
                wrapMode: Text.WordWrap
                text: invoicesState.invoices.errorText
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.danger
            }
            Text {
                objectName: "noInvoices"
                visible: invoicesState.hasResults && invoicesState.invoices.count === 0
                text: "Aucune facture pour ce client."
                textFormat: Text.PlainText
                color: Theme.mutedText
            }
            Repeater {
                model: invoicesState.invoices
                delegate: Rectangle {
                    id: card
                    required property int index
                    required property var record
                    readonly property bool busy: invoicesState.downloadingId === record.id
                    objectName: "invoiceCard" + index
                    width: pageColumn.width
                    height: 64
                    radius: 8
                    color: Theme.surface
                    Column {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.right: trailing.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            width: parent.width
                            text: card.record.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.text
                            font.family: "monospace"
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: parent.width
                            text: invoicesState.subtitle(card.record)
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.mutedText
                            font: Theme.bodyFont(12)
                        }
                    }
                    Row {
                        id: trailing
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        AppBusyIndicator {
                            objectName: "invoiceDownloading" + card.index
                            visible: card.busy
                            running: visible
                            width: 16
                            height: 16
                            strokeWidth: 2
                            color: Theme.gold
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            visible: !card.busy
                            text: card.record.amountLabel
                            textFormat: Text.PlainText
                            color: Theme.text
                            font: Theme.bodyFont(14)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppIconButton {
                            objectName: "invoiceDownload" + card.index
                            // Hidden but kept while its row downloads, so the keyboard focus stays here.
                            opacity: card.busy ? 0 : 1
                            iconName: "download"
                            iconColor: Theme.gold
                            toolTipText: "Télécharger en PDF"
                            anchors.verticalCenter: parent.verticalCenter
                            onClicked: invoicesState.download(card.index)
                        }
                    }
                }
            }
        }
    }
}
