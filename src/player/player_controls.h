#pragma once
// The player's controls overlay over the session it is given: when the bars
// show, the lock, the gestures and keys, the speed (chosen and boosted), the
// system volume, full screen, the menus and the information sheet.
#include "platform/clock.h"
#include "platform/video_engine.h"
#include "player/player_features.h"
#include "player/player_state.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace velmora {

class PlayerControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmora::PlayerState* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged)
    Q_PROPERTY(bool controlsLocked READ controlsLocked NOTIFY controlsVisibleChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(QString volumeLevel READ volumeLevel NOTIFY volumeChanged)
    Q_PROPERTY(bool showVolumeSlider READ showVolumeSlider NOTIFY volumeChanged)
    Q_PROPERTY(bool speedBoostActive READ speedBoostActive NOTIFY speedBoostChanged)
    Q_PROPERTY(double speedBoostRate READ speedBoostRate NOTIFY speedBoostChanged)
    Q_PROPERTY(double playbackRate READ playbackRate NOTIFY playbackRateChanged)
    Q_PROPERTY(QString playbackRateText READ playbackRateText NOTIFY playbackRateChanged)
    // The seconds a skip button or arrow key moves by, drawn on the buttons.
    Q_PROPERTY(int skipSeconds READ skipSeconds CONSTANT)

public:
    static constexpr int kControlsHideMs = 4000;

    explicit PlayerControls(QObject* parent = nullptr);
    ~PlayerControls() override;

    PlayerState* session() const { return session_; }
    void setSession(PlayerState* session);

    bool controlsVisible() const { return controlsVisible_; }
    bool controlsLocked() const { return controlsLocked_; }
    bool controlsHeld() const { return controlsHeld_; }
    double volume() const { return volume_; }
    QString volumeLevel() const;
    bool showVolumeSlider() const { return showVolumeSlider_; }
    bool speedBoostActive() const { return speedBoostActive_; }
    double speedBoostRate() const { return speedBoostRate_; }
    double playbackRate() const { return playbackRate_; }
    QString playbackRateText() const;
    static int skipSeconds() { return int(player::kSkipMs / 1000); }

    Q_INVOKABLE void onUserInteraction();
    // While the close runs, the bars (and the close's spinner) stay shown.
    void showClosing();
    void scheduleAutoHide();
    // While a control of the bars has the pointer or the keyboard focus, the
    // overlay stays; once neither, it hides 4 s later.
    Q_INVOKABLE void setControlsHeld(bool held);
    // Raises the subtitles by this many pixels (the bottom bar while it shows).
    Q_INVOKABLE void setSubtitleLift(int px);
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
    Q_INVOKABLE double chapterMarkX(double width, double startMs) const;

    // ---- menus and information ----
    // Rows: {label, checked}; taken when the menu opens.
    Q_INVOKABLE QVariantList speedRows() const;
    Q_INVOKABLE QVariantList audioRows();
    Q_INVOKABLE QVariantList subtitleRows();
    Q_INVOKABLE QVariantList playbackInfoRows() const;
    // Emits speedChosen once the engine took the rate.
    Q_INVOKABLE void chooseSpeed(int row);
    QCoro::Task<> setPlaybackRate(double rate);
    Q_INVOKABLE void chooseAudio(int row);
    Q_INVOKABLE void chooseSubtitle(int row);

protected:
    // Notes each key press's virtual-key code, which QML does not see: the
    // game-pad's A button is known by it alone.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void sessionChanged();
    void controlsVisibleChanged();
    void volumeChanged();
    void speedBoostChanged();
    void playbackRateChanged();
    void speedChosen();

private:
    // The session made its engine: the overlay arms, the volume is the system's.
    void engineMade();
    void watchWindow();
    void stop();
    void setControlsVisible(bool on);
    void boostTick();
    platform::VideoEngine* engine() const;

    QPointer<PlayerState> session_;
    QList<QMetaObject::Connection> connections_;
    QPointer<QObject> filtered_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool armed_ = false;
    bool controlsVisible_ = true;
    bool controlsLocked_ = false;
    bool controlsHeld_ = false;
    double volume_ = 100.0;
    bool showVolumeSlider_ = false;
    platform::TimerHandle hideTimer_;
    std::optional<double> lastDoubleTapX_;
    bool speedBoostActive_ = false;
    double rateBeforeBoost_ = 1.0;
    double speedBoostRate_ = 2.0;
    int boostStep_ = 0;
    platform::TimerHandle speedBoostTimer_;
    double playbackRate_ = 1.0;
    QList<platform::EngineTrack> menuTracks_;
    bool menuIsSubtitles_ = false;
    quint32 pressedVirtualKey_ = 0;
};

} // namespace velmora
