import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The built-in player: the picture, the buffering spinner, the boost badge,
// skip-intro, the next-episode card and the controls overlay with its menus.
// Every decision lives in its three parts: the session (PlayerState), the
// overlay (PlayerControls) and the episodes (EpisodeNavigation); this file
// lays out and forwards input.
FocusRegion {
    id: root
    objectName: "legacyPlayerScreen"
    property var playerArgs
    readonly property alias state: playerState
    readonly property alias controls: playerControls
    readonly property alias episodes: episodes
    focus: true
    handlesBack: true
    onBack: playerState.close()
    initialStop: centreButton

    readonly property color gold: Theme.gold

    // The bars stay while one of their controls has the pointer or the
    // keyboard's focus (not the focus a click leaves behind), and while a
    // sheet they opened is read: the next arrow would otherwise skip.
    readonly property bool sheetOpen: speedSheet.visible || trackSheet.visible
        || chaptersSheet.visible || infoSheet.visible
    readonly property bool controlsHeld: playerControls.controlsVisible
        && (topHover.hovered || bottomHover.hovered || sheetOpen
            || (inButtonRow(Window.activeFocusItem) && Window.activeFocusItem.focusMark === true))
    onControlsHeldChanged: playerControls.setControlsHeld(controlsHeld)
    // The subtitles move above the bottom bar while it shows.
    readonly property int subtitleLift: playerControls.controlsVisible ? bottomBar.height + 16 : 0
    onSubtitleLiftChanged: playerControls.setSubtitleLift(subtitleLift)
    Component.onCompleted: playerControls.setSubtitleLift(subtitleLift)

    PlayerControls {
        id: playerControls
        session: playerState
        onSpeedChosen: speedSheet.close()
    }
    EpisodeNavigation {
        id: episodes
        session: playerState
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.black
    }

    Loader {
        anchors.fill: parent
        active: playerState.hasVideoOutput
        sourceComponent: VideoItem {
            objectName: "videoItem"
            engine: playerState.engine
        }
    }

    // Gestures over the video: tap, double tap on either half, long press.
    MouseArea {
        id: gestures
        objectName: "playerGestures"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.BackButton
        pressAndHoldInterval: 500
        property bool boosting: false
        onPositionChanged: if (!pressed) playerControls.onUserInteraction()
        onPressed: (mouse) => {
            if (mouse.button === Qt.BackButton)
                playerState.close()
        }
        onClicked: (mouse) => {
            if (mouse.button !== Qt.LeftButton || boosting)
                return
            tapTimer.restart()
        }
        onDoubleClicked: (mouse) => {
            tapTimer.stop()
            playerControls.onDoubleTapDown(mouse.x)
            playerControls.onDoubleTap(width)
        }
        onPressAndHold: {
            boosting = true
            playerControls.onLongPressStart()
        }
        onReleased: {
            if (boosting) {
                playerControls.onLongPressEnd()
                Qt.callLater(() => { gestures.boosting = false })
            }
        }
        onCanceled: if (boosting) { playerControls.onLongPressEnd(); boosting = false }
        Timer {
            id: tapTimer
            interval: 250
            onTriggered: playerControls.onVideoTap()
        }
    }

    AppBusyIndicator {
        objectName: "playerBuffering"
        anchors.centerIn: parent
        running: playerState.buffering
        visible: running
    }

    Rectangle {
        objectName: "speedBoostBadge"
        anchors.centerIn: parent
        visible: playerControls.speedBoostActive
        color: Theme.overlayPanel
        radius: 12
        width: boostText.implicitWidth + 32
        height: boostText.implicitHeight + 16
        Text {
            textFormat: Text.PlainText
            id: boostText
            anchors.centerIn: parent
            text: playerControls.speedBoostRate.toFixed(0) + "×"
            color: Theme.white
            font.pixelSize: 22
            font.weight: Font.Bold
        }
    }

    // Over the hidden overlay the pointer's motion shows it. Qt gives hover
    // to disabled controls too, so the gestures below would never see that
    // motion: this layer takes it first, and lets every press through.
    MouseArea {
        objectName: "playerRevealer"
        anchors.fill: parent
        z: 1
        visible: !playerControls.controlsVisible
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onPositionChanged: playerControls.onUserInteraction()
    }

    // The controls overlay, fading as a whole; it lets the pointer through once hidden.
    Item {
        id: overlay
        objectName: "playerOverlay"
        anchors.fill: parent
        opacity: playerControls.controlsVisible ? 1 : 0
        enabled: playerControls.controlsVisible
        Behavior on opacity { NumberAnimation { duration: 200 } }

        Rectangle {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 96
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.darkShade }
                GradientStop { position: 1; color: "transparent" }
            }
        }

        Row {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
            spacing: 8
            HoverHandler { id: topHover }
            Text {
                objectName: "playerTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: topBar.width - lockButton.width - fullButton.width - closeSlot.width - 3 * topBar.spacing
                text: playerState.title
                textFormat: Text.PlainText
                color: Theme.white
                font.pixelSize: 14
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppIconButton {
                id: lockButton
                objectName: "playerLockButton"
                iconName: playerControls.controlsLocked ? "lock" : "lock_open"
                iconColor: Theme.white
                toolTipText: playerControls.controlsLocked ? qsTr("Déverrouiller les commandes")
                                                        : qsTr("Verrouiller les commandes")
                onClicked: playerControls.toggleControlsLock()
            }
            AppIconButton {
                id: fullButton
                objectName: "playerFullScreenButton"
                iconName: playerState.fullScreen ? "fullscreen_exit" : "fullscreen"
                iconColor: Theme.white
                toolTipText: playerState.fullScreen ? qsTr("Quitter le plein écran") : qsTr("Plein écran")
                onClicked: playerControls.toggleFullScreen()
            }
            Item {
                id: closeSlot
                width: closeButton.width
                height: closeButton.height
                AppIconButton {
                    id: closeButton
                    objectName: "playerCloseButton"
                    iconName: playerState.closing ? "" : "close"
                    iconColor: Theme.white
                    enabled: !playerState.closing
                    onClicked: playerState.close()
                }
                AppBusyIndicator {
                    objectName: "playerCloseSpinner"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    running: playerState.closing
                    visible: running
                }
            }
        }

        AppIconButton {
            id: centreButton
            objectName: "playerCentreButton"
            anchors.centerIn: parent
            iconName: playerState.playing || !playerState.hasVideoOutput ? "pause_circle_filled" : "play_circle_filled"
            iconSize: 64
            iconColor: Theme.onPicture
            backgroundColor: "transparent"
            onClicked: playerControls.centrePlayPause()
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: bottomBar.height + 48
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Theme.controlsShade }
            }
        }

        Column {
            id: bottomBar
            objectName: "playerBottomBar"
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
            spacing: 4
            HoverHandler { id: bottomHover }

            Row {
                id: timeRow
                width: parent.width
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    objectName: "playerPositionText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: playerState.positionText
                    color: Theme.softText
                    font.pixelSize: 12
                }
                Slider {
                    id: seekBar
                    objectName: "playerSeekBar"
                    width: timeRow.width - 2 * 64 - 2 * timeRow.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    from: 0
                    to: Math.max(1, Math.floor(playerState.durationMs))
                    value: Math.min(Math.max(0, playerState.positionMs), to)
                    stepSize: 1
                    live: true
                    focusPolicy: Qt.NoFocus
                    leftPadding: 24
                    rightPadding: 24
                    onMoved: playerControls.seekTo(Math.round(value))
                    background: Item {
                        x: seekBar.leftPadding
                        y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                        width: seekBar.availableWidth
                        height: 3
                        Rectangle { anchors.fill: parent; color: Theme.line; radius: 1.5 }
                        Rectangle {
                            width: seekBar.visualPosition * parent.width
                            height: parent.height
                            color: root.gold
                            radius: 1.5
                        }
                    }
                    handle: Rectangle {
                        x: seekBar.leftPadding + seekBar.visualPosition * seekBar.availableWidth - width / 2
                        y: seekBar.topPadding + seekBar.availableHeight / 2 - height / 2
                        width: 12
                        height: 12
                        radius: 6
                        color: root.gold
                        border.width: seekBar.activeFocus ? 3 : 0
                        border.color: Theme.focusRing
                    }
                    Repeater {
                        model: playerState.durationMs >= 1 ? episodes.chapters : []
                        Rectangle {
                            objectName: "chapterMark"
                            readonly property real markX: playerControls.chapterMarkX(seekBar.width, model.startMs)
                            visible: markX >= 0
                            x: markX
                            y: (seekBar.height - height) / 2
                            width: 2
                            height: 13
                            radius: 2
                            color: Theme.focusRing
                        }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "playerDurationText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: playerState.durationText
                    color: Theme.softText
                    font.pixelSize: 12
                }
            }

            Flickable {
                width: parent.width
                height: buttons.height
                contentWidth: buttons.width
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                interactive: contentWidth > width
                Row {
                    id: buttons
                    x: Math.max(0, (parent.parent.width - width) / 2)
                    spacing: 4
                    AppIconButton {
                        objectName: "playerPreviousButton"
                        visible: episodes.hasEpisodeList
                        enabled: episodes.hasPrevious
                        opacity: enabled ? 1 : 0.38
                        iconName: "skip_previous"
                        iconColor: Theme.white
                        onClicked: episodes.previousEpisode()
                    }
                    SkipButton {
                        objectName: "playerBackwardButton"
                        toolTipText: qsTr("Reculer de 15s")
                        onClicked: playerControls.skipBackward()
                    }
                    AppIconButton {
                        objectName: "playerPlayButton"
                        iconName: playerState.playing || !playerState.hasVideoOutput ? "pause" : "play_arrow"
                        iconSize: 36
                        iconColor: Theme.white
                        onClicked: playerState.togglePlayPause()
                    }
                    SkipButton {
                        objectName: "playerForwardButton"
                        forward: true
                        toolTipText: qsTr("Avancer de 15s")
                        onClicked: playerControls.skipForward()
                    }
                    AppIconButton {
                        objectName: "playerNextButton"
                        visible: episodes.hasEpisodeList
                        enabled: episodes.hasNext
                        opacity: enabled ? 1 : 0.38
                        iconName: "skip_next"
                        iconColor: Theme.white
                        onClicked: episodes.nextEpisode()
                    }
                    Item { width: 24; height: 1 }
                    AppIconButton {
                        objectName: "playerChaptersButton"
                        visible: episodes.chapters.count > 0
                        iconName: "bookmark_border"
                        iconColor: Theme.white
                        toolTipText: qsTr("Chapitres")
                        onClicked: chaptersSheet.open()
                    }
                    // The slider's room is kept while it is hidden: opening it
                    // moves none of the other buttons.
                    Item {
                        objectName: "playerVolumeSlot"
                        width: 90
                        height: volumeSlider.implicitHeight
                        anchors.verticalCenter: parent.verticalCenter
                        Slider {
                            id: volumeSlider
                            objectName: "playerVolumeSlider"
                            visible: playerControls.showVolumeSlider
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            from: 0
                            to: 100
                            value: playerControls.volume
                            onMoved: playerControls.setVolume(value)
                            background: Rectangle {
                                x: volumeSlider.leftPadding
                                y: volumeSlider.topPadding + volumeSlider.availableHeight / 2 - height / 2
                                width: volumeSlider.availableWidth
                                height: 2
                                color: Theme.line
                                Rectangle { width: volumeSlider.visualPosition * parent.width; height: 2; color: Theme.white }
                            }
                            handle: Rectangle {
                                x: volumeSlider.leftPadding + volumeSlider.visualPosition * volumeSlider.availableWidth - 5
                                y: volumeSlider.topPadding + volumeSlider.availableHeight / 2 - 5
                                width: 10
                                height: 10
                                radius: 5
                                color: Theme.white
                                border.width: volumeSlider.activeFocus ? 3 : 0
                                border.color: Theme.focusRing
                            }
                        }
                    }
                    AppIconButton {
                        objectName: "playerVolumeButton"
                        iconName: playerControls.volumeLevel === "muted" ? "volume_off"
                                  : playerControls.volumeLevel === "low" ? "volume_down" : "volume_up"
                        iconColor: Theme.white
                        toolTipText: qsTr("Volume")
                        onClicked: playerControls.toggleVolumeSlider()
                    }
                    AppIconButton {
                        objectName: "playerAudioButton"
                        iconName: "music_note"
                        iconColor: Theme.white
                        toolTipText: qsTr("Piste audio")
                        onClicked: trackSheet.openRows(qsTr("Piste audio"), playerControls.audioRows(), false)
                    }
                    AppIconButton {
                        objectName: "playerSubtitlesButton"
                        iconName: "subtitles"
                        iconColor: Theme.white
                        toolTipText: qsTr("Sous-titres")
                        onClicked: trackSheet.openRows(qsTr("Sous-titres"), playerControls.subtitleRows(), true)
                    }
                    AppIconButton {
                        objectName: "playerSpeedButton"
                        iconName: "speed"
                        iconColor: Theme.white
                        toolTipText: qsTr("Vitesse (") + playerControls.playbackRateText + "x)"
                        onClicked: speedSheet.openRows(playerControls.speedRows())
                    }
                    AppIconButton {
                        objectName: "playerInfoButton"
                        iconName: "info_outline"
                        iconColor: Theme.white
                        toolTipText: qsTr("Informations de lecture")
                        onClicked: infoSheet.openInfo()
                    }
                }
            }
        }
    }

    AppButton {
        objectName: "skipIntroButton"
        visible: episodes.hasIntroTarget
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 20; bottomMargin: 165 }
        iconName: "skip_next"
        text: qsTr("Passer l'intro")
        onClicked: {
            episodes.skipIntro()
            playerControls.onUserInteraction()
        }
    }

    // The next-episode card.
    TvFocusable {
        id: nextCard
        objectName: "nextEpisodeCard"
        visible: episodes.hasNext && episodes.showNextEpisodeCard && !playerState.closing
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 20; bottomMargin: 100 }
        width: 260
        height: cardRow.implicitHeight + 16
        focusedScale: 1.0
        onSelected: episodes.openNextEpisode()
        Rectangle {
            anchors.fill: parent
            color: Theme.pictureShade
            radius: 10
            border.width: 1
            border.color: Theme.line
        }
        Row {
            id: cardRow
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
            spacing: 8
            Item {
                width: 90
                height: 54
                Rectangle { anchors.fill: parent; color: Theme.faintFill; visible: episodes.nextEpisodeStill === "" }
                AppIcon { anchors.centerIn: parent; name: "play_arrow"; color: Theme.white; visible: episodes.nextEpisodeStill === "" }
                NetworkImage {
                    anchors.fill: parent
                    visible: episodes.nextEpisodeStill !== ""
                    source: episodes.nextEpisodeStill
                    fillMode: Image.PreserveAspectCrop
                }
            }
            Column {
                width: cardRow.width - 90 - 32 - 2 * cardRow.spacing
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    textFormat: Text.PlainText
                    text: qsTr("Épisode suivant")
                    color: Theme.faintText
                    font.pixelSize: 11
                }
                Text {
                    objectName: "nextEpisodeLine"
                    width: parent.width
                    text: episodes.nextEpisodeLine
                    textFormat: Text.PlainText
                    color: Theme.white
                    font.weight: Font.DemiBold
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                radius: 16
                color: Theme.white
                AppIcon { anchors.centerIn: parent; name: "play_arrow"; color: Theme.black; size: 20 }
            }
        }
    }

    // A skip button: a round arrow (turned clockwise for forward) around the
    // number of seconds it skips.
    component SkipButton: AppIconButton {
        id: skipButton
        property bool forward: false
        iconName: "replay"
        iconColor: Theme.white
        contentItem: Item {
            implicitWidth: skipButton.iconSize
            implicitHeight: skipButton.iconSize
            AppIcon {
                anchors.fill: parent
                name: skipButton.iconName
                size: skipButton.iconSize
                color: skipButton.iconColor
                transform: Scale {
                    origin.x: skipButton.iconSize / 2
                    xScale: skipButton.forward ? -1 : 1
                }
            }
            Text {
                objectName: "skipSeconds"
                anchors.centerIn: parent
                anchors.verticalCenterOffset: skipButton.iconSize * 0.08
                text: playerControls.skipSeconds
                textFormat: Text.PlainText
                color: skipButton.iconColor
                font.pixelSize: Math.round(skipButton.iconSize * 0.3)
                font.weight: Font.Bold
            }
        }
    }

    // A row of a menu sheet: label, optional second line, gold check.
    component MenuRow: AppButtonBase {
        id: menuRow
        property string label
        property string detail
        property string leading
        property bool marked
        width: parent ? parent.width : 300
        implicitHeight: Math.max(44, rowContent.implicitHeight + 16)
        background: Rectangle {
            color: menuRow.activeFocus || menuRow.hovered ? Theme.faintFill : "transparent"
            radius: 8
            border.width: menuRow.focusMark ? 2 : 0
            border.color: Theme.focusRing
        }
        contentItem: Row {
            id: rowContent
            spacing: 12
            AppIcon { visible: menuRow.leading !== ""; name: menuRow.leading; color: Theme.softText; anchors.verticalCenter: parent.verticalCenter }
            Column {
                width: menuRow.width - 80
                anchors.verticalCenter: parent.verticalCenter
                Text { text: menuRow.label; textFormat: Text.PlainText; color: Theme.white; font.pixelSize: 14; width: parent.width; elide: Text.ElideRight }
                Text { visible: menuRow.detail !== ""; text: menuRow.detail; textFormat: Text.PlainText; color: Theme.faintText; font.pixelSize: 12 }
            }
            AppIcon { objectName: "menuCheck"; visible: menuRow.marked; name: "check"; color: root.gold; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    component SheetHeading: Text {
        color: Theme.white
        font.weight: Font.DemiBold
        font.pixelSize: 16
        topPadding: 16
        bottomPadding: 16
    }

    AppSheet {
        id: speedSheet
        objectName: "speedSheet"
        property var rows: []
        function openRows(r) { rows = r; open() }
        onOpened: root.focusCheckedRow(speedSheet.rows, speedRows)
        SheetHeading { text: qsTr("Vitesse de lecture") }
        Repeater {
            id: speedRows
            model: speedSheet.rows
            MenuRow {
                id: speedRow
                required property int index
                required property var modelData
                objectName: "speedRow" + index
                label: modelData.label
                marked: modelData.checked
                onClicked: playerControls.chooseSpeed(speedRow.index)
            }
        }
    }

    AppSheet {
        id: trackSheet
        objectName: "trackSheet"
        property var rows: []
        property string heading
        property bool subtitles
        maximumHeight: root.height * 0.78
        function openRows(h, r, s) { heading = h; rows = r; subtitles = s; open() }
        onOpened: root.focusCheckedRow(trackSheet.rows, trackRows)
        SheetHeading { text: trackSheet.heading }
        Flickable {
            width: parent.width
            height: Math.min(trackColumn.implicitHeight, root.height * 0.78 - 120)
            contentHeight: trackColumn.implicitHeight
            clip: true
            Column {
                id: trackColumn
                width: parent.width
                Repeater {
                    id: trackRows
                    model: trackSheet.rows
                    MenuRow {
                        id: trackRow
                        required property int index
                        required property var modelData
                        objectName: "trackRow" + index
                        label: modelData.label
                        marked: modelData.checked
                        onClicked: {
                            if (trackSheet.subtitles)
                                playerControls.chooseSubtitle(trackRow.index)
                            else
                                playerControls.chooseAudio(trackRow.index)
                            trackSheet.close()
                        }
                    }
                }
            }
        }
    }

    AppSheet {
        id: chaptersSheet
        objectName: "chaptersSheet"
        SheetHeading { text: qsTr("Chapitres") }
        Repeater {
            model: episodes.chapters
            MenuRow {
                id: chapterRow
                required property int index
                required property var model
                objectName: "chapterRow" + index
                leading: "bookmark_border"
                label: chapterRow.model.label
                detail: chapterRow.model.timeText
                onClicked: {
                    episodes.chooseChapter(chapterRow.index)
                    chaptersSheet.close()
                }
            }
        }
    }

    AppSheet {
        id: infoSheet
        objectName: "infoSheet"
        property var rows: []
        property string address
        padding: 20
        function openInfo() { rows = playerControls.playbackInfoRows(); address = playerState.streamAddress(); open() }
        Text {
            textFormat: Text.PlainText
            text: qsTr("Informations de lecture")
            color: Theme.white
            font.pixelSize: 18
            font.weight: Font.Bold
            bottomPadding: 4
        }
        Repeater {
            model: infoSheet.rows
            Row {
                id: infoRow
                required property int index
                required property var modelData
                objectName: "infoRow" + index
                width: parent.width
                topPadding: 4
                bottomPadding: 4
                Text { width: 110; text: infoRow.modelData.label; textFormat: Text.PlainText; color: Theme.faintText; font.pixelSize: 12 }
                Text { objectName: "infoValue"; width: parent.width - 110; text: infoRow.modelData.value; textFormat: Text.PlainText; color: Theme.white; font.pixelSize: 12; wrapMode: Text.Wrap }
            }
        }
        TextEdit {
            objectName: "infoAddress"
            width: parent.width
            readOnly: true
            selectByMouse: true
            text: infoSheet.address
            textFormat: TextEdit.PlainText
            color: Theme.addressText
            font.pixelSize: 10
            wrapMode: TextEdit.WrapAnywhere
            height: Math.min(implicitHeight, 2 * 14)
            clip: true
        }
    }

    // A choice sheet opens on its checked row (the track or speed in use).
    function focusCheckedRow(rows, repeater) {
        for (let i = 0; i < repeater.count; ++i) {
            if (rows[i].checked) {
                repeater.itemAt(i).forceActiveFocus()
                return
            }
        }
    }

    function inButtonRow(item) {
        for (let i = item; i; i = i.parent) {
            if (i === topBar || i === buttons)
                return true
        }
        return false
    }

    // Left and right skip, except in the top bar and the button row of the
    // visible overlay, where they move between the controls; repeats pass on.
    Keys.priority: Keys.BeforeItem
    Keys.onPressed: (event) => {
        event.accepted = false
        const onControl = playerControls.controlsVisible && root.inButtonRow(root.Window.activeFocusItem)
        if (KeyHold.isRepeat(event)) {
            // A held skip key acts once and must not walk the focus away either.
            event.accepted = (event.key === Qt.Key_Left || event.key === Qt.Key_Right) && !onControl
            return
        }
        if ((event.key === Qt.Key_Left || event.key === Qt.Key_Right) && onControl) {
            playerControls.onUserInteraction()
            return
        }
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select) && onControl) {
            playerControls.onUserInteraction()
            return
        }
        if (playerControls.handleKey(event.key))
            event.accepted = true
    }

    // Declared last, so completed first: the engine starts reading the stream
    // before the page's controls finish building.
    PlayerState {
        id: playerState
        objectName: "playerState"
        playerArgs: root.playerArgs
        window: root.Window.window
    }
}
