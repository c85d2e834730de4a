import QtQuick
import Velmora

// The application view: the router's pages, and the snack bars above them.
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

    SnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
    }
}
