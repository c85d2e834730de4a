import QtQuick
import Velmora

// The application view: the router's pages, the update host over them, and
// the snack bars above them.
Rectangle {
    id: root
    property Router router
    color: Theme.background

    // The window's bottom focus region: a back request that no region above
    // takes goes back one page.
    FocusRegion {
        objectName: "rootRegion"
        anchors.fill: parent
        focus: true
        handlesBack: true
        onBack: if (root.router) root.router.pop()

        RouterStack {
            id: pages
            objectName: "routerStack"
            anchors.fill: parent
            router: root.router
            focus: true
        }
    }

    WindowsUpdateHost {
        objectName: "windowsUpdateHost"
        anchors.fill: parent
        navigatorReady: pages.hasPage
    }

    SnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
    }
}
