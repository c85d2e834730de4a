import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velmora

// One announcement whole: the picture when there is one, the body in a
// scrolling area that takes the focus (the arrows scroll it, and move the
// focus on at either end), "Fermer" and, while unread, "J’ai lu".
// finished(read) comes once per opening; read is true after a saved read.
Dialog {
    id: dialog
    objectName: "announcementDetail"

    signal finished(bool read)
    property bool _read: false

    function show(announcement) {
        detailState.announcement = announcement
        _read = false
        open()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 24
    topPadding: 16
    title: detailState.announcement.title

    T.Overlay.modal: Rectangle { color: Theme.scrim }
    background: Rectangle {
        color: Theme.container
        radius: Theme.dialogRadius
    }
    header: Text {
        text: dialog.title
        font: Theme.headlineSmall
        color: Theme.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
    }

    AnnouncementDetailState {
        id: detailState
        onMarkedRead: {
            dialog._read = true
            dialog.close()
        }
    }

    contentItem: FocusRegion {
        kind: FocusRegion.Dialog
        handlesBack: true
        onBack: dialog.close()
        implicitWidth: 680
        implicitHeight: layout.implicitHeight

        Column {
            id: layout
            width: parent.width
            spacing: 16

            Flickable {
                id: scroller
                objectName: "announcementBody"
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

                ScrollBar.vertical: ScrollBar {
                    policy: ScrollBar.AlwaysOn
                }

                Column {
                    id: inner
                    width: scroller.width - 16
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
            Row {
                anchors.right: parent.right
                spacing: 8
                AppButton {
                    objectName: "announcementClose"
                    variant: AppButton.Text
                    text: "Fermer"
                    onClicked: dialog.close()
                }
                AppButton {
                    objectName: "announcementRead"
                    visible: !detailState.announcement.read
                    enabled: !detailState.saving
                    variant: AppButton.Filled
                    text: detailState.saving ? "Enregistrement…" : "J’ai lu"
                    onClicked: detailState.markRead()
                }
            }
        }
    }

    onOpened: scroller.forceActiveFocus()
    onClosed: {
        detailState.cancel()
        finished(_read)
    }
}
