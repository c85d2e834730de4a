#include "fake_clock.h"

#include <algorithm>
#include <tuple>

namespace velmora::test {

class FakeClock::Handle final : public platform::TimerHandle::Impl {
public:
    explicit Handle(std::weak_ptr<Entry> entry)
        : entry_(std::move(entry))
    { }
    void cancel() override
    {
        if (auto e = entry_.lock())
            e->active = false;
    }
    bool isActive() const override
    {
        auto e = entry_.lock();
        return e && e->active;
    }

private:
    std::weak_ptr<Entry> entry_;
};

FakeClock::FakeClock(QDateTime start)
    : start_(std::move(start))
    , previous_(&platform::Clock::instance())
{
    platform::Clock::setInstance(this);
}

FakeClock::~FakeClock()
{
    // Time runs out with the clock: the one-shot timers still pending fire,
    // in order, so that a coroutine suspended on one runs to its end (its
    // owner, gone by now, tells it to stop) instead of staying suspended with
    // its frame lost. Repeating timers belong to live owners and stay silent.
    for (int fired = 0; fired < 10'000; ++fired) {
        std::erase_if(timers_, [](const auto& e) { return !e->active; });
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (!(*it)->repeat &&
                (next == timers_.end() ||
                    std::tie((*it)->due, (*it)->order) < std::tie((*next)->due, (*next)->order)))
                next = it;
        }
        if (next == timers_.end())
            break;
        const auto entry = *next;
        elapsed_ = std::max(elapsed_, entry->due);
        entry->active = false;
        const auto callback = entry->callback;
        callback();
    }
    platform::Clock::setInstance(previous_);
}

QDateTime FakeClock::now() const
{
    return start_.addMSecs(elapsed_);
}

void FakeClock::setNow(const QDateTime& now)
{
    start_ = now.addMSecs(-elapsed_);
}

platform::TimerHandle FakeClock::startTimer(int ms, bool repeat, std::function<void()> callback)
{
    const qint64 interval = std::max<qint64>(ms, repeat ? 1 : 0);
    auto entry = std::make_shared<Entry>(
        Entry{elapsed_ + interval, interval, repeat, true, nextOrder_++, std::move(callback)});
    timers_.push_back(entry);
    return platform::TimerHandle(std::make_unique<Handle>(entry));
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = elapsed_ + ms;
    for (;;) {
        std::erase_if(timers_, [](const auto& e) { return !e->active; });
        auto next = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->order < b->order;
        });
        if (next == timers_.end() || (*next)->due > target)
            break;
        const auto entry = *next;
        elapsed_ = std::max(elapsed_, entry->due);
        if (entry->repeat) {
            entry->due += entry->interval;
            entry->order = nextOrder_++;
        } else {
            entry->active = false;
        }
        const auto callback = entry->callback; // the callback may cancel its own timer
        callback();
    }
    elapsed_ = target;
}

int FakeClock::activeTimers() const
{
    return int(std::count_if(timers_.begin(), timers_.end(), [](const auto& e) { return e->active; }));
}

} // namespace velmora::test
