/*
 * Keeps the stack of pages and changes it by location. push, go and replace share navigate(),
 * which follows redirects, matches the route and checks the extra before show() alters the stack
 * and emits the signals. pop and popTo shorten the stack directly, then call refresh() to put the
 * uncovered page through the redirect. A refresh asked while a navigation runs is held back until
 * that navigation ends.
 */
#include "shell/router.h"

#include "shell/router_args.h"
#include "utils/log.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace velmora {
namespace {

// "/profiles?manage=1" gives "/profiles" and "manage=1"; without a "?" the query is empty.
std::pair<QString, QString> splitLocation(const QString& location)
{
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return {location, QString()};
    return {location.left(mark), location.mid(mark + 1)};
}

// Compares the exact stored type, with no conversion, so an empty extra fails for every kind but
// None. None accepts whatever it is given.
bool extraFits(RouteExtra kind, const QVariant& extra)
{
    switch (kind) {
    case RouteExtra::None:
        return true;
    case RouteExtra::Library:
        return extra.metaType() == QMetaType::fromType<LibraryRouteArgs>();
    case RouteExtra::ActorName:
        return extra.metaType() == QMetaType::fromType<QString>();
    case RouteExtra::Season:
        return extra.metaType() == QMetaType::fromType<SeasonRouteArgs>();
    case RouteExtra::Upcoming:
        return extra.metaType() == QMetaType::fromType<UpcomingRelease>();
    case RouteExtra::Player:
        return extra.metaType() == QMetaType::fromType<PlayerRouteArgs>();
    }
    return false;
}

} // namespace

QVariantMap RoutePage::toVariant() const
{
    const QString screen = route ? route->screen : QString();
    const QString file = QStringLiteral(":/Velmora/") + screen;
    // The same resource has two spellings: QFile wants ":/Velmora/screens/home/HomeScreen.qml",
    // QML wants "qrc:/Velmora/screens/home/HomeScreen.qml". A screen missing from the resources
    // gives an empty source.
    const bool built = !screen.isEmpty() && QFile::exists(file);
    QVariantMap args;
    if (route && route->args)
        args = route->args(RouteInputs{params, query, extra});
    return {
        {QStringLiteral("key"), key},
        {QStringLiteral("location"), location},
        {QStringLiteral("path"), path},
        {QStringLiteral("query"), query},
        {QStringLiteral("screen"), QFileInfo(screen).baseName()},
        {QStringLiteral("matched"), route != nullptr},
        {QStringLiteral("params"), params},
        {QStringLiteral("source"), built ? QStringLiteral("qrc") + file : QString()},
        {QStringLiteral("args"), args},
        {QStringLiteral("animated"), route ? route->animated : true},
    };
}

Router::Router(Sources sources, QObject* parent)
    : QObject(parent)
    , sources_(std::move(sources))
{
    // The defaults must be in place before go() below, which already calls all three through
    // resolve(). The default snapshot has a Loading token, which velmora::redirect answers with
    // the splash.
    if (!sources_.session)
        sources_.session = [] { return SessionSnapshot{}; };
    if (!sources_.clock)
        sources_.clock = &platform::Clock::instance();
    if (!sources_.redirect)
        sources_.redirect = &velmora::redirect;

    // Nothing can be connected to this router's signals yet, so whoever shows the pages has to
    // read this first one from pageList().
    go(kInitialLocation);
    // Ticks end the splash once its time is up, even when no provider changes.
    retryTimer_ = sources_.clock->startTimer(kRetryIntervalMs, true, [this] { onRetryTick(); });
}

QString Router::location() const
{
    return pages_.isEmpty() ? QString() : pages_.last().location;
}

QVariantList Router::pageList() const
{
    QVariantList list;
    for (const RoutePage& page : pages_)
        list << page.toVariant();
    return list;
}

bool Router::push(const QString& location, const QVariant& extra)
{
    return navigate(Kind::Push, location, extra);
}

bool Router::go(const QString& location, const QVariant& extra)
{
    return navigate(Kind::Go, location, extra);
}

bool Router::replace(const QString& location, const QVariant& extra)
{
    return navigate(Kind::Replace, location, extra);
}

bool Router::pop()
{
    if (pages_.size() < 2)
        return false;
    // The page leaves the stack before the signals, so handlers already see the new depth and
    // location.
    const RoutePage removed = pages_.takeLast();
    emit pagePopped(removed.toVariant());
    emit locationChanged();
    refresh(); // the page below must still be allowed
    return true;
}

bool Router::back()
{
    if (pages_.size() < 2)
        return false;
    if (backGate_ && !backGate_->admitsBack()) {
        qCDebug(lcRouter, "retour ignoré : changement de page en cours");
        return true;
    }
    return pop();
}

void Router::setBackGate(PressGate* gate)
{
    backGate_ = gate;
}

bool Router::popTo(const QString& path)
{
    // Starts just below the top and goes down, so the top itself never counts: with paths A, B, A,
    // popTo(A) ends on the first A. With fewer than two pages the loop does not run.
    for (qsizetype i = pages_.size() - 2; i >= 0; --i) {
        if (pages_[i].path != path)
            continue;
        // A single page to remove is an ordinary pop, announced by pagePopped rather than
        // pagesPopped.
        if (i == pages_.size() - 2)
            return pop();
        const RoutePage removed = pages_.last();
        pages_.resize(i + 1);
        emit pagesPopped(int(pages_.size()), removed.toVariant());
        emit locationChanged();
        refresh(); // the page shown again must still be allowed
        return true;
    }
    return false;
}

void Router::refresh()
{
    // Requests made during a navigation, from a source or a signal handler, merge into one refresh
    // that navigate() runs at its end.
    if (navigating_) {
        refreshPending_ = true;
        return;
    }
    const QString current = location();
    const std::optional<QString> resolved = resolve(current);
    // A refused or unchanged result leaves the stack alone. Otherwise Go drops the pages below as
    // well, and the new page gets no extra.
    if (resolved && *resolved != current)
        navigate(Kind::Go, *resolved, {});
}

void Router::onRetryTick()
{
    // Fifteen ticks of 300 ms cover 4500 ms; the eleventh, at about 3300 ms, is the first past the
    // 3200 ms splash minimum. After the last tick, only refresh() calls from outside re-run the
    // redirect.
    ++retryTicks_;
    refresh();
    if (retryTicks_ >= kRetryTicks)
        retryTimer_.cancel();
}

// Runs the redirect again on each target until one stays, and returns that location with its
// query, or nullopt when the chain is too long.
std::optional<QString> Router::resolve(const QString& location)
{
    QString current = location;
    for (int redirects = 0;; ++redirects) {
        const auto [path, query] = splitLocation(current);
        const qint64 now = sources_.clock->elapsedMs();
        // Set once, by the constructor's go(), so elapsed time counts from there for all later
        // redirects.
        if (!firstRedirectMs_)
            firstRedirectMs_ = now;
        const RedirectDecision decision =
            sources_.redirect(RedirectInputs{sources_.session(), path, query, now - *firstRedirectMs_});
        if (decision.stay || decision.location == path)
            return current;
        // Five redirects have been followed by now; a sixth is refused, which also ends a loop
        // between two locations.
        if (redirects == kRedirectLimit) {
            qCWarning(lcRouter, "trop de redirections, navigation refusée");
            return std::nullopt;
        }
        current = decision.location;
    }
}

bool Router::navigate(Kind kind, const QString& location, const QVariant& extra)
{
    navigating_ = true;
    const std::optional<QString> resolved = resolve(location);
    bool accepted = resolved.has_value();
    if (accepted) {
        const bool redirected = *resolved != location;
        RoutePage page;
        page.location = *resolved;
        std::tie(page.path, page.query) = splitLocation(page.location);
        // An unmatched path still becomes a page, with a null route and "matched" false, rather
        // than a refusal.
        if (const std::optional<RouteMatch> match = matchRoute(page.path)) {
            page.route = match->route;
            page.params = match->params;
        }
        // The extra was meant for the requested route, so a redirect drops it. A target whose
        // route needs one is then refused just below.
        if (!redirected)
            page.extra = extra;
        if (page.route && !extraFits(page.route->extra, page.extra)) {
            qCWarning(lcRouter, "la route %s attend une autre valeur", qPrintable(page.route->pattern));
            accepted = false;
        } else if (redirected && page.location == this->location()) {
            // Sent back where it already is: nothing changes.
        } else {
            // Keys start at 1 and are taken only by pages that are shown, so 0 can stand for no
            // page.
            page.key = nextKey_++;
            // A redirected push or replace becomes a Go: pushing a page that leads to "/login"
            // leaves "/login" alone on the stack.
            show(redirected ? Kind::Go : kind, std::move(page));
        }
    }
    navigating_ = false;
    // The flag must be cleared first, or refresh() would only postpone itself again.
    if (refreshPending_) {
        refreshPending_ = false;
        refresh();
    }
    return accepted;
}

// The map is built before the page is moved into the stack. Push and Replace on an empty stack
// fall through to the reset.
void Router::show(Kind kind, RoutePage page)
{
    const QVariantMap shown = page.toVariant();
    if (kind == Kind::Replace && !pages_.isEmpty()) {
        pages_.last() = std::move(page);
        emit pageReplaced(shown);
    } else if (kind == Kind::Push && !pages_.isEmpty()) {
        pages_.append(std::move(page));
        emit pagePushed(shown);
    } else {
        pages_ = {std::move(page)};
        emit stackReset(shown);
    }
    emit locationChanged();
}

} // namespace velmora
