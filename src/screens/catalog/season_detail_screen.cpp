/*
 * Holds the state behind a season's page and its episode rows. The page starts from the seasons
 * passed in its route and swaps them for the live item detail while that is available; each change
 * goes through rebuild, which derives the shown season, the row records and the series-wide
 * episode list. Playing a row combines those with the resume positions to open the player. The
 * rows keep their own favorite flag and renamed title, so these survive without a reload of the
 * page. The route arguments must be set before started, which takes the detail's id from them.
 */
#include "screens/catalog/season_detail_screen.h"

#include "api/http/friendly_error.h"
#include "api/media_catalog_client.h"
#include "screens/catalog/admin_tools.h"
#include "screens/catalog/item_detail_actions.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "utils/log.h"

#include <QtDebug>

#include <exception>

namespace velmora {

namespace {

// A row's message takes the place of the one showing.
constexpr SnackBarStyle kRowMessage{.replacesCurrent = true};
const QString kDash = QStringLiteral(" — ");

// An override wins even when it is empty, and the result is unset only if neither name exists.
std::optional<QString> shownName(const EpisodeInfo& episode, const std::optional<QString>& nameOverride)
{
    if (nameOverride)
        return nameOverride;
    return episode.name;
}

// QML's undefined arrives as an invalid variant and its null as a null one; both mean "no
// override" here, while other values are turned into text.
std::optional<QString> optionalText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

// Live detail wins even if its season list is empty. shownSeason then falls back to the route's
// season, so the page still has something to show.
QList<SeasonInfo> seasonsInUse(const ItemDetail* live, const QList<SeasonInfo>& fromRoute)
{
    return live ? live->seasons : fromRoute;
}

// Matched by season number, not position, since the live list may be ordered or filled differently
// from the route's. Returned by value, so it doesn't depend on the list passed in.
SeasonInfo shownSeason(const QList<SeasonInfo>& seasons, const SeasonInfo& fromRoute)
{
    for (const SeasonInfo& season : seasons) {
        if (season.seasonNumber == fromRoute.seasonNumber)
            return season;
    }
    return fromRoute;
}

// Keeps the order of the seasons and of the episodes within them. With seasons of 3 and 2
// episodes, the second season's first episode lands at index 3.
QList<EpisodeInfo> flattenEpisodes(const QList<SeasonInfo>& seasons)
{
    QList<EpisodeInfo> all;
    for (const SeasonInfo& season : seasons)
        all.append(season.episodes);
    return all;
}

std::optional<int> episodeIndexOf(const QList<EpisodeInfo>& episodes, const QString& episodeId)
{
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        if (episodes[i].id == episodeId)
            return int(i);
    }
    return std::nullopt;
}

// The first entry for the episode wins, and entries without an episode id are skipped. A stored
// position of 0 is returned as 0, which differs from the unset result for an episode with no
// entry.
std::optional<int> resumePositionOf(const QList<ContinueWatchingItem>& entries, const QString& episodeId)
{
    for (const ContinueWatchingItem& entry : entries) {
        if (entry.episodeId && *entry.episodeId == episodeId)
            return int(entry.positionSeconds);
    }
    return std::nullopt;
}

// An empty address counts as missing, so it falls through to the season's poster instead of being
// returned.
std::optional<QString> episodeThumbnailUrl(const EpisodeInfo& episode, const SeasonInfo& season)
{
    if (episode.stillUrl && !episode.stillUrl->isEmpty())
        return episode.stillUrl;
    if (season.posterUrl && !season.posterUrl->isEmpty())
        return season.posterUrl;
    return std::nullopt;
}

QString episodeLineText(const EpisodeInfo& episode, const std::optional<QString>& nameOverride)
{
    const std::optional<QString> name = shownName(episode, nameOverride);
    if (!name || name->isEmpty())
        return episode.code();
    return episode.code() + kDash + *name;
}

// episodeIndex points into the whole series list, not the season's rows: row 0 of a second season
// that follows 3 episodes gets index 3. It stays unset if the list doesn't contain the episode.
PlayerRouteArgs episodePlayRequest(const SeriesContext& series, const EpisodeInfo& episode,
    const std::optional<QString>& nameOverride, std::optional<int> startPositionSeconds)
{
    PlayerRouteArgs args;
    args.title = series.seriesTitle + kDash + episode.code() + QLatin1Char(' ') +
        shownName(episode, nameOverride).value_or(QString());
    args.streamUrl = episode.streamUrl;
    args.episodeId = episode.id;
    args.episodeList = series.allEpisodes;
    args.episodeIndex = episodeIndexOf(series.allEpisodes, episode.id);
    args.seriesId = series.seriesId;
    args.seriesTitle = series.seriesTitle;
    args.cast = series.cast;
    args.startPositionSeconds = startPositionSeconds;
    return args;
}

SeasonDetailState::SeasonDetailState(QObject* parent)
    : ScreenState(parent)
    , episodes_([](const EpisodeInfo& episode) { return episode.id; })
{
    // Passes the action's signal on as the page's own, so observers of the page learn when a match
    // starts or ends.
    connect(&applyMatch_, &UserAction::busyChanged, this, &SeasonDetailState::busyChanged);
}

void SeasonDetailState::setSeasonArgs(const QVariant& args)
{
    args_ = args.value<SeasonRouteArgs>();
    rebuild();
}

QString SeasonDetailState::title() const
{
    return args_.seriesTitle + kDash + shown_.label();
}

void SeasonDetailState::started()
{
    // Without a signed-in user the optional is empty and admin_ becomes false, so signing out also
    // withdraws the administrator state.
    watch(currentUserProvider, [this](const std::optional<DecodedToken>& user) {
        admin_ = user && user->isAdmin();
        emit changed();
    });
    watch(itemDetailProvider(args_.mediaItemId), [this](const AsyncValue<ItemDetail>& value) {
        // Loading or failed: the route's seasons stand in.
        if (value.kind() == AsyncValue<ItemDetail>::Kind::Data)
            live_ = value.data();
        else
            live_.reset();
        rebuild();
    });
    // No changed signal is emitted, because the positions are read only when play is called. While
    // loading or after a failure the list is empty, and an episode then opens without a start
    // position.
    watch(continueWatchingProvider, [this](const AsyncValue<QList<ContinueWatchingItem>>& value) {
        continueWatching_ = value.kind() == AsyncValue<QList<ContinueWatchingItem>>::Kind::Data
            ? value.data()
            : QList<ContinueWatchingItem>();
    });
}

// shown_ and allEpisodes_ come from the same season list, so a played row can be found in the
// series list. Observers are told last, once all the parts agree.
void SeasonDetailState::rebuild()
{
    const QList<SeasonInfo> seasons = seasonsInUse(live_ ? &*live_ : nullptr, args_.allSeasons);
    shown_ = shownSeason(seasons, args_.season);
    allEpisodes_ = flattenEpisodes(seasons);
    episodes_.setRecords(shown_.episodes);
    // The rows count as loaded from the start, because the route's seasons are enough to show
    // while the live detail is still on its way.
    ViewStatus loaded;
    loaded.loaded = true;
    episodes_.setStatus(loaded);
    emit changed();
}

// The row index comes from the view and is checked against the current records, which a rebuild
// may have shortened. A renamed title is kept by the row and not in these records, so it has to be
// passed in.
void SeasonDetailState::play(int row, const QVariant& nameOverride)
{
    if (row < 0 || row >= episodes_.count())
        return;
    const EpisodeInfo episode = episodes_.at(row);
    const std::optional<QString> name = optionalText(nameOverride);
    const SeriesContext series{args_.mediaItemId, args_.seriesTitle, args_.cast, allEpisodes_};
    navigation().push(QStringLiteral("/player"),
        QVariant::fromValue(
            episodePlayRequest(series, episode, name, resumePositionOf(continueWatching_, episode.id))));
}

QString SeasonDetailState::thumbnailUrl(const QVariant& record) const
{
    if (!record.canConvert<EpisodeInfo>())
        return {};
    return episodeThumbnailUrl(record.value<EpisodeInfo>(), shown_).value_or(QString());
}

QString SeasonDetailState::lineText(const QVariant& record, const QVariant& nameOverride) const
{
    if (!record.canConvert<EpisodeInfo>())
        return {};
    return episodeLineText(record.value<EpisodeInfo>(), optionalText(nameOverride));
}

// The match is applied to the whole series through the route's media id, not to a season.
void SeasonDetailState::applyMatch(const QVariant& candidate)
{
    if (applyMatch_.busy() || !container() || !candidate.canConvert<TmdbCandidate>())
        return;
    const auto client = container()->read(clientProvider);
    // The container and id are captured on their own so that always can invalidate the detail
    // without using the page. If the page is still watching, the new detail comes back through the
    // watch in started and triggers rebuild.
    ProviderContainer* providers = container();
    const QString id = args_.mediaItemId;
    // Back from this page only while it is the one shown: a late answer
    // never pops a page opened over it meanwhile.
    applyMatch_.run(
        [client, id, match = candidate.value<TmdbCandidate>()] { return client->applyItemMatch(id, match); },
        {.always = [providers, id] { providers->invalidate(itemDetailProvider(id)); },
            .shown = [this] { navigation().pop(); },
            .failed =
                [this](const std::exception_ptr& error) {
                    qCDebug(lcUi) << "apply match failed:" << friendlyErrorMessage(error);
                    postSnackBar(this, QStringLiteral("Échec de l'application."));
                },
            .successText = quotedTitle(args_.seriesTitle) + QStringLiteral(" mis à jour.")});
}

EpisodeRowState::EpisodeRowState(QObject* parent)
    : ScreenState(parent)
{
    connect(&change_, &UserAction::busyChanged, this, &EpisodeRowState::changed);
}

void EpisodeRowState::setEpisodeId(const QString& id)
{
    if (id == episodeId_)
        return;
    episodeId_ = id;
    emit inputsChanged();
}

// Later calls still update initialFavorite_. With the row's flag already true, a call with false
// changes only that initial value.
void EpisodeRowState::setInitialFavorite(bool favorite)
{
    initialFavorite_ = favorite;
    // The row keeps its own flag once it has one.
    if (!favorite_)
        favorite_ = favorite;
    emit inputsChanged();
    emit changed();
}

void EpisodeRowState::setInitialName(const QString& name)
{
    initialName_ = name;
    emit inputsChanged();
    emit changed();
}

void EpisodeRowState::toggleFavorite()
{
    if (!container())
        return;
    // The value before the request is captured, so the callback sets the opposite of what was
    // asked about, whatever else happens meanwhile.
    const bool wasFavorite = isFavorite();
    // The velmora:: prefix is required, as the member of the same name hides the free function
    // inside this class.
    velmora::toggleFavorite(change_, *container(), episodeId_, wasFavorite,
        &MediaCatalogClient::addEpisodeFavorite, &MediaCatalogClient::removeEpisodeFavorite,
        [this, wasFavorite] {
            favorite_ = !wasFavorite;
            emit changed();
        });
}

// Blank text is ignored, so a name can't be cleared this way. change_ is shared with
// toggleFavorite, so a rename is also dropped while a favorite change is running.
void EpisodeRowState::rename(const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty() || change_.busy() || !container())
        return;
    const auto client = container()->read(clientProvider);
    // The id is copied at this point, so a later setEpisodeId can't redirect the request. The
    // row's title changes only once the server has accepted the name; a failure leaves the old one
    // in place.
    change_.run([client, episodeId = episodeId_, name] { return client->editEpisodeName(episodeId, name); },
        {.shown =
                [this, name] {
                    nameOverride_ = name;
                    emit changed();
                },
            .failed =
                [this](const std::exception_ptr& error) {
                    qCDebug(lcUi) << "episode rename failed:" << friendlyErrorMessage(error);
                    postSnackBar(this, QStringLiteral("Échec de l'enregistrement."), kRowMessage);
                }});
}

} // namespace velmora
