/*
 * Turns one film or series, together with the continue-watching list, into what its page shows and
 * opens. The free functions derive the play button, titles and player arguments from plain
 * records; ItemDetailState calls them on loaded_ and entry_, the two values its actions depend on.
 * The watches set up in started() fill these: the detail and the list can arrive in either order,
 * so both callbacks work out entry_ again. The trailer and removal calls run as detached
 * coroutines that may outlive the page, so they test a QPointer before touching its members.
 */
#include "screens/catalog/item_detail_screen.h"

#include "api/http/url_encoding.h"
#include "api/media_catalog_client.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/user_action.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QPointer>
#include <QtDebug>

#include <exception>
#include <stdexcept>

namespace velmora {

std::optional<ContinueWatchingItem> continueWatchingEntryFor(
    const QList<ContinueWatchingItem>& list, const QString& itemId)
{
    for (const ContinueWatchingItem& entry : list) {
        if (entry.id == itemId)
            return entry;
    }
    return std::nullopt;
}

QList<EpisodeInfo> allEpisodes(const ItemDetail& detail)
{
    QList<EpisodeInfo> episodes;
    for (const SeasonInfo& season : detail.seasons)
        episodes.append(season.episodes);
    return episodes;
}

// Gives none also when the entry names an episode that is in no season of the detail;
// playButtonFor() then offers no button for the series.
std::optional<EpisodeInfo> resumeEpisode(
    const ItemDetail& detail, const std::optional<ContinueWatchingItem>& entry)
{
    if (!entry || !entry->episodeId)
        return std::nullopt;
    for (const SeasonInfo& season : detail.seasons) {
        for (const EpisodeInfo& episode : season.episodes) {
            if (episode.id == *entry->episodeId)
                return episode;
        }
    }
    return std::nullopt;
}

// Without an entry only a film with a stream can be watched; a series never gets Watch here, even
// with a stream of its own. With an entry a series needs its episode to be found, while a film is
// offered Resume at once.
PlayButton playButtonFor(const ItemDetail& detail, const std::optional<ContinueWatchingItem>& entry)
{
    if (!entry)
        return !detail.isSeries() && detail.streamUrl ? PlayButton::Watch : PlayButton::None;
    if (!detail.isSeries())
        return PlayButton::Resume;
    return resumeEpisode(detail, entry) ? PlayButton::Resume : PlayButton::None;
}

std::optional<PlayerRouteArgs> watchRequest(const ItemDetail& detail)
{
    if (!detail.streamUrl)
        return std::nullopt;
    PlayerRouteArgs args;
    args.title = detail.title;
    args.streamUrl = *detail.streamUrl;
    args.mediaItemId = detail.id;
    args.cast = detail.cast;
    return args;
}

// For the title "Série", the code "S01E02" and the name " Nom " the tail becomes "S01E02 Nom" and
// the result "Série — S01E02 Nom". Without a title the tail stands alone, and without a tail the
// title does.
QString episodePlaybackTitle(const QString& seriesTitle, const EpisodeInfo& episode)
{
    const QString name = episode.name.value_or(QString()).trimmed();
    QString tail = episode.code();
    if (!name.isEmpty())
        tail += u' ' + name;
    // An empty code would leave the tail starting with the space added before the name.
    tail = tail.trimmed();
    const QString head = seriesTitle.trimmed();
    if (head.isEmpty())
        return tail;
    if (tail.isEmpty())
        return head;
    return head + QStringLiteral(" — ") + tail;
}

std::optional<PlayerRouteArgs> resumeRequest(
    const ItemDetail& detail, const std::optional<ContinueWatchingItem>& entry)
{
    if (!entry)
        return std::nullopt;
    const auto position = static_cast<int>(entry->positionSeconds);
    if (!detail.isSeries() && detail.streamUrl) {
        std::optional<PlayerRouteArgs> args = watchRequest(detail);
        // The stream was checked just above, so watchRequest() can't have returned none here.
        args->startPositionSeconds = position;
        return args;
    }
    const std::optional<EpisodeInfo> episode = resumeEpisode(detail, entry);
    if (!episode)
        return std::nullopt;
    const QList<EpisodeInfo> episodes = allEpisodes(detail);
    PlayerRouteArgs args;
    args.title = episodePlaybackTitle(detail.title, *episode);
    args.streamUrl = episode->streamUrl;
    args.episodeId = episode->id;
    args.episodeList = episodes;
    // The index counts through the joined list of all seasons, not within one season: after a
    // first season of 10 episodes, the third of the second season has index 12. The search finds a
    // match because resumeEpisode() took the episode from these same seasons, and both stop at the
    // first equal id.
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        if (episodes.at(i).id == episode->id) {
            args.episodeIndex = static_cast<int>(i);
            break;
        }
    }
    args.seriesId = detail.id;
    args.seriesTitle = detail.title;
    args.cast = detail.cast;
    args.startPositionSeconds = position;
    return args;
}

QString episodeCountLabel(qint64 count)
{
    return QStringLiteral("%1 épisode%2").arg(count).arg(count >= 2 ? QStringLiteral("s") : QString());
}

QString voteAverageLabel(double average)
{
    // One decimal, with a dot whatever the locale: 8 gives "8.0".
    return QString::number(average, 'f', 1);
}

ItemDetailState::ItemDetailState(QObject* parent)
    : ScreenState(parent)
{ }

// Set the id before the page starts: started() builds its provider from the id it finds then, and
// a change made here only signals, without watching another item.
void ItemDetailState::setItemId(const QString& id)
{
    if (id == itemId_)
        return;
    itemId_ = id;
    emit itemIdChanged();
}

void ItemDetailState::started()
{
    watch(itemDetailProvider(itemId_), [this](const AsyncValue<ItemDetail>& value) {
        detail_.show(value);
        // A reload may still carry the earlier data while it loads, or after it failed; only
        // settled data counts as fresh.
        const bool fresh = value.hasData() && !value.isLoading() && !value.hasError();
        // A value without data leaves loaded_ alone, so the page keeps its last content through a
        // reload or an error.
        if (value.hasData()) {
            loaded_ = value.data();
            showRows();
        }
        entry_ = loaded_ ? continueWatchingEntryFor(continueWatching_, loaded_->id) : std::nullopt;
        emit pageChanged();
        // A finished load asks for the trailer; a redraw never does.
        if (fresh && detailWasLoading_)
            askTrailer();
        // Starts out true, so the first fresh value asks for the trailer and sets this to false;
        // further fresh values then ask nothing. Loading or an error sets it to true again, and
        // the next fresh value asks once more.
        detailWasLoading_ = value.isLoading() || !fresh;
    });
    watch(continueWatchingProvider, [this](const AsyncValue<QList<ContinueWatchingItem>>& value) {
        continueWatching_ = value.dataOr({});
        entry_ = loaded_ ? continueWatchingEntryFor(continueWatching_, loaded_->id) : std::nullopt;
        emit pageChanged();
    });
    watch(currentUserProvider, [this](const std::optional<DecodedToken>& user) {
        admin_ = user && user->isAdmin();
        emit pageChanged();
    });
}

void ItemDetailState::askTrailer()
{
    const auto client = container()->read(clientProvider);
    const std::optional<Profile> profile = container()->read(selectedProfileProvider);
    const std::optional<QString> profileId = profile ? std::optional<QString>(profile->id) : std::nullopt;
    const auto ticket = trailerRequest_.next();
    // Everything the coroutine needs goes in as parameters, which are copied into its frame. The
    // lambda object itself is gone once this statement ends, so captures would dangle after the
    // first suspension.
    startDetached(
        [](std::shared_ptr<MediaCatalogClient> client, QString id, std::optional<QString> profileId,
            LatestRequest::Ticket ticket, QPointer<ItemDetailState> self) -> QCoro::Task<> {
            // Never fails: no trailer is none.
            const std::optional<QString> url = co_await client->getTrailerUrl(id, profileId);
            // The page may have been destroyed during the wait, so self is tested before its
            // member is read. An answer overtaken by a newer request is dropped, and an equal
            // address sends no signal.
            if (!self || !ticket.isLatest() || url == self->trailerUrl_)
                co_return;
            self->trailerUrl_ = url;
            emit self->trailerUrlChanged();
        }(client, itemId_, profileId, ticket, this),
        lcUi());
}

PlayButton ItemDetailState::playButton() const
{
    return loaded_ ? playButtonFor(*loaded_, entry_) : PlayButton::None;
}

QString ItemDetailState::playButtonName() const
{
    switch (playButton()) {
    case PlayButton::Watch:
        return QStringLiteral("watch");
    case PlayButton::Resume:
        return QStringLiteral("resume");
    case PlayButton::None:
        break;
    }
    return {};
}

// Needs loaded_ to be set: it is dereferenced without a test, and the caller assigns it just
// before.
void ItemDetailState::showRows()
{
    seasons_.setRecords(loaded_->seasons);
    cast_.setRecords(loaded_->cast);
    suggestions_.setRecords(loaded_->suggestions);
    const bool saga = loaded_->saga && loaded_->saga->movies.size() >= 2;
    sagaMovies_.setRecords(saga ? loaded_->saga->movies : QList<SagaMovie>());
}

// Given for any saga, even one with a single film, for which showRows() leaves the film row empty.
QString ItemDetailState::sagaName() const
{
    return loaded_ && loaded_->saga ? loaded_->saga->name : QString();
}

QString ItemDetailState::voteLabel() const
{
    // An average of zero or below counts as no rating and gives an empty label.
    if (!loaded_ || !loaded_->voteAverage || *loaded_->voteAverage <= 0)
        return {};
    return voteAverageLabel(*loaded_->voteAverage);
}

// Asks playButton() again instead of taking the choice from the caller, so the request follows the
// same rule as the button shown. When no arguments come out, nothing opens.
void ItemDetailState::play()
{
    if (!loaded_)
        return;
    std::optional<PlayerRouteArgs> args;
    if (playButton() == PlayButton::Watch)
        args = watchRequest(*loaded_);
    else if (playButton() == PlayButton::Resume)
        args = resumeRequest(*loaded_, entry_);
    if (args)
        navigation().push(QStringLiteral("/player"), QVariant::fromValue(*args));
}

void ItemDetailState::removeFromContinueWatching()
{
    if (removing_ || !entry_ || !loaded_ || !container())
        return;
    const std::optional<Profile> profile = container()->read(selectedProfileProvider);
    if (!profile)
        return;
    // Set only after the last early return, since from here on the coroutine is what clears it.
    // Until then a second call does nothing.
    removing_ = true;
    const auto client = container()->read(clientProvider);
    // An episode entry is removed by its episode, a film's by the item.
    const std::optional<QString> episodeId = entry_->episodeId;
    // Exactly one of the two ids is filled: an entry with an episode id sends that and no item id,
    // any other sends the item's.
    const std::optional<QString> mediaItemId = episodeId ? std::nullopt : std::optional<QString>(loaded_->id);
    startDetached(
        [](std::shared_ptr<MediaCatalogClient> client, ProviderContainer* providers, QString profileId,
            std::optional<QString> episodeId, std::optional<QString> mediaItemId,
            QPointer<ItemDetailState> self) -> QCoro::Task<> {
            bool ok = true;
            try {
                co_await client->removeFromContinueWatching(profileId, episodeId, mediaItemId);
            } catch (const std::exception& e) {
                qCDebug(lcUi) << "continue-watching removal failed:" << e.what();
                ok = false;
            }
            // Comes before the test of self so that the list reloads even when the page has closed
            // meanwhile. That reload also updates entry_ through the watch; it isn't cleared here.
            if (ok)
                providers->invalidate(continueWatchingProvider);
            if (!self)
                co_return;
            // Cleared on failure too, so the user can try again.
            self->removing_ = false;
            postSnackBar(self,
                ok ? QStringLiteral("Retiré de Continuer à regarder.")
                   : QStringLiteral("Impossible de retirer ce titre pour le moment."),
                {.replacesCurrent = true});
        }(client, container(), profile->id, episodeId, mediaItemId, this),
        lcUi());
}

void ItemDetailState::openSeason(int index)
{
    // The index is a row of seasons_, which showRows() fills from this same list in the same
    // order.
    if (!loaded_ || index < 0 || index >= loaded_->seasons.size())
        return;
    SeasonRouteArgs args;
    args.allSeasons = loaded_->seasons;
    args.cast = loaded_->cast;
    args.mediaItemId = loaded_->id;
    args.season = loaded_->seasons.at(index);
    args.seriesTitle = loaded_->title;
    navigation().push(QStringLiteral("/season"), QVariant::fromValue(args));
}

void ItemDetailState::openActor(const QString& name)
{
    if (!name.isEmpty())
        navigation().push(QStringLiteral("/actor"), QVariant::fromValue(name));
}

// An empty result means that the id can't be put in a path; both callers then stay on the page.
QString ItemDetailState::itemLocation(const QString& id)
{
    // The id travels as one path segment; the route decodes it back unchanged.
    try {
        return QStringLiteral("/item/") + http::pathSegment(id);
    } catch (const std::invalid_argument&) {
        qCWarning(lcUi) << "item without a usable id";
        return {};
    }
}

void ItemDetailState::openSuggestion(const QString& id)
{
    if (const QString location = itemLocation(id); !location.isEmpty())
        navigation().push(location);
}

// Replaces the page instead of pushing one, so going from film to film in a saga doesn't pile up
// pages to go back through.
void ItemDetailState::openSagaMovie(const QString& localId)
{
    if (const QString location = itemLocation(localId); !location.isEmpty())
        navigation().replace(location);
}

void ItemDetailState::back()
{
    // With no earlier page to return to, the start page opens instead.
    if (!navigation().back())
        navigation().go(QStringLiteral("/"));
}

void ItemDetailState::home()
{
    navigation().go(QStringLiteral("/"));
}

void ItemDetailState::retry()
{
    // Invalidates the provider that started() watches, so the new result arrives through that
    // watch. Before the page has a container there is nothing to reload.
    if (container())
        container()->invalidate(itemDetailProvider(itemId_));
}

} // namespace velmora
