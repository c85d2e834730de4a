import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The home screen's navigation rail: six entries of its own, then the
// announcements bell and the account button. No entry marks the section on
// screen; an entry lights up only while it holds the keyboard focus.
Rectangle {
    id: rail
    objectName: "homeRail"
    property bool compact: false
    signal search()
    signal section(string name)

    width: compact ? 64 : 84
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.96) }
        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.72) }
    }

    component RailButton: Item {
        id: button
        property string icon
        property string label
        signal pressed()
        readonly property bool focused: activeFocus

        width: rail.width - (rail.compact ? 10 : 14)
        height: (rail.compact ? 21 : 24) + 4 + caption.height + (rail.compact ? 12 : 18)
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        activeFocusOnTab: true

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) {
                event.accepted = !event.isAutoRepeat
                if (!event.isAutoRepeat)
                    button.pressed()
            }
        }

        RectangularGlow {
            anchors.fill: face
            glowRadius: 10
            spread: 0.15
            cornerRadius: 10
            color: "#94E8B54A"
            opacity: button.focused ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 130 } }
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: 10
            color: button.focused ? "#29E8B54A" : "transparent"
            border.width: button.focused ? 3 : 1
            border.color: button.focused ? "#E8B54A" : "transparent"
            Behavior on color { ColorAnimation { duration: 130 } }
        }
        Column {
            anchors.centerIn: parent
            spacing: 4
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: button.icon
                size: rail.compact ? 21 : 24
                color: button.focused ? "#E8B54A" : "#B3FFFFFF"
                Behavior on color { ColorAnimation { duration: 130 } }
            }
            Text {
                id: caption
                anchors.horizontalCenter: parent.horizontalCenter
                text: button.label
                textFormat: Text.PlainText
                maximumLineCount: 1
                color: button.focused ? "white" : "#99FFFFFF"
                font: Theme.bodyFont(rail.compact ? 8 : 9, button.focused ? 700 : 500)
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: button.pressed()
        }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: entries.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: entries
            width: parent.width
            topPadding: 18
            bottomPadding: 18
            spacing: rail.compact ? 4 : 8

            RailButton {
                objectName: "railHome"
                icon: "home"
                label: "Accueil"
                onPressed: rail.section("home")
            }
            RailButton {
                objectName: "railSearch"
                icon: "search"
                label: "Recherche"
                onPressed: rail.search()
            }
            RailButton {
                objectName: "railFavorites"
                icon: "favorite"
                label: "Favoris"
                onPressed: rail.section("favorites")
            }
            RailButton {
                objectName: "railLiveTv"
                icon: "live_tv"
                label: "TV direct"
                onPressed: rail.section("liveTv")
            }
            RailButton {
                objectName: "railLibraries"
                icon: "video_library"
                label: "Médiath."
                onPressed: rail.section("libraries")
            }
            RailButton {
                objectName: "railRequests"
                icon: "playlist_add"
                label: "Demander"
                onPressed: rail.section("requests")
            }
            // The announcements bell goes here, with its caption shown.
            Item {
                id: bellSlot
                objectName: "railBellSlot"
                width: parent.width
                height: 0
            }
            AccountPanelButton {
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Item { width: 1; height: 8 }
        }
    }
}
