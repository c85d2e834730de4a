#pragma once
// The player's session: full screen before the picture, the stream opened
// paused, the resume and the track choice, the 5-second progress reports, the
// report-now hook the shell calls, the close and the disposal.
#include "platform/clock.h"
#include "platform/video_engine.h"
#include "player/playback_awake.h"
#include "player/player_features.h"
#include "player/progress_reports.h"
#include "shell/router_args.h"
#include "state/report_now.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QVariant>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace velmora {

class ProviderContainer;
class Navigation;
class MediaCatalogClient;

class PlayerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariant playerArgs READ playerArgs WRITE setPlayerArgs NOTIFY playerArgsChanged)
    Q_PROPERTY(QString title READ title NOTIFY playerArgsChanged)
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(QObject* engine READ engineObject NOTIFY engineChanged)
    Q_PROPERTY(bool hasVideoOutput READ hasVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool closing READ isClosing NOTIFY closingChanged)
    Q_PROPERTY(bool fullScreen READ isFullScreen NOTIFY fullScreenChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(QString volumeLevel READ volumeLevel NOTIFY volumeChanged)
    Q_PROPERTY(bool showVolumeSlider READ showVolumeSlider NOTIFY volumeChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY bufferingChanged)
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY positionChanged)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY positionChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY positionChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY positionChanged)
    Q_PROPERTY(QVariantList chapters READ chapterList NOTIFY chaptersChanged)
    Q_PROPERTY(bool hasIntroTarget READ hasIntroTarget NOTIFY introTargetChanged)
    Q_PROPERTY(bool showNextEpisodeCard READ nextCardShown NOTIFY nextCardChanged)
    Q_PROPERTY(QString nextEpisodeLine READ nextEpisodeLine NOTIFY playerArgsChanged)
    Q_PROPERTY(QString nextEpisodeStill READ nextEpisodeStill NOTIFY playerArgsChanged)
    Q_PROPERTY(bool hasEpisodeList READ hasEpisodeList NOTIFY playerArgsChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY playerArgsChanged)
    Q_PROPERTY(bool hasPrevious READ hasPrevious NOTIFY playerArgsChanged)
    Q_PROPERTY(bool controlsLocked READ controlsLocked NOTIFY controlsVisibleChanged)
    Q_PROPERTY(bool speedBoostActive READ speedBoostActive NOTIFY speedBoostChanged)
    Q_PROPERTY(double speedBoostRate READ speedBoostRate NOTIFY speedBoostChanged)
    Q_PROPERTY(double playbackRate READ playbackRate NOTIFY playbackRateChanged)
    Q_PROPERTY(QString playbackRateText READ playbackRateText NOTIFY playbackRateChanged)

public:
    static constexpr int kReportIntervalMs = 5000;
    static constexpr int kControlsHideMs = 4000;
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
    bool isFullScreen() const { return fullScreen_; }
    bool isPlaying() const { return engine_ && engine_->isPlaying(); }
    bool controlsVisible() const { return controlsVisible_; }
    double volume() const { return volume_; }
    bool resumeProtectionActive() const { return protectionActive_; }
    std::optional<QDateTime> resumeProtectionUntil() const { return protectionUntil_; }
    bool tracksApplied() const { return tracksApplied_; }
    bool hasProgressTimer() const { return progressTimer_.isActive(); }
    bool keepsDisplayAwake() const { return awake_.holding(); }

    // ---- chapters, skip-intro, next episode, completion ----
    const QList<player::Chapter>& chapters() const { return chapters_; }
    QVariantList chapterList() const;
    std::optional<qint64> introSkipTarget() const { return introSkipTarget_; }
    bool hasIntroTarget() const { return introSkipTarget_.has_value(); }
    bool nextCardShown() const { return showNextEpisodeCard_; }
    bool completionHandled() const { return completionHandled_; }
    bool hasEpisodeList() const { return args_.episodeList.has_value(); }
    bool hasNext() const;
    bool hasPrevious() const;
    QString nextEpisodeLine() const;
    QString nextEpisodeStill() const;
    QCoro::Task<> loadChapters();
    QCoro::Task<> goToEpisode(int index, bool manualSkip = false);
    QCoro::Task<> skipToNextEpisode();
    bool changingEpisode() const { return changingEpisode_; }
    QCoro::Task<> onPlaybackCompleted();
    // The part of the position listener that follows the chapters and the end.
    void checkPosition(qint64 positionMs);
    Q_INVOKABLE void skipIntro();
    Q_INVOKABLE void previousEpisode();
    Q_INVOKABLE void nextEpisode();
    Q_INVOKABLE void openNextEpisode(); // the card's action

    // ---- the overlay ----
    qint64 positionMs() const { return engine_ ? engine_->positionMs() : 0; }
    qint64 durationMs() const { return engine_ ? engine_->durationMs() : 0; }
    QString positionText() const { return player::formatDuration(positionMs()); }
    QString durationText() const { return player::formatDuration(durationMs()); }
    bool isBuffering() const { return buffering_; }
    bool controlsLocked() const { return controlsLocked_; }
    bool speedBoostActive() const { return speedBoostActive_; }
    double speedBoostRate() const { return speedBoostRate_; }
    double playbackRate() const { return playbackRate_; }
    QString playbackRateText() const { return player::formatRate(playbackRate_); }
    QString volumeLevel() const { return player::volumeLevel(volume_); }
    bool showVolumeSlider() const { return showVolumeSlider_; }
    Q_INVOKABLE void onUserInteraction();
    void scheduleAutoHide();
    // While a control of the bars has the pointer or the keyboard focus, the
    // overlay stays; once neither, it hides 4 s later.
    Q_INVOKABLE void setControlsHeld(bool held);
    // Raises the subtitles by this many pixels (the bottom bar while it shows).
    Q_INVOKABLE void setSubtitleLift(int px);
    bool controlsHeld() const { return controlsHeld_; }
    Q_INVOKABLE void onVideoTap();
    Q_INVOKABLE void onDoubleTapDown(double x);
    Q_INVOKABLE void onDoubleTap(double screenWidth);
    Q_INVOKABLE void onLongPressStart();
    Q_INVOKABLE void onLongPressEnd();
    Q_INVOKABLE void skipForward();
    Q_INVOKABLE void skipBackward();
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void toggleControlsLock();
    Q_INVOKABLE void setVolume(double percent);
    Q_INVOKABLE void toggleVolumeSlider();
    Q_INVOKABLE void seekTo(double ms);
    // The centre button: play/pause, then counts as an interaction.
    Q_INVOKABLE void centrePlayPause();
    // A key-down (never a repeat); true when the player used it.
    Q_INVOKABLE bool handleKey(int key);
    Q_INVOKABLE QString formatDuration(double ms) const { return player::formatDuration(qint64(ms)); }
    Q_INVOKABLE double chapterMarkX(double width, double startMs) const;

    // ---- menus and information ----
    // Rows: {label, checked} (chapters: {title, time}); taken when the menu opens.
    Q_INVOKABLE QVariantList speedRows() const;
    Q_INVOKABLE QVariantList audioRows();
    Q_INVOKABLE QVariantList subtitleRows();
    Q_INVOKABLE QVariantList chapterRows() const;
    Q_INVOKABLE QVariantList playbackInfoRows() const;
    // The request's address; a token or profile id in it is never shown.
    Q_INVOKABLE QString streamAddress() const;
    // Emits speedChosen once the engine took the rate.
    Q_INVOKABLE void chooseSpeed(int row);
    QCoro::Task<> setPlaybackRate(double rate);
    Q_INVOKABLE void chooseAudio(int row);
    Q_INVOKABLE void chooseSubtitle(int row);
    Q_INVOKABLE void chooseChapter(int row);

    // Creates the engine player and arms the overlay; after the next frame the
    // start sequence follows. Runs once (QML: when the component completes).
    Q_INVOKABLE void start();
    Q_INVOKABLE void close();
    Q_INVOKABLE void togglePlayPause();

    // Reports the current position once, after the report in flight; never
    // fails and ends within kAwaitedReportBoundMs.
    QCoro::Task<> reportProgress();
    QCoro::Task<> handleClose();
    // Ends this player: timers and listeners cancelled, its own hook cleared,
    // the engine disposed. No report, no change of the window.
    void dispose();

    void classBegin() override { }
    void componentComplete() override { start(); }

protected:
    // Notes each key press's virtual-key code, which QML does not see: the
    // game-pad's A button is known by it alone.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void playerArgsChanged();
    void windowChanged();
    void engineChanged();
    void videoOutputChanged();
    void closingChanged();
    void fullScreenChanged();
    void playingChanged();
    void controlsVisibleChanged();
    void volumeChanged();
    void bufferingChanged();
    void positionChanged();
    void chaptersChanged();
    void introTargetChanged();
    void nextCardChanged();
    void speedBoostChanged();
    void playbackRateChanged();
    void speedChosen();
    // The route is to be popped: the user goes back where the player was opened.
    void leaveRequested();

private:
    struct ReportHook;

    QCoro::Task<> nextFrame();
    QCoro::Task<> runStart();
    QCoro::Task<> initializeStableFullscreenVideo();
    QCoro::Task<> openCurrent();
    void createVideoOutput();
    void setBuffering(bool on);
    QCoro::Task<> preparePlaybackAfterOpen();
    QCoro::Task<bool> seekAndConfirm(QString label);
    void updateResumeProtection(qint64 positionMs);
    QCoro::Task<> changeEpisode(int index, bool manualSkip);
    void selectTracksAfterOpen();
    void applyTrackPreferences(const platform::EngineTracks& tracks);
    // One report of the position of this moment, on connections of its own.
    QCoro::Task<> sendProgress();
    std::shared_ptr<MediaCatalogClient> reportClient();
    void publishHook();
    void clearOwnHook();
    qint64 elapsedSinceOpen() const;
    bool hasIds() const { return args_.mediaItemId.has_value() || args_.episodeId.has_value(); }
    ProviderContainer* container() const;

    PlayerRouteArgs args_;
    QPointer<QQuickWindow> window_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<platform::VideoEngine> engine_;
    bool started_ = false;
    bool disposed_ = false;
    bool videoOutput_ = false;
    bool closing_ = false;
    bool fullScreen_ = false;
    bool controlsVisible_ = true;
    double volume_ = 100.0;
    platform::TimerHandle progressTimer_;
    platform::TimerHandle hideTimer_;
    platform::TimerHandle trackTimer_;
    QMetaObject::Connection firstPlayListener_;
    QMetaObject::Connection positionListener_;
    QMetaObject::Connection tracksListener_;
    QMetaObject::Connection completedListener_;
    bool tracksApplied_ = false;
    bool trackSelectionDone_ = false;
    bool completionHandled_ = false;
    bool changingEpisode_ = false;
    bool protectionActive_ = false;
    std::optional<qint64> resumeTargetMs_;
    std::optional<QDateTime> protectionUntil_;
    qint64 openStartedMs_ = 0;
    std::shared_ptr<MediaCatalogClient> reportBase_;
    std::shared_ptr<MediaCatalogClient> reportClient_;
    player::ProgressReports reports_{[this] { return sendProgress(); }};
    PlaybackAwake awake_;
    quint32 pressedVirtualKey_ = 0;

    bool viewShown() const { return !disposed_; }
    Navigation* navigator() const;
    void setControlsVisible(bool on);
    void seekNow(qint64 ms);
    void boostTick();

    QList<player::Chapter> chapters_;
    std::optional<qint64> introSkipTarget_;
    bool showNextEpisodeCard_ = false;
    bool buffering_ = true; // while the stream opens, then as the engine says
    bool controlsLocked_ = false;
    bool controlsHeld_ = false;
    platform::SubtitleStyle subtitleStyle_;
    bool showVolumeSlider_ = false;
    std::optional<double> lastDoubleTapX_;
    bool speedBoostActive_ = false;
    double rateBeforeBoost_ = 1.0;
    double speedBoostRate_ = 2.0;
    int boostStep_ = 0;
    platform::TimerHandle speedBoostTimer_;
    double playbackRate_ = 1.0;
    QList<platform::EngineTrack> menuTracks_;
    bool menuIsSubtitles_ = false;
    QMetaObject::Connection bufferingListener_;
};

} // namespace velmora
