#include "state/announcements.h"

#include "api/media_catalog_client.h"
#include "platform/clock.h"
#include "state/app_state.h"

#include <memory>

namespace velmora {

namespace {
constexpr int reloadIntervalMs = 60'000;
}

const FutureProvider<AnnouncementPage> announcementsProvider(
    "announcements",
    [](Ref ref) -> QCoro::Task<AnnouncementPage> {
        // Signed out: an empty page, without a request (a new token recomputes it).
        if (!catalogSignedIn(ref))
            co_return AnnouncementPage{};
        const auto client = ref.watch(clientProvider);
        // One-shot: the next computation starts its own timer.
        auto timer = std::make_shared<platform::TimerHandle>(
            platform::Clock::instance().startTimer(reloadIntervalMs, false, [ref] { ref.invalidateSelf(); }));
        ref.onDispose([timer] { timer->cancel(); });
        co_return co_await client->getAnnouncements(0);
    },
    Lifetime::AutoDispose);

} // namespace velmora
