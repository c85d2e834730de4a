import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The page of "/item/:id": loading ring, error view or the loaded page
// (background, header with badges and actions, seasons, cast, same genre,
// saga), each section a file of its own that this page composes. The state
// decides; the files lay out and forward input. Every button, tile and card
// is a stop of the page's focus navigator.
FocusRegion {
    id: page
    objectName: "itemDetailScreen"
    focus: true

    property string itemId

    readonly property var detail: screenState.detail.value
    readonly property bool hasDetail: detail !== null && detail !== undefined
    readonly property bool narrow: screenState.narrow(width)

    ItemDetailState {
        id: screenState
        itemId: page.itemId
    }

    function openTrailer() {
        const url = screenState.trailerUrl
        if (url === "")
            return
        const dialog = trailerComponent.createObject(page, { url: url })
        dialog.closed.connect(() => dialog.destroy())
        dialog.open()
    }

    function openReport() {
        const dialog = reportComponent.createObject(page, {
            itemId: page.detail.id,
            itemTitle: page.detail.title
        })
        // The report's state shows its own snack bar once sent.
        dialog.answered.connect(() => dialog.destroy())
        dialog.open()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    AppBusyIndicator {
        objectName: "itemLoading"
        anchors.centerIn: parent
        color: Theme.gold
        visible: !screenState.detail.failed && !page.hasDetail
        running: visible
    }

    Loader {
        id: stateLoader
        anchors.fill: parent
        sourceComponent: screenState.detail.failed ? errorComponent
            : page.hasDetail ? bodyComponent : null
    }

    Component {
        id: trailerComponent
        TrailerDialog {}
    }

    Component {
        id: reportComponent
        ItemDetailReportDialog {}
    }

    Component {
        id: errorComponent
        ItemDetailError {
            itemState: screenState
        }
    }

    Component {
        id: bodyComponent
        Item {
            id: body
            readonly property var detail: page.detail
            readonly property real margin: page.narrow ? 16 : 32

            Component.onCompleted: Qt.callLater(() => {
                if (!header.focusFirstAction())
                    homeButton.forceActiveFocus()
            })

            ItemDetailBackground {
                anchors.fill: parent
                detail: body.detail
            }

            Row {
                id: topRow
                x: body.margin - 8
                y: 12
                spacing: 4
                AppIconButton {
                    objectName: "backArrow"
                    iconName: "arrow_back"
                    activeFocusOnTab: false
                    focusPolicy: Qt.NoFocus
                    onClicked: screenState.back()
                }
                AppIconButton {
                    id: homeButton
                    objectName: "homeButton"
                    iconName: "home"
                    toolTipText: "Accueil"
                    onClicked: screenState.home()
                }
            }

            Flickable {
                id: scroller
                objectName: "itemScroller"
                anchors.top: topRow.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                contentWidth: width
                contentHeight: content.height + 48
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: content
                    x: body.margin
                    y: 8
                    width: scroller.width - 2 * body.margin
                    spacing: 24

                    ItemDetailHeader {
                        id: header
                        width: content.width
                        itemState: screenState
                        detail: body.detail
                        narrow: page.narrow
                        onTrailerAsked: page.openTrailer()
                        onReportAsked: page.openReport()
                    }

                    Text {
                        objectName: "narrowOverview"
                        visible: page.narrow && !!body.detail.overview
                        width: content.width
                        text: body.detail.overview ? body.detail.overview : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.mutedText
                        font: Theme.bodyMedium
                    }

                    ItemDetailSeasons {
                        width: content.width
                        itemState: screenState
                        detail: body.detail
                    }

                    ItemDetailCast {
                        width: content.width
                        itemState: screenState
                    }

                    ItemDetailSuggestions {
                        width: content.width
                        itemState: screenState
                    }

                    ItemDetailSaga {
                        width: content.width
                        itemState: screenState
                    }
                }
            }
        }
    }
}
