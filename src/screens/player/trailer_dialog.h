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
    // True when the web view may go there; any other web address is handed to
    // the system's browser and refused. Called once per navigation, when it starts.
    Q_INVOKABLE bool follows(const QUrl& target);
    // The trailer page itself; no side effect (for the end of a load, whose
    // refused navigation was handed over when it started).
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
};

} // namespace velmora
