#pragma once
// The player's session: full screen before the picture, the stream opened
// paused, the resume and the track choice, the 5-second progress reports, the
// report-now hook the shell calls, the close and the disposal. The overlay
// (PlayerControls) and the episodes (EpisodeNavigation) follow it.
#include "platform/clock.h"
#include "platform/video_engine.h"
#include "player/playback_awake.h"
#include "player/player_features.h"
#include "player/progress_reports.h"
#include "shell/router_args.h"
#include "state/report_now.h"
#include "state/screen_state.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace velmora {

class MediaCatalogClient;

class PlayerState : public velmora::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant playerArgs READ playerArgs WRITE setPlayerArgs NOTIFY playerArgsChanged)
    Q_PROPERTY(QString title READ title NOTIFY playerArgsChanged)
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QObject* engine READ engineObject NOTIFY engineChanged)
    Q_PROPERTY(bool hasVideoOutput READ hasVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool closing READ isClosing NOTIFY closingChanged)
    Q_PROPERTY(bool fullScreen READ isFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY positionChanged)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY positionChanged)

public:
    static constexpr int kReportIntervalMs = 5000;
    static constexpr int kResumeProtectionMs = 30'000;
    static constexpr int kDurationWaitMs = 30'000;
    static constexpr int kDurationPollMs = 40;
    static constexpr int kConfirmWindowMs = 3000;
    static constexpr int kConfirmPollMs = 50;
    static constexpr int kStableWaitMs = 800;
    static constexpr qint64 kReachedToleranceUs = 8'000'000;
    static constexpr qint64 kFarFromTargetMs = 5000;
    static constexpr int kTrackWaitMs = 6000;
    // An awaited report ends within the catalog client's own limits for one
    // request (10 s to connect, 20 s to answer), the one in flight included.
    static constexpr int kAwaitedReportBoundMs = 30'000;

    explicit PlayerState(QObject* parent = nullptr);
    ~PlayerState() override;

    QVariant playerArgs() const { return QVariant::fromValue(args_); }
    void setPlayerArgs(const QVariant& args);
    void setArgs(PlayerRouteArgs args);
    const PlayerRouteArgs& args() const { return args_; }
    QString title() const { return args_.title; }
    QQuickWindow* window() const { return window_; }
    void setWindow(QQuickWindow* window);

    QObject* engineObject() const { return engine_.get(); }
    platform::VideoEngine* engine() const { return engine_.get(); }
    bool hasVideoOutput() const { return videoOutput_; }
    bool isClosing() const { return closing_; }
    bool isDisposed() const { return disposed_; }
    bool isFullScreen() const { return fullScreen_; }
    bool isPlaying() const { return engine_ && engine_->isPlaying(); }
    bool isBuffering() const { return buffering_; }
    bool resumeProtectionActive() const { return protectionActive_; }
    std::optional<QDateTime> resumeProtectionUntil() const { return protectionUntil_; }
    bool tracksApplied() const { return tracksApplied_; }
    bool hasProgressTimer() const { return progressTimer_.isActive(); }
    bool keepsDisplayAwake() const { return awake_.holding(); }
    bool completionHandled() const { return completionHandled_; }

    qint64 positionMs() const { return engine_ ? engine_->positionMs() : 0; }
    qint64 durationMs() const { return engine_ ? engine_->durationMs() : 0; }
    QString positionText() const { return player::formatDuration(positionMs()); }
    QString durationText() const { return player::formatDuration(durationMs()); }
    Q_INVOKABLE QString formatDuration(double ms) const { return player::formatDuration(qint64(ms)); }
    // The request's address; a token or profile id in it is never shown.
    Q_INVOKABLE QString streamAddress() const;

    Q_INVOKABLE void close();
    Q_INVOKABLE void togglePlayPause();
    // Seeks without waiting.
    void seekNow(qint64 ms);
    // Asks the window for full screen or a window; kept when the window
    // manager refuses.
    void requestFullScreen(bool on);
    // Kept for the engine and given to it at once when it exists.
    void setSubtitleStyle(const platform::SubtitleStyle& style);
    const platform::SubtitleStyle& subtitleStyle() const { return subtitleStyle_; }

    // The end of this opening, by the engine or by position: true the first time.
    bool claimCompletion();
    // The end of the last title: closing, the final report, the lists the
    // viewer sees invalidated and the hook cleared. True while the view is
    // still shown, so that the caller may leave.
    QCoro::Task<bool> endPlayback();
    // The periodic report stops (an episode change begins).
    void stopReports();
    // Hands the screen over to the next episode's player: the hook cleared,
    // the display released, the engine stopped. True while the view is still
    // shown and no close began.
    QCoro::Task<bool> handOver();

    // Reports the current position once, after the report in flight; never
    // fails and ends within kAwaitedReportBoundMs.
    QCoro::Task<> reportProgress();
    QCoro::Task<> handleClose();
    // Ends this player: timers and listeners cancelled, its own hook cleared,
    // the engine disposed. No report, no change of the window.
    void dispose();

    using ScreenState::navigation;

signals:
    void playerArgsChanged();
    void windowChanged();
    void engineChanged();
    void videoOutputChanged();
    void closingChanged();
    void fullScreenChanged();
    void playingChanged();
    void bufferingChanged();
    void positionChanged();
    // Each position the engine gives, after the resume protection saw it.
    void positionMoved(qint64 positionMs);
    // The engine says the title ended (once per opening).
    void playbackCompleted();
    // The session opened its stream: its chapters may be looked for.
    void opened();
    // Disposed: whatever follows this session stops.
    void ended();

protected:
    // Creates the engine player; after the next frame the start sequence
    // follows. Runs once (QML: when the component completes).
    void started() override;

private:
    struct ReportHook;

    QCoro::Task<> nextFrame();
    QCoro::Task<> runStart();
    void prepareStream();
    QCoro::Task<> initializeStableFullscreenVideo();
    QCoro::Task<> openCurrent();
    void createVideoOutput();
    void setBuffering(bool on);
    QCoro::Task<> preparePlaybackAfterOpen();
    QCoro::Task<bool> seekAndConfirm(QString label);
    void updateResumeProtection(qint64 positionMs);
    void selectTracksAfterOpen();
    void applyTrackPreferences(const platform::EngineTracks& tracks);
    // One report of the position of this moment, on connections of its own.
    QCoro::Task<> sendProgress();
    std::shared_ptr<MediaCatalogClient> reportClient();
    void publishHook();
    void clearOwnHook();
    // The person is leaving (the close, the window's close button): the
    // engine paused, the position of this moment kept for every report from
    // now on, the periodic report stopped.
    void holdForLeaving();
    // Closing from now on: the display released, the periodic report stopped
    // and the final one sent. False when this session went meanwhile.
    QCoro::Task<bool> beginClosing();
    // The lists the viewer sees refreshed (and the item's page, when given),
    // the report-now hook cleared.
    void leaveWatching(const std::optional<QString>& itemId);
    qint64 elapsedSinceOpen() const;
    bool hasIds() const { return args_.mediaItemId.has_value() || args_.episodeId.has_value(); }

    PlayerRouteArgs args_;
    QPointer<QQuickWindow> window_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<platform::VideoEngine> engine_;
    bool started_ = false;
    bool disposed_ = false;
    bool videoOutput_ = false;
    bool closing_ = false;
    bool fullScreen_ = false;
    platform::TimerHandle progressTimer_;
    platform::TimerHandle trackTimer_;
    QMetaObject::Connection firstPlayListener_;
    QMetaObject::Connection positionListener_;
    QMetaObject::Connection tracksListener_;
    QMetaObject::Connection completedListener_;
    QMetaObject::Connection bufferingListener_;
    QMetaObject::Connection windowCloseListener_;
    bool tracksApplied_ = false;
    bool trackSelectionDone_ = false;
    bool completionHandled_ = false;
    bool protectionActive_ = false;
    std::optional<qint64> resumeTargetMs_;
    std::optional<qint64> leavingPositionMs_;
    std::optional<QDateTime> protectionUntil_;
    qint64 openStartedMs_ = 0;
    std::shared_ptr<MediaCatalogClient> reportBase_;
    std::shared_ptr<MediaCatalogClient> reportClient_;
    player::ProgressReports reports_{[this] { return sendProgress(); }};
    PlaybackAwake awake_;
    platform::SubtitleStyle subtitleStyle_;
    bool buffering_ = true; // while the stream opens, then as the engine says
};

} // namespace velmora
