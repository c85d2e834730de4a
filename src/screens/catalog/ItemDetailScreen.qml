import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Velmora

// The page of "/item/:id": loading ring, error view or the loaded page
// (background, header with badges and actions, seasons, cast, same genre,
// saga). The state decides; this file lays out and forwards input. Every
// button, tile and card is a stop of the page's focus navigator.
FocusRegion {
    id: page
    objectName: "itemDetailScreen"
    focus: true

    property string itemId

    readonly property var detail: screenState.detail.value
    readonly property bool hasDetail: detail !== null && detail !== undefined
    readonly property bool narrow: screenState.narrow(width)

    ItemDetailState {
        id: screenState
        itemId: page.itemId
    }

    function openTrailer() {
        const url = screenState.trailerUrl
        if (url === "")
            return
        const dialog = trailerComponent.createObject(page, { url: url })
        dialog.closed.connect(() => dialog.destroy())
        dialog.open()
    }

    function openReport() {
        const dialog = reportComponent.createObject(page, {
            itemId: page.detail.id,
            itemTitle: page.detail.title
        })
        // The report's state shows its own snack bar once sent.
        dialog.answered.connect(() => dialog.destroy())
        dialog.open()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    AppBusyIndicator {
        objectName: "itemLoading"
        anchors.centerIn: parent
        color: Theme.gold
        visible: !screenState.detail.failed && !page.hasDetail
        running: visible
    }

    Loader {
        id: stateLoader
        anchors.fill: parent
        sourceComponent: screenState.detail.failed ? errorComponent
            : page.hasDetail ? bodyComponent : null
    }

    Component {
        id: trailerComponent
        TrailerDialog {}
    }

    // The problem report: one reason, an optional comment. Only a sent
    // report answers true; the dialog stays open on a failure.
    Component {
        id: reportComponent
        AppDialog {
            id: reportDialog
            objectName: "reportDialog"
            property string itemId
            property string itemTitle
            title: reportState.heading
            acceptText: ""
            cancelText: ""

            ReportDialogState {
                id: reportState
                itemId: reportDialog.itemId
                title: reportDialog.itemTitle
                onSent: reportDialog.accept()
            }
            onOpened: reasonRepeater.itemAt(0).forceActiveFocus()
            onClosed: reportState.stop()

            Column {
                width: parent.width
                spacing: 2
                Repeater {
                    id: reasonRepeater
                    model: reportState.reasonLabels
                    AppButton {
                        required property int index
                        required property string modelData
                        objectName: "reportReason" + index
                        variant: AppButton.Text
                        iconName: reportState.reasonIndex === index
                            ? "radio_button_checked" : "radio_button_unchecked"
                        text: modelData
                        onClicked: reportState.reasonIndex = index
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                text: "Précisions (facultatif)"
                color: Theme.mutedText
                font: Theme.bodySmall
            }
            TextArea {
                id: commentField
                objectName: "reportComment"
                width: parent.width
                height: 3 * font.pixelSize * 1.5 + topPadding + bottomPadding
                activeFocusOnTab: true
                wrapMode: TextEdit.Wrap
                placeholderText: "Décris le problème si tu veux…"
                placeholderTextColor: Theme.mutedText
                color: Theme.text
                font: Theme.bodyMedium
                textFormat: TextEdit.PlainText
                background: Rectangle {
                    color: "transparent"
                    radius: Theme.inputRadius
                    border.width: commentField.activeFocus ? Theme.inputFocusedBorderWidth : Theme.inputBorderWidth
                    border.color: commentField.activeFocus ? Theme.gold : Theme.inputBorder
                }
                Keys.onTabPressed: (event) => {
                    commentField.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
                    event.accepted = true
                }
                Keys.onBacktabPressed: (event) => {
                    commentField.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
                    event.accepted = true
                }
            }
            Text {
                objectName: "reportError"
                visible: reportState.errorText !== ""
                width: parent.width
                text: reportState.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.danger
                font: Theme.bodySmall
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                AppButton {
                    objectName: "reportCancel"
                    variant: AppButton.Text
                    text: "Annuler"
                    onClicked: reportDialog.reject()
                }
                AppButton {
                    id: sendButton
                    objectName: "reportSend"
                    variant: AppButton.Filled
                    text: reportState.busy ? "" : "Envoyer"
                    enabled: !reportState.busy
                    onClicked: reportState.send(commentField.text)
                    AppBusyIndicator {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        visible: reportState.busy
                        running: visible
                    }
                }
            }
        }
    }

    // Loading failed: the message and the ways out; "Retour" holds the focus.
    Component {
        id: errorComponent
        Item {
            Column {
                anchors.centerIn: parent
                width: Math.min(560, parent.width - 48)
                spacing: 16

                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "cloud_off"
                    size: 48
                    color: Theme.mutedText
                }
                Text {
                    objectName: "itemErrorMessage"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: screenState.detail.errorText
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                    font: Theme.bodyLarge
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    AppButton {
                        id: errorBack
                        objectName: "errorBackButton"
                        variant: AppButton.Outlined
                        iconName: "arrow_back"
                        text: "Retour"
                        onClicked: screenState.back()
                    }
                    AppButton {
                        objectName: "errorHomeButton"
                        variant: AppButton.Filled
                        iconName: "home"
                        text: "Accueil"
                        onClicked: screenState.home()
                    }
                    AppButton {
                        objectName: "errorRetryButton"
                        variant: AppButton.Text
                        iconName: "refresh"
                        text: "Réessayer"
                        onClicked: screenState.retry()
                    }
                }
            }
            Component.onCompleted: errorBack.forceActiveFocus()
        }
    }

    Component {
        id: bodyComponent
        Item {
            id: body
            readonly property var detail: page.detail
            readonly property bool hasBackdrop: !!detail.backdropUrl
            readonly property bool hasPoster: !!detail.posterUrl
            readonly property real margin: page.narrow ? 16 : 32

            Component.onCompleted: Qt.callLater(() => {
                const first = playButton.visible ? playButton : homeButton
                first.forceActiveFocus()
            })

            // The backdrop, or else the blurred poster, fading out downwards.
            Item {
                id: background
                objectName: "itemBackground"
                anchors.fill: parent
                visible: body.hasBackdrop || body.hasPoster
                layer.enabled: visible
                layer.effect: OpacityMask {
                    maskSource: fade
                }
                NetworkImage {
                    id: backgroundImage
                    anchors.fill: parent
                    source: body.hasBackdrop ? body.detail.backdropUrl
                        : body.hasPoster ? body.detail.posterUrl : ""
                    placeholderIcon: ""
                    layer.enabled: !body.hasBackdrop && body.hasPoster
                    layer.effect: FastBlur {
                        radius: 80
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    color: Theme.black
                    opacity: body.hasBackdrop ? 0.35 : 0.45
                }
            }
            Rectangle {
                id: fade
                anchors.fill: parent
                visible: false
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.white }
                    GradientStop { position: 0.55; color: "transparent" }
                }
            }

            Row {
                id: topRow
                x: body.margin - 8
                y: 12
                spacing: 4
                AppIconButton {
                    objectName: "backArrow"
                    iconName: "arrow_back"
                    activeFocusOnTab: false
                    focusPolicy: Qt.NoFocus
                    onClicked: screenState.back()
                }
                AppIconButton {
                    id: homeButton
                    objectName: "homeButton"
                    iconName: "home"
                    toolTipText: "Accueil"
                    onClicked: screenState.home()
                }
            }

            Flickable {
                id: scroller
                objectName: "itemScroller"
                anchors.top: topRow.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                contentWidth: width
                contentHeight: content.height + 48
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: content
                    x: body.margin
                    y: 8
                    width: scroller.width - 2 * body.margin
                    spacing: 24

                    // Poster and information: side by side from 600 px,
                    // stacked below.
                    Item {
                        id: header
                        objectName: "itemHeader"
                        readonly property real posterWidth: page.narrow ? 140 : 160
                        width: content.width
                        height: page.narrow ? poster.height + 16 + info.height
                            : Math.max(poster.height, info.height)

                        Rectangle {
                            id: poster
                            objectName: "itemPoster"
                            x: page.narrow ? (header.width - width) / 2 : 0
                            width: header.posterWidth
                            height: width * 3 / 2
                            radius: 10
                            color: Theme.posterPlaceholder
                            NetworkImage {
                                anchors.fill: parent
                                radius: 10
                                visible: body.hasPoster
                                source: body.hasPoster ? body.detail.posterUrl : ""
                            }
                        }

                        Column {
                            id: info
                            objectName: "itemInfo"
                            x: page.narrow ? 0 : poster.width + 24
                            y: page.narrow ? poster.height + 16 : 0
                            width: page.narrow ? header.width : header.width - poster.width - 24
                            spacing: 12

                            Text {
                                objectName: "itemTitle"
                                width: parent.width
                                text: body.detail.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Theme.text
                                font: Theme.brandDisplayStyle(page.narrow ? 28 : 40)
                            }
                            Text {
                                visible: !!body.detail.tagline
                                width: parent.width
                                text: body.detail.tagline ? body.detail.tagline : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Theme.mutedText
                                font.family: Theme.bodyFamily
                                font.pixelSize: 15
                                font.italic: true
                            }

                            Flow {
                                id: badges
                                objectName: "infoBadges"
                                width: parent.width
                                spacing: 12
                                Text {
                                    visible: body.detail.year !== null && body.detail.year !== undefined
                                    height: 30
                                    verticalAlignment: Text.AlignVCenter
                                    text: visible ? String(body.detail.year) : ""
                                    textFormat: Text.PlainText
                                    color: Theme.text
                                    font: Theme.bodyFont(14, 600)
                                }
                                Row {
                                    visible: screenState.voteLabel !== ""
                                    height: 30
                                    spacing: 4
                                    AppIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "star"
                                        size: 18
                                        color: Theme.gold
                                    }
                                    Text {
                                        objectName: "voteLabel"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: screenState.voteLabel
                                        textFormat: Text.PlainText
                                        color: Theme.gold
                                        font: Theme.bodyFont(14, 600)
                                    }
                                }
                                ContentRatingBadge {
                                    rating: body.detail.contentRating
                                }
                                Text {
                                    visible: !!body.detail.runtimeLabel
                                    height: 30
                                    verticalAlignment: Text.AlignVCenter
                                    text: body.detail.runtimeLabel ? body.detail.runtimeLabel : ""
                                    textFormat: Text.PlainText
                                    color: Theme.text
                                    font: Theme.bodyFont(14, 600)
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    height: 30
                                    verticalAlignment: Text.AlignVCenter
                                    text: body.detail.isSeries ? "Série" : "Film"
                                    color: Theme.text
                                    font: Theme.bodyFont(14, 600)
                                }
                            }

                            Flow {
                                visible: body.detail.genres.length > 0
                                width: parent.width
                                spacing: 8
                                Repeater {
                                    model: body.detail.genres
                                    Rectangle {
                                        required property string modelData
                                        width: genreText.implicitWidth + 20
                                        height: 26
                                        radius: 13
                                        color: Theme.pillFill
                                        Text {
                                            id: genreText
                                            anchors.centerIn: parent
                                            text: modelData
                                            textFormat: Text.PlainText
                                            color: Theme.text
                                            font: Theme.bodyFont(12, 500)
                                        }
                                    }
                                }
                            }

                            Text {
                                objectName: "wideOverview"
                                visible: !page.narrow && !!body.detail.overview
                                width: parent.width
                                text: body.detail.overview ? body.detail.overview : ""
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                color: Theme.mutedText
                                font: Theme.bodyMedium
                            }

                            Flow {
                                id: actions
                                objectName: "itemActions"
                                width: parent.width
                                spacing: 10

                                AppButton {
                                    id: playButton
                                    objectName: "playButton"
                                    visible: screenState.playButton !== ""
                                    variant: AppButton.Filled
                                    iconName: "play_arrow"
                                    text: screenState.playButton === "resume" ? "Reprendre la lecture" : "Regarder"
                                    onClicked: screenState.play()
                                }
                                AppButton {
                                    objectName: "removeContinueButton"
                                    visible: screenState.hasEntry
                                    variant: AppButton.Outlined
                                    iconName: "remove_circle_outline"
                                    text: "Retirer de Continuer à regarder"
                                    onClicked: screenState.removeFromContinueWatching()
                                }
                                AppButton {
                                    objectName: "trailerButton"
                                    visible: screenState.trailerUrl !== ""
                                    variant: AppButton.Outlined
                                    iconName: "movie"
                                    text: "Bande-annonce"
                                    onClicked: page.openTrailer()
                                }
                                AppButton {
                                    objectName: "favoriteButton"
                                    variant: AppButton.Outlined
                                    iconName: favoriteState.favorite ? "favorite" : "favorite_border"
                                    text: favoriteState.text
                                    enabled: !favoriteState.busy
                                    onClicked: favoriteState.toggle()
                                    FavoriteButtonState {
                                        id: favoriteState
                                        itemId: body.detail.id
                                        isFavorite: body.detail.isFavorite
                                    }
                                }
                                AppButton {
                                    objectName: "reportButton"
                                    variant: AppButton.Outlined
                                    iconName: "flag"
                                    text: "Signaler un problème"
                                    onClicked: page.openReport()
                                }
                                AdminActionsButton {
                                    visible: screenState.isAdmin
                                    itemId: body.detail.id
                                    itemTitle: body.detail.title
                                    isLocked: body.detail.isLocked
                                    isSeries: body.detail.isSeries
                                    color: Theme.text
                                    year: body.detail.year
                                    overview: body.detail.overview
                                    genres: body.detail.genres
                                    posterUrl: body.detail.posterUrl
                                }
                            }
                        }
                    }

                    Text {
                        objectName: "narrowOverview"
                        visible: page.narrow && !!body.detail.overview
                        width: content.width
                        text: body.detail.overview ? body.detail.overview : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.mutedText
                        font: Theme.bodyMedium
                    }

                    // Seasons: wrapped tiles in their order.
                    Column {
                        visible: body.detail.isSeries
                        width: content.width
                        spacing: 12
                        BrandHeading {
                            text: "Saisons"
                        }
                        Flow {
                            id: seasonTiles
                            width: parent.width
                            spacing: 18

                            // Seen from outside, only the tile last focused here
                            // (the first at the start) is a stop: Up and Down
                            // enter the tiles there, not at whichever lies across,
                            // so that they are gone through in their order.
                            property int lastIndex: 0
                            property bool focusInside: false

                            function focusTile(index) {
                                const tile = seasonRepeater.itemAt(index)
                                if (!tile)
                                    return false
                                tile.forceActiveFocus()
                                return true
                            }

                            // Left and right run through the tiles in order,
                            // from the end of one line to the next line.
                            Keys.onRightPressed: (event) => {
                                event.accepted = seasonTiles.onTile()
                                    && seasonTiles.focusTile(seasonTiles.lastIndex + 1)
                            }
                            Keys.onLeftPressed: (event) => {
                                event.accepted = seasonTiles.onTile() && seasonTiles.lastIndex > 0
                                    && seasonTiles.focusTile(seasonTiles.lastIndex - 1)
                            }
                            // A tile itself holds the focus (not its administrator's button).
                            function onTile() {
                                return Window.activeFocusItem === seasonRepeater.itemAt(lastIndex)
                            }

                            Repeater {
                                id: seasonRepeater
                                model: screenState.seasons
                                TvFocusable {
                                    id: seasonTile
                                    required property int index
                                    required property var record
                                    objectName: "seasonTile" + index
                                    width: 150
                                    height: seasonColumn.height
                                    onSelected: screenState.openSeason(index)
                                    activeFocusOnTab: seasonTiles.focusInside
                                        || index === Math.min(seasonTiles.lastIndex, seasonRepeater.count - 1)
                                    onActiveFocusChanged: {
                                        if (activeFocus) {
                                            seasonTiles.lastIndex = index
                                            seasonTiles.focusInside = true
                                        } else if (index === seasonTiles.lastIndex) {
                                            seasonTiles.focusInside = false
                                        }
                                    }

                                    Column {
                                        id: seasonColumn
                                        width: seasonTile.width
                                        spacing: 4
                                        Rectangle {
                                            width: parent.width
                                            height: width * 3 / 2
                                            radius: 8
                                            color: Theme.posterPlaceholder
                                            AppIcon {
                                                anchors.centerIn: parent
                                                visible: !seasonTile.record.posterUrl
                                                name: "tv"
                                                size: 36
                                                color: Theme.mutedText
                                            }
                                            NetworkImage {
                                                anchors.fill: parent
                                                radius: 8
                                                visible: !!seasonTile.record.posterUrl
                                                source: seasonTile.record.posterUrl ? seasonTile.record.posterUrl : ""
                                            }
                                            Rectangle {
                                                visible: screenState.isAdmin
                                                anchors.top: parent.top
                                                anchors.right: parent.right
                                                anchors.margins: 4
                                                width: 40
                                                height: 40
                                                radius: 20
                                                color: Theme.darkShade
                                                AdminActionsButton {
                                                    anchors.centerIn: parent
                                                    visible: screenState.isAdmin
                                                    iconSize: 20
                                                    itemId: body.detail.id
                                                    itemTitle: body.detail.title
                                                    isLocked: body.detail.isLocked
                                                    isSeries: true
                                                    color: Theme.white
                                                    genres: []
                                                }
                                            }
                                        }
                                        Text {
                                            text: seasonTile.record.label
                                            textFormat: Text.PlainText
                                            color: Theme.text
                                            font: Theme.bodyFont(14, 600)
                                        }
                                        Text {
                                            text: screenState.episodeCount(seasonTile.record.episodes.length)
                                            textFormat: Text.PlainText
                                            color: Theme.mutedText
                                            font: Theme.bodyFont(12)
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // Cast.
                    Column {
                        visible: screenState.cast.count > 0
                        width: content.width
                        spacing: 8
                        BrandHeading {
                            text: "Distribution"
                        }
                        // Room around the cards for the focus ring's glow; the
                        // cards stay aligned with the heading.
                        Flickable {
                            id: castFlick
                            readonly property real inset: 18
                            x: -inset
                            width: parent.width + 2 * inset
                            height: castRow.height + 2 * inset
                            contentWidth: castRow.width + 2 * inset
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true
                            Row {
                                id: castRow
                                x: castFlick.inset
                                y: castFlick.inset
                                spacing: 16
                                Repeater {
                                    model: screenState.cast
                                    TvFocusable {
                                        id: castCard
                                        required property int index
                                        required property var record
                                        objectName: "castCard" + index
                                        width: 110
                                        height: castColumn.height + 16
                                        onSelected: screenState.openActor(record.name)
                                        Column {
                                            id: castColumn
                                            y: 8
                                            width: castCard.width
                                            spacing: 4
                                            Rectangle {
                                                anchors.horizontalCenter: parent.horizontalCenter
                                                width: 90
                                                height: 90
                                                radius: 45
                                                color: Theme.posterPlaceholder
                                                AppIcon {
                                                    anchors.centerIn: parent
                                                    visible: !castCard.record.profileUrl
                                                    name: "person"
                                                    size: 40
                                                    color: Theme.mutedText
                                                }
                                                NetworkImage {
                                                    anchors.fill: parent
                                                    radius: 45
                                                    visible: !!castCard.record.profileUrl
                                                    source: castCard.record.profileUrl ? castCard.record.profileUrl : ""
                                                }
                                            }
                                            Text {
                                                width: parent.width
                                                horizontalAlignment: Text.AlignHCenter
                                                text: castCard.record.name
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                color: Theme.text
                                                font: Theme.bodyFont(13, 600)
                                            }
                                            Text {
                                                visible: castCard.record.character !== ""
                                                width: parent.width
                                                horizontalAlignment: Text.AlignHCenter
                                                text: castCard.record.character
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                color: Theme.mutedText
                                                font: Theme.bodyFont(12)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // Titles of the same genre.
                    Column {
                        visible: screenState.suggestions.count > 0
                        width: content.width
                        spacing: 4
                        BrandHeading {
                            text: "Dans le même genre"
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: "Parmi ce que tu as déjà"
                            color: Theme.mutedText
                            font: Theme.bodySmall
                        }
                        Flickable {
                            width: parent.width
                            height: suggestionRow.height + 24
                            contentWidth: suggestionRow.width + 24
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true
                            Row {
                                id: suggestionRow
                                x: 12
                                y: 12
                                spacing: 16
                                Repeater {
                                    model: screenState.suggestions
                                    TvFocusable {
                                        id: suggestionCard
                                        required property int index
                                        required property var record
                                        objectName: "suggestionCard" + index
                                        width: 140
                                        height: suggestionColumn.height
                                        onSelected: screenState.openSuggestion(record.id)
                                        Column {
                                            id: suggestionColumn
                                            width: suggestionCard.width
                                            spacing: 4
                                            Rectangle {
                                                width: parent.width
                                                height: width * 3 / 2
                                                radius: 8
                                                color: Theme.posterPlaceholder
                                                NetworkImage {
                                                    anchors.fill: parent
                                                    radius: 8
                                                    visible: !!suggestionCard.record.posterUrl
                                                    source: suggestionCard.record.posterUrl ? suggestionCard.record.posterUrl : ""
                                                }
                                            }
                                            Text {
                                                width: parent.width
                                                text: suggestionCard.record.title
                                                textFormat: Text.PlainText
                                                elide: Text.ElideRight
                                                maximumLineCount: 1
                                                color: Theme.text
                                                font: Theme.bodyFont(13, 600)
                                            }
                                            Text {
                                                visible: suggestionCard.record.year !== null && suggestionCard.record.year !== undefined
                                                text: visible ? String(suggestionCard.record.year) : ""
                                                textFormat: Text.PlainText
                                                color: Theme.mutedText
                                                font: Theme.bodyFont(12)
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // The saga, in release order.
                    Column {
                        visible: screenState.sagaMovies.count > 0
                        width: content.width
                        spacing: 4
                        BrandHeading {
                            text: screenState.sagaName
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: "Dans l'ordre de sortie"
                            color: Theme.mutedText
                            font: Theme.bodySmall
                        }
                        Flickable {
                            width: parent.width
                            height: sagaRow.height + 24
                            contentWidth: sagaRow.width + 24
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true
                            Row {
                                id: sagaRow
                                x: 12
                                y: 12
                                spacing: 16
                                Repeater {
                                    model: screenState.sagaMovies
                                    ItemDetailSagaCard {
                                        required property int index
                                        required property var record
                                        objectName: "sagaMovie" + index
                                        movie: record
                                        onOpened: (localId) => screenState.openSagaMovie(localId)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
