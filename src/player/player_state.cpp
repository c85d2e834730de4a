/*
 * Runs one playback from the first frame to the departure: full screen, video output, opening,
 * start or resume, track choice, progress reports, and then close, endPlayback or handOver. The
 * steps are coroutines on the event loop, mixed with engine signals and timers, so this object can
 * end while one of them is suspended. After a wait they therefore ask the shared alive flag, which
 * dispose() sets to false, before they touch a member. closing_ marks a departure under way and
 * holds back the steps still to come, while disposed_ marks the end. The position held when
 * leaving starts is the one the last report carries.
 */
#include "player/player_state.h"

#include "api/media_catalog_client.h"
#include "api/server_addresses.h"
#include "platform/window_manager.h"
#include "player/player_rules.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "state/provider_container.h"
#include "utils/start_detached.h"
#include "utils/log.h"

#include <QQuickWindow>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

#include <qcoro/qcorotimer.h>

#include <coroutine>
#include <exception>

namespace velmora {

namespace {

// Waits for the window's next frame swap, at most a second. The swap is
// signalled from the render thread, possibly twice before this thread runs:
// one queued resumption on the context's thread, the rest ignored. A context
// gone first resumes it as it goes: the coroutine then sees its owner gone
// and ends, instead of staying suspended with its frame lost.
class NextSwap {
public:
    NextSwap(QQuickWindow* window, QObject* context)
        : window_(window)
        , context_(context)
    { }
    // Without a window there is nothing to wait for, and the coroutine goes on without suspending.
    bool await_ready() const noexcept { return !window_; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Shared by the three wake-ups below, since resuming a coroutine twice is undefined
        // behaviour. It lives outside this awaiter, which belongs to the coroutine's frame and may
        // be gone when the later ones fire.
        auto resumed = std::make_shared<bool>(false);
        const auto resume = [handle, resumed] {
            if (*resumed)
                return;
            *resumed = true;
            handle.resume();
        };
        QObject::connect(window_, &QQuickWindow::frameSwapped, context_, resume,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        // Covers a window that swaps no frames, a hidden one for example.
        QTimer::singleShot(1000, context_, resume);
        // Runs inside the context's QObject destructor. For a PlayerState, its own destructor has
        // called dispose() by then, so the resumed coroutine finds *alive false and ends.
        QObject::connect(context_, &QObject::destroyed, resume);
        // Asks for a frame: an idle window might swap none, and the wait would last the full
        // second.
        window_->update();
    }
    void await_resume() const noexcept { }

private:
    QQuickWindow* window_;
    QObject* context_;
};

QString textOrNull(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("null");
}

// Rethrowing is how the message inside an exception_ptr is reached. The pointer must not be null.
QString errorOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("erreur inconnue");
    }
}

qint64 distanceUs(qint64 positionMs, qint64 targetMs)
{
    // In microseconds, the unit of kReachedToleranceUs: 1500 ms against 1200 ms gives 300000.
    return std::abs(positionMs - targetMs) * 1000;
}

} // namespace

// The function published in activePlaybackReportProvider; it knows its owner,
// so that a later player's hook is told apart from this one's.
struct PlayerState::ReportHook {
    // Both are needed: the pointer clears only when the object is destroyed, while the flag
    // already turns false at dispose().
    QPointer<PlayerState> owner;
    std::shared_ptr<bool> alive;

    // Hands copies to a static coroutine, whose frame then owns them. A member coroutine would
    // hold only a pointer to this hook, which can be replaced in the provider while the report is
    // still running.
    QCoro::Task<> operator()() const { return run(owner, alive); }

    static QCoro::Task<> run(QPointer<PlayerState> owner, std::shared_ptr<bool> alive)
    {
        if (owner && *alive)
            co_await owner->reportProgress();
    }
};

PlayerState::PlayerState(QObject* parent)
    : ScreenState(parent)
{ }

PlayerState::~PlayerState()
{
    dispose();
}

void PlayerState::setPlayerArgs(const QVariant& args)
{
    // Arguments of any other type are ignored and the earlier ones stay.
    if (args.metaType() == QMetaType::fromType<PlayerRouteArgs>())
        setArgs(args.value<PlayerRouteArgs>());
}

void PlayerState::setArgs(PlayerRouteArgs args)
{
    args_ = std::move(args);
    emit playerArgsChanged();
}

void PlayerState::setWindow(QQuickWindow* window)
{
    if (window_ == window)
        return;
    window_ = window;
    emit windowChanged();
}

qint64 PlayerState::elapsedSinceOpen() const
{
    return platform::Clock::instance().elapsedMs() - openStartedMs_;
}

void PlayerState::started()
{
    // Runs once per player, and not at all after dispose().
    if (started_ || disposed_)
        return;
    started_ = true;
    engine_ = platform::createVideoEngine(developmentCaFileFor);
    engine_->setVolume(100); // the volume the user controls is the system's
    engine_->setSubtitleStyle(subtitleStyle_);
    connect(engine_.get(), &platform::VideoEngine::playingChanged, this, &PlayerState::playingChanged);
    awake_.watch(engine_.get());
    emit engineChanged();

    bufferingListener_ = connect(
        engine_.get(), &platform::VideoEngine::bufferingChanged, this, [this](bool on) { setBuffering(on); });
    prepareStream();
    // The listeners above are connected first, so no buffering or playing change of the start is
    // missed.
    startDetached(runStart(), lcPlayer());
}

// The engine reads the stream's headers while the window goes full screen and
// settles; the opening takes that reading over, and nothing is decoded or
// shown before it. An address that cannot be made fails in the opening.
void PlayerState::prepareStream()
{
    const auto client = container()->read(clientProvider);
    if (!client)
        return;
    try {
        engine_->prepare(client->absoluteUrl(args_.streamUrl));
    } catch (const std::exception&) { }
}

QCoro::Task<> PlayerState::nextFrame()
{
    // Without a window a zero timer still gives the event loop one turn, so callers can count on a
    // suspension either way.
    if (window_) {
        co_await NextSwap(window_.data(), this);
    } else {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0);
        co_await timer;
    }
}

QCoro::Task<> PlayerState::runStart()
{
    // Copied before the first wait: afterwards this object may be gone, and only the copy in the
    // coroutine's frame can still be read.
    const auto alive = alive_;
    co_await nextFrame();
    if (!*alive || closing_)
        co_return;
    co_await initializeStableFullscreenVideo();
}

void PlayerState::setBuffering(bool on)
{
    if (buffering_ == on)
        return;
    buffering_ = on;
    emit bufferingChanged();
}

void PlayerState::createVideoOutput()
{
    engine_->createVideoOutput();
    // Set only once the engine call has returned. initializeStableFullscreenVideo reads it to tell
    // a failure before the output exists from one after it.
    videoOutput_ = true;
    emit videoOutputChanged();
}

// Tries full screen first and falls back to playing in the window as it is. The fallback serves
// failures that come before the video output exists, such as a missing window manager. Once the
// output is there, it was the opening that failed, and it is not tried again.
QCoro::Task<> PlayerState::initializeStableFullscreenVideo()
{
    const auto alive = alive_;
    // Kept for after the handler, because C++ allows no co_await inside a catch block and the
    // fallback has to wait.
    std::exception_ptr failure;
    try {
        platform::WindowManager* windows = platform::WindowManager::instance();
        if (!windows)
            throw std::runtime_error("gestionnaire de fenêtre absent");
        // Each step stops once the view went or the close began: a close
        // before the first frame must not be followed by full screen.
        if (closing_)
            co_return;
        windows->setFullScreen(true);
        if (!*alive)
            co_return;
        fullScreen_ = true;
        emit fullScreenChanged();
        // The output is created only after a frame swap, or after the wait has run out, so the
        // window has had time to take its new size.
        co_await nextFrame();
        if (!*alive || closing_)
            co_return;
        createVideoOutput();
        qCDebug(lcVideo) << "V6.20.37 stable fullscreen first: fullscreen-before-surface=true, gpu + "
                            "mediacodec-copy, attach-after-params=false, no rotate/flip";
        co_await openCurrent();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    qCDebug(lcVideo).noquote() << "V6.20.37 init stable fullscreen: " + errorOf(failure);
    if (!*alive)
        co_return;
    if (closing_ || videoOutput_) {
        setBuffering(false); // nothing more opens
        co_return;
    }
    createVideoOutput();
    try {
        co_await openCurrent();
    } catch (...) {
        qCDebug(lcVideo).noquote() << "V6.20.37 init stable fullscreen: " + errorOf(std::current_exception());
        if (*alive)
            setBuffering(false);
    }
}

// Opens the stream and sets up all that follows it: resume state, listeners, report timer and
// hook. A missing client or a failed opening is thrown to the caller, which logs it and ends the
// buffering ring.
QCoro::Task<> PlayerState::openCurrent()
{
    const auto alive = alive_;
    openStartedMs_ = platform::Clock::instance().elapsedMs();
    qCDebug(lcTiming) << "début ouverture";

    const auto client = container()->read(clientProvider);
    if (!client)
        throw std::runtime_error("client du catalogue absent");
    const QString url = client->absoluteUrl(args_.streamUrl);
    qCDebug(lcTiming).noquote() << QStringLiteral("URL prête à %1ms").arg(elapsedSinceOpen());

    const int s = args_.startPositionSeconds.value_or(0);
    // A start below one second is no resume, and what an earlier opening left is cleared. A start
    // of 90 gives a target of 90000 ms, protected until the deadline.
    if (s < 1) {
        resumeTargetMs_.reset();
        protectionActive_ = false;
        protectionUntil_.reset();
    } else {
        // Widened before the multiplication: as an int, the product would overflow from 2147484
        // seconds on.
        resumeTargetMs_ = qint64(s) * 1000;
        protectionActive_ = true;
        protectionUntil_ = platform::Clock::instance().now().addMSecs(kResumeProtectionMs);
    }
    qCDebug(lcResume).noquote() << QStringLiteral("ouverture à 0s, reprise différée=%1 s").arg(s);

    // Subtitles the viewer turned off are off from the start: the engine then
    // never sets up its subtitle renderer, which delays the first picture.
    if (container()->read(preferredSubtitleProvider) == QLatin1String("off"))
        engine_->setSubtitleTrack(QStringLiteral("no"));

    try {
        co_await engine_->open(url);
    } catch (const std::exception& e) {
        // One line, without the address's query: it holds the token.
        qCDebug(lcPlayer).noquote() << "ouverture impossible de" << platform::addressForLog(url) << ":"
                                    << e.what();
        if (*alive)
            setBuffering(false);
        // Passed on even when this object is gone; the caller then logs it and asks its own copy
        // of the flag.
        throw;
    }
    if (!*alive)
        co_return;
    // Opened: from now on the ring follows the engine's own buffering, which
    // says nothing until it first waits for data.
    setBuffering(engine_->isBuffering());
    if (closing_)
        co_return; // no timer, hook or playback for a player that is leaving
    qCDebug(lcTiming).noquote() << QStringLiteral("_player.open() appelé à %1ms").arg(elapsedSinceOpen());

    // This listener and those below are dropped before they are connected, so that a further
    // opening cannot make one signal act twice.
    disconnect(firstPlayListener_);
    firstPlayListener_ =
        connect(engine_.get(), &platform::VideoEngine::playingChanged, this, [this](bool playing) {
            if (!playing)
                return;
            qCDebug(lcTiming).noquote() << QStringLiteral("lecture démarrée à %1ms").arg(elapsedSinceOpen());
            // Only the first start is timed; playing again after a pause also emits
            // playingChanged.
            disconnect(firstPlayListener_);
        });

    // Both flags are reset before the preparation starts: a QCoro task runs at once up to its
    // first wait, and it may apply the track preferences in that stretch.
    tracksApplied_ = false;
    completionHandled_ = false;
    startDetached(preparePlaybackAfterOpen(), lcResume());

    disconnect(completedListener_);
    completedListener_ =
        connect(engine_.get(), &platform::VideoEngine::completedChanged, this, [this](bool done) {
            // The end is handled by whoever claims it first, so a claim made elsewhere keeps this
            // signal quiet.
            if (!done || !claimCompletion())
                return;
            qCDebug(lcPlayer) << "lecture terminée";
            emit playbackCompleted();
        });

    progressTimer_.cancel();
    if (hasIds()) {
        progressTimer_ =
            platform::Clock::instance().startTimer(kReportIntervalMs, true, [this] { reports_.tick(); });
        // Runs in a later turn of the event loop, when the player may already be disposed, which
        // is why publishHook asks for that itself.
        QMetaObject::invokeMethod(this, &PlayerState::publishHook, Qt::QueuedConnection);
    }

    disconnect(positionListener_);
    positionListener_ =
        connect(engine_.get(), &platform::VideoEngine::positionChanged, this, [this](qint64 position) {
            // Comes before the signals, so that their receivers see the protection as it stands
            // for this position.
            updateResumeProtection(position);
            emit positionChanged();
            emit positionMoved(position);
        });
    emit opened();
}

// Without a resume target this only selects tracks and plays. With one, the engine plays first,
// then gets two attempts to reach the target. If neither holds, playback goes on from where it is
// and the protection keeps early positions from being reported.
QCoro::Task<> PlayerState::preparePlaybackAfterOpen()
{
    const auto alive = alive_;
    selectTracksAfterOpen();
    const qint64 targetSeconds = resumeTargetMs_ ? player::wholeSeconds(*resumeTargetMs_) : 0;
    if (targetSeconds < 1) {
        co_await engine_->play();
        co_return;
    }
    // Carried out of the handler as text, since the play() that follows a failure has to be
    // awaited outside the catch block.
    std::optional<QString> failure;
    try {
        qCDebug(lcResume).noquote()
            << QStringLiteral("amorçage lecteur avant reprise %1s").arg(targetSeconds);
        co_await engine_->play();
        if (!*alive)
            co_return;
        auto& clock = platform::Clock::instance();
        const QDateTime deadline = clock.now().addMSecs(kDurationWaitMs);
        // The seek waits for a known duration, the sign that the stream is loaded, but only until
        // the deadline; after that it is tried anyway.
        while (engine_->durationMs() <= 0 && clock.now() < deadline) {
            co_await platform::Sleep(kDurationPollMs);
            if (!*alive)
                co_return;
        }
        bool ok = co_await seekAndConfirm(QStringLiteral("seek principal"));
        if (!*alive)
            co_return;
        if (!ok) {
            qCDebug(lcResume).noquote() << QStringLiteral("seek principal non confirmé (%1s), retry immédiat")
                                               .arg(player::wholeSeconds(engine_->positionMs()));
            ok = co_await seekAndConfirm(QStringLiteral("retry"));
            if (!*alive)
                co_return;
        }
        if (!ok) {
            // A fresh deadline, counted from now: the waits above have used up part or all of the
            // first one.
            protectionUntil_ = clock.now().addMSecs(kResumeProtectionMs);
            qCDebug(lcResume).noquote()
                << QStringLiteral("reprise non confirmée, protection conservée pour %1s").arg(targetSeconds);
        }
        if (ok)
            qCDebug(lcResume) << "lecture deja active, second play() ignore apres reprise";
        else
            co_await engine_->play();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure || !*alive)
        co_return;
    qCDebug(lcResume).noquote() << "ERREUR préparation reprise: " + *failure;
    qCDebug(lcResume) << "(pile non disponible)";
    co_await engine_->play();
}

// The label is taken by value because the coroutine's frame must own it across the waits.
QCoro::Task<bool> PlayerState::seekAndConfirm(QString label)
{
    const auto alive = alive_;
    // Needs a target to be set; the caller has checked that it is at least one second.
    const qint64 target = *resumeTargetMs_;
    qCDebug(lcResume).noquote() << QStringLiteral("%1 vers %2s").arg(label).arg(target / 1000);
    co_await engine_->seek(target);
    if (!*alive)
        co_return false;
    auto& clock = platform::Clock::instance();
    const QDateTime deadline = clock.now().addMSecs(kConfirmWindowMs);
    // The position must lie within the tolerance twice, kStableWaitMs apart, because an engine can
    // touch the target and then fall back. After a fall the polling goes on until the deadline. A
    // false result means either not confirmed or this object gone, so callers ask their flag
    // first.
    while (clock.now() < deadline) {
        if (distanceUs(engine_->positionMs(), target) <= kReachedToleranceUs) {
            qCDebug(lcResume).noquote()
                << QStringLiteral("cible atteinte apres %1: %2s, validation stabilite")
                       .arg(label)
                       .arg(engine_->positionMs() / 1000);
            co_await platform::Sleep(kStableWaitMs);
            if (!*alive)
                co_return false;
            const qint64 position = engine_->positionMs();
            if (distanceUs(position, target) <= kReachedToleranceUs) {
                qCDebug(lcResume).noquote()
                    << QStringLiteral("reprise stable apres %1: %2s").arg(label).arg(position / 1000);
                // From here on decideProgress no longer treats positions under 30 s as stray.
                protectionActive_ = false;
                protectionUntil_.reset();
                co_return true;
            }
            qCDebug(lcResume).noquote()
                << QStringLiteral("position retombee a %1s apres %2").arg(position / 1000).arg(label);
        }
        co_await platform::Sleep(kConfirmPollMs);
        if (!*alive)
            co_return false;
    }
    co_return false;
}

void PlayerState::updateResumeProtection(qint64 positionMs)
{
    if (!protectionActive_ || !resumeTargetMs_)
        return;
    // The engine is still far from the target after the deadline, so the resume is given up.
    // protectionUntil_ stays set on purpose for sendProgress: it then reads as expired and lets
    // even positions under 10 s through, which a confirmed resume, having cleared it, does not.
    if (std::abs(positionMs - *resumeTargetMs_) > kFarFromTargetMs && protectionUntil_ &&
        platform::Clock::instance().now() > *protectionUntil_) {
        protectionActive_ = false;
        qCDebug(lcResume).noquote()
            << QStringLiteral("délai de protection expiré à %1s").arg(positionMs / 1000);
    }
}

// Two paths compete to apply the preferences: a tracksChanged with at least one real audio track,
// and a timer for engines that name none in time. trackSelectionDone_ lets the first one win.
void PlayerState::selectTracksAfterOpen()
{
    trackSelectionDone_ = false;
    disconnect(tracksListener_);
    const auto consider = [this] {
        if (tracksApplied_ || trackSelectionDone_)
            return;
        const platform::EngineTracks tracks = engine_->tracks();
        const int real = player::realTrackCount(tracks.audio);
        qCDebug(lcPlayer).noquote() << QStringLiteral(
            "mise à jour pistes — %1 vraie(s) piste(s) audio (%2 au total avec auto/no)")
                                           .arg(real)
                                           .arg(tracks.audio.size());
        // A list holding only "auto" and "no" is not an answer yet, and the listener keeps
        // waiting.
        if (real > 0) {
            applyTrackPreferences(tracks);
            trackSelectionDone_ = true;
        }
    };
    tracksListener_ = connect(engine_.get(), &platform::VideoEngine::tracksChanged, this, consider);
    trackTimer_ = platform::Clock::instance().startTimer(kTrackWaitMs, false, [this] {
        if (trackSelectionDone_ || tracksApplied_ || disposed_)
            return;
        qCDebug(lcPlayer) << "délai écoulé, sélection avec ce qui est connu";
        trackSelectionDone_ = true;
        applyTrackPreferences(engine_->tracks());
    });
    // The engine may already know its tracks when the opening completes.
    if (player::realTrackCount(engine_->tracks().audio) > 0)
        consider();
}

void PlayerState::applyTrackPreferences(const platform::EngineTracks& tracks)
{
    if (tracks.audio.isEmpty()) {
        qCDebug(lcPlayer) << "aucune piste audio connue, on abandonne";
        return;
    }
    // Set before the engine calls below: if they bring another tracksChanged, consider() stops at
    // once instead of applying everything again.
    tracksApplied_ = true;
    QStringList entries;
    for (const auto& track : tracks.audio) {
        entries << QStringLiteral("id=%1 lang=%2 titre=%3")
                       .arg(track.id, textOrNull(track.language), textOrNull(track.title));
    }
    qCDebug(lcPlayer).noquote() << "pistes audio: " + entries.join(QStringLiteral(" | "));

    ProviderContainer* c = container();
    const auto audioPreference = c->read(preferredAudioLanguageProvider);
    qCDebug(lcPlayer).noquote() << "préférence audio mémorisée: " + textOrNull(audioPreference);
    const auto chosen = player::chooseAudioTrack(tracks.audio, audioPreference);
    qCDebug(lcPlayer).noquote() << QStringLiteral("piste audio choisie: %1 (%2)")
                                       .arg(chosen ? chosen->id : QStringLiteral("null"),
                                           chosen ? textOrNull(chosen->language) : QStringLiteral("null"));
    if (chosen) {
        // The track already playing is not set again.
        if (engine_->currentAudioTrack() != chosen->id)
            engine_->setAudioTrack(chosen->id);
        // The choice becomes the preference for the next playback. Without a preference, a French
        // track with the language "fre" stores "fre", and later films are then matched against
        // that text.
        c->set(preferredAudioLanguageProvider, player::audioPreferenceOf(*chosen));
    }

    const auto subtitlePreference = c->read(preferredSubtitleProvider);
    qCDebug(lcPlayer).noquote() << "préférence sous-titres mémorisée: " + textOrNull(subtitlePreference);
    // The chosen audio is passed on because French audio turns subtitles off when no subtitle
    // preference is stored. No result leaves the engine's track alone.
    if (const auto subtitle = player::chooseSubtitleTrack(tracks.subtitles, subtitlePreference, chosen))
        engine_->setSubtitleTrack(*subtitle);
}

void PlayerState::publishHook()
{
    if (disposed_)
        return;
    // Carries this player and its flag, so that a call after dispose() does nothing and
    // clearOwnHook can recognise it.
    container()->set(activePlaybackReportProvider, ReportNow(ReportHook{this, alive_}));
    // Closing the window leaves the film as Escape does: the shell's final
    // report then carries the position of the click, and no tick follows it.
    if (auto* windows = platform::WindowManager::instance(); windows && !windowCloseListener_)
        windowCloseListener_ =
            connect(windows, &platform::WindowManager::closeRequested, this, &PlayerState::holdForLeaving);
}

// Freezes the position to report. Both the window's close request and beginClosing come through
// here, and the first one wins: a later call must not replace the position of the click.
void PlayerState::holdForLeaving()
{
    if (leavingPositionMs_ || disposed_ || !engine_)
        return;
    leavingPositionMs_ = engine_->positionMs();
    progressTimer_.cancel();
    // Paused at once, the picture kept: the sound stops while the report runs.
    startDetached(engine_->pause(), lcPlayer());
}

void PlayerState::clearOwnHook()
{
    ProviderContainer* c = container();
    if (!c)
        return;
    const auto current = c->read(activePlaybackReportProvider);
    if (!current)
        return;
    // target() gives the stored function only if it is a ReportHook. Together with the owner test,
    // this leaves alone a hook that a later player has already published.
    const auto* hook = current->target<ReportHook>();
    if (hook && hook->owner == this)
        c->set(activePlaybackReportProvider, std::nullopt);
}

QCoro::Task<> PlayerState::reportProgress()
{
    if (disposed_)
        co_return;
    // The wait has a limit, so a server that does not answer cannot keep the player from closing;
    // running out is only logged.
    if (!co_await reports_.now(kAwaitedReportBoundMs))
        qCDebug(lcProgress).noquote() << QStringLiteral("rapport sans réponse après %1 s, on continue")
                                             .arg(kAwaitedReportBoundMs / 1000);
}

std::shared_ptr<MediaCatalogClient> PlayerState::reportClient()
{
    const auto client = container()->read(clientProvider);
    if (!client)
        return nullptr;
    // Reports never wait behind the catalog's other requests: connections of
    // their own, made again when the client changes (token, profile).
    if (client != reportBase_) {
        reportBase_ = client;
        reportClient_ = client->withOwnConnections();
    }
    return reportClient_;
}

QCoro::Task<> PlayerState::sendProgress()
{
    if (disposed_ || !engine_)
        co_return;
    ProviderContainer* c = container();
    const auto profile = c->read(selectedProfileProvider);
    // The held position goes before the engine's, which may have moved or been reset since leaving
    // began.
    const qint64 p = player::wholeSeconds(leavingPositionMs_.value_or(engine_->positionMs()));
    const qint64 d = player::wholeSeconds(engine_->durationMs());
    player::ProgressInputs in;
    in.profileSelected = profile.has_value();
    in.positionSeconds = p;
    if (resumeTargetMs_)
        in.resumeTargetSeconds = player::wholeSeconds(*resumeTargetMs_);
    in.protectionActive = protectionActive_;
    // False without a deadline, thus also after a confirmed resume.
    in.protectionExpired = protectionUntil_ && platform::Clock::instance().now() > *protectionUntil_;

    switch (player::decideProgress(in)) {
    case player::ProgressDecision::Nothing:
        co_return;
    case player::ProgressDecision::StrayPosition:
        qCDebug(lcProgress).noquote()
            << QStringLiteral("position parasite %1s ignorée (reprise attendue: %2s)")
                   .arg(p)
                   .arg(*in.resumeTargetSeconds);
        co_return;
    case player::ProgressDecision::SmallPosition:
        qCDebug(lcProgress).noquote() << QStringLiteral("petite position %1s ignorée pendant reprise").arg(p);
        co_return;
    case player::ProgressDecision::Send:
        break;
    }
    qCDebug(lcProgress).noquote() << QStringLiteral(
        "envoi position=%1s duration=%2s mediaItemId=%3 episodeId=%4")
                                         .arg(p)
                                         .arg(d)
                                         .arg(textOrNull(args_.mediaItemId), textOrNull(args_.episodeId));
    try {
        const auto client = reportClient();
        if (!client)
            throw std::runtime_error("client du catalogue absent");
        // The profile is present here, since decideProgress answers Nothing without one. A
        // duration below one second is unknown and sent as none. Failures are caught below, so a
        // lost report disturbs neither playback nor closing.
        co_await client->reportProgress(profile->id, args_.mediaItemId, args_.episodeId, p,
            d >= 1 ? std::optional<qint64>(d) : std::nullopt);
        qCDebug(lcProgress) << "envoi réussi";
    } catch (const std::exception& e) {
        qCDebug(lcProgress).noquote() << "ÉCHEC : " + QString::fromUtf8(e.what());
    }
}

void PlayerState::close()
{
    startDetached(handleClose(), lcPlayer());
}

void PlayerState::togglePlayPause()
{
    // Refused once closing has begun: playing again would bring the sound back while the last
    // report runs.
    if (!engine_ || closing_)
        return;
    startDetached(engine_->isPlaying() ? engine_->pause() : engine_->play(), lcPlayer());
}

// The common start of every departure through close or endPlayback. On false this object is gone,
// and the caller must not touch a member.
QCoro::Task<bool> PlayerState::beginClosing()
{
    const auto alive = alive_;
    // Comes before anything that can wait: the pending start steps then stop, and a second close
    // returns at its first test.
    closing_ = true;
    // The position has to be held before the report below reads it.
    holdForLeaving();
    emit closingChanged();
    awake_.release();
    progressTimer_.cancel();
    co_await reportProgress();
    co_return *alive;
}

// Called after the final report, so that the lists it makes stale are read again with the new
// position and not the old one.
void PlayerState::leaveWatching(const std::optional<QString>& itemId)
{
    ProviderContainer* c = container();
    {
        ProviderContainer::Batch batch(*c);
        c->invalidate(continueWatchingProvider);
        c->invalidate(nextUpProvider);
        if (itemId)
            c->invalidate(itemDetailProvider(*itemId));
    }
    c->set(activePlaybackReportProvider, std::nullopt);
}

QCoro::Task<> PlayerState::handleClose()
{
    if (closing_ || disposed_)
        co_return;
    const auto alive = alive_;
    const bool stillHere = co_await beginClosing();
    if (!stillHere)
        co_return;
    // Full screen is left before the engine stops, and only if this player had entered it.
    if (fullScreen_) {
        if (auto* windows = platform::WindowManager::instance())
            windows->setFullScreen(false);
        fullScreen_ = false;
        emit fullScreenChanged();
    }
    // A failing stop is logged and the departure goes on; the viewer must not be kept on this
    // screen.
    try {
        if (engine_)
            co_await engine_->stop();
    } catch (const std::exception& e) {
        qCDebug(lcPlayer).noquote() << "arrêt du moteur:" << e.what();
    }
    if (!*alive)
        co_return;
    // An episode refreshes the page of its series, anything else its own.
    leaveWatching(args_.seriesId ? args_.seriesId : args_.mediaItemId);
    // Kept last, because going back may end this player; nothing is read after it.
    navigation().pop();
}

// Test and set with no wait between them, so one caller gets true until the next opening resets
// the flag.
bool PlayerState::claimCompletion()
{
    if (completionHandled_)
        return false;
    completionHandled_ = true;
    return true;
}

// Like handleClose, it sends the last report and refreshes the lists, but it neither stops the
// engine, leaves full screen nor goes back: those are left to the caller. False tells the caller
// that another departure is under way or this player is gone.
QCoro::Task<bool> PlayerState::endPlayback()
{
    if (closing_ || disposed_)
        co_return false;
    const bool stillHere = co_await beginClosing();
    if (!stillHere)
        co_return false;
    leaveWatching(std::nullopt);
    co_return !disposed_;
}

void PlayerState::stopReports()
{
    progressTimer_.cancel();
}

// Makes way for another player without a report and without setting closing_. A close that arrives
// during the stop therefore still works and turns the result to false.
QCoro::Task<bool> PlayerState::handOver()
{
    const auto alive = alive_;
    container()->set(activePlaybackReportProvider, std::nullopt);
    awake_.release(); // the next player holds the display for itself
    try {
        if (engine_)
            co_await engine_->stop();
    } catch (...) {
        // the next player opens its own engine
    }
    // The flag is read first: if it is false, the members after it are not touched.
    co_return *alive && !disposed_ && !closing_;
}

void PlayerState::seekNow(qint64 ms)
{
    if (engine_)
        startDetached(engine_->seek(ms), lcPlayer());
}

void PlayerState::requestFullScreen(bool on)
{
    try {
        platform::WindowManager* windows = platform::WindowManager::instance();
        if (!windows)
            throw std::runtime_error("gestionnaire de fenêtre absent");
        // fullScreen_ follows only after this call has returned, so a failure leaves it unchanged.
        // A missing manager is thrown above to share the same log line.
        windows->setFullScreen(on);
    } catch (const std::exception& e) {
        qCDebug(lcPlayer).noquote() << "plein écran:" << e.what();
        return;
    }
    if (disposed_)
        return;
    fullScreen_ = on;
    emit fullScreenChanged();
}

void PlayerState::setSubtitleStyle(const platform::SubtitleStyle& style)
{
    if (style == subtitleStyle_)
        return;
    // Kept even without an engine; started() hands it over once there is one.
    subtitleStyle_ = style;
    if (engine_)
        engine_->setSubtitleStyle(style);
}

QString PlayerState::streamAddress() const
{
    QUrl url(args_.streamUrl);
    QUrlQuery query(url);
    // An address with neither item is returned exactly as given, without a pass through QUrl that
    // could write it differently.
    if (!query.hasQueryItem(QStringLiteral("token")) && !query.hasQueryItem(QStringLiteral("profileId")))
        return args_.streamUrl;
    query.removeAllQueryItems(QStringLiteral("token"));
    query.removeAllQueryItems(QStringLiteral("profileId"));
    url.setQuery(query);
    return url.toString();
}

// Runs once, whether called directly or from the destructor. The flags change first, so that
// whatever the steps below set off already finds this player ended.
void PlayerState::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    *alive_ = false;
    awake_.release();
    progressTimer_.cancel();
    trackTimer_.cancel();
    disconnect(bufferingListener_);
    disconnect(firstPlayListener_);
    disconnect(positionListener_);
    disconnect(tracksListener_);
    disconnect(completedListener_);
    disconnect(windowCloseListener_);
    try {
        // Nothing may escape here: this can run from the destructor, where an exception would end
        // the program.
        clearOwnHook();
    } catch (...) { }
    if (engine_) {
        // Cut off before the engine is disposed, so that signals it sends while shutting down no
        // longer reach this player.
        engine_->disconnect(this);
        engine_->dispose();
        // Deleted from the event loop: a call of the engine may be on the stack.
        engine_.release()->deleteLater();
    }
    emit ended();
}

} // namespace velmora
