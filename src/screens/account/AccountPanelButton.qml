import QtQuick
import Velmora

// The account button: an account icon that opens the menu of the signed-in
// address and the account actions. It keeps no state; AccountMenuState
// decides the entries and runs them.
AppIconButton {
    id: button
    objectName: "accountPanelButton"
    iconName: "account_circle"
    iconSize: 28
    toolTipText: "Compte"
    // The tip would cover the menu's last row.
    toolTipShown: !accountMenu.visible
    onClicked: accountMenu.openAt(button)

    AccountMenuState {
        id: menuState
    }

    AppMenu {
        id: accountMenu
        objectName: "accountMenu"
        // Its rows take the menu's width, so the menu's own width is set here.
        width: 300
        // The rows sit inside the repeater's columns: the first one takes the focus.
        onOpened: {
            const first = entries.itemAt(0)
            if (first)
                first.children[1].forceActiveFocus()
        }

        Text {
            objectName: "accountMenuEmail"
            width: parent ? parent.width : implicitWidth
            leftPadding: 16
            rightPadding: 24
            topPadding: 6
            bottomPadding: 10
            text: menuState.email
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.mutedText
            font: Theme.bodyFont(12)
        }
        AppDivider {
            width: parent ? parent.width : implicitWidth
        }
        Repeater {
            id: entries
            model: menuState.entries
            delegate: Column {
                id: entry
                required property var record
                width: parent ? parent.width : implicitWidth

                AppDivider {
                    visible: entry.record.dividerBefore
                    width: parent.width
                }
                AppMenuItem {
                    objectName: "accountMenu_" + entry.record.value
                    menu: accountMenu
                    width: parent.width
                    text: entry.record.label
                    iconName: entry.record.icon
                    toneColor: entry.record.tone === "gold" ? Theme.gold
                             : entry.record.tone === "red" ? Theme.danger : Theme.text
                    onTriggered: menuState.choose(entry.record.value)
                }
            }
        }
    }
}
