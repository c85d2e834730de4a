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
    url: trailer ? trailer.pageUrl : ""
    // A refused navigation is handed to the browser when it starts; the stop
    // that follows ends as a failure of the same address, which changes nothing.
    onLoadingChanged: (request) => {
        if (request.status === WebView.LoadStartedStatus) {
            if (!trailer.follows(request.url))
                web.stop()
        } else if (request.status === WebView.LoadSucceededStatus) {
            if (trailer.isTrailerPage(request.url))
                web.runJavaScript(trailer.pageFitScript())
            trailer.pageLoaded(true)
        } else if (request.status === WebView.LoadFailedStatus && trailer.isTrailerPage(request.url)) {
            trailer.pageLoaded(false)
        }
    }
}
