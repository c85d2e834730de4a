import QtQuick
import Velmora

// The schedule pickers: a French month calendar, then the hour and minute.
// Inputs: start (the date-time both pickers open at), first and last (the
// selectable days). Result: picked(dateTime) once a day and a time were
// chosen, or dismissed() when either picker is left. Make one per opening.
Item {
    id: picker

    property date start
    property date first
    property date last
    signal picked(date when)
    signal dismissed()

    property int _year: start.getFullYear()
    property int _month: start.getMonth()
    property date _day: start
    property int _hour: start.getHours()
    property int _minute: start.getMinutes()
    property bool _done: false

    readonly property var _months: ["janvier", "février", "mars", "avril", "mai", "juin", "juillet",
        "août", "septembre", "octobre", "novembre", "décembre"]

    function open() { dateDialog.open() }

    function _dayStart(d) { return new Date(d.getFullYear(), d.getMonth(), d.getDate()) }
    function _selectable(d) {
        return d >= _dayStart(first) && d <= _dayStart(last)
    }
    // The 42 days shown, weeks starting on Monday.
    function _cells() {
        const firstOfMonth = new Date(_year, _month, 1)
        const offset = (firstOfMonth.getDay() + 6) % 7
        const cells = []
        for (let i = 0; i < 42; ++i)
            cells.push(new Date(_year, _month, 1 - offset + i))
        return cells
    }
    function _shiftMonth(step) {
        const d = new Date(_year, _month + step, 1)
        _year = d.getFullYear()
        _month = d.getMonth()
    }
    function _two(n) { return (n < 10 ? "0" : "") + n }

    AppDialog {
        id: dateDialog
        objectName: "datePicker"
        title: "Choisir le jour"
        acceptText: ""
        width: 380
        onAnswered: (confirmed) => { if (!confirmed && !picker._done) picker.dismissed() }

        Item {
            width: parent.width
            height: 40
            AppIconButton {
                objectName: "previousMonth"
                iconName: "chevron_left"
                toolTipText: "Mois précédent"
                anchors.left: parent.left
                onClicked: picker._shiftMonth(-1)
            }
            Text {
                objectName: "monthTitle"
                anchors.centerIn: parent
                text: picker._months[picker._month] + " " + picker._year
                textFormat: Text.PlainText
                font: Theme.bodyFont(15, 600)
                color: Theme.text
            }
            AppIconButton {
                objectName: "nextMonth"
                iconName: "chevron_right"
                toolTipText: "Mois suivant"
                anchors.right: parent.right
                onClicked: picker._shiftMonth(1)
            }
        }
        Grid {
            columns: 7
            spacing: 2
            Repeater {
                model: ["lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."]
                delegate: Text {
                    required property string modelData
                    width: 46
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(12)
                    color: Theme.mutedText
                }
            }
            Repeater {
                model: picker._cells()
                delegate: TvFocusable {
                    id: cell
                    required property var modelData
                    readonly property bool inMonth: modelData.getMonth() === picker._month
                    readonly property bool chosen: modelData.getTime() === picker._dayStart(picker._day).getTime()
                    objectName: "day" + modelData.getDate() + (inMonth ? "" : "x")
                    enabled: inMonth && picker._selectable(modelData)
                    visible: inMonth
                    width: 46
                    height: 36
                    showFocusRing: false
                    focusedScale: 1.0
                    onSelected: {
                        picker._day = modelData
                        picker._done = true
                        dateDialog.close()
                        timeDialog.open()
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 18
                        color: cell.chosen ? Theme.gold : (cell.active ? Theme.raised : "transparent")
                        border.width: cell.focused ? 2 : 0
                        border.color: Theme.gold
                    }
                    Text {
                        anchors.centerIn: parent
                        text: cell.modelData.getDate()
                        textFormat: Text.PlainText
                        color: !cell.enabled ? Theme.mutedText : (cell.chosen ? Theme.background : Theme.text)
                    }
                }
            }
        }
    }

    AppDialog {
        id: timeDialog
        objectName: "timePicker"
        title: "Choisir l'heure"
        acceptText: "OK"
        width: 320
        onAnswered: (confirmed) => {
            if (!confirmed) {
                picker.dismissed()
                return
            }
            const d = picker._day
            picker.picked(new Date(d.getFullYear(), d.getMonth(), d.getDate(), picker._hour, picker._minute, 0))
        }

        Row {
            spacing: 16
            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
            Column {
                AppIconButton {
                    objectName: "hourUp"
                    iconName: "keyboard_arrow_up"
                    toolTipText: "Heure suivante"
                    onClicked: picker._hour = (picker._hour + 1) % 24
                }
                Text {
                    objectName: "hourText"
                    width: 48
                    horizontalAlignment: Text.AlignHCenter
                    text: picker._two(picker._hour)
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(28)
                    color: Theme.text
                }
                AppIconButton {
                    objectName: "hourDown"
                    iconName: "keyboard_arrow_down"
                    toolTipText: "Heure précédente"
                    onClicked: picker._hour = (picker._hour + 23) % 24
                }
            }
            Text {
                text: ":"
                textFormat: Text.PlainText
                font: Theme.bodyFont(28)
                color: Theme.text
                anchors.verticalCenter: parent.verticalCenter
            }
            Column {
                AppIconButton {
                    objectName: "minuteUp"
                    iconName: "keyboard_arrow_up"
                    toolTipText: "Minute suivante"
                    onClicked: picker._minute = (picker._minute + 1) % 60
                }
                Text {
                    objectName: "minuteText"
                    width: 48
                    horizontalAlignment: Text.AlignHCenter
                    text: picker._two(picker._minute)
                    textFormat: Text.PlainText
                    font: Theme.bodyFont(28)
                    color: Theme.text
                }
                AppIconButton {
                    objectName: "minuteDown"
                    iconName: "keyboard_arrow_down"
                    toolTipText: "Minute précédente"
                    onClicked: picker._minute = (picker._minute + 59) % 60
                }
            }
        }
    }
}
