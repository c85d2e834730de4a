import QtQuick
import Velmora

// The console's libraries section: create, scan all, the running scan and
// the library cards; a card opens the library's sheet (rename, folders,
// refresh, delete). Pull the list down to reload.
// Its root is a plain item: the console's region moves between its stops.
Item {
    id: panel
    required property AdminState admin

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.height + 48
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -80) panel.admin.reload()

        Column {
            id: content
            x: 24
            y: 24
            width: flick.width - 48
            spacing: 16

            Flow {
                width: parent.width
                spacing: 12
                Text {
                    text: "Médiathèques"
                    textFormat: Text.PlainText
                    font: Theme.brandDisplayStyle(22)
                    color: Theme.text
                }
                AppButton {
                    objectName: "addLibraryButton"
                    variant: AppButton.Outlined
                    iconName: "add"
                    text: "Ajouter une médiathèque"
                    onClicked: createDialog.start()
                }
                AppButton {
                    objectName: "scanButton"
                    variant: AppButton.Outlined
                    iconName: "refresh"
                    text: "Tout scanner"
                    enabled: !panel.admin.scanRunning
                    onClicked: panel.admin.startScan()
                }
            }

            Rectangle {
                objectName: "scanSection"
                visible: panel.admin.scanRunning
                width: Math.min(parent.width, 480)
                height: 72
                radius: 12
                color: Theme.surface
                Item {
                    id: ring
                    x: 16
                    width: 40
                    height: 40
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property var fraction: panel.admin.scanFraction
                    AppBusyIndicator {
                        anchors.fill: parent
                        visible: ring.fraction === undefined || ring.fraction === null
                        running: visible
                    }
                    Canvas {
                        id: arc
                        anchors.fill: parent
                        visible: !(ring.fraction === undefined || ring.fraction === null)
                        property real value: visible ? ring.fraction : 0
                        onValueChanged: requestPaint()
                        onPaint: {
                            const c = getContext("2d")
                            c.reset()
                            c.lineWidth = 3
                            c.strokeStyle = Theme.faintFill
                            c.beginPath(); c.arc(20, 20, 18, 0, 2 * Math.PI); c.stroke()
                            c.strokeStyle = Theme.gold
                            c.beginPath(); c.arc(20, 20, 18, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * value); c.stroke()
                        }
                        Text {
                            objectName: "scanPercent"
                            anchors.centerIn: parent
                            text: Math.round(arc.value * 100)
                            textFormat: Text.PlainText
                            font: Theme.bodyFont(10)
                            color: Theme.text
                        }
                    }
                }
                Column {
                    anchors.left: ring.right
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        objectName: "scanFiles"
                        text: panel.admin.scanFilesText
                        textFormat: Text.PlainText
                        font: Theme.bodyFont(13)
                        color: Theme.text
                    }
                    Text {
                        objectName: "scanMatches"
                        text: panel.admin.scanMatchText
                        textFormat: Text.PlainText
                        font: Theme.bodyFont(12)
                        color: Theme.mutedText
                    }
                }
            }

            Text {
                objectName: "noLibraries"
                visible: panel.admin.libraries.count === 0
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Aucune médiathèque pour l'instant. Ajoutes-en une avec le bouton ci-dessus."
                textFormat: Text.PlainText
                color: Theme.mutedText
            }

            Flow {
                id: grid
                width: parent.width
                spacing: 16
                readonly property int columns: Math.max(1, Math.ceil((width + 16) / (260 + 16)))
                readonly property real tileWidth: Math.min(260, (width - (columns - 1) * 16) / columns)
                Repeater {
                    model: panel.admin.libraries
                    delegate: TvFocusable {
                        id: card
                        required property int index
                        required property string name
                        required property var record
                        objectName: "libraryCard" + index
                        width: grid.tileWidth
                        height: width / 1.5
                        onSelected: sheet.openLibrary(panel.admin.libraryAt(index))
                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: Theme.surface
                            clip: true
                            Rectangle {
                                width: parent.width
                                height: parent.height - 52
                                radius: 12
                                color: Theme.container
                                AppIcon { anchors.centerIn: parent; name: "video_library"; size: 32; color: Theme.mutedText }
                            }
                            Column {
                                x: 12
                                y: parent.height - 46
                                width: parent.width - 48
                                Text {
                                    objectName: "libraryCardName"
                                    width: parent.width
                                    text: card.name
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font: Theme.bodyFont(14, 600)
                                    color: Theme.text
                                }
                                Text {
                                    objectName: "libraryCardCounts"
                                    text: panel.admin.cardSubtitle(card.record)
                                    textFormat: Text.PlainText
                                    font: Theme.bodyFont(11)
                                    color: Theme.mutedText
                                }
                            }
                            AppIcon {
                                name: "chevron_right"
                                size: 20
                                color: Theme.mutedText
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                y: parent.height - 36
                            }
                        }
                    }
                }
            }
        }
    }

    // "Nouvelle médiathèque": a name and one or more folders.
    AppDialog {
        id: createDialog
        objectName: "createLibraryDialog"
        title: "Nouvelle médiathèque"
        acceptText: "Créer"
        acceptVariant: AppButton.Filled
        // Open until the server answers: a refusal shows here, with everything typed kept.
        acceptCloses: false
        width: Math.min(360, (parent ? parent.width : 440) - 80) + 48
        background: Rectangle { color: Theme.surface; radius: Theme.dialogRadius }

        ListModel { id: pathFields }

        function start() {
            panel.admin.leaveCreation()
            nameField.text = ""
            pathFields.clear()
            pathFields.append({ path: "" })
            revision++
            open()
            nameField.forceActiveFocus()
        }
        function paths() {
            const list = []
            for (let i = 0; i < pathFields.count; ++i)
                list.push(pathFields.get(i).path)
            return list
        }

        Column {
            width: parent ? parent.width : 360
            spacing: 8
            AppTextField {
                id: nameField
                objectName: "libraryNameField"
                width: parent.width
                label: "Nom (ex: Jeunesse)"
            }
            Text {
                text: "Dossiers"
                textFormat: Text.PlainText
                font: Theme.bodyFont(12)
                color: Theme.mutedText
            }
            Repeater {
                model: pathFields
                delegate: Row {
                    id: pathRow
                    required property int index
                    required property string path
                    spacing: 4
                    AppTextField {
                        objectName: "libraryPathField" + pathRow.index
                        width: createDialog.availableWidth - (pathFields.count >= 2 ? 48 : 0)
                        hint: "/mnt/nas/Enfants"
                        font: Theme.bodyFont(13)
                        text: pathRow.path
                        onTextEdited: {
                            pathFields.setProperty(pathRow.index, "path", text)
                            createDialog.revision++
                        }
                    }
                    AppIconButton {
                        objectName: "removePathButton" + pathRow.index
                        visible: pathFields.count >= 2
                        iconName: "close"
                        iconColor: Theme.danger
                        toolTipText: "Retirer"
                        onClicked: {
                            pathFields.remove(pathRow.index)
                            createDialog.revision++
                        }
                    }
                }
            }
            AppButton {
                objectName: "addPathButton"
                variant: AppButton.Text
                iconName: "add"
                text: "Ajouter un dossier"
                onClicked: {
                    pathFields.append({ path: "" })
                    createDialog.revision++
                }
            }
            Text {
                objectName: "createLibraryError"
                visible: panel.admin.createError !== ""
                width: parent.width
                wrapMode: Text.WordWrap
                text: panel.admin.createError
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.danger
            }
        }

        // "Créer" acts only with a name and at least one non-blank folder.
        property int revision: 0
        Binding {
            target: createDialog.acceptButton
            property: "enabled"
            value: createDialog.revision >= 0 && !panel.admin.creating
                && panel.admin.canCreate(nameField.text, createDialog.paths())
        }
        onAcceptRequested: panel.admin.createLibrary(nameField.text, paths())
        onClosed: panel.admin.leaveCreation()
        Connections {
            target: panel.admin
            function onLibraryCreated() { createDialog.accept() }
        }
    }

    // A library's sheet: rename, folders, refresh, delete.
    AppSheet {
        id: sheet
        objectName: "librarySheet"
        property var library: ({ id: "", name: "", folders: [] })

        function openLibrary(value) {
            library = value
            sheetName.text = value.name
            newFolder.text = ""
            open()
        }
        // An answer that comes after the sheet closed is not this sheet's any more.
        onClosed: panel.admin.leaveSheet()
        // It opens on the name, never on a folder's remove cross.
        Binding {
            target: sheet.contentItem
            property: "initialStop"
            value: sheetName
        }

        Connections {
            target: panel.admin
            function onSheetDone() { sheet.close() }
            // A reload updates the open sheet's library in place.
            function onChanged() {
                if (!sheet.opened)
                    return
                const value = panel.admin.libraryById(sheet.library.id)
                if (value.id !== undefined && JSON.stringify(value) !== JSON.stringify(sheet.library))
                    sheet.library = value
            }
            function onNewFolderCleared() { newFolder.text = "" }
        }

        Column {
            x: 20
            width: parent ? parent.width - 40 : 600
            spacing: 12
            topPadding: 20
            bottomPadding: 20
            Row {
                spacing: 8
                AppTextField {
                    id: sheetName
                    objectName: "sheetNameField"
                    width: 360
                    font: Theme.bodyFont(18)
                    onAccepted: panel.admin.renameLibrary(sheet.library.id, sheet.library.name, text)
                }
                AppIconButton {
                    objectName: "renameButton"
                    iconName: "check"
                    iconColor: Theme.gold
                    toolTipText: "Renommer"
                    enabled: !panel.admin.sheetBusy
                    onClicked: panel.admin.renameLibrary(sheet.library.id, sheet.library.name, sheetName.text)
                }
            }
            AppDivider { width: parent.width }
            Text {
                text: "Dossiers rattachés"
                textFormat: Text.PlainText
                font: Theme.bodyFont(13)
                color: Theme.mutedText
            }
            Repeater {
                model: sheet.library.folders
                delegate: Row {
                    id: folderRow
                    required property int index
                    required property var modelData
                    spacing: 8
                    AppIcon { name: "folder"; size: 20; color: Theme.mutedText; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "folderPath" + folderRow.index
                        text: folderRow.modelData.path
                        textFormat: Text.PlainText
                        font.family: "monospace"
                        font.pixelSize: 13
                        color: Theme.text
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppIconButton {
                        objectName: "removeFolderButton" + folderRow.index
                        iconName: "close"
                        iconColor: Theme.danger
                        toolTipText: "Retirer le dossier"
                        enabled: !panel.admin.sheetBusy
                        onClicked: {
                            removeFolderDialog.folderId = folderRow.modelData.id
                            removeFolderDialog.message = folderRow.modelData.path
                            removeFolderDialog.open()
                        }
                    }
                }
            }
            Row {
                spacing: 8
                AppTextField {
                    id: newFolder
                    objectName: "newFolderField"
                    width: 360
                    hint: "/mnt/nas/AutreDossier"
                    onAccepted: panel.admin.addFolder(sheet.library.id, text)
                }
                AppButton {
                    objectName: "addFolderButton"
                    variant: AppButton.Text
                    text: "Ajouter"
                    enabled: !panel.admin.sheetBusy
                    onClicked: panel.admin.addFolder(sheet.library.id, newFolder.text)
                }
            }
            Row {
                spacing: 12
                AppButton {
                    objectName: "refreshLibraryButton"
                    variant: AppButton.Outlined
                    iconName: "refresh"
                    text: "Actualiser"
                    enabled: !panel.admin.sheetBusy
                    onClicked: panel.admin.refreshLibrary(sheet.library.id, sheet.library.name)
                }
                AppButton {
                    objectName: "deleteLibraryButton"
                    variant: AppButton.Outlined
                    iconName: "delete"
                    text: "Supprimer"
                    foregroundColor: Theme.danger
                    borderColor: Theme.danger
                    enabled: !panel.admin.sheetBusy && !panel.admin.deleting
                    onClicked: deleteDialog.open()
                }
            }
        }
    }

    // Detaching a folder drops its titles from the library: asked first, on "Annuler".
    AppDialog {
        id: removeFolderDialog
        objectName: "removeFolderDialog"
        property string folderId
        title: "Retirer ce dossier de la médiathèque ?"
        acceptText: "Retirer"
        destructive: true
        background: Rectangle { color: Theme.surface; radius: Theme.dialogRadius }
        onAnswered: (confirmed) => { if (confirmed) panel.admin.removeFolder(sheet.library.id, folderId) }
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteLibraryDialog"
        title: "Supprimer cette médiathèque ?"
        message: "Les titres déjà détectés sous cette médiathèque seront définitivement supprimés (fiche et suivi de progression), pas juste détachés."
        acceptText: "Supprimer"
        destructive: true
        background: Rectangle { color: Theme.surface; radius: Theme.dialogRadius }
        onAnswered: (confirmed) => { if (confirmed) panel.admin.deleteLibrary(sheet.library.id) }
    }
}
