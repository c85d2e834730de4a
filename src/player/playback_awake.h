#pragma once
// What a playing engine asks of the system: the display kept awake while the
// picture plays (released on pause, end, failure and when its owner stops it),
// and playback paused when the application is suspended or hidden.
#include "platform/display_awake.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace velmora {

namespace platform {
class VideoEngine;
}

class PlaybackAwake : public QObject {
    Q_OBJECT
public:
    explicit PlaybackAwake(QObject* parent = nullptr);
    ~PlaybackAwake() override;

    // Follows this engine (none: nothing held).
    void watch(platform::VideoEngine* engine);
    // The owner stops or leaves the engine: the hold goes for good.
    void release();
    bool holding() const { return hold_.isOn(); }

private:
    void follow();
    void applicationStateChanged(Qt::ApplicationState state);

    QPointer<platform::VideoEngine> engine_;
    QList<QMetaObject::Connection> connections_;
    platform::DisplayAwakeHold hold_;
    bool released_ = false;
};

} // namespace velmora
