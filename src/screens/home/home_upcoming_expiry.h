#pragma once
// Refreshes the upcoming and new-titles lists when the next upcoming release
// becomes available. Waits longer than a day are chained in steps of at most
// 24 h, so a release weeks ahead never overflows a timer.
#include "models/media_models_lists.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

namespace velmora {

class HomeUpcomingExpiry {
public:
    // refresh: ask both lists again. deferRefresh: the same, after the frame.
    HomeUpcomingExpiry(std::function<void()> refresh, std::function<void()> deferRefresh);

    // With each list received as data.
    void schedule(const QList<UpcomingRelease>& releases);

    std::optional<QDateTime> armedTime() const { return armed_; }
    bool isArmed() const { return timer_.isActive(); }

    static constexpr qint64 kMaxStepMs = 24LL * 60 * 60 * 1000;

private:
    void arm();
    void cancel();

    std::function<void()> refresh_;
    std::function<void()> deferRefresh_;
    platform::TimerHandle timer_;
    std::optional<QDateTime> armed_;
    bool pastRefreshAsked_ = false;
};

} // namespace velmora
