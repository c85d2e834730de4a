/*
 * Computes the splash page's scale and opacities from one entrance value, and plays the chime once
 * from a timer. One change signal covers the entrance and the values derived from it. The chime
 * timer starts in the constructor and runs apart from the entrance.
 */
#include "screens/home/splash_screen.h"

#include "platform/short_sound_player.h"
#include "theme/app_theme.h"
#include "theme/curves.h"

#include <algorithm>

namespace velmora {

namespace splash {

double logoScale(double entrance)
{
    // Only the input is clamped; the eased result rises above 1 before it settles.
    return curves::easeOutBack(std::clamp(entrance, 0.0, 1.0));
}

double logoOpacity(double entrance)
{
    return curves::easeOut(curves::interval(0.0, 0.6, entrance));
}

double spinnerOpacity(double entrance)
{
    return curves::easeOut(curves::interval(0.5, 1.0, entrance));
}

} // namespace splash

SplashScreenState::SplashScreenState(QObject* parent)
    : QObject(parent)
    , player_(std::make_unique<platform::ShortSoundPlayer>())
{
    chimeTimer_.setSingleShot(true);
    chimeTimer_.setInterval(splash::chimeDelayMs);
    connect(&chimeTimer_, &QTimer::timeout, this, &SplashScreenState::playChime);
    chimeTimer_.start();
}

// Defined here because the header only forward-declares ShortSoundPlayer, and unique_ptr needs the
// complete type to delete it.
SplashScreenState::~SplashScreenState() = default;

void SplashScreenState::setEntrance(double entrance)
{
    entrance = std::clamp(entrance, 0.0, 1.0);
    if (entrance == entrance_)
        return;
    entrance_ = entrance;
    emit entranceChanged();
}

QString SplashScreenState::loadingText() const
{
    return QStringLiteral("Chargement...");
}

QColor SplashScreenState::textColor() const
{
    return QColor::fromRgba(palette::mutedText);
}

void SplashScreenState::playChime()
{
    // Whatever stops the chime (no asset, no audio device) goes unreported.
    player_->play(QString::fromLatin1(splash::chimeAsset));
    emit chimeStarted();
}

} // namespace velmora
