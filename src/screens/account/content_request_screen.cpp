/*
 * Searches the portal's catalog and sends requests for titles found there. A search fills
 * results_, and each row's state comes from resultTrailing(), which combines the portal's answer
 * with the requests made from this screen. request() applies the same rule before sending, then
 * records the title in requestedHere_ and emits changed() so that the row can be shown anew. A
 * watch on the portal token separately tells whether the page is connected.
 */
#include "screens/account/content_request_screen.h"

#include "api/account_portal_client.h"
#include "api/http/friendly_error.h"
#include "api/http/http_error.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QQmlEngine>

namespace velmora {

namespace {

// The portal's answer to a title this account already asked for.
bool alreadyRequestedAnswer(const std::exception_ptr& error)
{
    // An exception_ptr can't be inspected directly, so it is rethrown to reach its type; it must
    // not be null. Only an HTTP 409 counts, and any other exception gives false.
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpException& e) {
        return e.statusCode() == 409;
    } catch (...) { }
    return false;
}

} // namespace

ResultTrailing resultTrailing(const ContentSearchResult& result, bool requestedHere)
{
    // Availability is tested first: a title that is both available and already requested shows as
    // available.
    if (result.isAvailable())
        return ResultTrailing::Available;
    if (result.alreadyRequested || requestedHere)
        return ResultTrailing::Requested;
    return ResultTrailing::RequestButton;
}

QString resultSubtitle(const ContentSearchResult& result)
{
    // Any type other than "MOVIE" is labelled as a series. A movie with the year 1999 gives "Film
    // · 1999", and without a year just "Film".
    QString line = result.type == QLatin1String("MOVIE") ? QStringLiteral("Film") : QStringLiteral("Série");
    if (result.year)
        line += QStringLiteral(" · ") + QString::number(*result.year);
    return line;
}

QString resultEpisodesLine(const ContentSearchResult& result)
{
    // The line needs both counts; a partial title without them shows none.
    if (!result.isPartial() || !result.episodesAvailable || !result.episodesTotal)
        return {};
    return QStringLiteral("%1/%2 épisodes disponibles")
        .arg(*result.episodesAvailable)
        .arg(*result.episodesTotal);
}

ContentRequestState::ContentRequestState(QObject* parent)
    : ScreenState(parent)
    , results_(
          [](const ContentSearchResult& r) { return r.type + QLatin1Char(':') + QString::number(r.tmdbId); })
{
    // A request starting or ending changes what the rows show, so its busy state is passed on as
    // changed().
    connect(&requests_, &RecordActions::busyChanged, this, &ContentRequestState::changed);
}

QString ContentRequestState::notConnectedText() const
{
    return QStringLiteral("Cette fonctionnalité n'a pas pu se connecter au portail. Déconnecte-toi et "
                          "reconnecte-toi pour réessayer.");
}

void ContentRequestState::started()
{
    watch(portalTokenProvider, [this](const AsyncValue<std::optional<QString>>& token) {
        // Read (or failed to read) and holding nothing; while the first read runs the page waits.
        const bool read =
            token.kind() != AsyncValue<std::optional<QString>>::Kind::Loading || token.hasData();
        // A token kept during a reload still counts as read. A failed read without data gives read
        // and none both true, hence not connected; a first load gives read false, so nothing is
        // reported yet.
        const bool none = !token.hasData() || !token.data().has_value();
        const bool notConnected = read && none;
        if (notConnected == notConnected_)
            return;
        notConnected_ = notConnected;
        emit changed();
    });
}

void ContentRequestState::search(const QString& text)
{
    ++searchCounter_;
    const QString trimmed = text.trimmed();
    // The length is taken after trimming: " a " counts as one character and empties the list
    // instead of asking the portal.
    if (trimmed.size() < 2) {
        results_.clear();
        return;
    }
    ProviderContainer* c = container();
    if (!c)
        return;
    // The trimmed text is captured by value because the call runs later, after the portal token
    // has been read.
    results_.load(c, accountPortalClientProvider,
        [trimmed](AccountPortalClient& client) { return client.searchContent(trimmed); },
        {.before = [c] { return portalTokenRead(*c); },
            .failureText = QStringLiteral("Impossible d'effectuer la recherche pour le moment.")});
}

void ContentRequestState::request(int row)
{
    // The row number comes from the caller and may no longer match the list, so it is checked
    // against the current count.
    if (!container() || row < 0 || row >= results_.model().count())
        return;
    // A copy, since the callbacks below run later, when a new search may have replaced the rows.
    const ContentSearchResult result = results_.model().at(row);
    // Only a row that still offers the button may send, which stops a second request once the
    // title is in requestedHere_.
    if (resultTrailing(result, requestedHere_.contains(result.tmdbId)) != ResultTrailing::RequestButton)
        return;
    const auto client = container()->read(accountPortalClientProvider);
    // Same form as the key of results_, type then id, so each title has its own action.
    const QString key = result.type + QLatin1Char(':') + QString::number(result.tmdbId);
    requests_.of(key).run([client, result] { return client->requestContent(result); },
        {.shown =
                [this, id = result.tmdbId] {
                    requestedHere_.insert(id);
                    emit changed();
                },
            .failed =
                [this, id = result.tmdbId](const std::exception_ptr& error) {
                    // Asked before (elsewhere, or by an answer lost on the
                    // way): the row says so, and no retry fails the same way.
                    if (alreadyRequestedAnswer(error)) {
                        // A 409 is handled like a success: the row turns to "requested" and no
                        // error message appears.
                        requestedHere_.insert(id);
                        emit changed();
                        return;
                    }
                    qCWarning(lcUi).noquote()
                        << "demande de contenu en échec :" << friendlyErrorMessage(error);
                    postSnackBar(this, QStringLiteral("Échec de la demande, réessaie."));
                }});
}

QString ContentRequestState::trailing(const ContentSearchResult& result) const
{
    switch (resultTrailing(result, requestedHere_.contains(result.tmdbId))) {
    case ResultTrailing::Available:
        return QStringLiteral("available");
    case ResultTrailing::Requested:
        return QStringLiteral("requested");
    case ResultTrailing::RequestButton:
        break;
    }
    // Reached by the RequestButton case, which leaves the switch with break.
    return QStringLiteral("request");
}

void ContentRequestState::openMine()
{
    navigation().push(QStringLiteral("/content-request/mine"));
}

void ContentRequestState::back()
{
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

} // namespace velmora
