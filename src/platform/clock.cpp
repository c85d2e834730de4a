/*
 * Supplies the current time, elapsed time and timers through one replaceable Clock. Callers go
 * through Clock::instance(), which returns the installed clock or else a built-in SystemClock;
 * that one wraps Qt timers in handles whose destruction cancels them.
 */
#include "platform/clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace velmora::platform {

namespace {

// Not owned: whoever installs a clock must keep it alive until it is replaced. Null selects the
// system clock.
Clock* g_clock = nullptr;

QElapsedTimer& monotonic()
{
    // Starts on first use and is then shared, so each SystemClock subtracts its own startedAt_.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

class QtTimer final : public TimerHandle::Impl {
public:
    QtTimer(int ms, bool repeat, std::function<void()> callback)
        : timer_(new QTimer)
        , repeat_(repeat)
    {
        timer_->setSingleShot(!repeat);
        timer_->setInterval(ms);
        QObject::connect(timer_, &QTimer::timeout, [this, callback = std::move(callback)] {
            // Set before the callback runs, so a single-shot timer already reports inactive inside
            // it.
            if (!repeat_)
                fired_ = true;
            callback(); // may cancel this timer: nothing of it is used afterwards
        });
        timer_->start();
    }
    ~QtTimer() override { cancel(); }

    void cancel() override
    {
        if (!timer_)
            return;
        timer_->stop();
        timer_->disconnect();
        // The callback may be the one cancelling: the timer is still emitting.
        timer_->deleteLater();
        timer_ = nullptr;
    }
    bool isActive() const override { return timer_ && !fired_; }

private:
    QTimer* timer_;
    bool repeat_;
    bool fired_ = false;
};

} // namespace

QDateTime localNow()
{
    return Clock::instance().now();
}

Clock& Clock::instance()
{
    static SystemClock system;
    return g_clock ? *g_clock : system;
}

void Clock::setInstance(Clock* clock)
{
    g_clock = clock;
}

SystemClock::SystemClock()
    : startedAt_(monotonic().elapsed())
{ }

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 SystemClock::elapsedMs() const
{
    return monotonic().elapsed() - startedAt_;
}

TimerHandle SystemClock::startTimer(int ms, bool repeat, std::function<void()> callback)
{
    return TimerHandle(std::make_unique<QtTimer>(ms, repeat, std::move(callback)));
}

} // namespace velmora::platform
