import QtQuick
import Velmora

// The application view: the router's pages, the update host over them, and
// the snack bars above them.
Rectangle {
    id: root
    property Router router
    color: Theme.background

    RouterStack {
        id: pages
        objectName: "routerStack"
        anchors.fill: parent
        router: root.router
        focus: true
    }

    WindowsUpdateHost {
        objectName: "windowsUpdateHost"
        anchors.fill: parent
        navigatorReady: pages.hasPage
    }

    SnackBarHost {
        anchors.fill: parent
    }
}
