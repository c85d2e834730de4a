#pragma once
#include "platform/clock.h"

#include <memory>
#include <vector>

namespace velmora::test {

// A clock that moves only when told: advance(ms) fires the due timers in the
// order of their due times (then of their start), each at its own instant.
// Installs itself as the process's clock while it exists.
class FakeClock final : public platform::Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
    ~FakeClock() override;

    QDateTime now() const override;
    qint64 elapsedMs() const override { return elapsed_; }
    platform::TimerHandle startTimer(int ms, bool repeat, std::function<void()> callback) override;

    void advance(qint64 ms);
    void setNow(const QDateTime& now);
    int activeTimers() const;

private:
    struct Entry {
        qint64 due;
        qint64 interval;
        bool repeat;
        bool active = true;
        quint64 order;
        std::function<void()> callback;
    };
    class Handle;

    QDateTime start_;
    qint64 elapsed_ = 0;
    quint64 nextOrder_ = 0;
    std::vector<std::shared_ptr<Entry>> timers_;
    platform::Clock* previous_ = nullptr;
};

} // namespace velmora::test
