import QtQuick
import Velmora

// The programme guide: the channels down a fixed column, twelve hours in
// 30-minute slots across, one block per programme. The header buttons move
// the window; a channel cell opens the channel, a block its details. The
// guide handles no keys itself: its buttons, cells and blocks are stops of
// the page's navigator.
Item {
    id: guide

    // The page's list model of channels (role "channel": the guide's map).
    property var channels: []
    signal open(var channel)

    readonly property real slotWidth: 132
    readonly property real areaWidth: 3168
    readonly property real rowHeight: 86
    property bool syncing: false

    TvGuideState {
        id: guideState
    }

    // One vertical offset copied to the other list, clamped to its range.
    function syncVertical(from, to) {
        if (syncing || !from.visible || !to.visible)
            return
        syncing = true
        const max = Math.max(0, to.contentHeight - to.height)
        to.contentY = Math.max(0, Math.min(from.contentY, max))
        syncing = false
    }

    // The keyboard entering the programmes from elsewhere (the view tiles,
    // the header, a channel) lands on what is on air in the row it reached,
    // not on the block that happens to face where it came from.
    property bool focusInBlocks: false
    function isBlock(item) {
        return item && item.objectName.startsWith("guideBlock") && item.modelData !== undefined
    }
    function toOnAir(block) {
        if (!block.activeFocus || !block.focused || block.modelData.onAir)
            return
        const row = block.parent
        for (let i = 0; i < row.children.length; ++i) {
            const other = row.children[i]
            if (guide.isBlock(other) && other.modelData.onAir) {
                other.forceActiveFocus()
                return
            }
        }
    }
    Connections {
        target: guide.Window.window
        function onActiveFocusItemChanged() {
            const item = guide.Window.window.activeFocusItem
            const inBlocks = guide.isBlock(item)
            const entered = inBlocks && !guide.focusInBlocks
            guide.focusInBlocks = inBlocks
            if (entered)
                Qt.callLater(guide.toOnAir, item)
        }
    }

    function showDetails(channel, programme) {
        const info = guideState.details(channel, programme)
        if (!info.ok || !guide.visible)
            return
        details.channel = channel
        details.info = info
        details.open()
    }

    Row {
        id: headerBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: 52
        spacing: 8
        Text {
            textFormat: Text.PlainText
            width: headerBar.width - earlier.width - nowButton.width - later.width - 3 * headerBar.spacing
            anchors.verticalCenter: parent.verticalCenter
            text: "Guide des programmes"
            color: Theme.text
            font: Theme.bodyFont(17, 700)
        }
        AppIconButton {
            id: earlier
            objectName: "guideEarlier"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "chevron_left"
            toolTipText: "6 heures avant"
            onClicked: { guideState.move(-12); timeArea.contentX = 0 }
        }
        AppButton {
            id: nowButton
            objectName: "guideNow"
            anchors.verticalCenter: parent.verticalCenter
            variant: AppButton.Outlined
            text: "Maintenant"
            onClicked: guideState.resetClock()
        }
        AppIconButton {
            id: later
            objectName: "guideLater"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "chevron_right"
            toolTipText: "6 heures après"
            onClicked: { guideState.move(12); timeArea.contentX = 0 }
        }
    }

    // The channel column.
    Item {
        id: channelColumn
        anchors.top: headerBar.bottom
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: 166

        Text {
            textFormat: Text.PlainText
            width: parent.width
            height: 45
            text: "CHAÎNES"
            color: Theme.mutedText
            font: Theme.bodyFont(11, 600)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        ListView {
            id: channelList
            objectName: "guideChannels"
            y: 45
            width: parent.width
            height: parent.height - 45
            clip: true
            model: guide.channels
            keyNavigationEnabled: false
            currentIndex: -1
            onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
            boundsBehavior: Flickable.StopAtBounds
            onContentYChanged: guide.syncVertical(channelList, rowList)
            delegate: TvFocusable {
                id: cell
                required property var channel
                required property int index
                readonly property bool logoShown: guideState.isHttps(channel.logoUrl) && logo.status !== Image.Error
                objectName: "guideChannel" + index
                width: 166
                height: guide.rowHeight
                focusedScale: 1.0
                onSelected: guide.open(channel)

                Rectangle {
                    width: cell.width
                    height: cell.height
                    color: Theme.guideCell
                    border.width: 1
                    border.color: Theme.background
                    Row {
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 8
                        Item {
                            width: 52
                            height: parent.height
                            Image {
                                id: logo
                                anchors.fill: parent
                                source: guideState.isHttps(cell.channel.logoUrl) ? String(cell.channel.logoUrl) : ""
                                fillMode: Image.PreserveAspectFit
                                sourceSize.width: 52
                                asynchronous: true
                                visible: cell.logoShown
                            }
                            AppIcon {
                                anchors.centerIn: parent
                                visible: !cell.logoShown
                                name: "live_tv"
                                size: 28
                                color: Theme.softText
                            }
                        }
                        Text {
                            width: parent.width - 60
                            anchors.verticalCenter: parent.verticalCenter
                            text: guideState.channelName(cell.channel)
                            textFormat: Text.PlainText
                            color: Theme.white
                            font: Theme.bodyFont(12, 600)
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }

    // The time area: the time header and the rows move sideways together.
    Flickable {
        id: timeArea
        objectName: "guideTimeArea"
        anchors.top: headerBar.bottom
        anchors.left: channelColumn.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: guide.areaWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            objectName: "guideTimeHeader"
            height: 45
            Repeater {
                model: guideState.slotLabels
                Text {
                    textFormat: Text.PlainText
                    required property string modelData
                    width: guide.slotWidth
                    height: 45
                    padding: 10
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    color: Theme.text
                    font: Theme.bodyFont(13, 700)
                }
            }
        }

        ListView {
            id: rowList
            objectName: "guideRows"
            y: 45
            width: guide.areaWidth
            height: timeArea.height - 45
            clip: true
            model: guide.channels
            keyNavigationEnabled: false
            currentIndex: -1
            onCurrentIndexChanged: if (currentIndex !== -1) currentIndex = -1
            boundsBehavior: Flickable.StopAtBounds
            onContentYChanged: guide.syncVertical(rowList, channelList)
            delegate: Item {
                id: row
                required property var channel
                required property int index
                readonly property var blocks: guideState.revision >= 0 ? guideState.blocks(channel) : []
                readonly property real nowX: guideState.revision >= 0 ? guideState.nowX() : -1
                objectName: "guideRow" + index
                width: guide.areaWidth
                height: guide.rowHeight

                Repeater {
                    model: 24
                    Rectangle {
                        required property int index
                        x: guide.slotWidth * index
                        width: 1
                        height: row.height
                        color: Theme.faintFill
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "guideUnavailable"
                    visible: row.blocks.length === 0
                    x: 12
                    y: 32
                    text: "Programme indisponible"
                    color: Theme.faintText
                    font: Theme.bodyFont(12)
                }
                Repeater {
                    model: row.blocks
                    TvFocusable {
                        id: block
                        required property var modelData
                        readonly property var programme: row.channel.programs[modelData.index]
                        objectName: "guideBlock" + row.index + "_" + modelData.index
                        x: modelData.left
                        y: 5
                        width: modelData.width
                        height: 76
                        focusedScale: 1.0
                        onSelected: guide.showDetails(row.channel, programme)
                        onActiveFocusChanged: if (activeFocus) FocusScroll.centre(block, 220)

                        Rectangle {
                            width: block.width
                            height: block.height
                            radius: 8
                            color: block.modelData.onAir ? Theme.guideOnAir : Theme.guideProgram
                            clip: true
                            Column {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.margins: 10
                                spacing: 3
                                Text {
                                    width: parent.width
                                    text: block.modelData.title
                                    textFormat: Text.PlainText
                                    color: Theme.white
                                    font: Theme.bodyFont(12, 600)
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                                Text {
                                    width: parent.width
                                    visible: block.modelData.secondLine
                                    text: block.modelData.times
                                    textFormat: Text.PlainText
                                    color: Theme.softText
                                    font: Theme.bodyFont(10)
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    objectName: "guideNowLine"
                    visible: row.nowX >= 0
                    x: row.nowX
                    width: 2
                    height: row.height
                    color: Theme.guideAccent
                }
            }
        }
    }

    AppDialog {
        id: details
        objectName: "programmeDetails"
        property var channel
        property var info: ({})
        title: info.title || ""
        cancelText: "Fermer"
        acceptText: info.onAir ? "Regarder en direct" : ""
        acceptVariant: AppButton.Filled
        acceptIcon: "play_arrow"
        width: Math.min(478, (parent ? parent.width : 600) - 48)
        onAccepted: guide.open(channel)

        Flickable {
            width: parent.width
            height: Math.min(detailsColumn.implicitHeight, 320)
            contentHeight: detailsColumn.implicitHeight
            clip: true
            Column {
                id: detailsColumn
                width: parent.width
                Text {
                    objectName: "detailsChannel"
                    width: parent.width
                    text: details.info.channel || ""
                    textFormat: Text.PlainText
                    color: Theme.text
                    font: Theme.bodyFont(14, 700)
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 8 }
                Text {
                    objectName: "detailsTimes"
                    text: details.info.times || ""
                    textFormat: Text.PlainText
                    color: Theme.text
                    font: Theme.bodyMedium
                }
                Item { width: 1; height: 16; visible: !!details.info.description }
                Text {
                    objectName: "detailsDescription"
                    width: parent.width
                    visible: !!details.info.description
                    text: details.info.description || ""
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                    font: Theme.bodyMedium
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 12; visible: !!details.info.note }
                Text {
                    objectName: "detailsNote"
                    width: parent.width
                    visible: !!details.info.note
                    text: details.info.note || ""
                    textFormat: Text.PlainText
                    color: Theme.mutedText
                    font: Theme.bodyMedium
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
