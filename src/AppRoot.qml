import QtQuick
import QtQuick.Templates as T
import Velmora

// The application view: the router's pages, the update host over them, and
// the snack bars above them and above every pop-up.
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
        onBack: if (root.router) root.router.back()
        // The pages' own back buttons pass this window's press gate too.
        readonly property Router gatedRouter: Window.window ? root.router : null
        onGatedRouterChanged: if (gatedRouter) gatedRouter.setBackGate(pressGate())

        RouterStack {
            id: pages
            objectName: "routerStack"
            anchors.fill: parent
            router: root.router
            focus: true
        }
    }

    // Nothing of the update host shows before the first page is drawn: it is
    // loaded after the window's first frame, so neither its types nor its
    // dialogs are built at start.
    Loader {
        id: updateHost
        anchors.fill: parent
    }
    Binding {
        target: updateHost.item
        property: "navigatorReady"
        value: pages.hasPage
        when: updateHost.item !== null
    }
    FirstFrameWatch {
        window: root.Window.window
        onShownChanged: updateHost.setSource(Qt.resolvedUrl("services/WindowsUpdateHost.qml"),
                                             { objectName: "windowsUpdateHost", navigatorReady: pages.hasPage })
    }

    // Over the pop-ups' layer too (a sibling above the window's overlay):
    // what answers a sheet or a dialog shows above its scrim.
    SnackBarHost {
        objectName: "snackBarHost"
        parent: root.Window.contentItem ? root.Window.contentItem : root
        z: T.Overlay.overlay ? T.Overlay.overlay.z + 1 : 1
        anchors.fill: parent
    }
}
