import QtQuick
import Velmora

// The page of "/announcements": a title bar with "Actualiser", then the
// announcements (first page, then the older ones asked for), or the loading,
// failed or empty state. A card opens the announcement whole in a dialog.
FocusRegion {
    id: page
    objectName: "announcementsScreen"
    focus: true
    handlesBack: true
    onBack: screenState.back()

    AnnouncementsState {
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
        title: "Annonces Velmora"
        showBack: true
        onBackRequested: screenState.back()

        AppIconButton {
            objectName: "announcementsRefresh"
            iconName: "refresh"
            toolTipText: "Actualiser"
            onClicked: screenState.refresh()
        }
    }

    // A failure is seen even over a page already shown: the one text button
    // then takes the list's place.
    AsyncListView {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        model: screenState.entries
        name: "announcements"
        failedText: "Annonces indisponibles. Réessayer"
        errorReplacesData: true
        retryShowsError: true
        emptyText: "Aucune annonce pour le moment."
        busyColor: Theme.gold

        ListView {
            id: list
            objectName: "announcementsList"
            anchors.fill: parent
            model: screenState.entries
            clip: true
            topMargin: 24
            bottomMargin: 24
            leftMargin: 24
            rightMargin: 24
            keyNavigationEnabled: false
            currentIndex: -1
            onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
            boundsBehavior: Flickable.StopAtBounds

            header: Item {
                width: list.width - 48
                height: heading.implicitHeight + 16
                Text {
                    id: heading
                    objectName: "announcementsHeading"
                    text: screenState.heading
                    textFormat: Text.PlainText
                    color: Theme.text
                    font: Theme.titleMedium
                }
            }

            delegate: Item {
                id: row
                required property int index
                required property var record
                width: list.width - 48
                height: card.height + 14

                TvFocusable {
                    id: card
                    objectName: "announcement" + row.index
                    width: row.width
                    height: face.height
                    autofocus: row.index === 0
                    showFocusRing: false
                    focusedScale: 1.0
                    onSelected: detail.show(row.record)

                    Rectangle {
                        id: face
                        objectName: "announcementFace"
                        width: card.width
                        height: content.implicitHeight + 40
                        radius: 8
                        color: Theme.raised
                        border.width: 3
                        // Gold where Enter goes only: the pointer draws no second mark.
                        border.color: card.focused ? Theme.focusRing : "transparent"

                        Row {
                            id: content
                            x: 20
                            y: 20
                            width: parent.width - 40
                            spacing: 16
                            AppIcon {
                                name: row.record.important ? "priority_high" : "notifications_none"
                                size: 28
                                color: row.record.important ? Theme.attention : Theme.white
                            }
                            Column {
                                width: parent.width - 44
                                spacing: 4
                                Text {
                                    width: parent.width
                                    text: row.record.title
                                    textFormat: Text.PlainText
                                    color: Theme.text
                                    font: Theme.titleLarge
                                    wrapMode: Text.Wrap
                                }
                                Text {
                                    text: row.record.read ? "Lue" : "Non lue"
                                    textFormat: Text.PlainText
                                    color: row.record.read ? Theme.readText : Theme.attention
                                    font: Theme.bodyMedium
                                }
                            }
                        }
                    }
                }
            }

            footer: Column {
                width: list.width - 48
                spacing: 8
                topPadding: 4
                Text {
                    objectName: "announcementsMoreError"
                    visible: screenState.moreErrorText !== ""
                    text: screenState.moreErrorText
                    textFormat: Text.PlainText
                    color: Theme.softError
                    font: Theme.bodyMedium
                }
                AppButton {
                    id: moreButton
                    objectName: "announcementsMore"
                    visible: screenState.hasMore
                    enabled: !screenState.loadingMore
                    variant: AppButton.Text
                    text: screenState.loadingMore ? "Chargement…" : "Afficher les annonces précédentes"
                    onClicked: screenState.loadMore()
                    // Gone with the last page while it holds the focus: the focus
                    // goes to the first announcement rather than nowhere (a
                    // failure hiding the whole list leaves it to the page).
                    function leave() {
                        if (visible || !list.visible || Window.activeFocusItem !== moreButton)
                            return
                        const first = list.itemAtIndex(0)
                        if (first)
                            first.children[0].forceActiveFocus()
                    }
                    onVisibleChanged: Qt.callLater(leave)
                    onActiveFocusChanged: Qt.callLater(leave)
                }
            }
        }
    }

    AnnouncementDetailDialog {
        id: detail
        onFinished: (read) => screenState.detailClosed(read)
    }
}
