/*
 * Builds the JSON objects of the catalog server's answers from items, libraries, profiles,
 * releases, channels and other world records. A caller picks a record, passes it in with the world
 * where lookups are needed, and gets back a finished value to send. Absent optionals go through
 * orNull, so their key stays in the object with a null value. Functions that take a profile and a
 * time filter what they list through world.visible; the others write what they are given, so the
 * choice of records is up to the caller. The time is passed in so that one answer is built for one
 * moment.
 */
#include "catalog_records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace standin {

namespace {

// Titles and episodes share one favorites list, so an entry has to match in both its kind and its
// id. Without a profile nothing counts as a favorite.
bool isFavorite(World& world, const Profile* profile, const std::string& id, bool episode)
{
    if (!profile)
        return false;
    const auto& favorites = world.state(profile->id).favorites;
    return std::any_of(favorites.begin(), favorites.end(),
        [&](const Favorite& f) { return f.episode == episode && f.id == id; });
}

// The number is computed from the TMDB id, not looked up, so a title keeps the same one between
// requests. Id 12 gives 12 * 7919 = 95028, written as tt0095028. Since 7919 shares no factor with
// 10000000, positive ids below ten million give different results.
std::optional<std::string> imdbId(const Item& item)
{
    if (!item.tmdbId)
        return std::nullopt;
    // The remainder has at most seven digits, so prefix, digits and terminator take ten of the
    // sixteen bytes.
    char text[16];
    // In 64 bits: an int product overflows for the larger TMDB ids.
    const long long number = std::llabs(static_cast<long long>(*item.tmdbId)) * 7919 % 10000000;
    std::snprintf(text, sizeof text, "tt%07lld", number);
    return std::string(text);
}

} // namespace

ojson libraryItemJson(const World& world, const Item& item)
{
    // Stays null when no library has the item's id; the answer then keeps libraryId and gives
    // libraryName as null.
    const Library* library = nullptr;
    for (const auto& l : world.libraries)
        if (l.id == item.libraryId)
            library = &l;
    return {
        {"id", item.id},
        {"type", item.type},
        {"title", item.title},
        {"year", orNull(item.year)},
        {"posterUrl", orNull(world.posterUrl(item))},
        {"matchStatus", item.matchStatus},
        {"genres", item.genres},
        {"isLocked", item.locked},
        {"voteAverage", item.vote},
        {"runtimeMinutes", orNull(item.runtime)},
        {"libraryId", item.libraryId},
        {"libraryName", library ? ojson(library->name) : ojson()},
        {"playCount", item.playCount},
        {"contentRating", orNull(item.contentRating)},
    };
}

// Does not check whether the item itself may be shown: the caller has to decide that first, as the
// library route does with its preview exception. The profile and time are used for the parts
// below, namely episodes, saga links, suggestions and the favorite and watched marks.
ojson itemDetailJson(World& world, const Item& item, const Profile* profile, TimePoint now)
{
    ojson cast = ojson::array();
    for (const auto& c : item.cast)
        cast.push_back({{"name", world.personName(c.personId)},
            {"character", c.character.empty() ? ojson() : ojson(c.character)},
            {"profileUrl", world.personUrl(c.personId)}});

    ojson seasons = ojson::array();
    for (const auto& s : item.seasons) {
        ojson episodes = ojson::array();
        for (const auto& e : s.episodes) {
            // Unreleased episodes are left out entirely, so they reach neither the season list nor
            // the test for empty seasons.
            if (!world.episodeReleased(e, now))
                continue;
            bool watched = false;
            if (profile) {
                // Progress of an episode is stored under the episode's own id, which is why a
                // plain find is enough. An episode that was started but not finished counts as not
                // watched.
                const auto& progress = world.state(profile->id).progress;
                const auto it = progress.find(e.id);
                watched = it != progress.end() && it->second.finished;
            }
            episodes.push_back({{"id", e.id}, {"seasonNumber", e.season}, {"episodeNumber", e.number},
                {"streamUrl", "/media/" + e.clip}, {"name", e.name}, {"overview", e.overview},
                {"airDate", e.airDate}, {"stillUrl", world.stillUrl(e)},
                {"isFavorite", isFavorite(world, profile, e.id, true)}, {"watched", watched}});
        }
        // A season whose episodes are all still to come is dropped instead of being sent as an
        // empty one.
        if (episodes.empty())
            continue;
        seasons.push_back({{"seasonNumber", s.number},
            {"posterUrl", orNull(world.seasonPosterUrl(item, s.number))}, {"episodes", std::move(episodes)}});
    }

    // Remains null both for an item without a saga and for a saga id that the world does not know.
    ojson saga;
    if (item.sagaId) {
        if (const Saga* s = world.saga(*item.sagaId)) {
            ojson movies = ojson::array();
            for (const auto& m : s->members) {
                // Two separate questions: whether the film exists in the world, and whether this
                // profile may see it now. A film that exists but is hidden keeps its poster and
                // gets a null localId, so the client has no id to open it with.
                const Item* local = m.itemId ? world.item(*m.itemId) : nullptr;
                const bool inCatalog = local && world.visible(*local, profile, now);
                // A film with an item uses that item's poster; one without is looked up among the
                // extra TMDB titles. If neither has one, the poster is null.
                std::optional<std::string> poster;
                if (local)
                    poster = world.posterUrl(*local);
                else
                    for (const auto& t : world.tmdbExtra)
                        if (t.tmdbId == m.tmdbId)
                            poster = world.url("/images/tmdb/" + std::to_string(t.tmdbId) + ".jpg");
                movies.push_back({{"tmdbId", m.tmdbId}, {"title", m.title}, {"year", orNull(m.year)},
                    {"posterUrl", orNull(poster)}, {"localId", inCatalog ? ojson(local->id) : ojson()},
                    {"isCurrent", local && local->id == item.id}});
            }
            saga = {{"name", s->name}, {"movies", std::move(movies)}};
        }
    }

    // Holds pointers into world.items, which must not change until the suggestions are written.
    std::vector<const Item*> candidates;
    for (const auto& other : world.items) {
        // The title itself, titles hidden from this profile and titles without a confirmed match
        // are not suggested.
        if (other.id == item.id || !world.visible(other, profile, now) || other.matchStatus != "MATCHED")
            continue;
        const bool shared = std::any_of(item.genres.begin(), item.genres.end(), [&](const auto& g) {
            return std::find(other.genres.begin(), other.genres.end(), g) != other.genres.end();
        });
        if (shared)
            candidates.push_back(&other);
    }
    // Highest vote first, with items lacking a numeric vote at the end: votes of 7.1, null and 8.3
    // come out as 8.3, 7.1, null. Two items without a vote compare as equal, which keeps the
    // ordering strict, and the stable sort leaves them in catalog order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Item* a, const Item* b) {
        return a->vote.is_number() && (!b->vote.is_number() || a->vote.get<double>() > b->vote.get<double>());
    });
    ojson suggestions = ojson::array();
    for (std::size_t i = 0; i < candidates.size() && i < 8; ++i)
        suggestions.push_back({{"id", candidates[i]->id}, {"title", candidates[i]->title},
            {"posterUrl", orNull(world.posterUrl(*candidates[i]))}, {"year", orNull(candidates[i]->year)}});

    // Assembled last because cast, saga, seasons and suggestions are moved in and are not to be
    // used afterwards. A series has a null streamUrl here since its episodes carry their own; a
    // film has a null tmdbSeriesStatus.
    ojson detail = {
        {"id", item.id},
        {"type", item.type},
        {"title", item.title},
        {"originalTitle", item.originalTitle},
        {"matchStatus", item.matchStatus},
        {"year", orNull(item.year)},
        {"contentRating", orNull(item.contentRating)},
        {"posterUrl", orNull(world.posterUrl(item))},
        {"backdropUrl", orNull(world.backdropUrl(item))},
        {"overview", item.overview.empty() ? ojson() : ojson(item.overview)},
        {"tagline", item.tagline.empty() ? ojson() : ojson(item.tagline)},
        {"streamUrl", item.type == "MOVIE" ? ojson("/media/" + item.clip) : ojson()},
        {"runtimeMinutes", orNull(item.runtime)},
        {"genres", item.genres},
        {"voteAverage", item.vote},
        {"imdbId", orNull(imdbId(item))},
        {"tmdbSeriesStatus", item.type == "SERIES" ? ojson(item.tmdbStatus) : ojson()},
        {"isFavorite", isFavorite(world, profile, item.id, false)},
        {"isLocked", item.locked},
        {"cast", std::move(cast)},
        {"saga", std::move(saga)},
        {"seasons", std::move(seasons)},
        {"suggestions", std::move(suggestions)},
    };
    return detail;
}

// Counts what the given profile can see now, so two profiles may get different numbers for one
// library. An item that is not a SERIES counts as a movie, which makes itemCount the sum of the
// two.
ojson librarySummaryJson(const World& world, const Library& library, const Profile* profile, TimePoint now)
{
    int movies = 0, series = 0;
    for (const auto& i : world.items) {
        if (i.libraryId != library.id || !world.visible(i, profile, now))
            continue;
        (i.type == "SERIES" ? series : movies) += 1;
    }
    return {{"id", library.id}, {"name", library.name}, {"itemCount", movies + series},
        {"movieCount", movies}, {"seriesCount", series},
        {"coverUrl", world.url("/images/libraries/" + library.id + ".jpg")}};
}

ojson profileJson(const Profile& p)
{
    // Sent as one comma-separated string, such as "a,b", and as an empty string when nothing is
    // restricted. Profile requests take the same ids as a JSON array, so the two directions
    // differ.
    std::string restricted;
    for (const auto& id : p.restricted)
        restricted += (restricted.empty() ? "" : ",") + id;
    return {{"id", p.id}, {"name", p.name}, {"avatarKey", p.avatarKey}, {"isMaster", p.master},
        {"restrictedLibraryIds", restricted}, {"maxContentAge", orNull(p.maxAge)},
        {"allowUnratedContent", p.allowUnrated}, {"preferredAudioLanguage", orNull(p.audio)},
        {"preferredSubtitleLanguage", orNull(p.subtitles)}};
}

// The read mark comes from the caller because it depends on who is asking and is not part of the
// announcement.
ojson announcementJson(const Announcement& a, bool read)
{
    return {{"id", a.id}, {"title", a.title}, {"body", a.body}, {"important", a.important}, {"read", read},
        {"imageUrl", orNull(a.imageUrl)}, {"mediaItemId", orNull(a.mediaItemId)},
        {"publishedAt", a.publishedAt ? ojson(isoUtc(*a.publishedAt)) : ojson()},
        {"archivedAt", a.archivedAt ? ojson(isoUtc(*a.archivedAt)) : ojson()}};
}

// Title, type and profile name are read from the report itself, so it can still be written after
// the item or profile is gone.
ojson reportJson(const Report& r)
{
    return {{"id", r.id}, {"mediaItemId", r.mediaItemId}, {"itemTitle", r.itemTitle},
        {"itemType", r.itemType}, {"profileName", r.profileName}, {"reason", r.reason},
        {"comment", orNull(r.comment)}, {"createdAt", isoUtc(r.createdAt)}};
}

namespace {

// The choice goes from the episode's still to the title's backdrop. An episode id that is not
// found falls through to the backdrop, while a release without a known item has no image at all.
std::optional<std::string> releaseImage(World& world, const Release& r)
{
    const Item* it = r.itemId ? world.item(*r.itemId) : nullptr;
    if (!it)
        return std::nullopt;
    if (r.episodeId)
        if (const Episode* e = world.episode(*r.episodeId))
            return world.stillUrl(*e);
    return world.backdropUrl(*it);
}

// Both numbers are null unless the release names an episode that exists, so a client never gets
// one without the other.
std::pair<ojson, ojson> releaseNumbers(World& world, const Release& r)
{
    if (r.episodeId)
        if (const Episode* e = world.episode(*r.episodeId))
            return {e->season, e->number};
    return {ojson(), ojson()};
}

} // namespace

// A release without a date is given its detection time as availableAt. The viewers' upcoming route
// passes dated releases only, so the fallback does not show there.
ojson upcomingJson(World& world, const Release& r)
{
    const auto [season, episode] = releaseNumbers(world, r);
    return {{"id", r.id}, {"type", r.type}, {"title", r.title}, {"subtitle", orNull(r.subtitle)},
        {"imageUrl", orNull(releaseImage(world, r))}, {"sourceMediaItemId", orNull(r.itemId)},
        {"sourceEpisodeId", orNull(r.episodeId)}, {"seasonNumber", season}, {"episodeNumber", episode},
        {"mediaPath", orNull(r.mediaPath)}, {"availableAt", isoUtc(r.availableAt.value_or(r.detectedAt))}};
}

ojson adminUpcomingJson(World& world, const Release& r)
{
    const auto [season, episode] = releaseNumbers(world, r);
    // Unlike upcomingJson, a missing date stays null here. The same value is sent under both
    // availableAt and publishAt.
    const ojson when = r.availableAt ? ojson(isoUtc(*r.availableAt)) : ojson();
    return {{"id", r.id}, {"type", r.type}, {"title", r.title}, {"subtitle", orNull(r.subtitle)},
        {"imageUrl", orNull(releaseImage(world, r))}, {"mediaPath", orNull(r.mediaPath)},
        {"availableAt", when}, {"publishAt", when}, {"status", r.status}, {"seasonNumber", season},
        {"episodeNumber", episode}, {"detectedAt", isoUtc(r.detectedAt)},
        {"sourceMediaItemId", orNull(r.itemId)}};
}

ojson guideChannelJson(const Channel& channel, TimePoint now)
{
    ojson programs = ojson::array();
    // An empty schedule skips the block, which also keeps the modulo below from dividing by zero;
    // the channel is then sent with no programs.
    if (!channel.schedule.empty()) {
        // The schedule repeats from yesterday's local midnight; the guide shows
        // six hours back and a day ahead.
        TimePoint t = localMidnight(now) - days(1);
        // At noon the window runs from 06:00 today to 12:00 tomorrow, while t starts at 00:00
        // yesterday, early enough to reach the window's beginning.
        const TimePoint from = now - hours(6), to = now + hours(24);
        std::size_t k = 0;
        // Each pass moves t on by one programme, so the loop ends only if the schedule's total
        // length is positive.
        while (t < to) {
            // The index wraps around. With programmes of 90 and 30 minutes the cycle is two hours,
            // so the first one begins at every even hour counted from the start.
            const auto& p = channel.schedule[k++ % channel.schedule.size()];
            const TimePoint end = t + minutes(p.minutes);
            // Tests the end, not the start, so a programme already running when the window opens
            // is kept with its real start time. Likewise the last one may run past the window.
            if (end > from) {
                ojson programme = {{"title", p.title}, {"startsAt", isoUtc(t)}, {"endsAt", isoUtc(end)}};
                // The key is left out when there is no description, not set to null.
                if (p.description)
                    programme["description"] = *p.description;
                programs.push_back(std::move(programme));
            }
            t = end;
        }
    }
    // These fields are kept as raw JSON; value() with an empty default turns a missing key into
    // null instead of throwing.
    const auto& f = channel.fields;
    return {{"id", f.value("id", ojson())}, {"name", f.value("name", ojson())},
        {"number", f.value("number", ojson())}, {"category", f.value("category", ojson())},
        {"logoUrl", f.value("logoUrl", ojson())}, {"sourceType", f.value("sourceType", ojson())},
        {"sourceUrl", f.value("sourceUrl", ojson())}, {"programs", std::move(programs)}};
}

ojson missingEpisodeJson(const MissingEntry& m)
{
    return {{"seasonNumber", m.season}, {"episodeNumber", m.episode},
        {"name", m.name.empty() ? ojson() : ojson(m.name)}, {"airDate", m.airDate}};
}

ojson trackedSeriesJson(const World& world, const Item& series)
{
    ojson missing = ojson::array();
    // Asked for once, so that the list and the count below agree.
    const auto entries = world.missingFor(series);
    for (const auto& m : entries)
        missing.push_back(missingEpisodeJson(m));
    return {{"id", series.id}, {"title", series.title}, {"year", orNull(series.year)},
        {"posterUrl", orNull(world.posterUrl(series))},
        {"tmdbStatus", series.tmdbStatus.empty() ? ojson() : ojson(series.tmdbStatus)},
        {"nextEpisodeAirDate",
            series.nextEpisodeAirDate ? ojson(isoDate(*series.nextEpisodeAirDate)) : ojson()},
        {"nextEpisodeLabel", orNull(series.nextEpisodeLabel)},
        {"missingEpisodesCount", static_cast<int>(entries.size())}, {"missingEpisodes", std::move(missing)}};
}

ojson libraryInfoJson(const World& world, const Library& library)
{
    ojson folders = ojson::array();
    for (const auto& f : library.folders)
        folders.push_back({{"id", f.id}, {"path", f.path}});
    // Counts the library's items whether or not they are visible, so the number can exceed the
    // itemCount of librarySummaryJson.
    int count = 0;
    for (const auto& i : world.items)
        if (i.libraryId == library.id)
            ++count;
    return {{"id", library.id}, {"name", library.name}, {"folders", std::move(folders)},
        {"_count", {{"items", count}}}};
}

// Catalog items are searched before the extra TMDB titles, so an id present in both is described
// by the catalog. The year is a number in the first case and text in the second.
ojson tmdbCandidateJson(World& world, int tmdbId)
{
    for (const auto& i : world.items)
        if (i.tmdbId == tmdbId)
            return {{"tmdbId", tmdbId}, {"title", i.title}, {"year", orNull(i.year)},
                {"posterUrl", orNull(world.posterUrl(i))}, {"overview", i.overview}};
    for (const auto& t : world.tmdbExtra)
        if (t.tmdbId == tmdbId)
            // TMDB writes release years as text.
            return {{"tmdbId", tmdbId}, {"title", t.title},
                {"year", t.year ? ojson(std::to_string(*t.year)) : ojson()},
                {"posterUrl", world.url("/images/tmdb/" + std::to_string(tmdbId) + ".jpg")},
                {"overview", t.overview}};
    // An id found in neither list becomes a JSON null, which the caller can test for.
    return nullptr;
}

} // namespace standin
