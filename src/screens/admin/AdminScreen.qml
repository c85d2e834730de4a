import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The administration console: title bar with the catalog counts, the
// sections' sidebar (a drawer under 600 px) and the selected section's panel.
// The state decides; this file lays out and forwards input.
FocusRegion {
    id: page
    focus: true
    // The open section's entry, waited for while the sidebar is built; the
    // back button where no sidebar shows (a narrow window, no access).
    initialStop: page.narrow || !consoleState.admin ? backButton
        : sidebarLoader.item && sidebarLoader.item.openEntry ? sidebarLoader.item.openEntry : sidebarLoader

    AdminState {
        id: consoleState
    }

    // The sections, in sidebar order. A section is added here with its label,
    // its icon and its panel: a QML file beside this one whose root is a
    // plain Item (not a FocusRegion: the console's region moves the arrows
    // between the sidebar and the panel) holding its own state (the panel loads when it is created, on
    // selection, and is dropped when another section is chosen). "libraries"
    // and "enrich" are this console's own panels, drawn from its state.
    readonly property var sections: [
        { label: "Médiathèques", icon: "video_library", panel: "libraries" },
        { label: "Enrichissement", icon: "auto_awesome", panel: "enrich" },
        { label: "Utilisateurs", icon: "people", panel: "AdminUsersPanel.qml" },
        { label: "À vérifier", icon: "help_outline", panel: "AdminUnmatchedPanel.qml" },
        { label: "Envoyer un email", icon: "email", panel: "AdminEmailPanel.qml" },
        { label: "Signalements", icon: "flag", panel: "AdminReportsPanel.qml" },
        { label: "Factures", icon: "receipt_long", panel: "AdminInvoicesPanel.qml" },
        { label: "Demandes de contenu", icon: "movie_creation", panel: "AdminRequestsPanel.qml" },
        { label: "Séries en cours", icon: "pending_actions", panel: "AdminTrackedSeriesPanel.qml" },
        { label: "Serveur", icon: "dns", panel: "AdminServerPanel.qml" },
        { label: "Annonces Velmora", icon: "notifications", panel: "AdminAnnouncementsSection.qml" },
        { label: "Chaînes TV", icon: "live_tv", panel: "AdminTvPanel.qml" },
        { label: "À venir", icon: "upcoming", panel: "AdminUpcomingPanel.qml" }
    ]
    readonly property bool narrow: consoleState.isNarrow(width)
    readonly property string panel: sections[consoleState.section].panel

    function choose(index) {
        consoleState.selectSection(index)
        drawer.close()
    }

    component SidebarItem: TvFocusable {
        id: entry
        required property int index
        required property var modelData
        readonly property bool selectedEntry: consoleState.section === index
        objectName: "sidebarItem" + index
        width: ListView.view ? ListView.view.width : 220
        height: 40
        showFocusRing: false
        focusedScale: 1.0
        onSelected: page.choose(index)

        Rectangle {
            anchors.fill: parent
            color: entry.selectedEntry ? Theme.background : "transparent"
            border.width: entry.focused ? 2 : 0
            border.color: Theme.gold
            Behavior on color { ColorAnimation { duration: 200 } }
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            spacing: 16
            AppIcon {
                name: entry.modelData.icon
                size: 20
                color: entry.selectedEntry ? Theme.gold : Theme.mutedText
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: entry.modelData.label
                textFormat: Text.PlainText
                font: Theme.bodyFont(14)
                color: entry.selectedEntry || entry.active ? Theme.text : Theme.mutedText
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    component Sidebar: Rectangle {
        readonly property Item openEntry: entries.currentItem
        color: Theme.raised
        width: 220
        ListView {
            id: entries
            // A lane of its own: up and down stay in it (up from the first
            // entry reaches the title bar); the arrows come back from the
            // panel to the open section's entry.
            property bool focusLane: true
            property Item focusEntry: currentItem
            anchors.fill: parent
            topMargin: 12
            bottomMargin: 12
            clip: true
            model: page.sections
            keyNavigationEnabled: false
            currentIndex: consoleState.section
            delegate: SidebarItem {}
        }
    }

    component StatBadge: Row {
        property string iconName
        property string label
        spacing: 4
        AppIcon { name: parent.iconName; size: 16; color: Theme.mutedText; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: parent.label
            textFormat: Text.PlainText
            font: Theme.bodyFont(13)
            color: Theme.mutedText
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Item {
        id: titleBar
        width: parent.width
        height: 56
        Row {
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppIconButton {
                id: backButton
                objectName: "backButton"
                iconName: "arrow_back"
                toolTipText: "Retour"
                anchors.verticalCenter: parent.verticalCenter
                onClicked: consoleState.back()
            }
            Text {
                text: "Administration"
                textFormat: Text.PlainText
                font: Theme.brandDisplayStyle(22)
                color: Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 12; height: 1; visible: badges.visible }
            Row {
                id: badges
                objectName: "statBadges"
                visible: !page.narrow && consoleState.hasStats
                spacing: 12
                anchors.verticalCenter: parent.verticalCenter
                StatBadge { objectName: "movieBadge"; iconName: "movie"; label: consoleState.movieBadge }
                StatBadge { objectName: "seriesBadge"; iconName: "tv"; label: consoleState.seriesBadge }
            }
        }
        AppIconButton {
            objectName: "drawerButton"
            visible: page.narrow
            iconName: "menu"
            toolTipText: "Sections"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            onClicked: drawer.open()
        }
    }

    Item {
        id: body
        visible: consoleState.admin
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        AppBusyIndicator {
            objectName: "consoleLoading"
            anchors.centerIn: parent
            running: visible
            visible: consoleState.libraries.loading
        }

        Loader {
            id: sidebarLoader
            active: !page.narrow && consoleState.admin && !consoleState.libraries.loading
            width: 220
            height: parent.height
            sourceComponent: Sidebar { objectName: "sidebar" }
        }
        Rectangle {
            id: divider
            visible: sidebarLoader.active
            x: 220
            width: 1
            height: parent.height
            color: Theme.divider
        }
        // The panel is a lane too: up and down stay in it, a stop of it that
        // goes hands the focus on inside it, and the arrow from the sidebar
        // enters it at its first control.
        Item {
            id: panelArea
            objectName: "panelArea"
            property bool focusLane: true
            property Item focusEntry: panelArea
            x: page.narrow ? 0 : 221
            width: parent.width - x
            height: parent.height

            Loader {
                id: panelLoader
                objectName: "panelLoader"
                active: consoleState.admin && !consoleState.libraries.loading
                anchors.fill: parent
                sourceComponent: page.panel === "libraries" ? librariesPanel
                    : page.panel === "enrich" ? enrichPanel
                    : page.panel === "" ? emptyPanel : null
            }
            // A panel file of its own; created afresh each time its section is chosen.
            Loader {
                objectName: "filePanelLoader"
                active: consoleState.admin && !consoleState.libraries.loading && page.panel.endsWith(".qml")
                anchors.fill: parent
                source: active ? page.panel : ""
            }
        }
    }

    Component {
        id: librariesPanel
        AdminLibrariesPanel { admin: consoleState }
    }
    Component {
        id: enrichPanel
        AdminEnrichPanel { admin: consoleState }
    }
    Component {
        id: emptyPanel
        Item {
            Text {
                x: 24
                y: 24
                text: page.sections[consoleState.section].label
                textFormat: Text.PlainText
                font: Theme.brandDisplayStyle(22)
                color: Theme.text
            }
        }
    }

    Drawer {
        id: drawer
        objectName: "sectionsDrawer"
        width: 220
        height: page.height
        edge: Qt.LeftEdge
        background: Rectangle { color: Theme.surface }
        onOpened: drawerRegion.forceActiveFocus()
        FocusRegion {
            id: drawerRegion
            anchors.fill: parent
            handlesBack: true
            onBack: drawer.close()
            Sidebar { anchors.fill: parent; objectName: "drawerSidebar" }
        }
    }
}
