#pragma once
#include "models/announcement.h"
#include "state/providers.h"

namespace velmora {

// The first page of announcements, reloaded 60 s after each computation while
// watched; an empty page without a catalog token, without a request.
extern const FutureProvider<AnnouncementPage> announcementsProvider;

} // namespace velmora
