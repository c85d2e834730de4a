#pragma once
// The trailer dialog's state: the video id taken from the trailer address,
// the catalog host's trailer page for it, and which navigations the web view
// may follow (only that page; any other goes to the system's browser).
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace velmora {

// The id of a trailer address: its `v` parameter whatever the host, else the
// first path segment of a short link; valid only as 11 of [A-Za-z0-9_-].
std::optional<QString> trailerVideoId(const QString& url);
// The https trailer page on the catalog host for a valid id.
QUrl trailerPageUrl(const QString& videoId);

// A loading change of the web view, numbered as Qt WebView's LoadStatus.
enum class TrailerLoad { Started = 0, Stopped = 1, Succeeded = 2, Failed = 3 };

// What the web view does with one loading change of an address.
struct TrailerLoadStep {
    bool stop = false; // the navigation is refused
    bool handOver = false; // the address goes to the system's browser
};

// One hand-over per navigation: a refused web address goes to the browser
// when its load starts; a start reported again before that load ended, and
// the end itself (the refused load ends as stopped or failed), hand over
// nothing. `refusing` carries the refused address whose load has not ended
// from one change to the next. Only the trailer page is followed; other
// schemes are refused without a hand-over.
TrailerLoadStep trailerLoadStep(TrailerLoad load, const QUrl& url, bool trailerPage, QUrl& refusing);

class TrailerDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY urlChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY urlChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener); // empty: the system's browser

    explicit TrailerDialogState(QObject* parent = nullptr);

    QString url() const { return url_; }
    void setUrl(const QString& url);
    bool valid() const { return id_.has_value(); }
    QUrl pageUrl() const { return id_ ? trailerPageUrl(*id_) : QUrl(); }
    bool ready() const { return ready_; }
    QString errorText() const;

    // The page finished loading, well or not.
    Q_INVOKABLE void pageLoaded(bool ok);
    // Starts the web engine on this (the GUI) thread before the first web view
    // is made; left to the view's own import it starts on a loader thread and
    // aborts the process. Once per process; true when the view may be made.
    Q_INVOKABLE bool prepareWebView();
    // Each loading change of the web view (`status` as Qt WebView's
    // LoadStatus); true when the view must stop that navigation. A refused web
    // address is handed to the system's browser once per navigation.
    Q_INVOKABLE bool loadingChanged(int status, const QUrl& url);
    // The trailer page itself.
    Q_INVOKABLE bool isTrailerPage(const QUrl& target) const;
    // What the page runs once loaded: no scroll bar of its own around the player.
    Q_INVOKABLE QString pageFitScript() const;

signals:
    void urlChanged();
    void stateChanged();

private:
    QString url_;
    std::optional<QString> id_;
    bool ready_ = false;
    bool failed_ = false;
    QUrl refusing_;
};

} // namespace velmora
