import QtQuick
import Qt5Compat.GraphicalEffects
import Velmora

// The home screen ("/"): the hero backdrop of the focused title, the rail at
// the left, the profile strip and the catalog rows, and on demand the search
// layer over everything. HomeState decides; this file lays out and forwards
// input. The arrows are the focus navigator's.
TvExitGuard {
    id: page
    objectName: "homeScreen"
    focus: true

    property bool searchOpen: false
    // The control that held the focus when the search layer opened.
    property Item rememberedFocus: null
    readonly property var layout: screenState.layout(width, height)
    readonly property bool compact: layout.compact

    // A radial glow drawn once into a picture of its own, which the frames
    // then show: a layer would draw it again at every frame, for the live
    // gradient texture inside the effect.
    component BakedGlow: Item {
        property alias gradient: glowGradient.gradient
        RadialGradient {
            id: glowGradient
            anchors.fill: parent
        }
        ShaderEffectSource {
            anchors.fill: parent
            sourceItem: glowGradient
            hideSource: true
            live: false
        }
    }

    // A part of the page's vertical darkening: the gradient laid over the
    // whole page, seen through this part's box only.
    component DarkeningPart: Item {
        id: part
        required property Item pageItem
        clip: true
        Rectangle {
            x: -part.x
            y: -part.y
            width: part.pageItem.width
            height: part.pageItem.height
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.withOpacity(Theme.black, 0.12) }
                GradientStop { position: 0.24; color: Theme.withOpacity(Theme.black, 0.24) }
                GradientStop { position: 0.48; color: Theme.withOpacity(Theme.black, 0.48) }
                GradientStop { position: 0.68; color: Theme.withOpacity(Theme.black, 0.72) }
                GradientStop { position: 0.84; color: Theme.withOpacity(Theme.black, 0.92) }
                GradientStop { position: 1; color: Theme.black }
            }
        }
    }

    backAction: searchOpen ? closeSearch : null
    // Until the first card has it, the page holds the focus itself: the rail
    // never shows the mark while the rows load; the first arrow meanwhile
    // enters the page at its first stop.
    initialStop: screenState.firstFocusPending ? page : null

    HomeState {
        id: screenState
        onRowsChanged: page.requestInitialFocus()
        onSearchCloseRequested: page.closeSearch()
        onFirstContentFocusRequested: catalog.focusFirstContent()
    }

    function openSearch() {
        rememberedFocus = Window.activeFocusItem
        searchOpen = true
        Qt.callLater(() => searchLayer.focusField())
    }

    function closeSearch() {
        searchLayer.clearField()
        screenState.clearSearch()
        searchOpen = false
        Qt.callLater(() => {
            // Another page above: the stack gives the focus back when home returns.
            if (!page.onTop)
                return
            if (page.rememberedFocus && page.rememberedFocus !== page && page.rememberedFocus.visible
                    && page.rememberedFocus.Window.window)
                page.rememberedFocus.forceActiveFocus()
            else
                catalog.focusFirstContent()
        })
    }

    // Once per screen life, after the frame: the first card of the first
    // eligible row, unless a text field is being typed in. The row's first
    // card may be made a little after the row list arrives: look again
    // shortly until it is there.
    property int initialFocusTries: 0
    function requestInitialFocus() {
        if (screenState.firstContentRow === "" || !screenState.takeInitialFocus())
            return
        initialFocusTries = 0
        Qt.callLater(page.giveInitialFocus)
    }
    function giveInitialFocus() {
        const holder = Window.activeFocusItem
        // A stop the person reached while the rows were awaited keeps the focus.
        if (page.searchOpen || (holder && holder instanceof TextInput) || page.heldStop() !== null) {
            screenState.initialFocusGiven()
            return
        }
        if (!catalog.firstCard()) {
            if (++initialFocusTries < 100)
                initialFocusRetry.start()
            else
                screenState.initialFocusGiven()
            return
        }
        catalog.focusFirstContent()
        screenState.initialFocusGiven()
    }
    Timer {
        id: initialFocusRetry
        interval: 50
        onTriggered: page.giveInitialFocus()
    }

    // ---- rows --------------------------------------------------------------

    component RowTitle: Text {
        leftPadding: 28
        rightPadding: 36
        textFormat: Text.PlainText
        color: Theme.white
        font: Theme.bodyFont(17, 700)
    }

    // A titled row of poster cards over one list model.
    component PosterRow: Column {
        id: posterRow
        property string key
        property alias title: posterTitleText.text
        property var model
        property bool ranked: false
        property HomeState screen: null
        property HomeCardGlow glow: null
        readonly property alias list: posterList
        visible: !!posterRow.screen && posterRow.screen.rows.indexOf(key) >= 0
        width: parent ? parent.width : 0
        spacing: 0

        RowTitle { id: posterTitleText }
        AppRow {
            id: posterList
            objectName: "row_" + posterRow.key
            width: parent.width
            height: (posterRow.ranked ? 258 : 242) + 2 * inset
            leftMargin: 28 - 18 + inset
            rightMargin: 40 - 18 + inset
            spacing: posterRow.ranked ? 5 : 13
            // Two cards past each edge: enough for an arrow to find the next
            // card before it scrolls in, without a screen's width of cards
            // and posters held beyond what shows.
            cacheBuffer: 2 * ((posterRow.ranked ? 205 : 132) + spacing)
            model: posterRow.model
            delegate: Item {
                id: cell
                required property int index
                required property var record
                width: posterRow.ranked ? 205 : 132
                height: posterRow.ranked ? 258 : 242
                y: ListView.view.inset
                Loader {
                    active: posterRow.ranked
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    sourceComponent: Text {
                        text: String(cell.index + 1)
                        textFormat: Text.PlainText
                        color: "transparent"
                        style: Text.Outline
                        styleColor: Theme.placeholderText
                        lineHeight: 0.82
                        font: Theme.bodyFont(132, 900)
                    }
                }
                HomePosterCard {
                    anchors.right: parent.right
                    height: parent.height
                    index: cell.index
                    record: cell.record
                    screen: posterRow.screen
                    glow: posterRow.glow
                    row: posterRow.key
                    onSelected: posterRow.screen.activate(posterRow.key, cell.index)
                }
            }
        }
    }

    // ---- layers ------------------------------------------------------------

    Rectangle {
        anchors.fill: parent
        color: Theme.black
    }

    // The hero backdrop: the focused title's image at the top right, faded in
    // from its left, and its text block.
    Item {
        id: hero
        objectName: "hero"
        anchors.fill: parent
        visible: screenState.hasHero

        Item {
            id: heroBox
            x: page.layout.heroX
            y: page.layout.heroY
            width: page.layout.heroWidth
            height: page.layout.heroHeight
            HomeHeroBackdrop {
                id: heroImage
                objectName: "heroImage"
                anchors.fill: parent
                source: screenState.heroImageUrl
            }
            // The fade in from the left: black over the black page gives the
            // look of the image's own alpha ramp, drawn as a plain gradient
            // rectangle instead of a mask and two offscreen layers.
            // Only the ramp's 45 % is blended; the rest of the image is drawn as
            // it is. Without a picture it is black on the black page.
            Rectangle {
                width: parent.width * 0.45
                height: parent.height
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.black }
                    GradientStop { position: 1; color: "transparent" }
                }
            }
            // The same fade at its bottom: the picture ends in the page's
            // black, not in an edge.
            Rectangle {
                objectName: "heroBottomFade"
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.height * 0.35
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Theme.black }
                }
            }
        }

        // The text block scrolls with the catalog's top spacer, so it always
        // lies above the first row and never behind the cards; it is hidden
        // behind the search layer.
        Column {
            id: heroText
            objectName: "heroText"
            x: page.compact ? 78 : 118
            y: (page.compact ? 74 : 86) - catalog.contentY
            visible: !page.searchOpen
            width: Math.max(0, page.width - x - (page.compact ? 16 : page.width * 0.44))
            spacing: 12
            // The title over a black shadow of blur 16. The shadow is two passes
            // of a blur baked when the program is built: across, into a layer the
            // size of the title plus the blur's margin, then down, drawn under
            // the text. It is made once the title has rested and kept until the
            // title changes: along a held arrow the title changes at nearly
            // every step, and the passes are a third of such a frame. Meanwhile
            // the title shows without it, and a hidden shadow costs no pass.
            Item {
                id: heroTitleBox
                width: parent.width
                height: heroTitle.height
                // The shadow drawn is the one of the title shown.
                property bool shadowReady: false
                function titleMoved() {
                    shadowReady = false
                    heroShadowRest.restart()
                }
                Timer {
                    id: heroShadowRest
                    interval: 150
                    onTriggered: heroTitleBox.shadowReady = heroTitle.text !== ""
                }
                ShaderEffectSource {
                    id: heroTitleAlpha
                    readonly property int margin: 16
                    width: heroTitle.width + 2 * margin
                    height: heroTitle.height + 2 * margin
                    sourceItem: heroTitle
                    sourceRect: Qt.rect(-margin, -margin, width, height)
                    visible: false
                }
                ShaderEffect {
                    id: heroTitleAcross
                    width: heroTitleAlpha.width
                    height: heroTitleAlpha.height
                    property var source: heroTitleAlpha
                    property vector2d dirstep: Qt.vector2d(1 / width, 0)
                    property color color: Theme.white
                    fragmentShader: "qrc:/Velmora/shaders/title_shadow.frag.qsb"
                    blending: false
                    visible: false
                    layer.enabled: true
                    layer.smooth: true
                }
                ShaderEffect {
                    objectName: "heroTitleShadow"
                    visible: heroTitleBox.shadowReady
                    x: -heroTitleAlpha.margin
                    y: -heroTitleAlpha.margin
                    width: heroTitleAlpha.width
                    height: heroTitleAlpha.height
                    property var source: heroTitleAcross
                    property vector2d dirstep: Qt.vector2d(0, 1 / height)
                    property color color: Theme.black
                    fragmentShader: "qrc:/Velmora/shaders/title_shadow.frag.qsb"
                    // Blurred once per title, not at every frame: each frame
                    // then draws the finished shadow.
                    layer.enabled: true
                    layer.smooth: true
                }
                Text {
                    id: heroTitle
                    objectName: "heroTitle"
                    width: parent.width
                    text: screenState.heroTitle
                    textFormat: Text.PlainText
                    color: Theme.white
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    lineHeight: 1.05
                    font: Theme.bodyFont(page.compact ? 24 : 31, 800)
                    onTextChanged: heroTitleBox.titleMoved()
                    onWidthChanged: heroTitleBox.titleMoved()
                    onFontChanged: heroTitleBox.titleMoved()
                }
            }
            Flow {
                width: parent.width
                spacing: 10
                Repeater {
                    model: screenState.heroDetails
                    Text {
                        required property string modelData
                        objectName: "heroDetail"
                        text: modelData
                        textFormat: Text.PlainText
                        color: modelData.startsWith("★") ? Theme.gold : Theme.softText
                        font: Theme.bodyFont(13, 600)
                    }
                }
            }
        }
    }

    // The vertical darkening, drawn only where it changes a pixel: over the
    // hero's picture, and over its text left of the picture. Elsewhere the
    // page under it is black, which it leaves black, and the clips spare the
    // driver that blend across most of the window at every frame. The two
    // parts never overlap: each pixel is darkened once.
    DarkeningPart {
        objectName: "heroDarkening"
        x: page.layout.heroX
        y: page.layout.heroY
        width: page.layout.heroWidth
        height: page.layout.heroHeight
        pageItem: page
    }
    DarkeningPart {
        objectName: "heroTextDarkening"
        x: heroText.x
        y: heroText.y
        width: Math.max(0, Math.min(heroText.x + heroText.width, page.layout.heroX) - heroText.x)
        height: heroText.height
        pageItem: page
    }
    // The two cinema glows.
    Item {
        anchors.fill: parent
        clip: true
        BakedGlow {
            x: -180
            y: -140
            width: 620
            height: 500
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.withOpacity(Theme.heroGlow, 0.14) }
                GradientStop { position: 0.225; color: Theme.withOpacity(Theme.heroGlow, 0.035) }
                GradientStop { position: 0.5; color: "transparent" }
            }
        }
        BakedGlow {
            x: parent.width + 220 - width
            y: parent.height + 220 - height
            width: 680
            height: 600
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.withOpacity(Theme.gold, 0.075) }
                GradientStop { position: 0.5; color: "transparent" }
            }
        }
    }

    // The main content; nothing in it takes the focus or the pointer while
    // the search layer is open.
    Item {
        id: main
        anchors.fill: parent
        enabled: !page.searchOpen
        Accessible.ignored: page.searchOpen
        // Its texts would show through the search layer's backdrop.
        opacity: page.searchOpen ? 0 : 1

        HomeRail {
            id: rail
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            compact: page.layout.railCompact
            onSearch: page.openSearch()
            onSection: (name) => screenState.openSection(name)
        }

        Text {
            id: topStrip
            objectName: "profileName"
            anchors.left: rail.right
            anchors.right: parent.right
            anchors.leftMargin: page.compact ? 14 : 26
            anchors.rightMargin: page.compact ? 14 : 32
            topPadding: 12
            bottomPadding: 6
            horizontalAlignment: Text.AlignRight
            text: screenState.profileName
            textFormat: Text.PlainText
            color: Theme.softText
            font: Theme.bodyFont(13, 500)
        }

        Flickable {
            id: catalog
            objectName: "catalog"
            anchors.left: rail.right
            anchors.right: parent.right
            anchors.top: topStrip.bottom
            anchors.bottom: parent.bottom
            contentWidth: width
            contentHeight: rowsColumn.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick

            function firstCard() {
                const key = screenState.firstContentRow
                const list = key === "continue" ? continueList : key === "nextUp" ? nextUpList
                        : key === "recent" ? recentRow.list : null
                return list ? list.itemAtIndex(0) : null
            }
            function focusFirstContent() {
                const cell = firstCard()
                if (!cell)
                    return
                for (let i = 0; i < cell.children.length; ++i) {
                    if (cell.children[i].activeFocusOnTab) {
                        cell.children[i].forceActiveFocus()
                        return
                    }
                }
                cell.forceActiveFocus()
            }

            Column {
                id: rowsColumn
                width: catalog.width
                spacing: 14

                Item { width: 1; height: page.compact ? 190 : 235 }

                Column {
                    visible: screenState.rows.indexOf("continue") >= 0
                    width: parent.width
                    RowTitle { text: "Reprendre la lecture" }
                    AppRow {
                        id: continueList
                        objectName: "row_continue"
                        width: parent.width
                        height: 176 + 2 * inset
                        leftMargin: 28 - 18 + inset
                        spacing: 14
                        cacheBuffer: 2 * (238 + spacing)
                        model: screenState.continueWatching
                        delegate: HomeWideCard {
                            required property var record
                            screen: screenState
                            row: "continue"
                            y: ListView.view.inset
                            height: 176
                            imageUrl: record.posterUrl ? screenState.thumbUrl(record.posterUrl) : ""
                            caption: record.title
                            progress: screenState.progress(record.positionSeconds, record.durationSeconds)
                            onSelected: screenState.activate("continue", index)
                        }
                    }
                }
                Column {
                    visible: screenState.rows.indexOf("nextUp") >= 0
                    width: parent.width
                    RowTitle { text: "À suivre" }
                    AppRow {
                        id: nextUpList
                        objectName: "row_nextUp"
                        width: parent.width
                        height: 176 + 2 * inset
                        leftMargin: 28 - 18 + inset
                        spacing: 14
                        cacheBuffer: 2 * (238 + spacing)
                        model: screenState.nextUp
                        delegate: HomeWideCard {
                            required property var record
                            screen: screenState
                            row: "nextUp"
                            y: ListView.view.inset
                            height: 176
                            imageUrl: screenState.thumbUrl(record.stillUrl ? record.stillUrl : record.posterUrl)
                            caption: record.displayTitle
                            code: record.episodeCode
                            onSelected: screenState.activate("nextUp", index)
                        }
                    }
                }
                Column {
                    visible: screenState.rows.indexOf("upcoming") >= 0
                    width: parent.width
                    spacing: 10
                    Text {
                        leftPadding: 28
                        text: "Bientôt disponible"
                        textFormat: Text.PlainText
                        color: Theme.white
                        font: Theme.bodyFont(20, 800)
                    }
                    AppRow {
                        objectName: "row_upcoming"
                        width: parent.width
                        height: 215 + 2 * inset
                        leftMargin: 28 - 18 + inset
                        spacing: 14
                        model: screenState.upcoming
                        delegate: HomeUpcomingCard {
                            screen: screenState
                            y: ListView.view.inset
                            height: 215
                        }
                    }
                }
                PosterRow {
                    screen: screenState
                    glow: pageGlow
                    id: recentRow
                    key: "recent"
                    title: "Nouveautés"
                    model: screenState.recent
                }
                PosterRow {
                    screen: screenState
                    glow: pageGlow
                    key: "recommended"
                    title: "Recommandé pour vous"
                    model: screenState.recommended
                }
                PosterRow {
                    screen: screenState
                    glow: pageGlow
                    key: "top"
                    title: "Top 10"
                    model: screenState.top
                    ranked: true
                }
                Repeater {
                    model: 3
                    PosterRow {
                        screen: screenState
                        glow: pageGlow
                        required property int index
                        key: "genre" + index
                        title: screenState.genreTitles.length > index ? screenState.genreTitles[index] : ""
                        model: screenState.genreItems(index)
                    }
                }
                Item { width: 1; height: 42 }
            }
        }
    }

    HomeCardGlow { id: pageGlow }

    HomeSearchLayer {
        id: searchLayer
        anchors.fill: parent
        screen: screenState
        cardGlow: pageGlow
        open: page.searchOpen
        onCloseRequested: page.closeSearch()
    }
}
