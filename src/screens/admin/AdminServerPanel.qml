import QtQuick
import Velmora

// The console's "Serveur" section: one card per service with its menu, and
// the reboot of the whole machine behind the typed word.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel

    ServerPanelState {
        id: serverState
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.height + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -80) serverState.reload()

        Column {
            id: content
            x: 24
            y: 24
            width: flick.width - 48
            spacing: 8
            Text {
                text: "Serveur"
                textFormat: Text.PlainText
                font: Theme.brandDisplayStyle(22)
                color: Theme.text
            }
            Text {
                text: "État et contrôle des services tournant sur le VPS."
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.mutedText
            }
            Item { width: 1; height: 8 }
            AppBusyIndicator {
                objectName: "servicesLoading"
                visible: serverState.services.loading
                running: visible
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Repeater {
                model: serverState.services
                delegate: Rectangle {
                    id: card
                    required property int index
                    required property string name
                    required property bool isOnline
                    required property var record
                    objectName: "serviceCard" + index
                    width: content.width
                    height: 64
                    radius: 8
                    color: Theme.surface
                    Rectangle {
                        x: 16
                        width: 10
                        height: 10
                        radius: 5
                        anchors.verticalCenter: parent.verticalCenter
                        color: card.isOnline ? Theme.available : Theme.danger
                    }
                    Column {
                        x: 40
                        anchors.verticalCenter: parent.verticalCenter
                        Text {
                            objectName: "serviceName"
                            text: serverState.displayName(card.name)
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(15, 600)
                            color: Theme.text
                        }
                        Text {
                            objectName: "serviceDetails"
                            text: serverState.details(card.record)
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(12)
                            color: Theme.mutedText
                        }
                    }
                    AppBusyIndicator {
                        visible: serverState.busyService === card.name
                        running: visible
                        width: 18
                        height: 18
                        anchors.right: menuButton.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    // In place and disabled while the service's action runs, so the focus stays.
                    AppIconButton {
                        id: menuButton
                        objectName: "serviceMenuButton" + card.index
                        enabled: serverState.busyService !== card.name
                        iconName: "more_vert"
                        iconColor: Theme.mutedText
                        toolTipText: "Actions"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        onClicked: serviceMenu.openAt(menuButton)
                    }
                    AppMenu {
                        id: serviceMenu
                        objectName: "serviceMenu" + card.index
                        width: 220
                        AppMenuItem {
                            objectName: "serviceRestart"
                            text: "Redémarrer"
                            menu: serviceMenu
                            onTriggered: serverState.runAction(card.name, "restart")
                        }
                        AppMenuItem {
                            objectName: "serviceStop"
                            visible: card.isOnline
                            text: "Arrêter"
                            menu: serviceMenu
                            onTriggered: serverState.runAction(card.name, "stop")
                        }
                        AppMenuItem {
                            objectName: "serviceStart"
                            visible: !card.isOnline
                            text: "Démarrer"
                            menu: serviceMenu
                            onTriggered: serverState.runAction(card.name, "start")
                        }
                    }
                }
            }
            Item { width: 1; height: 8 }
            AppDivider { width: parent.width }
            Text {
                text: "Zone dangereuse"
                textFormat: Text.PlainText
                font: Theme.brandDisplayStyle(16)
                color: Theme.danger
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Redémarre la machine entière (pas juste un service) — coupe tout le temps du redémarrage."
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.mutedText
            }
            AppButton {
                objectName: "rebootButton"
                variant: AppButton.Outlined
                iconName: "power_settings_new"
                text: "Redémarrer le VPS"
                foregroundColor: Theme.danger
                borderColor: Theme.danger
                onClicked: {
                    wordField.text = ""
                    rebootDialog.open()
                }
            }
        }
    }

    AppDialog {
        id: rebootDialog
        objectName: "rebootDialog"
        title: "Redémarrer le VPS entier ?"
        message: "Ça coupe TOUT (les deux services, la base de données, ton accès au NAS) le temps du redémarrage complet de la machine — pas juste un service. Tape SLFMOFVOYH pour confirmer."
        acceptText: "Redémarrer le VPS"
        destructive: true
        background: Rectangle { color: Theme.surface; radius: Theme.dialogRadius }
        // The whole machine goes down: the title says it in the danger colour.
        header: Text {
            text: rebootDialog.title
            font: Theme.headlineSmall
            color: Theme.danger
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            leftPadding: 24
            rightPadding: 24
            topPadding: 24
        }
        AppTextField {
            id: wordField
            objectName: "rebootWordField"
            width: parent ? parent.width : 300
            hint: "SLFMOFVOYH"
        }
        Binding {
            target: rebootDialog.acceptButton
            property: "enabled"
            value: serverState.confirms(wordField.text)
        }
        // It opens on the typed word (the reboot stays behind it), "Annuler" next.
        onOpened: wordField.forceActiveFocus(Qt.TabFocusReason)
        onAnswered: (confirmed) => { if (confirmed) serverState.rebootMachine(wordField.text) }
    }
}
