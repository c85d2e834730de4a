#pragma once
#include <QColor>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace velmora {

namespace platform {
class ShortSoundPlayer;
}

// The splash page's timeline, as functions of the entrance (0 to 1 over 1.1 s).
namespace splash {
inline constexpr int entranceMs = 1100;
inline constexpr int chimeDelayMs = 80;
inline constexpr auto chimeAsset = ":/Velmora/assets/audio/splash_chime.mp3";

// Ease-out-back over the whole entrance: grows from 0, overshoots, settles at 1.
double logoScale(double entrance);
// Ease-out over the first 60 % (0 to 660 ms).
double logoOpacity(double entrance);
// Ease-out over the second half (550 to 1100 ms).
double spinnerOpacity(double entrance);
} // namespace splash

// State of the splash page: the entrance values and the chime, played once
// 80 ms after the state is created. Destroying the state (the router leaving
// the page) cancels a chime not yet started and stops one that plays.
class SplashScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double entrance READ entrance WRITE setEntrance NOTIFY entranceChanged)
    Q_PROPERTY(double logoScale READ logoScale NOTIFY entranceChanged)
    Q_PROPERTY(double logoOpacity READ logoOpacity NOTIFY entranceChanged)
    Q_PROPERTY(double spinnerOpacity READ spinnerOpacity NOTIFY entranceChanged)
    Q_PROPERTY(int entranceDuration READ entranceDuration CONSTANT)
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor CONSTANT)
    Q_PROPERTY(QColor barColor READ barColor CONSTANT)
    Q_PROPERTY(QColor barTrackColor READ barTrackColor CONSTANT)
    Q_PROPERTY(QColor textColor READ textColor CONSTANT)
public:
    explicit SplashScreenState(QObject* parent = nullptr);
    ~SplashScreenState() override;

    double entrance() const { return entrance_; }
    void setEntrance(double entrance);
    double logoScale() const { return splash::logoScale(entrance_); }
    double logoOpacity() const { return splash::logoOpacity(entrance_); }
    double spinnerOpacity() const { return splash::spinnerOpacity(entrance_); }
    int entranceDuration() const { return splash::entranceMs; }
    QString loadingText() const;
    QColor backgroundColor() const { return QColor::fromRgba(0xFF080706); }
    QColor barColor() const { return QColor::fromRgba(0xFFFF3045); }
    QColor barTrackColor() const { return QColor::fromRgba(0xFF302020); }
    QColor textColor() const;

signals:
    void entranceChanged();
    // The chime was handed to the sound player (whether or not a device plays it).
    void chimeStarted();

private:
    void playChime();

    double entrance_ = 0;
    QTimer chimeTimer_;
    std::unique_ptr<platform::ShortSoundPlayer> player_;
};

} // namespace velmora
