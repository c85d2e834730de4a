/*
 * Keeps the state of the player's overlay and turns taps, keys and menu choices into calls on the
 * session and its engine. setSession() wires the session's signals: the first engine arms the
 * overlay, and the session's end cancels the timers. Most input passes through
 * onUserInteraction(), which shows the bars and restarts the timer that hides them, unless the
 * controls are locked. The engine is fetched from the session at each use, so methods that need
 * one check for null first. The audio and subtitle menus share one track list, so a choice must
 * follow the call that built its rows.
 */
#include "player/player_controls.h"

#include "platform/system_volume.h"
#include "player/player_features.h"
#include "player/player_rules.h"
#include "player/player_state.h"
#include "state/app_state.h"
#include "state/provider_container.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QtDebug>

#include <cmath>

namespace velmora {

namespace {

QVariantMap row(const QString& label, bool checked)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("checked"), checked}};
}

} // namespace

PlayerControls::PlayerControls(QObject* parent)
    : QObject(parent)
{ }

PlayerControls::~PlayerControls()
{
    *alive_ = false;
    if (filtered_)
        filtered_->removeEventFilter(this);
}

void PlayerControls::setSession(PlayerState* session)
{
    if (session_ == session)
        return;
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    session_ = session;
    if (session_) {
        connections_ << connect(session_, &PlayerState::engineChanged, this, &PlayerControls::engineMade)
                     << connect(session_, &PlayerState::windowChanged, this, &PlayerControls::watchWindow)
                     << connect(session_, &PlayerState::ended, this, &PlayerControls::stop)
                     << connect(session_, &PlayerState::closingChanged, this, &PlayerControls::showClosing);
        // The session may have made its engine before it was assigned here, in which case
        // engineChanged would not come for it.
        if (session_->engine())
            engineMade();
    }
    watchWindow();
    emit sessionChanged();
}

// Null both without a session and while the session has no engine yet, so one test covers the two
// cases.
platform::VideoEngine* PlayerControls::engine() const
{
    return session_ ? session_->engine() : nullptr;
}

void PlayerControls::engineMade()
{
    // armed_ is not reset, so the system volume is read once per overlay, even if the session or
    // engine changes later.
    if (armed_ || !engine())
        return;
    armed_ = true;
    try {
        auto& system = platform::SystemVolume::instance();
        system.setSystemDisplaySuppressed(true);
        // The system gives a fraction and the overlay keeps a percentage: 0.42 becomes 42. If the
        // call throws, volume_ keeps its earlier value and the bars' timer still starts below.
        volume_ = std::clamp(system.volume() * 100.0, 0.0, 100.0);
        emit volumeChanged();
    } catch (const std::exception& e) {
        qCDebug(lcPlayer).noquote() << "volume du système:" << e.what();
    }
    scheduleAutoHide();
}

void PlayerControls::watchWindow()
{
    // Without a session the window is null, which takes the filter off the old window and installs
    // none.
    QObject* window = session_ ? session_->window() : nullptr;
    if (filtered_ == window)
        return;
    if (filtered_)
        filtered_->removeEventFilter(this);
    filtered_ = window;
    if (filtered_)
        filtered_->installEventFilter(this);
}

bool PlayerControls::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the window handles the key, so handleKey() finds the code of the
    // press under way. The event is only noted, then passed on.
    if (event->type() == QEvent::KeyPress && watched == filtered_)
        pressedVirtualKey_ = static_cast<QKeyEvent*>(event)->nativeVirtualKey();
    return QObject::eventFilter(watched, event);
}

// The flag is not set back to true here, so after the session's end scheduleAutoHide() starts no
// further timer.
void PlayerControls::stop()
{
    *alive_ = false;
    hideTimer_.cancel();
    speedBoostTimer_.cancel();
}

QString PlayerControls::volumeLevel() const
{
    return player::volumeLevel(volume_);
}

QString PlayerControls::playbackRateText() const
{
    return player::formatRate(playbackRate_);
}

void PlayerControls::setControlsVisible(bool on)
{
    if (controlsVisible_ == on)
        return;
    controlsVisible_ = on;
    emit controlsVisibleChanged();
}

void PlayerControls::onUserInteraction()
{
    if (controlsLocked_)
        return;
    setControlsVisible(true);
    scheduleAutoHide();
}

// Restarts the countdown, so the 4000 ms run from the latest interaction. No timer starts once the
// session has ended or while it is closing, which keeps the bars as they are.
void PlayerControls::scheduleAutoHide()
{
    hideTimer_.cancel();
    if (!*alive_ || (session_ && session_->isClosing()))
        return;
    hideTimer_ = platform::Clock::instance().startTimer(kControlsHideMs, false, [this] {
        // A timer that fires while the controls are held hides nothing and isn't renewed;
        // setControlsHeld(false) starts the next one.
        if (!controlsHeld_)
            setControlsVisible(false);
    });
}

void PlayerControls::showClosing()
{
    if (!session_ || !session_->isClosing())
        return;
    // The close's progress stays in sight until the player has gone.
    hideTimer_.cancel();
    setControlsVisible(true);
}

void PlayerControls::setControlsHeld(bool held)
{
    if (held == controlsHeld_)
        return;
    controlsHeld_ = held;
    if (!held && controlsVisible_ && !controlsLocked_)
        scheduleAutoHide();
}

void PlayerControls::setSubtitleLift(int px)
{
    if (!session_)
        return;
    platform::SubtitleStyle style = session_->subtitleStyle();
    // The lift is added to the default margin, not the current one, so calls don't add up: 80 then
    // 120 gives the default plus 120. A negative lift counts as 0, and the rest of the session's
    // style is kept.
    style.marginBottomPx = platform::SubtitleStyle{}.marginBottomPx + std::max(0, px);
    session_->setSubtitleStyle(style);
}

void PlayerControls::onVideoTap()
{
    // While locked, a tap shows the bars but neither hides them nor starts the timer, since
    // onUserInteraction() does nothing under the lock.
    if (controlsLocked_) {
        setControlsVisible(true);
    } else if (controlsVisible_) {
        hideTimer_.cancel();
        setControlsVisible(false);
    } else {
        onUserInteraction();
    }
}

void PlayerControls::onDoubleTapDown(double x)
{
    lastDoubleTapX_ = x;
}

void PlayerControls::onDoubleTap(double screenWidth)
{
    if (!lastDoubleTapX_)
        return;
    // The position comes from the earlier onDoubleTapDown(). The exact middle counts as the right
    // half: in a width of 1000, x = 500 skips forward and x = 499 skips back.
    if (*lastDoubleTapX_ >= screenWidth / 2)
        skipForward();
    else
        skipBackward();
}

void PlayerControls::onLongPressStart()
{
    if (controlsLocked_ || !engine())
        return;
    speedBoostTimer_.cancel();
    // The boost changes the engine's rate but not playbackRate_, so the speed menu still shows the
    // chosen speed and onLongPressEnd() has a rate to return to.
    rateBeforeBoost_ = playbackRate_;
    speedBoostRate_ = 2;
    speedBoostActive_ = true;
    engine()->setRate(2);
    emit speedBoostChanged();
    boostStep_ = 0;
    speedBoostTimer_ = platform::Clock::instance().startTimer(900, true, [this] { boostTick(); });
}

void PlayerControls::boostTick()
{
    if (!speedBoostActive_ || !engine()) {
        speedBoostTimer_.cancel();
        return;
    }
    // The step is raised before the lookup: the press itself set 2x, and the first tick, 900 ms
    // later, asks for step 1. With no rate for a step the ticks end, but the last rate holds until
    // the press ends.
    const auto rate = player::boostRateAtStep(++boostStep_);
    if (!rate) {
        speedBoostTimer_.cancel();
        return;
    }
    speedBoostRate_ = *rate;
    engine()->setRate(*rate);
    emit speedBoostChanged();
    if (*rate >= 10)
        speedBoostTimer_.cancel();
}

void PlayerControls::onLongPressEnd()
{
    // A press refused at its start, by the lock or for want of an engine, also ends here, leaving
    // the engine's rate untouched.
    if (!speedBoostActive_)
        return;
    speedBoostTimer_.cancel();
    speedBoostActive_ = false;
    speedBoostRate_ = 2;
    if (engine())
        engine()->setRate(rateBeforeBoost_);
    emit speedBoostChanged();
}

void PlayerControls::skipForward()
{
    if (session_)
        session_->seekNow(player::skipForwardTarget(session_->positionMs(), session_->durationMs()));
    onUserInteraction();
}

void PlayerControls::skipBackward()
{
    if (session_)
        session_->seekNow(player::skipBackwardTarget(session_->positionMs()));
    onUserInteraction();
}

void PlayerControls::seekTo(double ms)
{
    if (session_)
        session_->seekNow(qRound64(ms));
}

void PlayerControls::centrePlayPause()
{
    if (session_)
        session_->togglePlayPause();
    onUserInteraction();
}

void PlayerControls::toggleFullScreen()
{
    if (session_)
        session_->requestFullScreen(!session_->isFullScreen());
}

void PlayerControls::toggleControlsLock()
{
    hideTimer_.cancel();
    controlsLocked_ = !controlsLocked_;
    // Set directly, because controlsLocked shares this signal: setControlsVisible(true) returns
    // early when the bars already show, and the change of lock would go unannounced.
    controlsVisible_ = true;
    emit controlsVisibleChanged();
    if (!controlsLocked_)
        scheduleAutoHide();
}

void PlayerControls::setVolume(double percent)
{
    // The value is stored and announced before the system is asked, so the slider follows even if
    // that call throws. The system takes a fraction from 0 to 1: 35 is sent as 0.35.
    volume_ = percent;
    emit volumeChanged();
    try {
        platform::SystemVolume::instance().setVolume(std::clamp(percent / 100.0, 0.0, 1.0));
    } catch (const std::exception& e) {
        qCDebug(lcPlayer).noquote() << "volume du système:" << e.what();
    }
}

void PlayerControls::toggleVolumeSlider()
{
    showVolumeSlider_ = !showVolumeSlider_;
    emit volumeChanged();
}

bool PlayerControls::handleKey(int key)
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
            if (session_)
                session_->togglePlayPause();
            onUserInteraction();
            return true;
        }
        // Any other key brings the bars back but is reported as unused, so the caller can still
        // act on it.
        onUserInteraction();
        return false;
    }
}

double PlayerControls::chapterMarkX(double width, double startMs) const
{
    const qint64 duration = session_ ? session_->durationMs() : 0;
    // A result of -1 tells the caller that there is no mark to draw. Without a session the
    // duration passed is 0.
    return player::chapterMarkX(width, qint64(startMs), duration).value_or(-1);
}

// ---- menus and information ----

QVariantList PlayerControls::speedRows() const
{
    QVariantList rows;
    // The speeds are compared within 0.001, as equality of doubles is fragile. The row order is
    // that of playbackSpeeds(), which chooseSpeed() indexes again.
    for (const double speed : player::playbackSpeeds())
        rows << row(player::formatRate(speed) + QLatin1Char('x'), std::abs(speed - playbackRate_) < 0.001);
    return rows;
}

void PlayerControls::chooseSpeed(int index)
{
    const auto speeds = player::playbackSpeeds();
    if (index >= 0 && index < speeds.size())
        startDetached(setPlaybackRate(speeds[index]), lcPlayer());
}

QCoro::Task<> PlayerControls::setPlaybackRate(double rate)
{
    if (!engine())
        co_return;
    // This copy keeps the flag readable even if the overlay is destroyed during setRate(). If the
    // flag is false afterwards, no member is touched and speedChosen is not emitted.
    const auto alive = alive_;
    engine()->setRate(rate);
    if (!*alive)
        co_return;
    playbackRate_ = rate;
    emit playbackRateChanged();
    emit speedChosen();
}

QVariantList PlayerControls::audioRows()
{
    platform::VideoEngine* e = engine();
    menuIsSubtitles_ = false;
    // The tracks are copied when the menu opens, so a row index still means the same track in
    // chooseAudio() if the engine's list changes meanwhile.
    menuTracks_ = e ? e->tracks().audio : QList<platform::EngineTrack>{};
    const QString current = e ? e->currentAudioTrack() : QString();
    QVariantList rows;
    for (const auto& track : menuTracks_)
        rows << row(player::audioLabel(track), track.id == current);
    return rows;
}

QVariantList PlayerControls::subtitleRows()
{
    platform::VideoEngine* e = engine();
    menuIsSubtitles_ = true;
    // Row 0 is the "no" entry, so the engine's own subtitle tracks start at row 1. Without an
    // engine it is the only row.
    menuTracks_ = {platform::EngineTrack{QStringLiteral("no"), std::nullopt, std::nullopt}};
    if (e)
        menuTracks_ += e->tracks().subtitles;
    const QString current = e ? e->currentSubtitleTrack() : QString();
    QVariantList rows;
    for (const auto& track : menuTracks_)
        rows << row(player::subtitleLabel(track), track.id == current);
    return rows;
}

void PlayerControls::chooseAudio(int index)
{
    // menuIsSubtitles_ tells which menu filled the list last, so an index is not applied to tracks
    // of the other kind. A non-null engine also implies a session, which the last line relies on.
    if (menuIsSubtitles_ || index < 0 || index >= menuTracks_.size() || !engine())
        return;
    const auto track = menuTracks_[index];
    engine()->setAudioTrack(track.id);
    session_->container()->set(preferredAudioLanguageProvider, player::audioPreferenceOf(track));
}

void PlayerControls::chooseSubtitle(int index)
{
    if (!menuIsSubtitles_ || index < 0 || index >= menuTracks_.size() || !engine())
        return;
    const auto track = menuTracks_[index];
    engine()->setSubtitleTrack(track.id);
    session_->container()->set(preferredSubtitleProvider, player::subtitlePreferenceOf(track));
}

QVariantList PlayerControls::playbackInfoRows() const
{
    const auto trackOf = [](const QList<platform::EngineTrack>& list, const QString& id) {
        for (const auto& track : list) {
            if (track.id == id)
                return track;
        }
        // An id missing from the list, such as "no", still gives a track that carries only that
        // id, so the labels below have something to format.
        return platform::EngineTrack{id, std::nullopt, std::nullopt};
    };
    platform::VideoEngine* e = engine();
    const platform::EngineTracks tracks = e ? e->tracks() : platform::EngineTracks{};
    const auto audio = trackOf(tracks.audio, e ? e->currentAudioTrack() : QStringLiteral("no"));
    const auto subtitle = trackOf(tracks.subtitles, e ? e->currentSubtitleTrack() : QStringLiteral("no"));
    const auto info = [](const QString& label, const QString& value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    const qint64 position = session_ ? session_->positionMs() : 0;
    const qint64 duration = session_ ? session_->durationMs() : 0;
    return {
        info(QStringLiteral("Lecteur"), QStringLiteral("libmpv sur Windows")),
        info(QStringLiteral("Lecture"), QStringLiteral("Lecture directe")),
        info(QStringLiteral("Position"),
            player::formatDuration(position) + QStringLiteral(" / ") + player::formatDuration(duration)),
        info(QStringLiteral("Vitesse"), player::formatRate(playbackRate_) + QLatin1Char('x')),
        info(QStringLiteral("Audio"), player::audioLabel(audio)),
        info(QStringLiteral("Sous-titres"), player::subtitleInfo(subtitle)),
    };
}

} // namespace velmora
