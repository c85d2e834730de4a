import QtQuick
import QtQuick.Controls.Basic
import Velmora

// The router's page stack: one StackView item per router page, kept in step
// with the router's signals. Screens that exist get their inputs as initial
// properties; the others show their path.
Item {
    id: root
    property Router router
    readonly property alias stackView: stack
    readonly property bool hasPage: stack.depth > 0

    Component {
        id: placeholder
        PlaceholderPage {}
    }

    StackView {
        id: stack
        anchors.fill: parent
    }

    function target(page) {
        return page.source !== "" ? page.source : placeholder
    }
    function properties(page) {
        return page.source !== "" ? page.args : { path: page.path }
    }
    function operation(page, standard) {
        return page.animated ? standard : StackView.Immediate
    }
    function rebuild() {
        stack.clear(StackView.Immediate)
        if (!router)
            return
        const pages = router.pageList()
        for (let i = 0; i < pages.length; ++i)
            stack.push(target(pages[i]), properties(pages[i]), StackView.Immediate)
    }

    // One build at completion, then one per change of router: a router given
    // as an initial property must not build its first page twice.
    property bool completed: false
    onRouterChanged: if (completed) rebuild()
    Component.onCompleted: {
        completed = true
        rebuild()
    }

    Connections {
        target: root.router
        function onPagePushed(page) {
            stack.push(root.target(page), root.properties(page), root.operation(page, StackView.PushTransition))
        }
        function onPageReplaced(page) {
            stack.replace(root.target(page), root.properties(page), root.operation(page, StackView.ReplaceTransition))
        }
        function onStackReset(page) {
            stack.replace(null, root.target(page), root.properties(page), root.operation(page, StackView.ReplaceTransition))
        }
        function onPagePopped(removed) {
            stack.pop(undefined, root.operation(removed, StackView.PopTransition))
        }
        function onPagesPopped(depth, removed) {
            stack.pop(stack.get(depth - 1, StackView.ForceLoad), root.operation(removed, StackView.PopTransition))
        }
    }
}
