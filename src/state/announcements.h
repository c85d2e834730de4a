#pragma once
#include "models/announcement.h"
#include "state/providers.h"

namespace velmora {

// The first page of announcements, reloaded 60 s after each computation while
// watched; asked with or without a token.
extern const FutureProvider<AnnouncementPage> announcementsProvider;

} // namespace velmora
