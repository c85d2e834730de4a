// The player's features over its session: chapters and skip-intro, the next
// episode and the end of playback, the controls overlay and the menus.
#include "api/http/url_encoding.h"
#include "api/media_catalog_client.h"
#include "platform/system_volume.h"
#include "platform/window_manager.h"
#include "player/player_rules.h"
#include "player/player_state.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/navigation.h"
#include "state/provider_container.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

#include <array>
#include <coroutine>
#include <exception>

namespace velmora {

namespace {

// Suspends the awaiting coroutine for ms_ milliseconds and resumes it from the clock's timer
// callback. Other code runs during the wait, so a caller must check again that its player still
// exists before it touches a member.
class Sleep {
public:
    explicit Sleep(int ms)
        : ms_(ms)
    { }
    // Never ready at once, so even a wait of 0 ms goes through the timer.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // The timer handle is kept in the awaiter, which lives in the waiting coroutine's frame
        // until the wait is over.
        timer_ = platform::Clock::instance().startTimer(ms_, false, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept { }

private:
    int ms_;
    platform::TimerHandle timer_;
};

// Waits before each try at the engine's chapter list. They add up: the tries come about 350, 1350
// and 3350 ms after the catalog gave nothing.
constexpr std::array<int, 3> kChapterAttemptWaitsMs{350, 1000, 2000};

// One menu row. A menu sends back only the row's index, so rows must keep the order of the list
// they were built from.
QVariantMap row(const QString& label, bool checked)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("checked"), checked}};
}

} // namespace

// ---- chapters, skip-intro, next episode, completion ----

QVariantList PlayerState::chapterList() const
{
    QVariantList list;
    for (const auto& chapter : chapters_)
        list << QVariantMap{
            {QStringLiteral("title"), chapter.title}, {QStringLiteral("startMs"), chapter.startMs}};
    return list;
}

bool PlayerState::hasNext() const
{
    // Needs both a list and a known index. In a list of 3, index 1 has a next episode (1 < 2) and
    // index 2 has none.
    return args_.episodeList && args_.episodeIndex && *args_.episodeIndex < args_.episodeList->size() - 1;
}

bool PlayerState::hasPrevious() const
{
    // A missing index counts as 0, the first episode, so it has no previous one.
    return args_.episodeList && args_.episodeIndex.value_or(0) > 0;
}

QString PlayerState::nextEpisodeLine() const
{
    // This check is also what makes the two dereferences and the + 1 below valid.
    if (!hasNext())
        return {};
    const EpisodeInfo& next = (*args_.episodeList)[*args_.episodeIndex + 1];
    return player::nextEpisodeLine(next.code(), next.name);
}

QString PlayerState::nextEpisodeStill() const
{
    if (!hasNext())
        return {};
    return (*args_.episodeList)[*args_.episodeIndex + 1].stillUrl.value_or(QString());
}

// Asks the catalog for chapters first, then falls back on the engine's own list with a few delayed
// tries. The first source that gives a non-empty list fills chapters_ and ends the search; when
// all fail, chapters_ is left as it was.
QCoro::Task<> PlayerState::loadChapters()
{
    // A copy of the shared flag, held by the coroutine itself: it can still be read after a wait
    // even if the player is gone. Each co_await here is followed by this check before a member is
    // used.
    const auto alive = alive_;
    // Carries the error text out of the handler. C++ does not allow co_await inside a catch block,
    // so the fallback with its waits has to run after it.
    std::optional<QString> failure;
    try {
        const auto client = container()->read(clientProvider);
        if (!client)
            throw std::runtime_error("client du catalogue absent");
        const QList<PlaybackChapter> answer =
            co_await client->getPlaybackChapters(args_.episodeId, args_.mediaItemId);
        if (!*alive)
            co_return;
        if (!answer.isEmpty()) {
            QList<player::Chapter> list;
            for (const auto& chapter : answer)
                list.append({chapter.title, chapter.startMs});
            chapters_ = list;
            qCDebug(lcChapters).noquote() << QStringLiteral("API: %1 chapitre(s) chargé(s)").arg(list.size());
            emit chaptersChanged();
            co_return;
        }
        // An empty answer is not an error, but it leads to the same fallback as a failed request.
        qCDebug(lcChapters) << "API vide, tentative mpv différée";
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure)
        qCDebug(lcChapters).noquote() << "API indisponible: " + *failure;

    for (const int wait : kChapterAttemptWaitsMs) {
        co_await Sleep(wait);
        if (!*alive)
            co_return;
        // Without an engine this try is spent, and the loop goes on to the next, longer wait.
        if (!engine_)
            continue;
        try {
            const QList<player::Chapter> list = player::parseEngineChapters(engine_->chapterListText());
            if (list.isEmpty())
                continue;
            qCDebug(lcChapters).noquote() << QStringLiteral("mpv: %1 chapitre(s) chargé(s)").arg(list.size());
            chapters_ = list;
            emit chaptersChanged();
            co_return;
        } catch (const std::exception& e) {
            // A list that can't be read costs only this try; the remaining waits still run.
            qCDebug(lcChapters).noquote() << "mpv tentative échouée: " + QString::fromUtf8(e.what());
        }
    }
    qCDebug(lcChapters) << "aucun chapitre exploitable";
}

// Works out from one position what the overlay offers: the intro skip, the next-episode card, or
// the move to the next episode at the end. Signals go out only when a value changes, so repeated
// positions do not wake the view for nothing.
void PlayerState::checkPosition(qint64 positionMs)
{
    const auto target = player::introTargetAt(chapters_, positionMs, args_.episodeId.has_value());
    if (target != introSkipTarget_) {
        introSkipTarget_ = target;
        emit introTargetChanged();
    }
    // The card and the end by position concern only a title with a next episode. Without one, the
    // position alone never ends playback here.
    if (!hasNext() || !engine_)
        return;
    const qint64 duration = engine_->durationMs();
    if (!completionHandled_ && player::endReachedAt(positionMs, duration)) {
        // Set before the coroutine starts: further positions past the end would otherwise each
        // start the completion again. The return also leaves the card as it is, since the episode
        // is already changing.
        completionHandled_ = true;
        startDetached(onPlaybackCompleted(), lcPlayer());
        return;
    }
    const bool show = player::nextEpisodeCardAt(positionMs, duration, closing_);
    if (show != showNextEpisodeCard_) {
        showNextEpisodeCard_ = show;
        emit nextCardChanged();
    }
}

// The end of a title: the next episode when there is one, otherwise the final report, the
// refreshed lists and the way back to a page.
QCoro::Task<> PlayerState::onPlaybackCompleted()
{
    if (closing_ || disposed_)
        co_return;
    const auto alive = alive_;
    if (hasNext()) {
        co_await goToEpisode(*args_.episodeIndex + 1);
        co_return;
    }
    // Raised before the first wait, so that an episode change asked for during the final report is
    // refused by goToEpisode and skipToNextEpisode.
    closing_ = true;
    emit closingChanged();
    awake_.release();
    progressTimer_.cancel();
    // The report comes before the lists are invalidated, so that what they load afterwards can
    // include this last position.
    co_await reportProgress();
    if (!*alive)
        co_return;
    ProviderContainer* c = container();
    {
        ProviderContainer::Batch batch(*c);
        c->invalidate(continueWatchingProvider);
        c->invalidate(nextUpProvider);
    }
    // Cleared before the view is checked: the hook must go even when the person has already left
    // the screen.
    c->set(activePlaybackReportProvider, std::nullopt);
    if (!viewShown())
        co_return;
    // The series wins over the single item, so an episode leads back to its series' page.
    const auto id = args_.seriesId ? args_.seriesId : args_.mediaItemId;
    if (id) {
        c->invalidate(itemDetailProvider(*id));
        // Back to the item's page when the player was opened from it (its
        // data just refreshed), instead of a second copy of it.
        const QString page = QStringLiteral("/item/") + http::pathSegment(*id);
        // With id s1 the page is /item/s1. If that is the path just below the player, a pop
        // reveals it; any other path below gets the player replaced by the page.
        if (auto* nav = navigator()) {
            if (nav->pathBelow() == page)
                nav->pop();
            else
                nav->replace(page);
        }
    } else if (auto* nav = navigator()) {
        nav->pop();
    } else {
        emit leaveRequested();
    }
}

QCoro::Task<> PlayerState::goToEpisode(int index, bool manualSkip)
{
    // Refuses an index outside the list, so changeEpisode can index it without a check of its own.
    if (disposed_ || closing_ || !args_.episodeList || index < 0 || index >= args_.episodeList->size())
        co_return;
    // One change at a time: a second press, the card and the end of the
    // episode may all ask while the first change still reports and stops.
    if (changingEpisode_)
        co_return;
    // Taken before the first wait, which is what shuts out the second request. It is given back
    // only when the navigation to the next player fails.
    changingEpisode_ = true;
    co_await changeEpisode(index, manualSkip);
}

// Settles the current episode, stops its engine and replaces this player by one for the chosen
// episode. Callers must have checked the index and set changingEpisode_ first.
QCoro::Task<> PlayerState::changeEpisode(int index, bool manualSkip)
{
    const auto alive = alive_;
    // A copy, not a reference: it is read again after several waits, during which args_ may be
    // given other values.
    const EpisodeInfo episode = (*args_.episodeList)[index];
    // Stopped before the first wait, so no periodic report starts while the episode is being
    // changed.
    progressTimer_.cancel();
    ProviderContainer* c = container();
    // A manual change takes the episode left behind out of the continue-watching list and sends no
    // report. Any other change reports the last position instead.
    if (manualSkip) {
        const auto profile = c->read(selectedProfileProvider);
        if (profile && args_.episodeId) {
            std::optional<QString> failure;
            try {
                const auto client = c->read(clientProvider);
                if (!client)
                    throw std::runtime_error("client du catalogue absent");
                co_await client->removeFromContinueWatching(profile->id, args_.episodeId);
                qCDebug(lcManualSkip).noquote()
                    << "épisode retiré de Continuer à regarder: " + *args_.episodeId;
            } catch (const std::exception& e) {
                failure = QString::fromUtf8(e.what());
            }
            if (failure)
                qCDebug(lcManualSkip).noquote() << "suppression impossible: " + *failure;
        }
    } else {
        co_await reportProgress();
    }
    // The waits above may have outlived the player; from here on members are used again.
    if (!*alive)
        co_return;
    c->set(activePlaybackReportProvider, std::nullopt);
    awake_.release(); // the next player holds the display for itself
    try {
        if (engine_)
            co_await engine_->stop();
    } catch (...) {
        // the next player opens its own engine
    }
    // Checked again after the stop: if a close began meanwhile or the view is gone, opening
    // another player would pull the person back in.
    if (!*alive || !viewShown() || closing_)
        co_return;
    // Built from fresh arguments: the list, the index and the series travel along so that the next
    // player can change episodes in turn. What is not set here, mediaItemId included, keeps its
    // default.
    PlayerRouteArgs next;
    next.title = player::episodeTitle(args_.seriesTitle, episode.code(), episode.name);
    next.streamUrl = episode.streamUrl;
    next.episodeId = episode.id;
    next.episodeIndex = index;
    next.episodeList = args_.episodeList;
    next.seriesTitle = args_.seriesTitle;
    next.seriesId = args_.seriesId;
    next.cast = args_.cast;
    auto* nav = navigator();
    // Without a navigator, or when the route is refused, this player stays on screen, so the guard
    // opens again for another try.
    if (!nav || !nav->replace(QStringLiteral("/player"), QVariant::fromValue(next)))
        changingEpisode_ = false;
}

// The change asked for by the next-episode card. It takes changingEpisode_ itself and calls
// changeEpisode directly, because goToEpisode would see the flag set and return.
QCoro::Task<> PlayerState::skipToNextEpisode()
{
    if (!hasNext() || changingEpisode_ || closing_ || disposed_)
        co_return;
    changingEpisode_ = true;
    const auto alive = alive_;
    ProviderContainer* c = container();
    const auto profile = c->read(selectedProfileProvider);
    if (profile && args_.episodeId) {
        try {
            // Without a client the removal is simply left out; it must not hold up the change of
            // episode.
            if (const auto client = c->read(clientProvider))
                co_await client->removeFromContinueWatching(profile->id, args_.episodeId);
        } catch (...) {
            // the card's change goes on without it
        }
    }
    if (!*alive)
        co_return;
    // The removal was already tried above, so false is passed: changeEpisode then reports the
    // position rather than removing the entry a second time.
    if (!closing_)
        co_await changeEpisode(*args_.episodeIndex + 1, false);
}

void PlayerState::skipIntro()
{
    if (!introSkipTarget_)
        return;
    seekNow(*introSkipTarget_);
    // Cleared at once instead of waiting for the next position, so the offer disappears as soon as
    // it is used.
    introSkipTarget_.reset();
    emit introTargetChanged();
    onUserInteraction();
}

void PlayerState::previousEpisode()
{
    // A manual change like nextEpisode: going back also takes the current episode out of the
    // continue-watching list.
    if (hasPrevious())
        startDetached(goToEpisode(args_.episodeIndex.value_or(0) - 1, true), lcPlayer());
}

void PlayerState::nextEpisode()
{
    if (hasNext())
        startDetached(goToEpisode(*args_.episodeIndex + 1, true), lcPlayer());
}

void PlayerState::openNextEpisode()
{
    startDetached(skipToNextEpisode(), lcPlayer());
}

// Gives a borrowed pointer, null without a container or a navigator. Callers test it and use it at
// once rather than storing it.
Navigation* PlayerState::navigator() const
{
    ProviderContainer* c = container();
    if (!c)
        return nullptr;
    const auto navigation = c->read(navigationProvider);
    return navigation ? navigation.get() : nullptr;
}

// ---- the overlay ----

void PlayerState::setControlsVisible(bool on)
{
    if (controlsVisible_ == on)
        return;
    controlsVisible_ = on;
    emit controlsVisibleChanged();
}

// Shows the controls and restarts their countdown. While they are locked it does nothing, so keys
// and skips cannot bring them up.
void PlayerState::onUserInteraction()
{
    if (controlsLocked_)
        return;
    setControlsVisible(true);
    scheduleAutoHide();
}

void PlayerState::scheduleAutoHide()
{
    // The old countdown is dropped first, so the delay runs from the latest interaction and not
    // from the first.
    hideTimer_.cancel();
    hideTimer_ = platform::Clock::instance().startTimer(kControlsHideMs, false, [this] {
        // If the controls are held when the timer fires, nothing hides and no new timer starts;
        // setControlsHeld(false) begins the next countdown.
        if (!disposed_ && !controlsHeld_)
            setControlsVisible(false);
    });
}

void PlayerState::setControlsHeld(bool held)
{
    if (held == controlsHeld_)
        return;
    controlsHeld_ = held;
    if (!held && controlsVisible_ && !controlsLocked_)
        scheduleAutoHide();
}

void PlayerState::setSubtitleLift(int px)
{
    platform::SubtitleStyle style = subtitleStyle_;
    // Counted from the default margin, not the current one, so calls don't add up: a lift of 40
    // given twice is still default + 40. A negative lift counts as 0.
    style.marginBottomPx = platform::SubtitleStyle{}.marginBottomPx + std::max(0, px);
    if (style == subtitleStyle_)
        return;
    subtitleStyle_ = style;
    if (engine_)
        engine_->setSubtitleStyle(style);
}

void PlayerState::onVideoTap()
{
    // While locked, a tap can only show the controls, never hide them, and starts no countdown.
    if (controlsLocked_) {
        setControlsVisible(true);
    } else if (controlsVisible_) {
        hideTimer_.cancel();
        setControlsVisible(false);
    } else {
        onUserInteraction();
    }
}

void PlayerState::onDoubleTapDown(double x)
{
    // Kept because onDoubleTap receives only the screen's width; the side comes from this earlier
    // press.
    lastDoubleTapX_ = x;
}

void PlayerState::onDoubleTap(double screenWidth)
{
    if (!lastDoubleTapX_)
        return;
    // The exact middle counts as forward: on a width of 1000, x = 500 skips forward and x = 499
    // backward.
    if (*lastDoubleTapX_ >= screenWidth / 2)
        skipForward();
    else
        skipBackward();
}

// Starts the speed boost at 2x, which then climbs every 900 ms for as long as the press lasts.
void PlayerState::onLongPressStart()
{
    if (controlsLocked_ || !engine_)
        return;
    speedBoostTimer_.cancel();
    // The boost never writes playbackRate_, so the speed menu keeps its checked row and the
    // release knows which rate to restore.
    rateBeforeBoost_ = playbackRate_;
    speedBoostRate_ = 2;
    speedBoostActive_ = true;
    engine_->setRate(2);
    emit speedBoostChanged();
    boostStep_ = 0;
    speedBoostTimer_ = platform::Clock::instance().startTimer(900, true, [this] { boostTick(); });
}

void PlayerState::boostTick()
{
    if (!speedBoostActive_ || disposed_) {
        speedBoostTimer_.cancel();
        return;
    }
    // The step is raised before it is used, so the first tick, 900 ms after the press, asks for
    // step 1. No rate for a step means the climb is over and the last rate stays.
    const auto rate = player::boostRateAtStep(++boostStep_);
    if (!rate) {
        speedBoostTimer_.cancel();
        return;
    }
    speedBoostRate_ = *rate;
    engine_->setRate(*rate);
    emit speedBoostChanged();
    // At 10x or more the timer has no further work; the rate holds until the release.
    if (*rate >= 10)
        speedBoostTimer_.cancel();
}

void PlayerState::onLongPressEnd()
{
    // A release without a running boost, for instance after a press while locked, must not touch
    // the rate.
    if (!speedBoostActive_)
        return;
    speedBoostTimer_.cancel();
    speedBoostActive_ = false;
    speedBoostRate_ = 2;
    if (engine_)
        engine_->setRate(rateBeforeBoost_);
    emit speedBoostChanged();
}

void PlayerState::seekNow(qint64 ms)
{
    // Started without waiting, so callers go on at once and positionMs() may still give the old
    // position for a while.
    if (engine_)
        startDetached(engine_->seek(ms), lcPlayer());
}

void PlayerState::skipForward()
{
    seekNow(player::skipForwardTarget(positionMs(), durationMs()));
    onUserInteraction();
}

void PlayerState::skipBackward()
{
    seekNow(player::skipBackwardTarget(positionMs()));
    onUserInteraction();
}

void PlayerState::seekTo(double ms)
{
    // Rounded to the nearest millisecond rather than cut: 1499.6 becomes 1500.
    seekNow(qRound64(ms));
}

void PlayerState::centrePlayPause()
{
    togglePlayPause();
    onUserInteraction();
}

void PlayerState::toggleFullScreen()
{
    const bool wanted = !fullScreen_;
    try {
        platform::WindowManager* windows = platform::WindowManager::instance();
        if (!windows)
            throw std::runtime_error("gestionnaire de fenêtre absent");
        windows->setFullScreen(wanted);
    } catch (const std::exception& e) {
        qCDebug(lcPlayer).noquote() << "plein écran:" << e.what();
        return;
    }
    if (disposed_)
        return;
    // Changed only once the window manager call has returned without an exception; on a failure
    // the flag keeps its old value and the next press asks for the same thing again.
    fullScreen_ = wanted;
    emit fullScreenChanged();
}

// Both ways leave the controls visible. Locking also cancels the countdown, so they stay;
// unlocking starts a new one.
void PlayerState::toggleControlsLock()
{
    hideTimer_.cancel();
    controlsLocked_ = !controlsLocked_;
    controlsVisible_ = true;
    emit controlsVisibleChanged();
    if (!controlsLocked_)
        scheduleAutoHide();
}

void PlayerState::setVolume(double percent)
{
    // Stored and announced before the system is asked, so the slider follows the hand even when
    // the system call fails.
    volume_ = percent;
    emit volumeChanged();
    try {
        // The system takes a share from 0 to 1: 35 percent becomes 0.35, and 150 is held at 1.0.
        platform::SystemVolume::instance().setVolume(std::clamp(percent / 100.0, 0.0, 1.0));
    } catch (const std::exception& e) {
        qCDebug(lcPlayer).noquote() << "volume du système:" << e.what();
    }
}

void PlayerState::toggleVolumeSlider()
{
    showVolumeSlider_ = !showVolumeSlider_;
    // The slider's visibility is announced with the same signal as the volume itself.
    emit volumeChanged();
}

// True means the key was used up here. The skips wake the controls themselves, so the first two
// cases don't do it again.
bool PlayerState::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_AudioRewind:
        skipBackward();
        return true;
    case Qt::Key_Right:
    case Qt::Key_AudioForward:
        skipForward();
        return true;
    default:
#ifdef Q_OS_WIN
        constexpr bool windows = true;
#else
        constexpr bool windows = false;
#endif
        if (player::togglesPlayback(key, pressedVirtualKey_, windows)) {
            togglePlayPause();
            onUserInteraction();
            return true;
        }
        // Any other key wakes the controls but is reported as unhandled, leaving it free for
        // others.
        onUserInteraction();
        return false;
    }
}

double PlayerState::chapterMarkX(double width, double startMs) const
{
    // -1 stands for a chapter that has no place on the bar; the view must test for it before
    // drawing.
    return player::chapterMarkX(width, qint64(startMs), durationMs()).value_or(-1);
}

// ---- menus and information ----

QVariantList PlayerState::speedRows() const
{
    QVariantList rows;
    // Speeds are doubles, so the current one is found within 0.001 instead of by equality. The
    // rows follow playbackSpeeds(), the list chooseSpeed indexes.
    for (const double speed : player::playbackSpeeds())
        rows << row(player::formatRate(speed) + QLatin1Char('x'), std::abs(speed - playbackRate_) < 0.001);
    return rows;
}

void PlayerState::chooseSpeed(int index)
{
    const auto speeds = player::playbackSpeeds();
    if (index >= 0 && index < speeds.size())
        startDetached(setPlaybackRate(speeds[index]), lcPlayer());
}

QCoro::Task<> PlayerState::setPlaybackRate(double rate)
{
    if (!engine_)
        co_return;
    const auto alive = alive_;
    engine_->setRate(rate);
    if (!*alive)
        co_return;
    // Set after the engine took the rate, so a call that throws leaves the old value and its
    // checked row. Without an engine nothing is changed or announced.
    playbackRate_ = rate;
    emit playbackRateChanged();
    emit speedChosen();
}

// Builds the rows and, with them, the snapshot chooseAudio indexes. A row therefore still means
// the same track if the engine's list changes while the menu is open.
QVariantList PlayerState::audioRows()
{
    // Both menus share menuTracks_; this flag tells which one filled it last, and a choice from
    // the other menu is refused.
    menuIsSubtitles_ = false;
    menuTracks_ = engine_ ? engine_->tracks().audio : QList<platform::EngineTrack>{};
    const QString current = engine_ ? engine_->currentAudioTrack() : QString();
    QVariantList rows;
    for (const auto& track : menuTracks_)
        rows << row(player::audioLabel(track), track.id == current);
    return rows;
}

QVariantList PlayerState::subtitleRows()
{
    menuIsSubtitles_ = true;
    // The entry for no subtitles comes first, so index 0 turns them off and the engine's first
    // track is index 1.
    menuTracks_ = {platform::EngineTrack{QStringLiteral("no"), std::nullopt, std::nullopt}};
    if (engine_)
        menuTracks_ += engine_->tracks().subtitles;
    const QString current = engine_ ? engine_->currentSubtitleTrack() : QString();
    QVariantList rows;
    for (const auto& track : menuTracks_)
        rows << row(player::subtitleLabel(track), track.id == current);
    return rows;
}

void PlayerState::chooseAudio(int index)
{
    if (menuIsSubtitles_ || index < 0 || index >= menuTracks_.size() || !engine_)
        return;
    const auto track = menuTracks_[index];
    engine_->setAudioTrack(track.id);
    // The choice is also written to a provider as a preference, apart from the track id, which
    // belongs to this stream.
    container()->set(preferredAudioLanguageProvider, player::audioPreferenceOf(track));
}

void PlayerState::chooseSubtitle(int index)
{
    if (!menuIsSubtitles_ || index < 0 || index >= menuTracks_.size() || !engine_)
        return;
    const auto track = menuTracks_[index];
    engine_->setSubtitleTrack(track.id);
    container()->set(preferredSubtitleProvider, player::subtitlePreferenceOf(track));
}

QVariantList PlayerState::chapterRows() const
{
    QVariantList rows;
    for (const auto& chapter : chapters_) {
        const QString time = player::formatDuration(chapter.startMs);
        // A chapter without a title shows its start time in the title's place.
        rows << QVariantMap{{QStringLiteral("title"), chapter.title.isEmpty() ? time : chapter.title},
            {QStringLiteral("time"), time}};
    }
    return rows;
}

void PlayerState::chooseChapter(int index)
{
    if (index >= 0 && index < chapters_.size())
        seekNow(chapters_[index].startMs);
}

QString PlayerState::streamAddress() const
{
    QUrl url(args_.streamUrl);
    QUrlQuery query(url);
    // An address with neither item is returned exactly as given, without passing through QUrl's
    // own formatting.
    if (!query.hasQueryItem(QStringLiteral("token")) && !query.hasQueryItem(QStringLiteral("profileId")))
        return args_.streamUrl;
    // Repeated items go too, and the others stay: token=a&x=1&profileId=b becomes x=1.
    query.removeAllQueryItems(QStringLiteral("token"));
    query.removeAllQueryItems(QStringLiteral("profileId"));
    url.setQuery(query);
    return url.toString();
}

QVariantList PlayerState::playbackInfoRows() const
{
    const auto trackOf = [](const QList<platform::EngineTrack>& list, const QString& id) {
        for (const auto& track : list) {
            if (track.id == id)
                return track;
        }
        // An id not in the list still yields a track that carries only that id, so the labels
        // below always have something to work on. This is the path for "no", used when there is no
        // engine.
        return platform::EngineTrack{id, std::nullopt, std::nullopt};
    };
    const platform::EngineTracks tracks = engine_ ? engine_->tracks() : platform::EngineTracks{};
    const auto audio = trackOf(tracks.audio, engine_ ? engine_->currentAudioTrack() : QStringLiteral("no"));
    const auto subtitle =
        trackOf(tracks.subtitles, engine_ ? engine_->currentSubtitleTrack() : QStringLiteral("no"));
    const auto info = [](const QString& label, const QString& value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    return {
        info(QStringLiteral("Lecteur"), QStringLiteral("libmpv sur Windows")),
        info(QStringLiteral("Lecture"), QStringLiteral("Lecture directe")),
        info(QStringLiteral("Position"),
            player::formatDuration(positionMs()) + QStringLiteral(" / ") +
                player::formatDuration(durationMs())),
        info(QStringLiteral("Vitesse"), player::formatRate(playbackRate_) + QLatin1Char('x')),
        info(QStringLiteral("Audio"), player::audioLabel(audio)),
        info(QStringLiteral("Sous-titres"), player::subtitleInfo(subtitle)),
    };
}

} // namespace velmora
