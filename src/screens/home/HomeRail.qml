import QtQuick
import Velmora

// The home screen's navigation rail: six entries of its own, then the
// announcements bell and the account button. No entry marks the section on
// screen; an entry lights up only while it holds the keyboard focus.
Rectangle {
    id: rail
    objectName: "homeRail"
    // Up and down stay in the rail; the rows below and above pass it by.
    property bool focusLane: true
    property bool compact: false
    signal search()
    signal section(string name)

    width: compact ? 64 : 84
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Theme.withOpacity(Theme.black, 0.96) }
        GradientStop { position: 1; color: Theme.withOpacity(Theme.black, 0.72) }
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

            HomeRailButton {
                compact: rail.compact
                railWidth: rail.width
                objectName: "railHome"
                icon: "home"
                label: "Accueil"
                onPressed: rail.section("home")
            }
            HomeRailButton {
                compact: rail.compact
                railWidth: rail.width
                objectName: "railSearch"
                icon: "search"
                label: "Recherche"
                onPressed: rail.search()
            }
            HomeRailButton {
                compact: rail.compact
                railWidth: rail.width
                objectName: "railFavorites"
                icon: "favorite"
                label: "Favoris"
                onPressed: rail.section("favorites")
            }
            HomeRailButton {
                compact: rail.compact
                railWidth: rail.width
                objectName: "railLiveTv"
                icon: "live_tv"
                label: "TV direct"
                onPressed: rail.section("liveTv")
            }
            HomeRailButton {
                compact: rail.compact
                railWidth: rail.width
                objectName: "railLibraries"
                icon: "video_library"
                label: "Médiath."
                onPressed: rail.section("libraries")
            }
            HomeRailButton {
                compact: rail.compact
                railWidth: rail.width
                objectName: "railRequests"
                icon: "playlist_add"
                label: "Demander"
                onPressed: rail.section("requests")
            }
            AnnouncementsBell {
                anchors.horizontalCenter: parent.horizontalCenter
                showLabel: true
            }
            AccountPanelButton {
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Item { width: 1; height: 8 }
        }
    }
}
