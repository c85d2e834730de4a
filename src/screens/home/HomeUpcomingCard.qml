import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The card of an upcoming release: it grows and casts its shadow when focused
// or hovered; its gold frame marks the keyboard focus only.
Item {
    id: upcomingCard
    required property int index
    required property string title
    required property var imageUrl
    required property var sourceMediaItemId
    required property var availableAt
    property HomeState screen: null
    readonly property bool canOpen: sourceMediaItemId !== undefined && sourceMediaItemId !== null
    readonly property bool active: activeFocus || hover.containsMouse
    readonly property bool focused: FocusMark.shown

    objectName: "card_upcoming_" + index
    width: 245
    activeFocusOnTab: true
    scale: active ? 1.045 : 1.0
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    KeyActivation {
        space: true
        onActivated: if (upcomingCard.canOpen) upcomingCard.screen.activate("upcoming", upcomingCard.index)
    }

    DropShadow {
        anchors.fill: upcomingFace
        source: upcomingFace
        verticalOffset: 8
        radius: 18
        samples: 25
        color: Theme.cardShadow
        visible: upcomingCard.active
    }
    Rectangle {
        id: upcomingFace
        anchors.fill: parent
        radius: 12
        color: Theme.upcomingCard
        clip: true
        border.width: upcomingCard.focused ? 2 : 1
        border.color: upcomingCard.focused ? Theme.focusRing : Theme.faintFill
        Rectangle {
            id: picture
            x: 1
            y: 1
            width: parent.width - 2
            height: 148
            color: Theme.black
            AppIcon {
                anchors.centerIn: parent
                visible: !upcomingCard.imageUrl || upcomingImage.status === Image.Error
                name: upcomingCard.imageUrl ? "broken_image" : "movie"
                size: upcomingCard.imageUrl ? 38 : 42
                color: upcomingCard.imageUrl ? Theme.brokenImageIcon : Theme.placeholderText
            }
            NetworkImage {
                id: upcomingImage
                anchors.fill: parent
                visible: !!upcomingCard.imageUrl
                opacity: showingImage ? 1 : 0
                fillMode: Image.PreserveAspectFit
                source: upcomingCard.imageUrl ? upcomingCard.imageUrl : ""
            }
        }
        Column {
            anchors.top: picture.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 11
            anchors.rightMargin: 11
            topPadding: 8
            spacing: 3
            Text {
                width: parent.width
                text: upcomingCard.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.white
                font: Theme.bodyFont(14, 700)
            }
            Row {
                objectName: "availability"
                spacing: 5
                AppIcon { name: "event_available"; size: 13; color: Theme.focusRing }
                Text {
                    objectName: "availabilityLabel"
                    text: upcomingCard.screen.availabilityLabel(upcomingCard.availableAt)
                    textFormat: Text.PlainText
                    color: Theme.focusRing
                    font: Theme.bodyFont(11, 600)
                }
            }
        }
    }
    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: upcomingCard.canOpen ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (upcomingCard.canOpen) upcomingCard.screen.activate("upcoming", upcomingCard.index)
    }
}
