import QtQuick
import Velmora

// The page of "/invoices": the top bar, then the account's invoices (number,
// plan and date, amount and a download button), the empty text or the spinner.
FocusRegion {
    id: page
    objectName: "invoicesScreen"
    focus: true
    handlesBack: true
    onBack: screenState.back()
    // The back arrow until the list shows (an Enter on the account button
    // would open its menu); then the first download button.
    initialStop: bar.backButton

    InvoicesState {
        id: screenState
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    AppBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: "Mes factures"
        showBack: true
        onBackRequested: screenState.back()
        background: Rectangle { color: Theme.background }

        AccountPanelButton {
        }
    }

    // Once the list shows, the keyboard starts on its first download button
    // unless the user has already moved.
    Connections {
        target: screenState.invoices
        function onStatusChanged() {
            if (screenState.invoices.loading || screenState.invoices.empty || !bar.backButton.activeFocus)
                return
            list.forceLayout()
            const first = list.itemAtIndex(0)
            const button = first ? page.findDownload(first) : null
            if (button)
                button.forceActiveFocus()
        }
    }
    function findDownload(item) {
        if (item.objectName === "invoiceDownload0")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findDownload(item.children[i])
            if (found)
                return found
        }
        return null
    }

    AsyncListView {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        model: screenState.invoices
        name: "invoices"
        emptyText: screenState.emptyText

        ListView {
            id: list
            objectName: "invoicesList"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: 24
            anchors.bottomMargin: 24
            width: Math.min(600, parent.width - 48)
            anchors.horizontalCenter: parent.horizontalCenter
            model: screenState.invoices
            clip: true
            spacing: 0
            keyNavigationEnabled: false // the focus navigator moves between rows

            delegate: Column {
                id: row
                required property int index
                required property var record
                width: ListView.view.width

                AppDivider {
                    visible: row.index > 0
                    width: parent.width
                }
                Item {
                    width: parent.width
                    height: 64

                    Column {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.right: trailing.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            objectName: "invoiceLabel"
                            width: parent.width
                            text: row.record.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.text
                            font.family: "monospace"
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                        Text {
                            objectName: "invoiceSubtitle"
                            width: parent.width
                            text: screenState.subtitle(row.index)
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
                        readonly property bool busy: screenState.downloadingId === row.record.id

                        AppBusyIndicator {
                            objectName: "invoiceDownloading"
                            visible: trailing.busy
                            running: visible
                            width: 16
                            height: 16
                            strokeWidth: 2
                            color: Theme.gold
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            objectName: "invoiceAmount"
                            visible: !trailing.busy
                            text: row.record.amountLabel
                            textFormat: Text.PlainText
                            color: Theme.text
                            font: Theme.bodyFont(14)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppIconButton {
                            objectName: "invoiceDownload" + row.index
                            // Hidden but kept while its row downloads, so the keyboard focus stays here.
                            opacity: trailing.busy ? 0 : 1
                            iconName: "download"
                            iconColor: Theme.gold
                            toolTipText: "Télécharger en PDF"
                            anchors.verticalCenter: parent.verticalCenter
                            onClicked: screenState.download(row.index)
                        }
                    }
                }
            }
        }
    }
}
