/*
 * Derives a video id from the trailer address, builds the page that plays it and judges each
 * loading change reported to it. setUrl stores the id on which valid, pageUrl and errorText
 * depend. loadingChanged compares the reported address with pageUrl, lets trailerLoadStep decide
 * on stopping and handing over, and records the outcome through pageLoaded. refusing_ links one
 * loading change to the next, while ready_ and failed_ keep the first outcome until another
 * address is set.
 */
#include "screens/player/trailer_dialog.h"

#include "api/server_addresses.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrlQuery>

namespace velmora {

namespace {

constexpr auto kShortLinkHost = "youtu.be";

// One opener for the whole process, created on first use, so replacing it also affects dialogs
// that already exist.
TrailerDialogState::UrlOpener& urlOpener()
{
    static TrailerDialogState::UrlOpener opener;
    return opener;
}

} // namespace

std::optional<QString> trailerVideoId(const QString& url)
{
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (!parsed.isValid())
        return std::nullopt;
    QString id;
    const QUrlQuery query(parsed);
    // The parameter wins even on a short link, and an empty one does not fall back to the path: it
    // fails the pattern below.
    if (query.hasQueryItem(QStringLiteral("v"))) {
        id = query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
    } else if (parsed.host().compare(QLatin1String(kShortLinkHost), Qt::CaseInsensitive) == 0) {
        // Skipping empty parts drops the one before the leading slash: "/abc/x" gives "abc" and
        // "x".
        const QStringList segments = parsed.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
        if (segments.isEmpty())
            return std::nullopt;
        id = segments.first();
    } else {
        return std::nullopt;
    }
    // Tested after decoding. trailerPageUrl joins the id to its query unescaped, so characters
    // such as & or # have to be turned away here.
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9_-]{11}$"));
    if (!pattern.match(id).hasMatch())
        return std::nullopt;
    return id;
}

QUrl trailerPageUrl(const QString& videoId)
{
    QUrl page(catalogBaseUrl());
    page.setScheme(QStringLiteral("https"));
    page.setPath(QStringLiteral("/trailer-player"));
    page.setQuery(QStringLiteral("v=") + videoId);
    page.setFragment(QString());
    page.setUserInfo(QString());
    return page;
}

TrailerLoadStep trailerLoadStep(TrailerLoad load, const QUrl& url, bool trailerPage, QUrl& refusing)
{
    if (load != TrailerLoad::Started) {
        // The refused load's end (its stop is reported as stopped or failed).
        if (url == refusing)
            refusing.clear();
        return {};
    }
    if (trailerPage) {
        // A new start of the trailer page forgets the refused address, so a later navigation to it
        // is handed over again.
        refusing.clear();
        return {};
    }
    const bool web = url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    // The same refused load reported as started again before its end.
    const bool again = web && url == refusing;
    // Must follow the comparison above; stored earlier, the address would equal itself, every
    // start would pass for a repeat and nothing would be handed over.
    if (web)
        refusing = url;
    return {true, web && !again};
}

void TrailerDialogState::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

TrailerDialogState::TrailerDialogState(QObject* parent)
    : QObject(parent)
{ }

bool TrailerDialogState::prepareWebView()
{
    // The program initialised the web view before its application object;
    // the engine itself starts with the first trailer and reads its flags
    // then.
    static const bool prepared = [] {
        // The trailer starts by itself, sound included: the web engine's
        // default would wait for a click inside the page first.
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        // A policy already present in the variable is kept, and other flags are preserved.
        // Trimming removes the leading space when the variable was empty.
        if (!flags.contains("--autoplay-policy"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                (flags + " --autoplay-policy=no-user-gesture-required").trimmed());
        return true;
    }();
    return prepared;
}

void TrailerDialogState::setUrl(const QString& url)
{
    if (url == url_)
        return;
    url_ = url;
    id_ = trailerVideoId(url);
    // Reopens the wait, since pageLoaded accepts an outcome only while both flags are false.
    ready_ = false;
    failed_ = false;
    emit urlChanged();
    emit stateChanged();
}

QString TrailerDialogState::errorText() const
{
    if (!id_)
        return QStringLiteral("Bande-annonce invalide.");
    if (failed_)
        return QStringLiteral(
            "Impossible de charger la bande-annonce. Verifiez WebView2 et votre connexion.");
    return {};
}

void TrailerDialogState::pageLoaded(bool ok)
{
    // The first outcome stands: a failure reported after success does not bring up the error text.
    if (ready_ || failed_)
        return;
    (ok ? ready_ : failed_) = true;
    emit stateChanged();
}

bool TrailerDialogState::isTrailerPage(const QUrl& target) const
{
    // Query and fragment are not compared, so the page may change them and still be followed.
    // Without a valid id there is no page, and nothing matches.
    const QUrl page = pageUrl();
    return !page.isEmpty() && target.scheme() == page.scheme() && target.host() == page.host() &&
        target.port() == page.port() && target.path() == page.path();
}

QString TrailerDialogState::pageFitScript() const
{
    return QStringLiteral("document.documentElement.style.overflow = 'hidden';"
                          "if (document.body) document.body.style.overflow = 'hidden';");
}

bool TrailerDialogState::loadingChanged(int status, const QUrl& url)
{
    // The range is tested before the cast, so the enum only receives values it names.
    if (status < int(TrailerLoad::Started) || status > int(TrailerLoad::Failed))
        return false;
    const auto load = TrailerLoad(status);
    // Without a page to follow, each start is stopped and no address is handed over.
    if (pageUrl().isEmpty())
        return load == TrailerLoad::Started;
    const bool page = isTrailerPage(url);
    const TrailerLoadStep step = trailerLoadStep(load, url, page, refusing_);
    if (step.handOver) {
        if (urlOpener())
            urlOpener()(url);
        else
            QDesktopServices::openUrl(url);
    }
    // Success counts for whichever address reports it, but failure only for the trailer page: a
    // refused navigation may also end as failed and must not show the error text.
    if (load == TrailerLoad::Succeeded || (page && load == TrailerLoad::Failed))
        pageLoaded(load == TrailerLoad::Succeeded);
    return step.stop;
}

} // namespace velmora
