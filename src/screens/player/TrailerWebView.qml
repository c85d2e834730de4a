import QtQuick
import QtWebView
import Velmora

// The trailer dialog's web view, in a file of its own so that the web engine
// is loaded only when a trailer is actually shown. It stays on the trailer
// page: any other address is refused here and handed to the system's browser.
WebView {
    id: web
    objectName: "trailerWebView"
    property TrailerDialogState trailer
    // The page keeps every key it gets: the focus kit takes the back request
    // (Escape, the back key) before it, so the dialog closes from inside.
    readonly property bool takesAllKeys: true
    url: trailer ? trailer.pageUrl : ""
    // The state decides which navigations are followed and hands a refused
    // one to the browser, once.
    onLoadingChanged: (request) => {
        if (trailer.loadingChanged(request.status, request.url))
            web.stop()
        else if (request.status === WebView.LoadSucceededStatus && trailer.isTrailerPage(request.url))
            web.runJavaScript(trailer.pageFitScript())
    }
}
