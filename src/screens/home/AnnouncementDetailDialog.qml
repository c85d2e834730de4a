import QtQuick
import QtQuick.Controls.Basic
import Velmora

// One announcement whole: the picture when there is one, the body in a
// scrolling area that takes the focus (the arrows scroll it, and move the
// focus on at either end), "Fermer" and, while unread, "J’ai lu", which keeps
// the dialog open until the server answers. finished(read) comes once per
// opening; read is true after a saved read.
AppDialog {
    id: dialog
    objectName: "announcementDetail"

    signal finished(bool read)

    function show(announcement) {
        detailState.announcement = announcement
        open()
    }

    width: Math.min(680 + leftPadding + rightPadding, (parent ? parent.width : 800) - 48)
    title: detailState.announcement.title
    cancelText: "Fermer"
    cancelButton.objectName: "announcementClose"
    acceptText: detailState.announcement.read ? "" : detailState.saving ? "Enregistrement…" : "J’ai lu"
    acceptVariant: AppButton.Filled
    acceptCloses: false
    acceptButton.objectName: "announcementRead"
    acceptButton.enabled: !detailState.saving
    onAcceptRequested: detailState.markRead()

    AnnouncementDetailState {
        id: detailState
        onMarkedRead: dialog.accept()
    }

    Column {
        width: parent ? parent.width : 680
        spacing: 16

        // The body's own frame shows its focus: gold whatever opened the dialog.
        Item {
            width: parent.width
            height: scroller.height

            Flickable {
                id: scroller
                objectName: "announcementBody"
                readonly property bool focusMark: FocusMark.shown
                readonly property real maxHeight: (dialog.parent ? dialog.parent.height : 720) * 0.55
                width: parent.width
                height: Math.min(contentHeight, maxHeight)
                contentWidth: width
                contentHeight: inner.implicitHeight
                clip: true
                activeFocusOnTab: true
                boundsBehavior: Flickable.StopAtBounds

                Keys.onPressed: (event) => {
                    const target = detailState.scrollTo(event.key, contentY, contentHeight, height)
                    if (target < 0) {
                        event.accepted = false
                        return
                    }
                    contentY = target
                    event.accepted = true
                }

                // Only a body taller than its room shows the bar.
                ScrollBar.vertical: ScrollBar {
                    objectName: "announcementScrollBar"
                    policy: scroller.contentHeight > scroller.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                // The text keeps clear of the focus ring drawn round the body.
                Column {
                    id: inner
                    x: 12
                    width: scroller.width - 12 - 16
                    topPadding: 10
                    bottomPadding: 10
                    spacing: 0

                    Item {
                        visible: !!detailState.announcement.imageUrl
                        width: parent.width
                        height: visible ? (dialog.parent ? dialog.parent.height : 720) * 0.32 + 20 : 0
                        NetworkImage {
                            id: picture
                            width: parent.width
                            height: parent.height - 20
                            fillMode: Image.PreserveAspectFit
                            source: detailState.announcement.imageUrl ? detailState.announcement.imageUrl : ""
                        }
                        AppBusyIndicator {
                            anchors.centerIn: picture
                            visible: picture.status === Image.Loading
                            running: visible
                        }
                        Text {
                            anchors.centerIn: picture
                            visible: picture.status === Image.Error
                            text: "Image indisponible"
                            textFormat: Text.PlainText
                            color: Theme.mutedText
                            font: Theme.bodyMedium
                        }
                    }
                    Text {
                        objectName: "announcementBodyText"
                        width: parent.width
                        text: detailState.announcement.body
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.text
                        font: Theme.bodyFont(18)
                        lineHeight: 1.5
                    }
                }
            }
            Rectangle {
                objectName: "announcementBodyRing"
                anchors.fill: parent
                anchors.margins: -4
                visible: scroller.focusMark
                radius: 8
                color: "transparent"
                border.width: 2
                border.color: Theme.focusRing
            }
        }
        Text {
            objectName: "announcementError"
            visible: detailState.errorText !== ""
            width: parent.width
            text: detailState.errorText
            textFormat: Text.PlainText
            color: Theme.softError
            font: Theme.bodyMedium
            wrapMode: Text.Wrap
        }
    }

    // After the dialog's own opening focus: the body takes it, marked, as a
    // key would have given it.
    onOpened: scroller.forceActiveFocus(Qt.ShortcutFocusReason)
    onAnswered: (confirmed) => {
        detailState.cancel()
        dialog.finished(confirmed)
    }
}
