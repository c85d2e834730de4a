import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Velmora

// A modal bottom sheet: slides up from the bottom edge over a scrim, holds the
// caller's children, and is a focus region of its own (the arrows stay in
// it, the back request or a click outside closes it, and the focus returns
// to where it was). It never rises above 90 % of the window: beyond, its rows
// scroll. Closed by anything but the back request or a click outside (an
// action's answer), the opener that gets the focus back takes no Enter for a
// moment, so a second press meant for the sheet does not open it again.
Popup {
    id: sheet

    default property alias content: body.data
    property real maximumHeight: (parent ? parent.height : 720) * 0.9

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: 0
    width: parent ? parent.width : 0
    height: Math.min(implicitHeight, maximumHeight)
    // The transitions animate how far the sheet has risen, never `y`: an
    // animation of `y` would replace this binding, and a sheet opened again
    // at the same height would stay below the window's edge.
    property real _risen: 1
    y: parent ? parent.height - height * _risen : 0
    padding: 24
    topPadding: 28

    T.Overlay.modal: Rectangle { color: Theme.scrim }

    background: Rectangle {
        color: Theme.container
        radius: Theme.dialogRadius
        // Square lower corners: the sheet stands on the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 32
            height: 4
            radius: 2
            color: Theme.mutedText
        }
    }

    contentItem: FocusRegion {
        id: region
        objectName: "sheetRegion"
        kind: FocusRegion.Sheet
        handlesBack: true
        onBack: sheet.close()
        implicitWidth: body.implicitWidth
        implicitHeight: body.implicitHeight
        PopupScroll {
            id: bodyScroll
            objectName: "sheetScroll"
            anchors.fill: parent
            contentHeight: body.implicitHeight
            Column {
                id: body
                width: bodyScroll.width
                spacing: 12
            }
        }
    }

    enter: Transition {
        NumberAnimation { property: "_risen"; from: 0; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "_risen"; to: 0; duration: 180; easing.type: Easing.InCubic }
    }
}
