/*
 * Reads and sets the default sink's volume through libpulse, whose functions are looked up at run
 * time. A volume call first gets a ready connection from connect(), then sends a request and
 * sleeps in waitFor() until a callback on the main loop's own thread signals it. Setting starts
 * with a read, because the sink's name and channel count come from there. The context and the loop
 * are shared by both threads, so requests and waits happen under the loop's lock. A missing
 * library, server or sink met while reading ends in SystemVolumeUnavailable.
 */
#ifndef _WIN32
#include "platform/system_volume.h"

#include <QLibrary>
#include <QtDebug>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>

namespace velmora::platform {

namespace {

// libpulse and the dozen libraries it brings are loaded on the first use of
// the volume, not with the application: the first page needs none of them.
struct PulseApi {
    bool loaded = false;
    decltype(&pa_cvolume_avg) cvolume_avg = nullptr;
    decltype(&pa_cvolume_set) cvolume_set = nullptr;
    decltype(&pa_threaded_mainloop_lock) threaded_mainloop_lock = nullptr;
    decltype(&pa_threaded_mainloop_unlock) threaded_mainloop_unlock = nullptr;
    decltype(&pa_threaded_mainloop_signal) threaded_mainloop_signal = nullptr;
    decltype(&pa_threaded_mainloop_new) threaded_mainloop_new = nullptr;
    decltype(&pa_threaded_mainloop_get_api) threaded_mainloop_get_api = nullptr;
    decltype(&pa_threaded_mainloop_start) threaded_mainloop_start = nullptr;
    decltype(&pa_threaded_mainloop_wait) threaded_mainloop_wait = nullptr;
    decltype(&pa_threaded_mainloop_stop) threaded_mainloop_stop = nullptr;
    decltype(&pa_threaded_mainloop_free) threaded_mainloop_free = nullptr;
    decltype(&pa_context_set_sink_volume_by_name) context_set_sink_volume_by_name = nullptr;
    decltype(&pa_context_get_state) context_get_state = nullptr;
    decltype(&pa_context_new) context_new = nullptr;
    decltype(&pa_context_set_state_callback) context_set_state_callback = nullptr;
    decltype(&pa_context_connect) context_connect = nullptr;
    decltype(&pa_context_disconnect) context_disconnect = nullptr;
    decltype(&pa_context_unref) context_unref = nullptr;
    decltype(&pa_operation_get_state) operation_get_state = nullptr;
    decltype(&pa_operation_unref) operation_unref = nullptr;
    decltype(&pa_context_get_sink_info_by_name) context_get_sink_info_by_name = nullptr;
};

// Looks one symbol up and stores it with the target's own function type; false when the library
// lacks it, which ends the && chain in pulse().
template <typename F>
bool resolve(QLibrary& library, const char* name, F& target)
{
    target = reinterpret_cast<F>(library.resolve(name));
    return target != nullptr;
}

const PulseApi& pulse()
{
    // The static is filled once, even when several threads come first together. A failed load is
    // remembered too: it is not tried again in this process.
    static const PulseApi api = [] {
        PulseApi found;
        // Never unloaded: its threads may outlive any owner here.
        QLibrary library(QStringLiteral("pulse"), 0);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load())
            return PulseApi{};
        // All or nothing: one missing symbol gives back an empty table, so `loaded` alone tells
        // whether the pointers may be called.
        found.loaded = resolve(library, "pa_cvolume_avg", found.cvolume_avg) &&
            resolve(library, "pa_cvolume_set", found.cvolume_set) &&
            resolve(library, "pa_threaded_mainloop_lock", found.threaded_mainloop_lock) &&
            resolve(library, "pa_threaded_mainloop_unlock", found.threaded_mainloop_unlock) &&
            resolve(library, "pa_threaded_mainloop_signal", found.threaded_mainloop_signal) &&
            resolve(library, "pa_threaded_mainloop_new", found.threaded_mainloop_new) &&
            resolve(library, "pa_threaded_mainloop_get_api", found.threaded_mainloop_get_api) &&
            resolve(library, "pa_threaded_mainloop_start", found.threaded_mainloop_start) &&
            resolve(library, "pa_threaded_mainloop_wait", found.threaded_mainloop_wait) &&
            resolve(library, "pa_threaded_mainloop_stop", found.threaded_mainloop_stop) &&
            resolve(library, "pa_threaded_mainloop_free", found.threaded_mainloop_free) &&
            resolve(library, "pa_context_set_sink_volume_by_name", found.context_set_sink_volume_by_name) &&
            resolve(library, "pa_context_get_state", found.context_get_state) &&
            resolve(library, "pa_context_new", found.context_new) &&
            resolve(library, "pa_context_set_state_callback", found.context_set_state_callback) &&
            resolve(library, "pa_context_connect", found.context_connect) &&
            resolve(library, "pa_context_disconnect", found.context_disconnect) &&
            resolve(library, "pa_context_unref", found.context_unref) &&
            resolve(library, "pa_operation_get_state", found.operation_get_state) &&
            resolve(library, "pa_operation_unref", found.operation_unref) &&
            resolve(library, "pa_context_get_sink_info_by_name", found.context_get_sink_info_by_name);
        return found.loaded ? found : PulseApi{};
    }();
    return api;
}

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
        // PA_VOLUME_NORM (65536) is 100 %: a channel average of 32768 gives 0.5. A sink amplified
        // to 98304 would give 1.5 and is reported as 1.
        return std::clamp(double(pulse().cvolume_avg(&sink.volume)) / double(PA_VOLUME_NORM), 0.0, 1.0);
    }

    void setVolume(double fraction) override
    {
        // Also makes the connection, so loop_ and context_ are valid below; without a sink it
        // throws before anything is sent.
        SinkState sink = readSink();
        const double clamped = std::clamp(fraction, 0.0, 1.0);
        const auto value = pa_volume_t(std::lround(clamped * PA_VOLUME_NORM));
        // Every channel gets the same value: 0.25 becomes 16384 on each. The channel count must
        // suit the sink, so the one just read is kept, with 2 as the fallback for a count of 0.
        pulse().cvolume_set(&sink.volume, sink.volume.channels ? sink.volume.channels : 2, value);
        pulse().threaded_mainloop_lock(loop_);
        pa_operation* op = pulse().context_set_sink_volume_by_name(
            context_, sink.name.constData(), &sink.volume,
            [](pa_context*, int, void* loop) {
                // Runs on the loop's thread and wakes waitFor(); the 0 means that the loop does
                // not wait for the woken thread to accept.
                pulse().threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
            },
            loop_);
        waitFor(op);
        pulse().threaded_mainloop_unlock(loop_);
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
        // A ready context is reused. One that failed or was ended by the server cannot be
        // connected again, so everything is torn down and built anew; a restarted sound server is
        // thus found at the next call.
        if (context_ && pulse().context_get_state(context_) == PA_CONTEXT_READY)
            return true;
        disconnect();
        if (!pulse().loaded)
            return false;
        loop_ = pulse().threaded_mainloop_new();
        if (!loop_)
            return false;
        context_ = pulse().context_new(pulse().threaded_mainloop_get_api(loop_), "Velmora");
        pulse().context_set_state_callback(
            context_,
            [](pa_context*, void* loop) {
                pulse().threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
            },
            loop_);
        // No lock is needed up to here, since the loop's thread does not run before
        // threaded_mainloop_start(). NOAUTOSPAWN keeps libpulse from starting a server when none
        // runs.
        if (pulse().context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pulse().threaded_mainloop_start(loop_) < 0) {
            disconnect();
            return false;
        }
        pulse().threaded_mainloop_lock(loop_);
        pa_context_state_t state;
        // The state callback signals at each step (connecting, authorizing, setting the name), so
        // the state is read again after every wake-up. A failed or terminated context is no longer
        // "good" and ends the loop. The wait gives up the lock while it sleeps, which lets the
        // other thread make progress.
        while ((state = pulse().context_get_state(context_)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
            pulse().threaded_mainloop_wait(loop_);
        pulse().threaded_mainloop_unlock(loop_);
        if (state != PA_CONTEXT_READY) {
            disconnect();
            return false;
        }
        return true;
    }

    void disconnect()
    {
        // The order matters: stopping joins the loop's thread, so the context can then be taken
        // down without the lock, and the loop is freed last because the context uses its API. The
        // stop must be called without holding the lock, or the thread could not finish. Null
        // members are skipped, so a half-built connection and a second call are both fine.
        if (loop_)
            pulse().threaded_mainloop_stop(loop_);
        if (context_) {
            pulse().context_disconnect(context_);
            pulse().context_unref(context_);
            context_ = nullptr;
        }
        if (loop_) {
            pulse().threaded_mainloop_free(loop_);
            loop_ = nullptr;
        }
    }

    // To be called with the loop's lock held, which the wait needs. The state is checked after
    // each wake-up because a signal may come from another callback. A null operation, meaning that
    // the request was not sent, returns at once.
    void waitFor(pa_operation* op)
    {
        if (!op)
            return;
        while (pulse().operation_get_state(op) == PA_OPERATION_RUNNING)
            pulse().threaded_mainloop_wait(loop_);
        pulse().operation_unref(op);
    }

    SinkState readSink()
    {
        if (!connect())
            throw SystemVolumeUnavailable();
        // Lives on this stack frame while the other thread writes to it; that holds because
        // waitFor() does not return while the operation is running.
        struct Query {
            pa_threaded_mainloop* loop;
            SinkState sink;
        } query{loop_, {}};
        pulse().threaded_mainloop_lock(loop_);
        pa_operation* op = pulse().context_get_sink_info_by_name(
            context_, "@DEFAULT_SINK@",
            [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                auto* q = static_cast<Query*>(data);
                // Called once with the sink and eol 0, then once more with a non-zero eol to close
                // the list. The info belongs to libpulse and is gone after the callback, so the
                // name and the volume are copied.
                if (eol == 0 && info && !q->sink.found) {
                    q->sink.name = QByteArray(info->name);
                    q->sink.volume = info->volume;
                    q->sink.found = true;
                }
                pulse().threaded_mainloop_signal(q->loop, 0);
            },
            &query);
        waitFor(op);
        pulse().threaded_mainloop_unlock(loop_);
        // Still false when the request could not be sent or the server knows no default sink.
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
