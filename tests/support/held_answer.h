#pragma once
// An answer of the scripted server that the test holds back: each request on
// its route waits on the server's thread until release(), then gets the
// reply. Released at the latest when the object goes.
#include "scripted_server.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace velmora::test {

class HeldAnswer {
public:
    explicit HeldAnswer(Reply reply)
        : s_(std::make_shared<State>())
    {
        s_->reply = std::move(reply);
    }
    ~HeldAnswer() { release(); }
    HeldAnswer(const HeldAnswer&) = delete;
    HeldAnswer& operator=(const HeldAnswer&) = delete;

    ScriptedServer::Handler handler() const
    {
        return [s = s_](const RecordedRequest&) {
            std::unique_lock lock(s->mutex);
            ++s->waiting;
            s->changed.notify_all();
            s->changed.wait(lock, [&] { return s->released; });
            --s->waiting;
            return s->reply;
        };
    }
    // Requests waiting for their answer now.
    int waiting() const
    {
        std::lock_guard lock(s_->mutex);
        return s_->waiting;
    }
    void release()
    {
        std::lock_guard lock(s_->mutex);
        s_->released = true;
        s_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        Reply reply;
        int waiting = 0;
        bool released = false;
    };
    std::shared_ptr<State> s_;
};

} // namespace velmora::test
