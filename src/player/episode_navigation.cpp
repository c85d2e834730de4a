/*
 * Follows one PlayerState and adds what surrounds playback: chapters, the intro skip, the
 * next-episode card and moves between episodes. The session's signals drive it: opening loads the
 * chapters, each position updates the intro target and the card, and completion leads to the next
 * episode or back to a page. Episode changes pass through changeEpisode, which winds down the
 * session and replaces the player route, while changingEpisode_ admits one at a time. Coroutines
 * that go on after a wait copy alive_ and a guarded session pointer beforehand and check both
 * before touching a member.
 */
#include "player/episode_navigation.h"

#include "api/http/url_encoding.h"
#include "api/media_catalog_client.h"
#include "player/player_state.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/provider_container.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QtDebug>

#include <array>
#include <coroutine>

namespace velmora {

namespace {

// Waits before each engine attempt, counted from the end of the previous one: roughly 350, 1350
// and 3350 ms after the catalogue gave nothing.
constexpr std::array<int, 3> kChapterAttemptWaitsMs{350, 1000, 2000};

} // namespace

EpisodeNavigation::EpisodeNavigation(QObject* parent)
    : QObject(parent)
    , chapterModel_([](const player::Chapter& chapter) { return QString::number(chapter.startMs); })
{ }

EpisodeNavigation::~EpisodeNavigation()
{
    *alive_ = false;
}

void EpisodeNavigation::setSession(PlayerState* session)
{
    if (session_ == session)
        return;
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    session_ = session;
    if (session_)
        follow();
    emit sessionChanged();
    emit episodesChanged();
}

void EpisodeNavigation::follow()
{
    PlayerState* s = session_;
    // The last connection clears alive_ although this object still exists, so a coroutine that is
    // waiting then stops at its next check.
    connections_ << connect(s, &PlayerState::playerArgsChanged, this, &EpisodeNavigation::episodesChanged)
                 << connect(s, &PlayerState::opened, this,
                        [this] { startDetached(loadChapters(), lcChapters()); })
                 << connect(s, &PlayerState::positionMoved, this, &EpisodeNavigation::checkPosition)
                 << connect(s, &PlayerState::playbackCompleted, this,
                        [this] { startDetached(onPlaybackCompleted(), lcPlayer()); })
                 << connect(s, &PlayerState::ended, this, [this] { *alive_ = false; });
}

void EpisodeNavigation::setChapters(QList<player::Chapter> chapters)
{
    // chooseChapter looks up the model's row in chapters_, so the two must hold the same list in
    // the same order.
    chapters_ = std::move(chapters);
    chapterModel_.setRecords(chapters_);
}

bool EpisodeNavigation::hasEpisodeList() const
{
    return session_ && session_->args().episodeList.has_value();
}

bool EpisodeNavigation::hasNext() const
{
    if (!session_)
        return false;
    const PlayerRouteArgs& args = session_->args();
    // With 10 episodes, index 8 has a next one and index 9 has none. Callers rely on true here to
    // dereference session_, the list and the index unchecked.
    return args.episodeList && args.episodeIndex && *args.episodeIndex < args.episodeList->size() - 1;
}

bool EpisodeNavigation::hasPrevious() const
{
    // A missing index counts as 0, the first episode.
    return session_ && session_->args().episodeList && session_->args().episodeIndex.value_or(0) > 0;
}

QString EpisodeNavigation::nextEpisodeLine() const
{
    if (!hasNext())
        return {};
    const PlayerRouteArgs& args = session_->args();
    const EpisodeInfo& next = (*args.episodeList)[*args.episodeIndex + 1];
    return player::nextEpisodeLine(next.code(), next.name);
}

QString EpisodeNavigation::nextEpisodeStill() const
{
    if (!hasNext())
        return {};
    const PlayerRouteArgs& args = session_->args();
    return (*args.episodeList)[*args.episodeIndex + 1].stillUrl.value_or(QString());
}

// Asks the catalogue first and settles for its chapters if there are any. An empty answer or an
// error leads to the engine's own list instead, tried a few times because it may not be there yet.
QCoro::Task<> EpisodeNavigation::loadChapters()
{
    if (!session_)
        co_return;
    const auto alive = alive_;
    const QPointer<PlayerState> session = session_;
    std::optional<QString> failure;
    try {
        const auto client = session->container()->read(clientProvider);
        if (!client)
            throw std::runtime_error("client du catalogue absent");
        const QList<PlaybackChapter> answer =
            co_await client->getPlaybackChapters(session->args().episodeId, session->args().mediaItemId);
        // alive is tested first: when it is false this object may be gone, and only the local
        // copies can still be used.
        if (!*alive || !session)
            co_return;
        if (!answer.isEmpty()) {
            QList<player::Chapter> list;
            for (const auto& chapter : answer)
                list.append({chapter.title, chapter.startMs});
            qCDebug(lcChapters).noquote() << QStringLiteral("API: %1 chapitre(s) chargé(s)").arg(list.size());
            setChapters(std::move(list));
            co_return;
        }
        qCDebug(lcChapters) << "API vide, tentative mpv différée";
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        qCDebug(lcChapters).noquote() << "API indisponible: " + *failure;

    for (const int wait : kChapterAttemptWaitsMs) {
        co_await platform::Sleep(wait);
        if (!*alive || !session)
            co_return;
        if (!session->engine())
            continue;
        try {
            QList<player::Chapter> list = player::parseEngineChapters(session->engine()->chapterListText());
            if (list.isEmpty())
                continue;
            qCDebug(lcChapters).noquote() << QStringLiteral("mpv: %1 chapitre(s) chargé(s)").arg(list.size());
            setChapters(std::move(list));
            co_return;
        } catch (const std::exception& e) {
            qCDebug(lcChapters).noquote() << "mpv tentative échouée: " + QString::fromUtf8(e.what());
        }
    }
    qCDebug(lcChapters) << "aucun chapitre exploitable";
}

void EpisodeNavigation::checkPosition(qint64 positionMs)
{
    if (!session_)
        return;
    const auto target = player::introTargetAt(chapters_, positionMs, session_->args().episodeId.has_value());
    if (target != introSkipTarget_) {
        introSkipTarget_ = target;
        emit introTargetChanged();
    }
    // Without a next episode there is no card to update, and the end is left to the
    // playbackCompleted signal.
    if (!hasNext() || !session_->engine())
        return;
    const qint64 duration = session_->engine()->durationMs();
    // The claim is asked for only once the end is reached, as && stops before it otherwise; if it
    // is refused, the card is still updated below.
    if (player::endReachedAt(positionMs, duration) && session_->claimCompletion()) {
        startDetached(onPlaybackCompleted(), lcPlayer());
        return;
    }
    const bool show = player::nextEpisodeCardAt(positionMs, duration, session_->isClosing());
    if (show != showNextEpisodeCard_) {
        showNextEpisodeCard_ = show;
        emit nextCardChanged();
    }
}

QCoro::Task<> EpisodeNavigation::onPlaybackCompleted()
{
    if (!session_ || session_->isClosing() || session_->isDisposed())
        co_return;
    if (hasNext()) {
        co_await goToEpisode(*session_->args().episodeIndex + 1);
        co_return;
    }
    const auto alive = alive_;
    const QPointer<PlayerState> session = session_;
    // Copied, because the session may vanish while endPlayback runs.
    const PlayerRouteArgs args = session->args();
    const bool shown = co_await session->endPlayback();
    if (!*alive || !session || !shown)
        co_return;
    Navigation& nav = session->navigation();
    // An episode returns to its series and anything else to its own item; with neither id the
    // player is just popped.
    const auto id = args.seriesId ? args.seriesId : args.mediaItemId;
    if (id) {
        session->container()->invalidate(itemDetailProvider(*id));
        // Back to the item's page wherever it lies below (its data just
        // refreshed; a season page may lie over it), instead of a second copy.
        const QString page = QStringLiteral("/item/") + http::pathSegment(*id);
        if (!nav.popTo(page))
            nav.replace(page);
    } else {
        nav.pop();
    }
}

QCoro::Task<> EpisodeNavigation::goToEpisode(int index, bool manualSkip)
{
    if (!session_ || session_->isDisposed() || session_->isClosing())
        co_return;
    const auto& list = session_->args().episodeList;
    if (!list || index < 0 || index >= list->size())
        co_return;
    // One change at a time: a second press, the card and the end of the
    // episode may all ask while the first change still reports and stops.
    if (changingEpisode_)
        co_return;
    // Set before the first wait so that later requests see it. It is cleared only if the
    // navigation refuses the new player, and stays set once that player takes over.
    changingEpisode_ = true;
    co_await changeEpisode(index, manualSkip);
}

QCoro::Task<> EpisodeNavigation::changeEpisode(int index, bool manualSkip)
{
    const auto alive = alive_;
    const QPointer<PlayerState> session = session_;
    const PlayerRouteArgs args = session->args();
    const EpisodeInfo episode = (*args.episodeList)[index];
    session->stopReports();
    ProviderContainer* c = session->container();
    // A manual skip takes the episode off Continue Watching in place of reporting its progress; a
    // failure is logged and the change goes on.
    if (manualSkip) {
        const auto profile = c->read(selectedProfileProvider);
        if (profile && args.episodeId) {
            std::optional<QString> failure;
            try {
                const auto client = c->read(clientProvider);
                if (!client)
                    throw std::runtime_error("client du catalogue absent");
                co_await client->removeFromContinueWatching(profile->id, args.episodeId);
                qCDebug(lcManualSkip).noquote()
                    << "épisode retiré de Continuer à regarder: " + *args.episodeId;
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            if (failure)
                qCDebug(lcManualSkip).noquote() << "suppression impossible: " + *failure;
        }
    } else {
        co_await session->reportProgress();
    }
    if (!*alive || !session)
        co_return;
    // The old session hands over before the route is replaced; a false answer abandons the change.
    const bool shown = co_await session->handOver();
    if (!*alive || !session || !shown)
        co_return;
    // The list, the series fields and the cast carry over so that the next player can offer its
    // own neighbours; mediaItemId is not passed on.
    PlayerRouteArgs next;
    next.title = player::episodeTitle(args.seriesTitle, episode.code(), episode.name);
    next.streamUrl = episode.streamUrl;
    next.episodeId = episode.id;
    next.episodeIndex = index;
    next.episodeList = args.episodeList;
    next.seriesTitle = args.seriesTitle;
    next.seriesId = args.seriesId;
    next.cast = args.cast;
    if (!session->navigation().replace(QStringLiteral("/player"), QVariant::fromValue(next)))
        changingEpisode_ = false;
}

// Takes the flag itself and calls changeEpisode directly, since goToEpisode would return as soon
// as it saw the flag set. It passes false because the removal has already been tried here, so the
// progress is reported there.
QCoro::Task<> EpisodeNavigation::skipToNextEpisode()
{
    if (!hasNext() || changingEpisode_ || session_->isClosing() || session_->isDisposed())
        co_return;
    changingEpisode_ = true;
    const auto alive = alive_;
    const QPointer<PlayerState> session = session_;
    const PlayerRouteArgs args = session->args();
    ProviderContainer* c = session->container();
    const auto profile = c->read(selectedProfileProvider);
    if (profile && args.episodeId) {
        try {
            if (const auto client = c->read(clientProvider))
                co_await client->removeFromContinueWatching(profile->id, args.episodeId);
        } catch (...) {
            // the card's change goes on without it
        }
    }
    if (!*alive || !session)
        co_return;
    // The player may have begun to close while the removal was under way.
    if (!session->isClosing())
        co_await changeEpisode(*args.episodeIndex + 1, false);
}

void EpisodeNavigation::skipIntro()
{
    if (!introSkipTarget_ || !session_)
        return;
    session_->seekNow(*introSkipTarget_);
    // Cleared at once, so the offer disappears without waiting for the next position.
    introSkipTarget_.reset();
    emit introTargetChanged();
}

void EpisodeNavigation::previousEpisode()
{
    // From index 3 this asks for 2; true marks the move as a manual skip.
    if (hasPrevious())
        startDetached(goToEpisode(session_->args().episodeIndex.value_or(0) - 1, true), lcPlayer());
}

void EpisodeNavigation::nextEpisode()
{
    if (hasNext())
        startDetached(goToEpisode(*session_->args().episodeIndex + 1, true), lcPlayer());
}

void EpisodeNavigation::openNextEpisode()
{
    startDetached(skipToNextEpisode(), lcPlayer());
}

void EpisodeNavigation::chooseChapter(int row)
{
    // A row outside the list, -1 included, is ignored.
    if (session_ && row >= 0 && row < chapters_.size())
        session_->seekNow(chapters_[row].startMs);
}

} // namespace velmora
