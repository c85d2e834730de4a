/*
 * Drives the list of series with missing episodes, the lists of ignored seasons and episodes, and
 * the sheet where one series' gaps are ignored or rescanned. Loading the list starts a refresh
 * loop when the server still has series pending; the loop asks for batches until none remains,
 * then hands the panel a fresh list. Unignoring a row and ignoring an episode or season each use
 * one shared path, configured by a small record of functions. The sheet works on its own copy of
 * the series and reports changes through seriesUpdated, in the form applyUpdated takes to replace
 * or remove a row.
 */
#include "screens/admin/admin_tracked_series_panel.h"

#include "api/http/url_encoding.h"
#include "api/media_catalog_client.h"
#include "models/admin_upcoming_models.h"
#include "platform/clock.h"
#include "screens/admin/admin_console.h"
#include "state/app_state.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QQmlEngine>

#include <functional>

namespace velmora {

namespace {

// French keeps the singular for 0 as well as 1, so the "s" starts at 2.
QString plural(qint64 count)
{
    return count >= 2 ? QStringLiteral("s") : QString();
}

// Pads on the left with a zero to two characters: 7 gives "07", 12 stays "12".
QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString writtenDate(const QDate& date)
{
    return twoDigits(date.day()) + QLatin1Char('/') + twoDigits(date.month()) + QLatin1Char('/') +
        QString::number(date.year());
}

// Narrows the catalog client to the two calls the refresh loop needs. It shares ownership of the
// client, which therefore lives as long as a loop still holds this source.
class ClientSource : public TrackedSeriesSource {
public:
    explicit ClientSource(std::shared_ptr<MediaCatalogClient> client)
        : client_(std::move(client))
    { }
    QCoro::Task<TrackedSeriesPage> load() override { return client_->getTrackedSeries(); }
    QCoro::Task<BatchProgress> refresh() override { return client_->refreshTrackedSeries(); }

private:
    std::shared_ptr<MediaCatalogClient> client_;
};

} // namespace

// Words are used only from today to six days ahead; past days and later ones get the full date.
// With today at 10 March 2024, the 11th gives "Demain", the 16th "Dans 6 jours", and both the 9th
// and the 17th are written out, as in "17/03/2024".
QString nextEpisodeDateText(const QDateTime& airDate, const QDate& today)
{
    // Calendar days are compared, not elapsed hours: an episode at 00:30 tomorrow is "Demain" even
    // when it is 23:00 now.
    const QDate day = airDate.date();
    const qint64 days = today.daysTo(day);
    if (days == 0)
        return QStringLiteral("Aujourd'hui");
    if (days == 1)
        return QStringLiteral("Demain");
    if (days >= 2 && days <= 6)
        return QStringLiteral("Dans %1 jours").arg(days);
    return writtenDate(day);
}

QString missingBadgeText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" manquant") + plural(count);
}

QString missingCountText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" épisode") + plural(count) + QStringLiteral(" manquant") +
        plural(count);
}

// The noun follows the count: season 2 with 3 episodes gives "Saison 2 ignorée (3 épisodes).",
// with 1 it gives "(1 épisode)".
QString seasonIgnoredText(qint64 season, qint64 count)
{
    return QStringLiteral("Saison %1 ignorée (%2 épisode%3).").arg(season).arg(count).arg(plural(count));
}

QString rescanResultText(qint64 added)
{
    if (added <= 0)
        return QStringLiteral("Aucun nouvel épisode détecté sur le NAS.");
    return QString::number(added) + QStringLiteral(" épisode") + plural(added) + QStringLiteral(" détecté") +
        plural(added) + QStringLiteral(".");
}

QString ignoredSeasonLine(const IgnoredMissingSeason& season)
{
    const qint64 n = season.stillMissingCount;
    if (n <= 0)
        return season.label() + QStringLiteral(" · désormais complète");
    return season.label() + QStringLiteral(" · ") + QString::number(n) + QStringLiteral(" épisode") +
        plural(n) + QStringLiteral(" masqué") + plural(n);
}

QString ignoredEpisodeLine(const IgnoredMissingEpisode& episode)
{
    return episode.stillMissing ? episode.label() : episode.label() + QStringLiteral(" · désormais présent");
}

// Keeps the count and the list in step; applyUpdated decides on the count alone whether a series
// stays in the list.
TrackedSeriesItem withMissingEpisodes(const TrackedSeriesItem& series, QList<MissingEpisode> missing)
{
    TrackedSeriesItem updated = series;
    // The size must be read before the move on the next line empties the list.
    updated.missingEpisodesCount = missing.size();
    updated.missingEpisodes = std::move(missing);
    return updated;
}

std::shared_ptr<TrackedSeriesSource> trackedSeriesSource(std::shared_ptr<MediaCatalogClient> client)
{
    return std::make_shared<ClientSource>(std::move(client));
}

TrackedRefreshLoop::TrackedRefreshLoop(QObject* parent)
    : QObject(parent)
{ }

// One loop at a time: a start while one runs, or without a source, returns false and changes
// nothing. The remaining count is cleared so that progressText() shows its general wording until
// the first answer.
bool TrackedRefreshLoop::start(std::shared_ptr<TrackedSeriesSource> source)
{
    if (running_ || !source)
        return false;
    // Set before the coroutine is launched, since it may run straight away and a second start must
    // already be refused.
    running_ = true;
    remaining_.reset();
    emit progressChanged();
    startDetached(run(this, std::move(source)), lcUi());
    return true;
}

// Asks for one batch per turn and loads the full list once the count falls below 1. Answers of 5,
// 3 and 0 make three refreshes, then one load and the reloaded signal. A stall or an exception
// ends the loop without that signal, so the panel keeps the list it had.
QCoro::Task<void> TrackedRefreshLoop::run(
    QPointer<TrackedRefreshLoop> self, std::shared_ptr<TrackedSeriesSource> source)
{
    // Starting at 1 forces at least one refresh before the list can be loaded.
    qint64 left = 1;
    std::optional<qint64> lowest;
    int stalled = 0;
    try {
        while (self) {
            if (left < 1) {
                const TrackedSeriesPage page = co_await source->load();
                if (self)
                    emit self->reloaded(page.series);
                break;
            }
            const BatchProgress progress = co_await source->refresh();
            left = progress.remaining;
            // The loop object may have been destroyed during the wait, so nothing of it is touched
            // before this test.
            if (!self)
                break;
            self->remaining_ = left;
            emit self->progressChanged();
            // A server that never gets closer to the end would keep us asking forever.
            if (lowest && left >= *lowest) {
                // Progress is measured against the lowest count seen, not the previous answer.
                // After 5, answers of 7 and then 6 are two stalled turns although 6 is below 7;
                // only 4 or less resets the counter.
                if (++stalled >= stallLimit) {
                    qCWarning(lcUi) << "tracked-series refresh stalled at" << left;
                    break;
                }
            } else {
                stalled = 0;
                lowest = left;
            }
        }
    } catch (const std::exception& error) {
        qCWarning(lcUi) << "tracked-series refresh failed:" << error.what();
    }
    // Normal end, stall and exception all pass here, so a living loop can be started again after
    // any of them.
    if (self) {
        self->running_ = false;
        emit self->progressChanged();
    }
}

// The two lists are requested one after the other and shown only if both arrive. A failure of
// either leaves the previous lists in place and does not emit ignoredReady.
QCoro::Task<> TrackedSeriesPanelState::loadIgnored(QPointer<TrackedSeriesPanelState> page)
{
    const auto client = page->container()->read(clientProvider);
    QList<IgnoredMissingEpisode> episodes;
    QList<IgnoredMissingSeason> seasons;
    bool ok = false;
    try {
        episodes = co_await client->getIgnoredMissingEpisodes();
        seasons = co_await client->getIgnoredMissingSeasons();
        ok = true;
    } catch (const std::exception& error) {
        qCDebug(lcUi).noquote() << "[IGNORED-EPISODES-ERROR]" << error.what();
    }
    if (!page)
        co_return;
    if (!ok) {
        postSnackBar(page, QStringLiteral("Impossible de charger les épisodes ignorés."));
        co_return;
    }
    // Each list is held twice: the plain copy is what unignore() removes a row from, and the model
    // is what the rows are read from. They must change together, and both pairs are filled before
    // the signals go out.
    page->seasonList_ = seasons;
    page->episodeList_ = episodes;
    page->ignoredSeasons_.setRecords(seasons);
    page->ignoredEpisodes_.setRecords(episodes);
    emit page->ignoredChanged();
    emit page->ignoredReady();
}

// "Réafficher" on a season row or an episode row: the same path, told
// which list, which call and which words.
template <typename Row>
struct TrackedSeriesPanelState::Unignore {
    std::function<QCoro::Task<void>(const MediaCatalogClient&, const Row&)> send;
    // Pointers to members let one function work on either pair of lists. The list and the model
    // given here must belong together, because the model is refilled from the list.
    QList<Row> TrackedSeriesPanelState::*list;
    ListModelOf<Row> TrackedSeriesPanelState::*model;
    // The row's own action: seasons and episodes apart.
    std::function<QString(const Row&)> key;
    QString doneSuffix;
    QString failure;
};

// Sends the call for a copy of the row and edits the local lists only once it has succeeded. The
// client is captured by the call itself, so sending does not go back through the panel.
template <typename Row>
void TrackedSeriesPanelState::unignore(const Row& row, Unignore<Row> how)
{
    const auto client = container()->read(clientProvider);
    UserAction& action = unignores_.of(how.key(row));
    action.run([client, row, send = how.send] { return send(*client, row); },
        {.shown =
                [this, row, list = how.list, model = how.model, doneSuffix = how.doneSuffix] {
                    QList<Row>& rows = this->*list;
                    // Removal goes by equality, not by row index, because the list may have been
                    // changed or replaced while the call was in flight.
                    rows.removeAll(row);
                    (this->*model).setRecords(rows);
                    emit ignoredChanged();
                    // The row only leaves the ignored lists here; the tracked series, which may
                    // now miss it again, have to come from the server.
                    load();
                    postSnackBar(this, row.label() + doneSuffix);
                },
            .failureText = how.failure});
}

TrackedSeriesPanelState::Unignore<IgnoredMissingSeason> TrackedSeriesPanelState::seasonUnignore()
{
    return {[](const MediaCatalogClient& client, const IgnoredMissingSeason& season) {
                return client.unignoreMissingSeason(season.mediaItemId, season.seasonNumber);
            },
        &TrackedSeriesPanelState::seasonList_, &TrackedSeriesPanelState::ignoredSeasons_,
        [](const IgnoredMissingSeason& season) {
            // Season 3 of item "12" gives "season:12/3". The prefix keeps it from sharing an
            // action with an episode, and the item id from sharing one with season 3 of another
            // series.
            return QStringLiteral("season:") + season.mediaItemId + QLatin1Char('/') +
                QString::number(season.seasonNumber);
        },
        QStringLiteral(" réaffichée."), QStringLiteral("Impossible de réafficher cette saison.")};
}

TrackedSeriesPanelState::Unignore<IgnoredMissingEpisode> TrackedSeriesPanelState::episodeUnignore()
{
    return {[](const MediaCatalogClient& client, const IgnoredMissingEpisode& episode) {
                return client.unignoreMissingEpisode(
                    episode.mediaItemId, episode.seasonNumber, episode.episodeNumber);
            },
        &TrackedSeriesPanelState::episodeList_, &TrackedSeriesPanelState::ignoredEpisodes_,
        [](const IgnoredMissingEpisode& episode) {
            return QStringLiteral("episode:") + episode.mediaItemId + QLatin1Char('/') + episode.label();
        },
        QStringLiteral(" réaffiché."), QStringLiteral("Impossible de réafficher cet épisode.")};
}

// Ignoring one episode or a whole season: the call, then the sheet keeps
// the episodes the change leaves, and closes when none is left.
struct MissingEpisodesSheetState::Ignore {
    // The episode's or the season's own action.
    QString key;
    // The series id is passed in at send time, so the functions that build this record need not
    // know which series the sheet shows.
    std::function<QCoro::Task<void>(const MediaCatalogClient&, const QString& seriesId)> send;
    std::function<bool(const MissingEpisode&)> removes;
    // The count comes from the sheet's own list, not from the server's answer. The season message
    // uses it; the episode message ignores it.
    std::function<QString(qint64 removed)> done;
    QString failure;
};

// Splits the episodes after the server has accepted. With S1E1, S1E2 and S2E1 in the sheet,
// ignoring season 1 leaves one episode and reports two removed.
void MissingEpisodesSheetState::ignore(Ignore how)
{
    const auto client = container()->read(clientProvider);
    ignores_.of(how.key).run([client, id = series_.id, send = how.send] { return send(*client, id); },
        {.shown =
                [this, removes = how.removes, done = how.done] {
                    // The split starts from series_ as it is when the answer arrives, not as it
                    // was at the click, so an ignore that finished in between is not undone.
                    QList<MissingEpisode> left;
                    qint64 removed = 0;
                    for (const MissingEpisode& e : series_.missingEpisodes) {
                        if (removes(e))
                            ++removed;
                        else
                            left.append(e);
                    }
                    // Noted before the list is moved away on the next line.
                    const bool empty = left.isEmpty();
                    replace(withMissingEpisodes(series_, std::move(left)));
                    // The updated series is announced before the sheet asks to close, so listeners
                    // receive the final state first.
                    emit seriesUpdated(series());
                    postSnackBar(this, done(removed));
                    if (empty)
                        emit closeRequested();
                },
            .failureText = how.failure});
}

// The season, number and label are copied into the functions, which run after this call has
// returned and the episode's row may be gone.
MissingEpisodesSheetState::Ignore MissingEpisodesSheetState::episodeIgnore(const MissingEpisode& episode)
{
    const qint64 season = episode.seasonNumber;
    const qint64 number = episode.episodeNumber;
    const QString label = episode.label();
    return {QStringLiteral("episode:") + label,
        [season, number](const MediaCatalogClient& client, const QString& id) {
            return client.ignoreMissingEpisode(id, season, number);
        },
        [season, number](
            const MissingEpisode& e) { return e.seasonNumber == season && e.episodeNumber == number; },
        [label](qint64) { return label + QStringLiteral(" ignoré."); },
        QStringLiteral("Impossible d'ignorer cet épisode.")};
}

// Matches on the season number alone, so each missing episode of that season leaves the sheet at
// once.
MissingEpisodesSheetState::Ignore MissingEpisodesSheetState::seasonIgnore(qint64 season)
{
    return {QStringLiteral("season:") + QString::number(season),
        [season](const MediaCatalogClient& client, const QString& id) {
            return client.ignoreMissingSeason(id, season);
        },
        [season](const MissingEpisode& e) { return e.seasonNumber == season; },
        [season](qint64 removed) { return seasonIgnoredText(season, removed); },
        QStringLiteral("Impossible d'ignorer cette saison.")};
}

TrackedSeriesPanelState::TrackedSeriesPanelState(QObject* parent)
    : ScreenState(parent)
    , items_([](const TrackedSeriesItem& s) { return s.id; })
    , ignoredSeasons_([](const IgnoredMissingSeason& s) {
        return s.mediaItemId + QLatin1Char('/') + QString::number(s.seasonNumber);
    })
    , ignoredEpisodes_(
          [](const IgnoredMissingEpisode& e) { return e.mediaItemId + QLatin1Char('/') + e.label(); })
{
    connect(&loop_, &TrackedRefreshLoop::progressChanged, this, &TrackedSeriesPanelState::changed);
    // The loop's final list goes straight into the model without passing through load(), so its
    // pending count is not examined and cannot start another loop.
    connect(&loop_, &TrackedRefreshLoop::reloaded, this, [this](const QList<TrackedSeriesItem>& series) {
        setSeries(series);
        emit changed();
    });
}

void TrackedSeriesPanelState::started()
{
    load();
}

// The first call hands over the loader and its handlers. Once a list has arrived or is on its way,
// later calls, such as the one after an unignore, only ask for a reload.
void TrackedSeriesPanelState::load()
{
    if (!container())
        return;
    if (items_.arrived() || items_.running()) {
        items_.reload();
        return;
    }
    ProviderContainer* c = container();
    items_.load(
        [this, c](LatestRequest::Ticket ticket) -> QCoro::Task<QList<TrackedSeriesItem>> {
            // The same client serves this request and, if series are pending, the refresh loop. An
            // outdated answer starts no loop, and start() refuses a second one, so reloading
            // during a refresh is harmless to the one running.
            const auto client = c->read(clientProvider);
            const TrackedSeriesPage answer = co_await client->getTrackedSeries();
            // The refresh loop runs while the server still completes series.
            if (ticket.isLatest() && answer.pendingRefresh > 0)
                loop_.start(trackedSeriesSource(client));
            co_return answer.series;
        },
        {.failed =
                [this](const std::exception_ptr&) {
                    postSnackBar(this, QStringLiteral("Impossible de charger les séries en cours."));
                },
            .shown = [this](const QList<TrackedSeriesItem>&) { emit changed(); }});
}

void TrackedSeriesPanelState::showIgnored()
{
    if (container())
        startDetached(loadIgnored(this), lcUi());
}

// The row comes from QML and may be stale after the list has shrunk, hence the range test before
// the record is read.
void TrackedSeriesPanelState::unignoreSeason(int row)
{
    if (container() && row >= 0 && row < ignoredSeasons_.count())
        unignore(seasonAt(row), seasonUnignore());
}

void TrackedSeriesPanelState::unignoreEpisode(int row)
{
    if (container() && row >= 0 && row < ignoredEpisodes_.count())
        unignore(episodeAt(row), episodeUnignore());
}

QString TrackedSeriesPanelState::progressText() const
{
    const auto remaining = loop_.remaining();
    return remaining ? QString::number(*remaining) + QStringLiteral(" restantes…")
                     : QStringLiteral("Actualisation…");
}

QString TrackedSeriesPanelState::emptyText() const
{
    return refreshing()
        ? QStringLiteral("Vérification en cours, ça peut prendre quelques minutes sur un gros catalogue…")
        : QStringLiteral("Aucun épisode manquant détecté pour le moment — tu es à jour.");
}

// Parts without a value are left out together with their separator, while the status always has
// one: a series with only the year 2019 gives "2019 · Statut TMDB inconnu".
QString TrackedSeriesPanelState::detailLine(const QVariant& value) const
{
    const auto series = value.value<TrackedSeriesItem>();
    QStringList parts;
    if (series.year)
        parts << QString::number(*series.year);
    parts << series.tmdbStatus.value_or(QStringLiteral("Statut TMDB inconnu"));
    if (series.nextEpisodeLabel)
        parts << *series.nextEpisodeLabel;
    return parts.join(QStringLiteral(" · "));
}

QString TrackedSeriesPanelState::nextDateText(const QVariant& value) const
{
    // Read from the record itself: a date passed through QML comes back in
    // local time, which can change the day the server wrote.
    const auto series = value.value<TrackedSeriesItem>();
    if (!series.nextEpisodeAirDate)
        return {};
    return nextEpisodeDateText(*series.nextEpisodeAirDate, platform::localNow().date());
}

// Rebuilds the list in its present order. With A, B and C shown, an update of B with episodes left
// replaces it in place, and one with a count of 0 leaves A and C. An id that is not in the list is
// not added.
void TrackedSeriesPanelState::applyUpdated(const QVariant& value)
{
    const auto updated = value.value<TrackedSeriesItem>();
    QList<TrackedSeriesItem> next;
    for (const TrackedSeriesItem& s : items_.model().records()) {
        if (s.id != updated.id)
            next.append(s);
        else if (updated.missingEpisodesCount > 0)
            next.append(updated);
    }
    setSeries(next);
    emit changed();
}

// Does not emit changed() itself; both callers do so afterwards.
void TrackedSeriesPanelState::setSeries(const QList<TrackedSeriesItem>& series)
{
    items_.model().setRecords(series);
}

MissingEpisodesSheetState::MissingEpisodesSheetState(QObject* parent)
    : ScreenState(parent)
    , episodes_([](const MissingEpisode& e) { return e.label(); })
{
    connect(&rescan_, &UserAction::busyChanged, this, &MissingEpisodesSheetState::changed);
}

void MissingEpisodesSheetState::setSeries(const QVariant& value)
{
    // Taken once; later changes come from this sheet's own answers.
    if (seriesSet_ || !value.canConvert<TrackedSeriesItem>())
        return;
    seriesSet_ = true;
    replace(value.value<TrackedSeriesItem>());
}

// Both the series and its rows are in place before changed() goes out, so a binding that rereads
// them does not see one new and one old.
void MissingEpisodesSheetState::replace(const TrackedSeriesItem& series)
{
    series_ = series;
    episodes_.setRecords(series.missingEpisodes);
    emit changed();
}

QString MissingEpisodesSheetState::airDateText(const QVariant& record) const
{
    if (!record.canConvert<MissingEpisode>())
        return {};
    return writtenDate(record.value<MissingEpisode>().airDate.date());
}

void MissingEpisodesSheetState::ignoreEpisode(int row)
{
    if (container() && row >= 0 && row < episodes_.count())
        ignore(episodeIgnore(episodes_.at(row)));
}

void MissingEpisodesSheetState::ignoreSeason(qint64 season)
{
    if (container())
        ignore(seasonIgnore(season));
}

namespace {

// What the two calls of a rescan bring back together, so that the sheet is updated once, at the
// end.
struct Rescan {
    qint64 added = 0;
    // The series as the tracked list now holds it; none when it left the list.
    std::optional<TrackedSeriesItem> series;
};

} // namespace

// Runs two requests in sequence: the rescan, of which only the number of added episodes is used,
// then the tracked list, searched for this series. Episodes found may shorten its gaps or remove
// it from that list altogether.
void MissingEpisodesSheetState::rescan()
{
    if (!container())
        return;
    const auto client = container()->read(clientProvider);
    rescan_.run(
        [client, id = series_.id,
            sheet = QPointer<MissingEpisodesSheetState>(this)]() -> QCoro::Task<Rescan> {
            Rescan result;
            result.added = (co_await client->rescanSeriesEpisodes(id)).episodesAdded;
            // A sheet closed meanwhile asks nothing more.
            if (!sheet)
                co_return result;
            const TrackedSeriesPage page = co_await client->getTrackedSeries();
            for (const TrackedSeriesItem& s : page.series) {
                if (s.id == id) {
                    result.series = s;
                    break;
                }
            }
            co_return result;
        },
        {.shown =
                [this](const Rescan& result) {
                    if (result.series) {
                        replace(*result.series);
                        emit seriesUpdated(series());
                    } else {
                        // The series is no longer tracked, so it is announced with an empty list
                        // and a count of 0, which applyUpdated takes as a removal. The sheet's own
                        // copy stays unchanged while it closes.
                        emit seriesUpdated(QVariant::fromValue(withMissingEpisodes(series_, {})));
                    }
                    postSnackBar(this, rescanResultText(result.added));
                    if (!result.series)
                        emit closeRequested();
                },
            .failureText = QStringLiteral("Échec de l'actualisation.")});
}

// Covers both kinds of request this sheet sends; another kind of action added to it would have to
// be dropped here too.
void MissingEpisodesSheetState::drop()
{
    ignores_.drop();
    rescan_.drop();
}

void MissingEpisodesSheetState::openSeries()
{
    if (!container())
        return;
    // Copied before closeRequested goes out, so that the route does not depend on what its
    // handlers do to the sheet's series.
    const QString id = series_.id;
    emit closeRequested();
    navigation().push(QStringLiteral("/item/") + http::pathSegment(id));
}

} // namespace velmora
