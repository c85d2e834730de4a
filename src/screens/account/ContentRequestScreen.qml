import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The page of "/content-request": the search field, then the titles found,
// each with "Déjà dispo", "Déjà demandé" or a "Demander" button. Without a
// portal token only the not-connected text shows.
FocusRegion {
    id: page
    objectName: "contentRequestScreen"
    focus: true
    handlesBack: true
    initialStop: screenState.notConnected ? null : field
    onBack: screenState.back()

    ContentRequestState {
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
        title: "Demander un contenu"
        showBack: true
        onBackRequested: screenState.back()

        AppIconButton {
            objectName: "myRequestsButton"
            iconName: "list"
            toolTipText: "Mes demandes"
            onClicked: screenState.openMine()
        }
    }

    Text {
        objectName: "contentRequestNotConnected"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: screenState.notConnected
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: screenState.notConnectedText
        textFormat: Text.PlainText
        color: Theme.mutedText
        font: Theme.bodyMedium
    }

    // The first stop of the results list (a row's button, or the row itself).
    // The first "Demander" of the results made so far, else the first row.
    function firstResultStop() {
        list.forceLayout()
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (!row)
                break
            if (row.showButton)
                return row.stop
        }
        const first = list.itemAtIndex(0)
        return first ? first.stop : null
    }

    Column {
        id: body
        objectName: "contentRequestBody"
        visible: !screenState.notConnected
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 0

        AppTextField {
            id: field
            objectName: "contentSearchField"
            width: parent.width
            hint: "Rechercher un film ou une série…"
            leftPadding: 48
            onTextChanged: screenState.search(text)
            // Enter goes on to the next control: the first result of the list.
            Keys.onReturnPressed: page.moveToResults()
            Keys.onEnterPressed: page.moveToResults()

            AppIcon {
                name: "search"
                size: 22
                color: Theme.mutedText
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        Item { width: 1; height: 16 }

        AppProgressBar {
            objectName: "contentSearchProgress"
            width: parent.width
            visible: screenState.results.loading || screenState.results.refreshing
            indeterminate: true
            color: Theme.gold
        }

        Text {
            objectName: "contentSearchError"
            width: parent.width
            visible: screenState.results.errorText !== ""
            topPadding: 8
            bottomPadding: 8
            wrapMode: Text.Wrap
            text: screenState.results.errorText
            textFormat: Text.PlainText
            color: Theme.danger
            font: Theme.bodyMedium
        }

        ListView {
            id: list
            objectName: "contentSearchResults"
            width: parent.width
            height: body.height - y
            clip: true
            spacing: 8
            topMargin: 6
            bottomMargin: 6
            model: screenState.results
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false // the focus navigator moves between rows

            delegate: ResultTile {}
        }
    }

    function moveToResults() {
        const stop = firstResultStop()
        if (stop)
            stop.forceActiveFocus(Qt.TabFocusReason)
    }

    // One found title: poster, title and kind, and its availability at the end.
    component ResultTile: TvFocusable {
        id: tile
        required property int index
        required property var record
        // The keyboard stop of this row: the button while it shows, else the row.
        readonly property Item stop: showButton ? requestButton : tile
        readonly property string trailing: {
            screenState.requestedRevision // read again after each request made here
            return screenState.trailing(tile.record)
        }
        property bool showButton: false
        // Keyboard focus only: a mouse click never shows the gold frame. One
        // gold mark: while the button holds it, the row only lightens.
        readonly property bool highlighted: tile.focused
        readonly property bool current: tile.focused || requestButton.focusMark

        objectName: "contentResult" + index
        width: ListView.view.width
        height: content.height
        showFocusRing: false
        focusedScale: 1.0
        activeFocusOnTab: !showButton

        Component.onCompleted: showButton = trailing === "request"
        onTrailingChanged: {
            // Once requested, the button gives way and the keyboard stays on the row.
            const hadFocus = requestButton.activeFocus
            showButton = trailing === "request"
            if (hadFocus && !showButton)
                tile.forceActiveFocus(Qt.TabFocusReason)
        }

        RectangularGlow {
            anchors.fill: content
            visible: tile.highlighted
            glowRadius: 10
            spread: 0
            cornerRadius: 6 + glowRadius
            color: Theme.withOpacity(Theme.focusRing, 0.45)
        }

        Rectangle {
            id: content
            objectName: "contentResultRow"
            width: tile.width
            height: Math.max(69, textColumn.implicitHeight) + 20
            radius: 6
            color: tile.current ? Theme.container : Theme.surface
            border.width: tile.highlighted ? 3.2 : 0
            border.color: Theme.focusRing
            Behavior on color { ColorAnimation { duration: 130 } }
            Behavior on border.width { NumberAnimation { duration: 130 } }

            Rectangle {
                id: posterBox
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 46
                height: 69
                radius: 4
                color: Theme.container
                NetworkImage {
                    anchors.fill: parent
                    visible: tile.record.posterUrl !== undefined && tile.record.posterUrl !== null
                    source: visible ? tile.record.posterUrl : ""
                    radius: 4
                    fillMode: Image.PreserveAspectCrop
                }
            }

            Column {
                id: textColumn
                anchors.left: posterBox.right
                anchors.leftMargin: 12
                anchors.right: trailingArea.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "contentResultTitle"
                    width: parent.width
                    text: tile.record.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.text
                    font: Theme.bodyFont(15, 600)
                }
                Text {
                    objectName: "contentResultSubtitle"
                    width: parent.width
                    text: screenState.subtitle(tile.record)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.mutedText
                    font: Theme.bodyFont(12)
                }
                Text {
                    objectName: "contentResultEpisodes"
                    width: parent.width
                    readonly property string line: screenState.episodesLine(tile.record)
                    visible: line !== ""
                    text: line
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.gold
                    font: Theme.bodyFont(11)
                }
            }

            Item {
                id: trailingArea
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(requestButton.visible ? requestButton.implicitWidth : 0, state.implicitWidth)
                height: Math.max(requestButton.implicitHeight, state.implicitHeight)

                Text {
                    id: state
                    objectName: "contentResultState"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !tile.showButton
                    text: tile.trailing === "available" ? "Déjà dispo" : "Déjà demandé"
                    textFormat: Text.PlainText
                    color: tile.trailing === "available" ? Theme.available : Theme.mutedText
                    font: Theme.bodyFont(12)
                }
                AppButton {
                    id: requestButton
                    objectName: "contentRequestButton" + tile.index
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: tile.showButton
                    variant: AppButton.Text
                    text: "Demander"
                    onClicked: screenState.request(tile.index)
                    onActiveFocusChanged: if (activeFocus) FocusScroll.centre(tile, 200)
                }
            }
        }
    }
}
