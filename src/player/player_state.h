#pragma once
// The player's session: full screen before the picture, the stream opened
// paused, the resume and the track choice, the 5-second progress reports, the
// report-now hook the shell calls, the close and the disposal.
#include "platform/clock.h"
#include "platform/video_engine.h"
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

    // Creates the engine player and arms the overlay; after the next frame the
    // start sequence follows. Runs once (QML: when the component completes).
    Q_INVOKABLE void start();
    Q_INVOKABLE void close();
    Q_INVOKABLE void togglePlayPause();

    // Reports the current position once; never fails.
    QCoro::Task<> reportProgress();
    QCoro::Task<> handleClose();
    // Ends this player: timers and listeners cancelled, its own hook cleared,
    // the engine disposed. No report, no change of the window.
    void dispose();

    void classBegin() override { }
    void componentComplete() override { start(); }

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
    // The route is to be popped: the user goes back where the player was opened.
    void leaveRequested();

private:
    struct ReportHook;

    QCoro::Task<> nextFrame();
    QCoro::Task<> runStart();
    QCoro::Task<> initializeStableFullscreenVideo();
    QCoro::Task<> openCurrent();
    void createVideoOutput();
    QCoro::Task<> preparePlaybackAfterOpen();
    QCoro::Task<bool> seekAndConfirm(QString label);
    void updateResumeProtection(qint64 positionMs);
    void selectTracksAfterOpen();
    void applyTrackPreferences(const platform::EngineTracks& tracks);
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
    bool protectionActive_ = false;
    std::optional<qint64> resumeTargetMs_;
    std::optional<QDateTime> protectionUntil_;
    qint64 openStartedMs_ = 0;
};

} // namespace velmora
