/*
 * Turns the signals of the watched engine into one display-awake hold. Each change of playing or
 * completed recomputes the hold in follow(), while an error or the engine's destruction drops it
 * directly. Separately, a change of the application's state can pause the engine. Once release()
 * has run, the hold is not taken again, even if watch() is given another engine.
 */
#include "player/playback_awake.h"

#include "platform/video_engine.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QGuiApplication>

namespace velmora {

PlaybackAwake::PlaybackAwake(QObject* parent)
    : QObject(parent)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(
            app, &QGuiApplication::applicationStateChanged, this, &PlaybackAwake::applicationStateChanged);
}

PlaybackAwake::~PlaybackAwake()
{
    release();
}

void PlaybackAwake::watch(platform::VideoEngine* engine)
{
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    engine_ = engine;
    if (engine_) {
        using platform::VideoEngine;
        // The last two drop the hold without going through follow(): at destroyed only the QObject
        // part of the engine is left, so its state can't be asked.
        connections_ << connect(engine_, &VideoEngine::playingChanged, this, &PlaybackAwake::follow)
                     << connect(engine_, &VideoEngine::completedChanged, this, &PlaybackAwake::follow)
                     << connect(engine_, &VideoEngine::errorOccurred, this, [this] { hold_.set(false); })
                     << connect(engine_, &QObject::destroyed, this, [this] { hold_.set(false); });
    }
    // An engine that already plays may signal nothing new, so its state is read once here.
    follow();
}

void PlaybackAwake::release()
{
    released_ = true;
    hold_.set(false);
}

void PlaybackAwake::follow()
{
    hold_.set(!released_ && engine_ && engine_->isPlaying() && !engine_->isCompleted());
}

void PlaybackAwake::applicationStateChanged(Qt::ApplicationState state)
{
    // Suspended or hidden: nobody sees the picture any more. A window that
    // only lost the keyboard (inactive) goes on playing.
    if (state != Qt::ApplicationSuspended && state != Qt::ApplicationHidden)
        return;
    if (released_ || !engine_ || !engine_->isPlaying())
        return;
    qCDebug(lcPlayer) << "application en arrière-plan : lecture en pause";
    startDetached(engine_->pause(), lcPlayer());
}

} // namespace velmora
