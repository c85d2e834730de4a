#pragma once
#include <QDateTime>

#include <coroutine>
#include <functional>
#include <memory>

namespace velmora::platform {

// A running timer; dropping the handle or cancel() stops it.
class TimerHandle {
public:
    class Impl {
    public:
        virtual ~Impl() = default;
        virtual void cancel() = 0;
        virtual bool isActive() const = 0;
    };

    TimerHandle() = default;
    explicit TimerHandle(std::unique_ptr<Impl> impl)
        : impl_(std::move(impl))
    { }
    TimerHandle(TimerHandle&&) noexcept = default;
    TimerHandle& operator=(TimerHandle&& other) noexcept
    {
        if (this != &other) {
            cancel();
            impl_ = std::move(other.impl_);
        }
        return *this;
    }
    ~TimerHandle() { cancel(); }

    void cancel()
    {
        if (impl_)
            impl_->cancel();
        impl_.reset();
    }
    // False once a one-shot timer has fired or the timer was cancelled.
    bool isActive() const { return impl_ && impl_->isActive(); }

private:
    std::unique_ptr<Impl> impl_;
};

// Time and timers of the application; every timer goes through it, so tests
// run on a fake clock.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time, local.
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds since the clock started.
    virtual qint64 elapsedMs() const = 0;
    // Calls callback after ms (every ms when repeat) on the event loop.
    [[nodiscard]] virtual TimerHandle startTimer(int ms, bool repeat, std::function<void()> callback) = 0;

    // The process's clock: the system clock unless one was installed (tests).
    static Clock& instance();
    static void setInstance(Clock* clock);
};

// The process clock's local time.
QDateTime localNow();

// `co_await Sleep(ms)` waits on the process clock (a fake one in tests).
class Sleep {
public:
    explicit Sleep(int ms)
        : ms_(ms)
    { }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        timer_ = Clock::instance().startTimer(ms_, false, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept { }

private:
    int ms_;
    TimerHandle timer_;
};

class SystemClock final : public Clock {
public:
    SystemClock();
    QDateTime now() const override;
    qint64 elapsedMs() const override;
    TimerHandle startTimer(int ms, bool repeat, std::function<void()> callback) override;

private:
    qint64 startedAt_;
};

} // namespace velmora::platform
