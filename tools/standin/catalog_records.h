/*
 * Declares the functions that turn world records into the JSON values the route handlers send,
 * together with the helper they share for optional values.
 */
#pragma once

// The JSON shapes of the catalog server's answers, built from the world.

#include "world.h"

namespace standin {

ojson libraryItemJson(const World& world, const Item& item);
ojson itemDetailJson(World& world, const Item& item, const Profile* profile, TimePoint now);
ojson librarySummaryJson(const World& world, const Library& library, const Profile* profile, TimePoint now);
ojson profileJson(const Profile& profile);
ojson announcementJson(const Announcement& announcement, bool read);
ojson reportJson(const Report& report);
ojson upcomingJson(World& world, const Release& release);
ojson adminUpcomingJson(World& world, const Release& release);
ojson guideChannelJson(const Channel& channel, TimePoint now);
ojson missingEpisodeJson(const MissingEntry& missing);
ojson trackedSeriesJson(const World& world, const Item& series);
ojson libraryInfoJson(const World& world, const Library& library);
ojson tmdbCandidateJson(World& world, int tmdbId);

// Defined here because a template must be visible where it is used. An empty optional becomes JSON
// null; T has to be a type that ojson can be built from.
template <typename T>
ojson orNull(const std::optional<T>& value)
{
    return value ? ojson(*value) : ojson();
}

} // namespace standin
