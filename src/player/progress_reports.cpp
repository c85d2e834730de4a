#include "player/progress_reports.h"

#include "platform/clock.h"
#include "utils/log.h"
#include "utils/start_detached.h"

#include <QTimer>

#include <coroutine>
#include <utility>
#include <vector>

namespace velmora::player {

struct ProgressReports::Shared {
    Send send;
    bool running = false; // a report is in flight
    bool queued = false; // one more report waits for it
    quint64 started = 0;
    quint64 ended = 0;
    bool gone = false;
    // Callers waiting for the report of that number to end.
    std::vector<std::pair<quint64, std::function<void()>>> waiters;

    void wake(bool all)
    {
        std::vector<std::function<void()>> due;
        for (auto it = waiters.begin(); it != waiters.end();) {
            if (all || it->first <= ended) {
                due.push_back(std::move(it->second));
                it = waiters.erase(it);
            } else {
                ++it;
            }
        }
        // From the event loop: a caller resumed here may end this object's owner.
        for (auto& resume : due)
            QTimer::singleShot(0, std::move(resume));
    }
};

namespace {

QCoro::Task<> drive(std::shared_ptr<ProgressReports::Shared> s)
{
    s->running = true;
    while (s->queued && !s->gone) {
        s->queued = false;
        ++s->started;
        QCoro::Task<> report = s->send();
        co_await std::move(report);
        ++s->ended;
        s->wake(false);
    }
    s->running = false;
}

void startDrive(const std::shared_ptr<ProgressReports::Shared>& s)
{
    if (s->running)
        return;
    // The task holds the shared state until its last report has ended.
    startDetached(drive(s), lcProgress());
}

// Resumes once report `number` has ended, the owner has gone, or the bound is over.
class ReportEnded {
public:
    ReportEnded(std::shared_ptr<ProgressReports::Shared> s, quint64 number, int boundMs)
        : s_(std::move(s))
        , number_(number)
        , boundMs_(boundMs)
    { }
    // Moved only before it is awaited.
    ReportEnded(ReportEnded&&) noexcept = default;
    ReportEnded& operator=(ReportEnded&&) = delete;
    ~ReportEnded()
    {
        if (done_)
            *done_ = true; // a late wake-up finds nobody
    }

    bool await_ready() const noexcept { return s_->gone || s_->ended >= number_; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        done_ = std::make_shared<bool>(false);
        auto resume = [handle, done = done_] {
            if (*done)
                return;
            *done = true;
            handle.resume();
        };
        s_->waiters.emplace_back(number_, resume);
        timer_ = platform::Clock::instance().startTimer(boundMs_, false, resume);
    }
    bool await_resume()
    {
        timer_.cancel();
        return s_->ended >= number_;
    }

private:
    std::shared_ptr<ProgressReports::Shared> s_;
    quint64 number_;
    int boundMs_;
    std::shared_ptr<bool> done_;
    platform::TimerHandle timer_;
};

} // namespace

ProgressReports::ProgressReports(Send send)
    : s_(std::make_shared<Shared>())
{
    s_->send = std::move(send);
}

ProgressReports::~ProgressReports()
{
    s_->gone = true;
    s_->queued = false;
    s_->wake(true);
}

void ProgressReports::tick()
{
    s_->queued = true;
    startDrive(s_);
}

QCoro::Task<bool> ProgressReports::now(int boundMs)
{
    const auto s = s_;
    s->queued = true;
    // The waiting report, or the one started right now, is the next number.
    const quint64 number = s->started + 1;
    startDrive(s);
    const bool inTime = co_await ReportEnded(s, number, boundMs);
    co_return inTime;
}

bool ProgressReports::inFlight() const
{
    return s_->running;
}

} // namespace velmora::player
