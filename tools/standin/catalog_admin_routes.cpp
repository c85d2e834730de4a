// The catalog server's administration requests: libraries and scans,
// statistics and enrichment, item metadata, tracked series, upcoming releases,
// services, live-TV channels, announcements, notifications and reports.

#include "catalog_records.h"
#include "routes.h"

#include <algorithm>

namespace standin {

namespace {

constexpr const char* id = "([^/]+)";

std::string path(const std::string& pattern)
{
    std::string out;
    for (char ch : pattern)
        out += ch == '*' ? std::string(id) : std::string(1, ch);
    return out;
}

// The reference is to the world's own object, so writing through it changes the catalog; it must
// not be used once that library has been erased.
Library& libraryOf(Call& c, const std::string& libraryId)
{
    Library* l = c.world.library(libraryId);
    if (!l)
        throw ApiError{404, "Médiathèque introuvable."};
    return *l;
}

Item& itemOf(Call& c, const std::string& itemId)
{
    Item* item = c.world.item(itemId);
    if (!item)
        throw ApiError{404, "Contenu introuvable."};
    return *item;
}

// An unknown id gives the 404 of itemOf first; only an item that exists but has another type gives
// the 400.
Item& seriesOf(Call& c, const std::string& itemId)
{
    Item& item = itemOf(c, itemId);
    if (item.type != "SERIES")
        throw ApiError{400, "Ce titre n’est pas une série."};
    return item;
}

// Takes absolute paths only, and refuses ".." anywhere, even inside a name such as "/a..b". The
// text comes back unchanged, so "/films" and "/films/" count as two different folders.
std::string folderPath(const std::string& p)
{
    if (p.empty() || p.front() != '/' || p.find("..") != std::string::npos)
        throw ApiError{400, "Chemin de dossier invalide : " + p};
    return p;
}

void requireIdle(Call& c)
{
    // The result is dropped: the call is made with the current time for its effect on the world,
    // and has to come before running is read.
    c.world.scanLog(c.now);
    if (c.world.scan.running)
        throw ApiError{409, "Un scan est déjà en cours."};
}

// Zero is accepted; only negative numbers are refused.
int seasonNumber(Call& c)
{
    const auto n = c.integer("seasonNumber");
    if (n < 0)
        throw ApiError{400, "Numéro de saison invalide."};
    return static_cast<int>(n);
}

// The fields an ignored season and an ignored episode share.
ojson ignoredEntryJson(const World& world, const std::string& id, const Item& series, int season)
{
    // An unknown year or poster is sent as null instead of being left out. The callers add what
    // differs: the count or flag of what is still missing, the episode number and the creation
    // time.
    return {{"id", id}, {"mediaItemId", series.id}, {"seriesTitle", series.title},
        {"year", orNull(series.year)}, {"posterUrl", orNull(world.posterUrl(series))},
        {"seasonNumber", season}};
}

} // namespace

// The handlers capture nothing: whatever has to last from one request to the next lives in the
// world, reached through the Call.
void addCatalogAdminRoutes(Router& r)
{
    // Libraries and scans
    r.get("/api/admin/libraries", Access::Admin, [](Call& c) {
        ojson libraries = ojson::array();
        for (const auto& l : c.world.libraries)
            libraries.push_back(libraryInfoJson(c.world, l));
        c.json(200, {{"libraries", libraries}});
    });
    r.post("/api/admin/libraries", Access::Admin, [](Call& c) {
        const std::string name = c.text("name");
        const auto& paths = c.body().at("paths");
        if (name.empty())
            throw ApiError{400, "Le nom de la médiathèque est obligatoire."};
        if (!paths.is_array() || paths.empty())
            throw ApiError{400, "Au moins un dossier est obligatoire."};
        // Names are compared folded, so two that differ only in what fold evens out count as the
        // same.
        for (const auto& l : c.world.libraries)
            if (fold(l.name) == fold(name))
                throw ApiError{409, "Une médiathèque porte déjà ce nom."};
        // Built aside and added only once every path has passed: a bad third folder leaves no
        // library behind, though the ids drawn for it are used up.
        Library library;
        library.id = c.world.newId("lib");
        library.name = name;
        for (const auto& p : paths) {
            if (!p.is_string())
                throw ApiError{400, "Champ « paths » : liste de textes attendue."};
            library.folders.push_back({c.world.newId("dir"), folderPath(p.get<std::string>())});
        }
        c.world.libraries.push_back(library);
        c.json(201, {{"library", libraryInfoJson(c.world, library)}});
    });
    r.patch(path("/api/admin/libraries/*"), Access::Admin, [](Call& c) {
        Library& library = libraryOf(c, c.param(1));
        const std::string name = c.text("name");
        if (name.empty())
            throw ApiError{400, "Le nom de la médiathèque est obligatoire."};
        library.name = name;
        c.json(200, {{"library", libraryInfoJson(c.world, library)}});
    });
    r.del(path("/api/admin/libraries/*"), Access::Admin, [](Call& c) {
        // A copy, because the library that owns this id is erased below while the id is still
        // needed.
        const std::string libraryId = libraryOf(c, c.param(1)).id;
        // The ids are collected first, because removeItem changes the list this loop walks.
        std::vector<std::string> doomed;
        for (const auto& i : c.world.items)
            if (i.libraryId == libraryId)
                doomed.push_back(i.id);
        for (const auto& itemId : doomed)
            c.world.removeItem(itemId);
        // Profiles refer to libraries by id in their restricted lists, so the id has to go from
        // there too.
        for (auto& p : c.world.profiles)
            std::erase(p.restricted, libraryId);
        std::erase_if(c.world.libraries, [&](const Library& l) { return l.id == libraryId; });
        c.ok();
    });
    r.post(path("/api/admin/libraries/*/refresh"), Access::Admin, [](Call& c) {
        // Looked up before the idle check, so an unknown library is a 404 even while a scan runs.
        // The answer is 202 because the scan is only started here, not awaited.
        const std::string libraryId = libraryOf(c, c.param(1)).id;
        requireIdle(c);
        c.world.startScan(libraryId, c.now);
        c.json(202, {{"ok", true}});
    });
    r.post(path("/api/admin/libraries/*/folders"), Access::Admin, [](Call& c) {
        Library& library = libraryOf(c, c.param(1));
        const std::string p = folderPath(c.text("path"));
        if (std::any_of(
                library.folders.begin(), library.folders.end(), [&](const Folder& f) { return f.path == p; }))
            throw ApiError{409, "Ce dossier est déjà rattaché."};
        library.folders.push_back({c.world.newId("dir"), p});
        c.json(201, {{"library", libraryInfoJson(c.world, library)}});
    });
    r.del(path("/api/admin/libraries/*/folders/*"), Access::Admin, [](Call& c) {
        Library& library = libraryOf(c, c.param(1));
        const std::string folderId = c.param(2);
        // Comparing sizes tells whether the id matched: if nothing was erased, the folder is not
        // in this library and the answer is 404.
        const auto before = library.folders.size();
        std::erase_if(library.folders, [&](const Folder& f) { return f.id == folderId; });
        if (library.folders.size() == before)
            throw ApiError{404, "Dossier introuvable."};
        c.ok();
    });
    r.get("/api/scan", Access::Admin, [](Call& c) { c.json(200, {{"scanLog", c.world.scanLog(c.now)}}); });
    r.post("/api/scan", Access::Admin, [](Call& c) {
        requireIdle(c);
        // No library id is given, unlike the refresh of a single library; both share the rule that
        // only one scan runs at a time.
        c.world.startScan(std::nullopt, c.now);
        c.json(202, {{"ok", true}});
    });
    r.get("/api/stats", Access::Admin, [](Call& c) {
        int movies = 0, series = 0;
        // Titles not yet released are left out, and whatever is not a series counts as a movie.
        // The conditional picks the counter itself, which is then stepped.
        for (const auto& i : c.world.items)
            if (c.world.itemReleased(i, c.now))
                (i.type == "SERIES" ? series : movies) += 1;
        c.json(200, {{"movieCount", movies}, {"seriesCount", series}});
    });
    r.post("/api/admin/enrich", Access::Admin, [](Call& c) {
        // At most three items are done per call, so a client repeats until remaining is 0. Seven
        // waiting items give 3 and 4, then 3 and 1, then 1 and 0.
        int processed = 0;
        for (auto& i : c.world.items)
            if (!i.enriched && processed < 3) {
                i.enriched = true;
                ++processed;
            }
        int remaining = 0;
        for (const auto& i : c.world.items)
            remaining += i.enriched ? 0 : 1;
        c.json(200, {{"processed", processed}, {"remaining", remaining}});
    });

    // Items and episodes
    r.patch(path("/api/items/*"), Access::Admin, [](Call& c) {
        // A partial update: keys left out keep what the item has.
        Item& item = itemOf(c, c.param(1));
        // The fields are read into optionals and checked first, and written to the item only
        // afterwards. A bad genre therefore cannot leave a new title behind, and an empty optional
        // means the field stays as it is.
        std::optional<std::string> title;
        if (c.has("title")) {
            title = c.text("title");
            if (title->empty())
                throw ApiError{400, "Le titre est obligatoire."};
        }
        const auto year = c.optionalInteger("year");
        const auto overview =
            c.has("overview") ? std::optional<std::string>(c.text("overview")) : std::nullopt;
        std::optional<std::vector<std::string>> genreNames;
        if (c.has("genres")) {
            const auto& genres = c.body().at("genres");
            if (!genres.is_array())
                throw ApiError{400, "Champ « genres » : liste attendue."};
            // Makes the list present though still empty, so an empty "genres" array clears the
            // genres while a missing key keeps them.
            genreNames.emplace();
            for (const auto& g : genres) {
                if (!g.is_string())
                    throw ApiError{400, "Champ « genres » : liste de textes attendue."};
                genreNames->push_back(g.get<std::string>());
            }
        }
        const auto poster =
            c.has("posterUrl") ? std::optional<std::string>(c.text("posterUrl")) : std::nullopt;
        if (title)
            item.title = *title;
        if (year)
            item.year = static_cast<int>(*year);
        if (overview)
            item.overview = *overview;
        if (genreNames)
            item.genres = *genreNames;
        // Three cases: a missing key changes nothing, an empty text records the choice of no
        // poster, and other text becomes the poster. posterSet marks the first as different from
        // the second.
        if (poster) {
            item.posterSet = true;
            item.poster = poster->empty() ? std::nullopt : std::optional<std::string>(*poster);
        }
        c.json(200, {{"item", libraryItemJson(c.world, item)}});
    });
    r.get(path("/api/items/*/identify"), Access::Admin, [](Call& c) {
        // Called only for its 404 when the item does not exist.
        itemOf(c, c.param(1));
        const auto text = c.query("tmdbId");
        int tmdbId = 0;
        // std::stoi throws invalid_argument for text without a number and out_of_range for one too
        // large. Both are logic errors and leave 0, which the check below refuses together with a
        // missing parameter.
        try {
            tmdbId = text ? std::stoi(*text) : 0;
        } catch (const std::logic_error&) { }
        if (tmdbId <= 0)
            throw ApiError{400, "Identifiant TMDB invalide."};
        const ojson candidate = tmdbCandidateJson(c.world, tmdbId);
        if (candidate.is_null())
            throw ApiError{404, "Aucun titre TMDB avec cet identifiant."};
        c.json(200, {{"result", candidate}});
    });
    r.post(path("/api/items/*/rematch"), Access::Admin, [](Call& c) {
        Item& item = itemOf(c, c.param(1));
        const auto tmdbId = c.integer("tmdbId");
        const std::string title = c.text("title");
        const auto poster = c.optionalText("posterUrl");
        const std::string overview = c.text("overview");
        // Tells a missing key from an explicit null: optionalText alone could not, and null has
        // its own meaning here, namely that the current poster stays.
        if (!c.has("posterUrl"))
            throw ApiError{400, "Champ « posterUrl » attendu (null permis)."};
        item.tmdbId = static_cast<int>(tmdbId);
        item.title = title;
        item.overview = overview;
        item.matchStatus = "MATCHED";
        // Puts the item back among those the enrich request still has to process.
        item.enriched = false;
        if (poster) {
            item.posterSet = true;
            item.poster = poster;
        }
        c.json(200, {{"item", libraryItemJson(c.world, item)}});
    });
    r.post(path("/api/items/*/refresh"), Access::Admin, [](Call& c) {
        Item& item = itemOf(c, c.param(1));
        // The lock is set and lifted by the lock request below; while it holds, a refresh is
        // refused with a conflict.
        if (item.locked)
            throw ApiError{409, "Les métadonnées de ce titre sont verrouillées."};
        item.enriched = true;
        c.json(200, {{"item", libraryItemJson(c.world, item)}});
    });
    r.post(path("/api/items/*/lock"), Access::Admin, [](Call& c) {
        Item& item = itemOf(c, c.param(1));
        item.locked = c.flag("locked");
        c.json(200, {{"item", libraryItemJson(c.world, item)}});
    });
    r.del(path("/api/items/*"), Access::Admin, [](Call& c) {
        c.world.removeItem(itemOf(c, c.param(1)).id);
        c.ok();
    });
    r.get(path("/api/items/*/path"), Access::Admin, [](Call& c) {
        const Item& item = itemOf(c, c.param(1));
        // For a series filePath already is the folder, so there is no file to name. For other
        // items the folder is what precedes the last slash: "/films/a/b.mkv" gives "/films/a".
        if (item.type == "SERIES")
            c.json(200, {{"filePath", nullptr}, {"folderPath", item.filePath}});
        else
            c.json(200,
                {{"filePath", item.filePath},
                    {"folderPath", item.filePath.substr(0, item.filePath.rfind('/'))}});
    });
    r.post(path("/api/items/*/rescan-episodes"), Access::Admin, [](Call& c) {
        // The id is copied instead of keeping a reference, because other requests may change the
        // world during the unlocked pause.
        const std::string seriesId = seriesOf(c, c.param(1)).id;
        // A rescan reads the whole series folder: it takes a moment.
        c.pauseUnlocked(std::chrono::milliseconds(1500));
        // Looked up afresh after the pause: if the series was removed meanwhile, this answers 404
        // instead of using a stale reference.
        const Item& series = seriesOf(c, seriesId);
        ojson missing = ojson::array();
        // The episodes themselves are not touched: the added and removed counts below are fixed at
        // zero, and only the missing list is worked out.
        const auto entries = c.world.missingFor(series);
        for (const auto& m : entries)
            missing.push_back(missingEpisodeJson(m));
        c.json(200,
            {{"episodesAdded", 0}, {"episodesRemoved", 0},
                {"missingEpisodesCount", static_cast<int>(entries.size())}, {"missingEpisodes", missing}});
    });
    r.patch(path("/api/episodes/*"), Access::Admin, [](Call& c) {
        Episode* e = c.world.episode(c.param(1));
        if (!e)
            throw ApiError{404, "Épisode introuvable."};
        const std::string name = c.text("name");
        if (name.empty())
            throw ApiError{400, "Le nom de l’épisode est obligatoire."};
        e->name = name;
        c.ok();
    });

    // Tracked series, missing and ignored episodes
    r.get("/api/admin/tracked-series", Access::Admin, [](Call& c) {
        ojson series = ojson::array();
        // A series without a TMDB status is not tracked and does not appear.
        for (const auto& i : c.world.items)
            if (i.type == "SERIES" && !i.tmdbStatus.empty())
                series.push_back(trackedSeriesJson(c.world, i));
        c.json(200, {{"pendingRefresh", c.world.trackedPendingRefresh}, {"series", series}});
    });
    r.post("/api/admin/tracked-series/refresh", Access::Admin, [](Call& c) {
        // Handles one pending series per call, and the minimum keeps the counter from going below
        // zero: 2 becomes 1, while 0 processes nothing and stays 0.
        const int processed = std::min(c.world.trackedPendingRefresh, 1);
        c.world.trackedPendingRefresh -= processed;
        c.json(200, {{"processed", processed}, {"remaining", c.world.trackedPendingRefresh}});
    });
    r.get("/api/admin/tracked-series/ignored-seasons", Access::Admin, [](Call& c) {
        ojson list = ojson::array();
        for (const auto& g : c.world.ignoredSeasons) {
            const Item* series = c.world.item(g.seriesId);
            // An ignored season can outlast its series in the list; such an entry is skipped, not
            // reported as an error.
            if (!series)
                continue;
            // Counted anew from the series' missing list on each request, so the figure falls to 0
            // once nothing of that season is missing, while the entry itself remains.
            int still = 0;
            for (const auto& m : series->missing)
                still += m.season == g.season ? 1 : 0;
            ojson entry = ignoredEntryJson(c.world, g.id, *series, g.season);
            entry["stillMissingCount"] = still;
            entry["createdAt"] = isoUtc(g.createdAt);
            list.push_back(std::move(entry));
        }
        c.json(200, {{"ignoredSeasons", list}});
    });
    r.get("/api/admin/tracked-series/ignored", Access::Admin, [](Call& c) {
        ojson list = ojson::array();
        for (const auto& g : c.world.ignoredEpisodes) {
            const Item* series = c.world.item(g.seriesId);
            if (!series)
                continue;
            // An episode is matched by season and number together, since numbers repeat from one
            // season to the next.
            const bool still = std::any_of(series->missing.begin(), series->missing.end(),
                [&](const MissingEntry& m) { return m.season == g.season && m.episode == g.episode; });
            ojson entry = ignoredEntryJson(c.world, g.id, *series, g.season);
            entry["episodeNumber"] = g.episode;
            entry["stillMissing"] = still;
            entry["createdAt"] = isoUtc(g.createdAt);
            list.push_back(std::move(entry));
        }
        c.json(200, {{"ignoredEpisodes", list}});
    });
    r.post("/api/admin/tracked-series/ignore-season", Access::Admin, [](Call& c) {
        const std::string seriesId = seriesOf(c, c.text("mediaItemId")).id;
        const int season = seasonNumber(c);
        auto& list = c.world.ignoredSeasons;
        // Ignoring the same season twice keeps one entry, with its first id and creation time, and
        // still answers ok.
        if (std::none_of(list.begin(), list.end(),
                [&](const auto& g) { return g.seriesId == seriesId && g.season == season; }))
            list.push_back({c.world.newId("ig-s"), seriesId, season, c.now});
        c.ok();
    });
    r.del("/api/admin/tracked-series/ignore-season", Access::Admin, [](Call& c) {
        const std::string seriesId = seriesOf(c, c.text("mediaItemId")).id;
        const int season = seasonNumber(c);
        // Nothing to erase is no error here, so the request can be repeated.
        std::erase_if(c.world.ignoredSeasons,
            [&](const auto& g) { return g.seriesId == seriesId && g.season == season; });
        c.ok();
    });
    r.post("/api/admin/tracked-series/ignore", Access::Admin, [](Call& c) {
        const std::string seriesId = seriesOf(c, c.text("mediaItemId")).id;
        const int season = seasonNumber(c);
        const auto episode = c.integer("episodeNumber");
        auto& list = c.world.ignoredEpisodes;
        // The same rule as for seasons, keyed by series, season and episode.
        if (std::none_of(list.begin(), list.end(), [&](const auto& g) {
                return g.seriesId == seriesId && g.season == season && g.episode == episode;
            }))
            list.push_back({c.world.newId("ig-e"), seriesId, season, static_cast<int>(episode), c.now});
        c.ok();
    });
    r.del("/api/admin/tracked-series/ignore", Access::Admin, [](Call& c) {
        const std::string seriesId = seriesOf(c, c.text("mediaItemId")).id;
        const int season = seasonNumber(c);
        const auto episode = c.integer("episodeNumber");
        // Only the episode list is touched: a season ignored as a whole stays in its own list.
        std::erase_if(c.world.ignoredEpisodes, [&](const auto& g) {
            return g.seriesId == seriesId && g.season == season && g.episode == episode;
        });
        c.ok();
    });

    // Upcoming releases
    r.get("/api/admin/upcoming", Access::Admin, [](Call& c) {
        ojson items = ojson::array();
        for (const auto& rel : c.world.releases)
            if (!c.world.releaseOut(rel, c.now))
                items.push_back(adminUpcomingJson(c.world, rel));
        c.json(200, {{"items", items}, {"autoPublishNewMedia", c.world.autoPublish}});
    });
    r.patch(path("/api/admin/upcoming/*"), Access::Admin, [](Call& c) {
        Release* rel = c.world.release(c.param(1));
        // A release that is already out can no longer be changed and is answered like an unknown
        // one, in line with the list above, which leaves it out.
        if (!rel || c.world.releaseOut(*rel, c.now))
            throw ApiError{404, "Sortie introuvable."};
        const std::string action = c.text("action");
        const auto when = c.optionalText("availableAt");
        if (action == "schedule") {
            // A missing date and one that cannot be parsed both end as an empty optional, and so
            // in the same 400.
            const auto at = when ? parseIso(*when) : std::nullopt;
            if (!at)
                throw ApiError{400, "Date de sortie invalide."};
            rel->status = "UPCOMING";
            rel->availableAt = at;
        } else if (action == "publish-now") {
            // Also brings back a hidden release, since the status is overwritten whatever it was.
            rel->status = "UPCOMING";
            rel->availableAt = c.now;
            rel->publishedNow = true;
        } else if (action == "hide") {
            // The date is kept, only the status changes.
            rel->status = "HIDDEN";
        } else {
            throw ApiError{400, "Action inconnue : " + action};
        }
        c.ok();
    });
    r.patch("/api/admin/upcoming", Access::Admin, [](Call& c) {
        c.world.autoPublish = c.flag("autoPublishNewMedia");
        c.ok();
    });

    // Services of the server's machine
    r.get("/api/admin/system/status", Access::Admin, [](Call& c) {
        ojson services = ojson::array();
        for (const auto& s : c.world.services) {
            // A service that is not online reports no uptime, memory or processor use, whatever
            // figures its record still holds.
            const bool online = s.status == "online";
            services.push_back({{"name", s.name}, {"status", s.status},
                {"uptimeMs", online ? unixMillis(c.now) - unixMillis(s.startedAt) : 0},
                {"restarts", s.restarts}, {"memoryMb", online ? s.memoryMb : 0},
                {"cpu", online ? orNull(s.cpu) : ojson()}});
        }
        c.json(200, {{"services", services}});
    });
    r.post("/api/admin/system/action", Access::Admin, [](Call& c) {
        const std::string action = c.text("action");
        const auto serviceName = c.optionalText("service");
        // Handled before the service name is required, because it concerns every service. Stopped
        // ones come online too, and each counts one more restart.
        if (action == "reboot-vps") {
            for (auto& s : c.world.services) {
                s.status = "online";
                s.startedAt = c.now;
                ++s.restarts;
            }
            c.json(202, {{"ok", true}});
            return;
        }
        if (action != "start" && action != "stop" && action != "restart")
            throw ApiError{400, "Action inconnue : " + action};
        if (!serviceName)
            throw ApiError{400, "Service manquant."};
        auto it = std::find_if(c.world.services.begin(), c.world.services.end(),
            [&](const Service& s) { return s.name == *serviceName; });
        if (it == c.world.services.end())
            throw ApiError{404, "Service inconnu : " + *serviceName};
        if (action == "stop") {
            it->status = "stopped";
        } else {
            // A restart always counts; a start counts only if the service was not online. Starting
            // a running service thus leaves the count alone, but its uptime begins again from
            // zero.
            if (action == "restart" || it->status != "online")
                ++it->restarts;
            it->status = "online";
            it->startedAt = c.now;
            // Gives a service without a memory figure one to show now that it is online.
            if (it->memoryMb == 0)
                it->memoryMb = 96;
        }
        c.json(202, {{"ok", true}});
    });

    // Live-TV channels
    r.get("/api/admin/tv/channels", Access::Admin, [](Call& c) {
        ojson channels = ojson::array();
        for (const auto& ch : c.world.channels)
            channels.push_back(ch.fields);
        c.json(200, {{"channels", channels}});
    });
    r.post("/api/admin/tv/channels", Access::Admin, [](Call& c) {
        const auto& b = c.body();
        const std::string name = c.text("name");
        const std::string type = c.optionalText("sourceType").value_or("OFFICIAL");
        const std::string source = c.text("sourceUrl");
        const std::string rights = c.optionalText("rightsNote").value_or("");
        if (name.empty() || source.empty())
            throw ApiError{400, "Le nom et l’adresse de la chaîne sont obligatoires."};
        // Checked after the default is applied, so a channel without a source type counts as
        // OFFICIAL and needs no rights note.
        if ((type == "HLS" || type == "DASH") && rights.empty())
            throw ApiError{400, "Une mention de droits est obligatoire pour un flux HLS ou DASH."};
        Channel channel;
        // The id comes from the server; the copy below skips the client's. Other keys are stored
        // as they come, including ones this code does not know.
        channel.fields = {{"id", c.world.newId("ch")}};
        for (const auto& [key, value] : b.items())
            if (key != "id")
                channel.fields[key] = value;
        // Written after the copy, so the default is stored when the body gives no type.
        channel.fields["sourceType"] = type;
        // A new channel stays inactive unless the body says otherwise.
        if (!channel.fields.contains("isActive"))
            channel.fields["isActive"] = false;
        c.world.channels.push_back(channel);
        c.json(201, {{"channel", channel.fields}});
    });
    r.patch("/api/admin/tv/channels", Access::Admin, [](Call& c) {
        const auto& b = c.body();
        // Kept as a JSON value, not as text, so ids of other types can match; the number 3 and the
        // text "3" are different ids here.
        const auto channelId = b.contains("id") ? b.at("id") : ojson();
        if (channelId.is_null())
            throw ApiError{400, "Champ « id » attendu."};
        // A channel without an id yields null, which cannot match because a null id was refused
        // above.
        auto it = std::find_if(c.world.channels.begin(), c.world.channels.end(),
            [&](const Channel& ch) { return ch.fields.value("id", ojson()) == channelId; });
        if (it == c.world.channels.end())
            throw ApiError{404, "Chaîne introuvable."};
        if (b.contains("isActive") && !b.at("isActive").is_boolean())
            throw ApiError{400, "Champ « isActive » : booléen attendu."};
        // Merges the body into the channel: keys left out keep their values, and the id cannot be
        // changed.
        for (const auto& [key, value] : b.items())
            if (key != "id")
                it->fields[key] = value;
        c.json(200, {{"channel", it->fields}});
    });
    r.del("/api/admin/tv/channels", Access::Admin, [](Call& c) {
        const auto channelId = c.query("id");
        if (!channelId)
            throw ApiError{400, "Paramètre « id » attendu."};
        const auto before = c.world.channels.size();
        std::erase_if(c.world.channels, [&](const Channel& ch) {
            // A query parameter is always text, so a text id is compared by content and another by
            // its JSON form: id=3 finds a channel whose id is the number 3.
            const auto& v = ch.fields.value("id", ojson());
            return (v.is_string() && v.get<std::string>() == *channelId) ||
                (!v.is_string() && v.dump() == *channelId);
        });
        if (c.world.channels.size() == before)
            throw ApiError{404, "Chaîne introuvable."};
        c.ok();
    });

    // Announcements, notifications and problem reports
    r.get("/api/admin/announcements", Access::Admin, [](Call& c) {
        ojson list = ojson::array();
        // New announcements are appended, so walking backwards lists the newest first.
        for (auto it = c.world.announcements.rbegin(); it != c.world.announcements.rend(); ++it)
            list.push_back(announcementJson(*it, false));
        c.json(200, {{"announcements", list}});
    });
    r.post("/api/admin/announcements", Access::Admin, [](Call& c) {
        Announcement a;
        a.title = c.text("title");
        a.body = c.text("body");
        a.important = c.flag("important");
        a.imageUrl = c.optionalText("imageUrl");
        if (a.title.empty() || a.body.empty())
            throw ApiError{400, "Le titre et le message sont obligatoires."};
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix.
        if (a.imageUrl && a.imageUrl->rfind("https://", 0) != 0)
            throw ApiError{400, "L’image doit être une adresse HTTPS."};
        a.id = c.world.newId("an");
        c.world.announcements.push_back(a); // a draft until published
        c.json(201, {{"announcement", announcementJson(a, false)}});
    });
    r.patch("/api/admin/announcements", Access::Admin, [](Call& c) {
        const std::string announcementId = c.text("id");
        const std::string action = c.text("action");
        auto it = std::find_if(c.world.announcements.begin(), c.world.announcements.end(),
            [&](const Announcement& a) { return a.id == announcementId; });
        if (it == c.world.announcements.end())
            throw ApiError{404, "Annonce introuvable."};
        if (action == "publish") {
            // Archiving is final for publication. Publishing an announcement that is already out
            // is allowed and renews its date.
            if (it->archivedAt)
                throw ApiError{409, "Une annonce archivée ne peut plus être publiée."};
            it->publishedAt = c.now;
        } else if (action == "archive") {
            it->archivedAt = c.now;
        } else {
            throw ApiError{400, "Action inconnue : " + action};
        }
        c.ok();
    });
    r.post("/api/admin/notifications/send", Access::Admin, [](Call& c) {
        const std::string title = c.text("title");
        const std::string body = c.text("body");
        const auto itemId = c.optionalText("mediaItemId");
        const std::string requestId = c.text("requestId");
        // The value is not kept: neither the answer nor the stored result depends on it.
        c.optionalText("imageUrl");
        if (title.empty() || body.empty())
            throw ApiError{400, "Le titre et le message sont obligatoires."};
        if (itemId && !c.world.item(*itemId))
            throw ApiError{404, "Contenu introuvable."};
        // The same request id is one notification: a retry sends nothing more.
        auto& answer = c.world.notificationsSent[requestId];
        // Looking up a new request id inserts a null, so null means first time. The answer is a
        // reference: assigning it stores the result for retries. This comes after the checks, so a
        // refused request does not use up its id.
        if (answer.is_null()) {
            // A master profile counts as two devices and any other as one: one master and two
            // others give 4 sent. The single failure is a fixed figure.
            int devices = 0;
            for (const auto& p : c.world.profiles)
                devices += p.master ? 2 : 1;
            answer = {{"sent", devices}, {"failed", 1}};
        }
        c.json(200, answer);
    });
    r.get("/api/admin/reports", Access::Admin, [](Call& c) {
        ojson reports = ojson::array();
        for (auto it = c.world.reports.rbegin(); it != c.world.reports.rend(); ++it)
            reports.push_back(reportJson(*it));
        c.json(200, {{"reports", reports}});
    });
    r.del(path("/api/admin/reports/*"), Access::Admin, [](Call& c) {
        const std::string reportId = c.param(1);
        // As with folders and channels, an unchanged size means no report had this id.
        const auto before = c.world.reports.size();
        std::erase_if(c.world.reports, [&](const Report& rp) { return rp.id == reportId; });
        if (c.world.reports.size() == before)
            throw ApiError{404, "Signalement introuvable."};
        c.ok();
    });
}

} // namespace standin
