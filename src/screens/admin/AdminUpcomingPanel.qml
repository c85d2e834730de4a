import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The console's "À venir" section: the automatic publication switch, the
// media waiting for validation (episodes grouped by series and season), the
// scheduled and the hidden ones, each published, scheduled or hidden here.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    UpcomingAdminPanelState {
        id: upcomingState
    }

    readonly property int cardWidth: upcomingState.cardWidth(pageColumn.width)
    // A reload over shown cards keeps them, and the focus, in place.
    readonly property bool hasCards: upcomingState.pending.count + upcomingState.scheduled.count
        + upcomingState.hidden.count > 0

    Component {
        id: pickerComponent
        UpcomingDatePicker { }
    }

    // Opens the day then the time picker; done(when) only when both were chosen.
    function pickDate(current, done) {
        const now = upcomingState.now()
        const last = new Date(now.getTime() + 3650 * 24 * 3600 * 1000)
        const picker = pickerComponent.createObject(panel, {
            start: upcomingState.pickerStartFor(current), first: now, last: last })
        picker.picked.connect((when) => { picker.destroy(); done(when) })
        picker.dismissed.connect(() => picker.destroy())
        picker.open()
    }

    function dateLine(release) {
        if (release.availableAt !== undefined && release.availableAt !== null)
            return "Disponible le " + upcomingState.dateText(release.availableAt)
        return "Détecté le " + upcomingState.dateText(release.detectedAt)
    }

    component Section: Column {
        id: section
        property string title
        property int count
        property string emptyText
        property bool empty: true
        default property alias cards: cardFlow.data
        spacing: 12
        Text {
            objectName: "sectionTitle"
            text: section.title + " (" + section.count + ")"
            textFormat: Text.PlainText
            font: Theme.bodyFont(16, 600)
            color: Theme.text
        }
        Rectangle {
            visible: section.empty
            width: section.width
            height: 48
            radius: 8
            color: Theme.background
            Text {
                objectName: "sectionEmpty"
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                text: section.emptyText
                textFormat: Text.PlainText
                color: Theme.mutedText
            }
        }
        Flow {
            id: cardFlow
            visible: !section.empty
            width: section.width
            spacing: 12
        }
    }

    // A stop the keyboard reaches below or above the fold scrolls into view
    // (the tiles do it themselves; the buttons and the switch do not).
    Connections {
        target: panel.Window.window
        function onActiveFocusItemChanged() {
            for (let item = panel.Window.window.activeFocusItem; item; item = item.parent) {
                if (item === pageColumn) {
                    FocusScroll.centre(panel.Window.window.activeFocusItem, 200)
                    return
                }
            }
        }
    }

    // A failure replaces the whole panel, also over a list shown before.
    AsyncListView {
        anchors.fill: parent
        model: upcomingState.list
        name: "upcoming"
        hasData: !upcomingState.list.failed && upcomingState.list.value !== null
            && upcomingState.list.value !== undefined

        Flickable {
            id: flick
            anchors.fill: parent
            contentHeight: pageColumn.height + 48
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            onDragEnded: if (contentY < -80) upcomingState.load()

            Column {
                id: pageColumn
                x: 24
                y: 24
                width: flick.width - 48
                spacing: 16

                Item {
                    width: parent.width
                    height: 40
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "À venir"
                        textFormat: Text.PlainText
                        font: Theme.brandDisplayStyle(22)
                        color: Theme.text
                    }
                    AppButton {
                        objectName: "upcomingRefresh"
                        // In place and disabled while the list is read again, so the focus stays.
                        enabled: !(upcomingState.list.loading || upcomingState.list.refreshing)
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        variant: AppButton.Text
                        iconName: "refresh"
                        text: "Actualiser"
                        onClicked: upcomingState.load()
                    }
                }
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: "Les nouveaux films, séries et épisodes détectés par le scanner restent ici jusqu’à ta validation."
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(13)
                    color: Theme.mutedText
                }
                Rectangle {
                    width: parent.width
                    height: 68
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.divider
                    Column {
                        x: 16
                        width: parent.width - 16 - autoSwitch.width - 36
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            width: parent.width
                            text: "Publication automatique des nouveaux médias"
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            color: Theme.text
                        }
                        Text {
                            objectName: "autoSubtitle"
                            width: parent.width
                            text: upcomingState.autoPublish
                                ? "Activée : les nouveaux médias sont publiés immédiatement."
                                : "Désactivée : les nouveaux médias attendent ta validation ici."
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font: Theme.bodyFont(12)
                            color: Theme.mutedText
                        }
                    }
                    Switch {
                        id: autoSwitch
                        objectName: "autoSwitch"
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        checked: upcomingState.autoPublish
                        enabled: !upcomingState.saving
                        focusPolicy: Qt.StrongFocus
                        onToggled: {
                            upcomingState.toggleAuto(checked)
                            checked = Qt.binding(() => upcomingState.autoPublish)
                        }
                        Keys.onReturnPressed: upcomingState.toggleAuto(!upcomingState.autoPublish)
                        Keys.onEnterPressed: upcomingState.toggleAuto(!upcomingState.autoPublish)
                        // The switch's own mark: the ring is not the stop the focus is on.
                        Rectangle {
                            objectName: "autoSwitchRing"
                            anchors.fill: parent
                            anchors.margins: -4
                            radius: 6
                            color: "transparent"
                            border.width: autoSwitch.FocusMark.shown ? 2 : 0
                            border.color: Theme.gold
                        }
                    }
                }

                Section {
                    objectName: "pendingSection"
                    width: pageColumn.width
                    title: "Détectés à valider"
                    count: upcomingState.pendingCount
                    emptyText: "Aucun nouveau média en attente."
                    empty: upcomingState.pending.count === 0
                    Repeater {
                        model: upcomingState.pending
                        delegate: Loader {
                            id: slot
                            required property int index
                            required property var record
                            objectName: "pendingCard" + index
                            width: panel.cardWidth
                            sourceComponent: record.group ? groupCard : singleCard
                            Component {
                                id: singleCard
                                UpcomingAdminCard {
                                    width: panel.cardWidth
                                    place: String(slot.index)
                                    release: slot.record.release
                                    busy: upcomingState.busyCards.indexOf(release.id) >= 0
                                    dateLine: panel.dateLine(slot.record.release)
                                    onPublish: upcomingState.runAction(release.id, "publish-now")
                                    onHide: upcomingState.runAction(release.id, "hide")
                                    onSchedule: {
                                        const id = release.id
                                        panel.pickDate(release.availableAt, (when) => upcomingState.runAction(id, "schedule", when))
                                    }
                                }
                            }
                            Component {
                                id: groupCard
                                UpcomingEpisodeGroupCard {
                                    width: panel.cardWidth
                                    place: String(slot.index)
                                    group: slot.record
                                    busy: upcomingState.busyCards.indexOf(group.ids.join(",")) >= 0
                                    onPublish: upcomingState.runGroupAction(group.ids, "publish-now")
                                    onHide: upcomingState.runGroupAction(group.ids, "hide")
                                    onSchedule: {
                                        const ids = group.ids
                                        panel.pickDate(null, (when) => upcomingState.runGroupAction(ids, "schedule", when))
                                    }
                                }
                            }
                        }
                    }
                }
                Section {
                    objectName: "scheduledSection"
                    width: pageColumn.width
                    title: "Programmés dans le slider"
                    count: upcomingState.scheduled.count
                    emptyText: "Aucune sortie programmée."
                    empty: upcomingState.scheduled.count === 0
                    Repeater {
                        model: upcomingState.scheduled
                        delegate: UpcomingAdminCard {
                            required property int index
                            required property var record
                            objectName: "scheduledCard" + index
                            place: "Scheduled" + index
                            width: panel.cardWidth
                            release: record
                            busy: upcomingState.busyCards.indexOf(record.id) >= 0
                            dateLine: panel.dateLine(record)
                            onPublish: upcomingState.runAction(release.id, "publish-now")
                            onHide: upcomingState.runAction(release.id, "hide")
                            onSchedule: {
                                const id = release.id
                                panel.pickDate(release.availableAt, (when) => upcomingState.runAction(id, "schedule", when))
                            }
                        }
                    }
                }
                Section {
                    objectName: "hiddenSection"
                    width: pageColumn.width
                    title: "Masqués"
                    count: upcomingState.hidden.count
                    emptyText: "Aucun contenu masqué."
                    empty: upcomingState.hidden.count === 0
                    Repeater {
                        model: upcomingState.hidden
                        delegate: UpcomingAdminCard {
                            required property int index
                            required property var record
                            objectName: "hiddenCard" + index
                            place: "Hidden" + index
                            width: panel.cardWidth
                            release: record
                            canHide: false
                            dateLine: panel.dateLine(record)
                            onPublish: upcomingState.runAction(release.id, "publish-now")
                            onSchedule: {
                                const id = release.id
                                panel.pickDate(release.availableAt, (when) => upcomingState.runAction(id, "schedule", when))
                            }
                        }
                    }
                }
            }
        }
    }
}
