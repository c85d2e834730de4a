import QtQuick
import QtQuick.Controls.Basic
import Velmora

// Guards a root screen against leaving it by a back request. Disabled, it is
// a plain region that lets the back request through. Enabled, a back request
// runs backAction when one is given (a function, e.g. closing the search
// layer) and otherwise asks "Quitter Velmora ?". Its children are the guarded
// content.
FocusRegion {
    id: guard

    property bool enabled: true
    property var backAction: null
    readonly property alias dialogOpen: state.dialogOpen
    readonly property alias exitDialog: dialog

    handlesBack: guard.enabled
    onBack: {
        if (typeof guard.backAction === "function")
            guard.backAction()
        else
            guard.confirmExit()
    }

    function confirmExit() {
        if (state.confirmExit())
            dialog.open()
    }

    TvExitGuardState {
        id: state
        guard: guard
    }

    AppDialog {
        id: dialog
        objectName: "exitDialog"
        title: "Quitter Velmora ?"
        message: "Voulez-vous vraiment quitter l'application ?"
        cancelText: "Rester"
        acceptText: "Quitter"
        acceptVariant: AppButton.Filled
        cancelHoldsFocus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onAnswered: (confirmed) => state.dialogClosed(confirmed)
    }
}
