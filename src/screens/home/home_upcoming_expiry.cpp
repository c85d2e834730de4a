/*
 * Asks for a refresh when the earliest future release comes out. schedule() picks that moment from
 * each delivered list and arm() waits for it in capped steps, ending in refresh_. A list of past
 * releases alone asks once through deferRefresh_ instead, until an empty list or a future release
 * clears the flag.
 */
#include "screens/home/home_upcoming_expiry.h"

#include <algorithm>

namespace velmora {

HomeUpcomingExpiry::HomeUpcomingExpiry(std::function<void()> refresh, std::function<void()> deferRefresh)
    : refresh_(std::move(refresh))
    , deferRefresh_(std::move(deferRefresh))
{ }

void HomeUpcomingExpiry::cancel()
{
    timer_.cancel();
    armed_.reset();
}

void HomeUpcomingExpiry::schedule(const QList<UpcomingRelease>& releases)
{
    if (releases.isEmpty()) {
        cancel();
        pastRefreshAsked_ = false;
        return;
    }
    const QDateTime now = platform::Clock::instance().now();
    std::optional<QDateTime> earliest;
    for (const UpcomingRelease& release : releases) {
        if (release.availableAt > now && (!earliest || release.availableAt < *earliest))
            earliest = release.availableAt;
    }
    if (!earliest) {
        // Only releases already out: the lists are stale once, not forever.
        cancel();
        if (!pastRefreshAsked_) {
            pastRefreshAsked_ = true;
            deferRefresh_();
        }
        return;
    }
    pastRefreshAsked_ = false;
    // A reload with the same earliest moment keeps the running timer.
    if (armed_ && *armed_ == *earliest && timer_.isActive())
        return;
    cancel();
    armed_ = earliest;
    arm();
}

void HomeUpcomingExpiry::arm()
{
    // One second past the release, so the server already lists it as out.
    const qint64 remaining = platform::Clock::instance().now().msecsTo(*armed_) + 1000;
    // A moment already past gives 0; a long wait is measured anew after each step.
    const qint64 step = std::clamp<qint64>(remaining, 0, kMaxStepMs);
    timer_ = platform::Clock::instance().startTimer(int(step), false, [this, last = step == remaining] {
        if (!last) {
            arm();
            return;
        }
        armed_.reset();
        refresh_();
    });
}

} // namespace velmora
