#pragma once
// The player's progress reports, kept in order: one in flight at a time; a tick
// while one runs is sent once it has ended, with the position of that moment;
// an awaited report (close, episode change, end, the shell's hook) goes after
// the one in flight, in place of a tick that waits, and its wait is bounded.
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace velmora::player {

class ProgressReports {
public:
    // Sends one report with the position of the moment it starts; never fails.
    using Send = std::function<QCoro::Task<>()>;

    explicit ProgressReports(Send send);
    // Callers still waiting are let go; a report in flight ends on its own.
    ~ProgressReports();
    ProgressReports(const ProgressReports&) = delete;
    ProgressReports& operator=(const ProgressReports&) = delete;

    // The periodic tick: a report now, or right after the one in flight.
    void tick();
    // A report after the one in flight, awaited for at most boundMs in all
    // (on the application's clock); true when it ended within the bound.
    QCoro::Task<bool> now(int boundMs);
    bool inFlight() const;

    struct Shared;

private:
    std::shared_ptr<Shared> s_;
};

} // namespace velmora::player
