#ifndef _WIN32
#include "platform/system_volume.h"

#include <QtDebug>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>

namespace velmora::platform {

namespace {

// The default sink's volume through PulseAudio's threaded main loop. Each
// call waits for the server's answer (a few milliseconds on a local socket).
class PulseVolume final : public SystemVolume {
public:
    PulseVolume() = default;
    ~PulseVolume() override { disconnect(); }

    bool isAvailable() override { return connect(); }

    double volume() override
    {
        SinkState sink = readSink();
        return std::clamp(double(pa_cvolume_avg(&sink.volume)) / double(PA_VOLUME_NORM), 0.0, 1.0);
    }

    void setVolume(double fraction) override
    {
        SinkState sink = readSink();
        const double clamped = std::clamp(fraction, 0.0, 1.0);
        const auto value = pa_volume_t(std::lround(clamped * PA_VOLUME_NORM));
        pa_cvolume_set(&sink.volume, sink.volume.channels ? sink.volume.channels : 2, value);
        pa_threaded_mainloop_lock(loop_);
        pa_operation* op = pa_context_set_sink_volume_by_name(
            context_, sink.name.constData(), &sink.volume,
            [](pa_context*, int, void* loop) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
            },
            loop_);
        waitFor(op);
        pa_threaded_mainloop_unlock(loop_);
    }

    // PulseAudio shows no display of its own; the desktop's volume applet is
    // not ours to hide.
    void setSystemDisplaySuppressed(bool) override { }

private:
    struct SinkState {
        QByteArray name;
        pa_cvolume volume{};
        bool found = false;
    };

    bool connect()
    {
        if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
            return true;
        disconnect();
        loop_ = pa_threaded_mainloop_new();
        if (!loop_)
            return false;
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Velmora");
        pa_context_set_state_callback(
            context_,
            [](pa_context*, void* loop) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
            },
            loop_);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(loop_) < 0) {
            disconnect();
            return false;
        }
        pa_threaded_mainloop_lock(loop_);
        pa_context_state_t state;
        while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
            pa_threaded_mainloop_wait(loop_);
        pa_threaded_mainloop_unlock(loop_);
        if (state != PA_CONTEXT_READY) {
            disconnect();
            return false;
        }
        return true;
    }

    void disconnect()
    {
        if (loop_)
            pa_threaded_mainloop_stop(loop_);
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        if (loop_) {
            pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
    }

    void waitFor(pa_operation* op)
    {
        if (!op)
            return;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(loop_);
        pa_operation_unref(op);
    }

    SinkState readSink()
    {
        if (!connect())
            throw SystemVolumeUnavailable();
        struct Query {
            pa_threaded_mainloop* loop;
            SinkState sink;
        } query{loop_, {}};
        pa_threaded_mainloop_lock(loop_);
        pa_operation* op = pa_context_get_sink_info_by_name(
            context_, "@DEFAULT_SINK@",
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* q = static_cast<Query*>(data);
                if (eol == 0 && info && !q->sink.found) {
                    q->sink.name = QByteArray(info->name);
                    q->sink.volume = info->volume;
                    q->sink.found = true;
                }
                pa_threaded_mainloop_signal(q->loop, 0);
            },
            &query);
        waitFor(op);
        pa_threaded_mainloop_unlock(loop_);
        if (!query.sink.found)
            throw SystemVolumeUnavailable();
        return query.sink;
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

} // namespace

std::shared_ptr<SystemVolume> createSystemVolume()
{
    return std::make_shared<PulseVolume>();
}

} // namespace velmora::platform
#endif
