import QtQuick
import Velmora

// The home screen's search layer: a field at the top and the matching titles
// in a "Films" and a "Séries" grid. It is its own focus region over the
// page, so the arrows never reach the rail or the rows behind it; the back
// request closes it.
FocusRegion {
    id: layer
    objectName: "homeSearchLayer"
    required property HomeState screen
    property bool open: false
    // The page's one poster glow, for the results.
    property HomeCardGlow cardGlow: null
    // Set when the layer sent the focus to the first result.
    property bool resultFocused: false
    signal closeRequested()

    kind: FocusRegion.SearchLayer
    active: open
    visible: open
    handlesBack: open
    onBack: layer.closeRequested()
    initialStop: field

    function focusField() {
        resultFocused = false
        if (!open)
            return
        field.forceActiveFocus()
        field.cursorPosition = field.text.length
    }
    function clearField() {
        field.focus = false
        field.text = ""
    }
    function focusFirstResult() {
        const films = layer.screen.searchFilms.count > 0
        const grid = films ? filmsSection.grid : seriesSection.grid
        const card = grid.visible ? grid.itemAtIndex(0) : null
        if (!card)
            return
        resultFocused = true
        card.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.searchBackdrop
        // The pointer stays in the layer.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
    }

    Row {
        id: topBar
        x: 110
        y: 30
        width: parent.width - 110 - 42
        spacing: 12
        AppIconButton {
            objectName: "searchClose"
            iconName: "arrow_back"
            toolTipText: "Fermer"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: layer.closeRequested()
        }
        AppTextField {
            id: field
            objectName: "searchField"
            width: parent.width - 12 - 48
            hint: "Rechercher un film, une série, un animé…"
            placeholderTextColor: Theme.placeholderText
            leftPadding: 44
            font: Theme.bodyFont(20)
            color: Theme.white
            background: Rectangle {
                radius: 10
                color: Theme.fieldFill
                border.width: field.activeFocus ? 3 : 0
                border.color: Theme.gold
                AppIcon {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    color: Theme.softText
                }
            }
            onTextEdited: {
                layer.screen.setSearchText(text)
                if (!layer.resultFocused)
                    layer.focusField()
            }
            onAccepted: layer.focusFirstResult()
            Keys.priority: Keys.BeforeItem
            Keys.onDownPressed: (event) => {
                event.accepted = true
                if (!KeyHold.isRepeat(event))
                    layer.focusFirstResult()
            }
        }
    }

    Text {
        anchors.centerIn: results
        visible: layer.screen.searchPhase === "short"
        text: "Tape au moins 2 caractères."
        textFormat: Text.PlainText
        color: Theme.faintText
        font: Theme.bodyLarge
    }
    AppBusyIndicator {
        anchors.centerIn: results
        visible: layer.screen.searchPhase === "loading"
        running: visible
    }
    Text {
        anchors.centerIn: results
        visible: layer.screen.searchPhase === "failed" || layer.screen.searchPhase === "empty"
        text: layer.screen.searchPhase === "failed" ? "Erreur de recherche." : "Aucun résultat."
        textFormat: Text.PlainText
        color: Theme.dimText
        font: Theme.bodyLarge
    }

    component Section: Column {
        id: section
        property string title
        property string key
        property var model
        property Item nextSection: null
        property HomeState screen: null
        property Item owner: null
        readonly property alias grid: sectionGrid
        readonly property int columns: screen ? screen.columns(width) : 1
        readonly property real cellWidth: (width - 16 * (columns - 1)) / columns
        visible: !!screen && model.count > 0
        width: parent ? parent.width : 0
        spacing: 14

        Text {
            text: section.screen ? section.screen.sectionHeading(section.title, section.model.count) : ""
            textFormat: Text.PlainText
            color: Theme.white
            font: Theme.bodyFont(18, 700)
        }
        GridView {
            id: sectionGrid
            objectName: "grid_" + section.key
            width: section.width + 16
            height: Math.ceil(section.model.count / section.columns) * cellHeight
            interactive: false
            keyNavigationEnabled: false
            currentIndex: -1
            onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
            cellWidth: section.cellWidth + 16
            cellHeight: section.cellWidth / 0.55 + 24
            model: section.model
            delegate: HomePosterCard {
                screen: section.screen
                glow: section.owner.cardGlow
                width: section.cellWidth
                height: section.cellWidth / 0.55
                row: "search"
                objectName: "result_" + section.key + "_" + index
                upAction: section.screen.upLeavesGrid(index, section.columns) ? () => section.owner.focusField() : null
                downAction: section.screen.downLeavesGrid(index, section.model.count, section.columns)
                        ? () => {
                            const next = section.nextSection && section.nextSection.visible
                                    ? section.nextSection.grid.itemAtIndex(0) : null
                            if (next)
                                next.forceActiveFocus()
                        }
                        : null
                // The state closes the layer (through the home screen) once it
                // has the result's id, then opens the item.
                onSelected: section.screen.openSearchResult(section.key, index)
            }
        }
        Item { width: 1; height: 30 - 14 }
    }

    Flickable {
        id: results
        objectName: "searchResults"
        anchors.top: topBar.bottom
        anchors.topMargin: 18
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: layer.screen.searchPhase === "results"
        contentWidth: width
        contentHeight: sections.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: sections
            x: 110
            width: results.width - 110 - 42
            topPadding: 8
            bottomPadding: 36
            Section {
                id: filmsSection
                title: "Films"
                key: "films"
                model: layer.screen.searchFilms
                nextSection: seriesSection
                screen: layer.screen
                owner: layer
            }
            Section {
                id: seriesSection
                title: "Séries"
                key: "series"
                model: layer.screen.searchSeries
                screen: layer.screen
                owner: layer
            }
        }
    }
}
