// The catalog server's viewer requests: sign-in, libraries, items, favorites,
// progress, chapters, live-TV guide, upcoming releases, announcements,
// problem reports and profiles.

#include "catalog_records.h"
#include "routes.h"

#include <algorithm>
#include <random>

namespace standin {

namespace {

// Captures one path segment: at least one character and no slash, so a pattern cannot match into a
// deeper path.
constexpr const char* id = "([^/]+)";

std::string path(const std::string& pattern)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '*')
            out += id;
        else
            out += pattern[i];
    }
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A missing vote becomes -1, which ranks below a vote of zero.
double voteOf(const Item& item)
{
    return item.vote.is_number() ? item.vote.get<double>() : -1.0;
}

// A series has one progress entry per episode, each carrying the series' item id, so the newest of
// them counts for the whole title. The result is empty without a profile or when nothing was
// played.
std::optional<TimePoint> lastWatched(World& world, const Profile* profile, const Item& item)
{
    if (!profile)
        return std::nullopt;
    std::optional<TimePoint> last;
    for (const auto& [key, p] : world.state(profile->id).progress)
        if (p.itemId == item.id && (!last || p.updatedAt > *last))
            last = p.updatedAt;
    return last;
}

// Sorts by title first and then by the requested key with stable sorts, so items equal in that key
// stay in title order. The random order is the exception.
void sortItems(std::vector<const Item*>& list, const std::optional<std::string>& sort, World& world,
    const Profile* profile, TimePoint now)
{
    const auto byTitle = [](const Item* a, const Item* b) { return fold(a->title) < fold(b->title); };
    std::stable_sort(list.begin(), list.end(), byTitle);
    if (!sort)
        return;
    const std::string& s = *sort;
    if (s == "recent") {
        std::stable_sort(list.begin(), list.end(),
            [&](const Item* a, const Item* b) { return world.addedAt(*a, now) > world.addedAt(*b, now); });
    } else if (s == "random") {
        // Seeded with the request time in milliseconds, so the order changes from one request to
        // the next. Combined with a limit, this gives a random selection.
        std::mt19937 generator(static_cast<unsigned>(unixMillis(now)));
        std::shuffle(list.begin(), list.end(), generator);
    } else if (s == "year") {
        // Newest first; an item without a year counts as -1 and goes to the end.
        std::stable_sort(list.begin(), list.end(),
            [](const Item* a, const Item* b) { return a->year.value_or(-1) > b->year.value_or(-1); });
    } else if (s == "rating") {
        std::stable_sort(
            list.begin(), list.end(), [](const Item* a, const Item* b) { return voteOf(*a) > voteOf(*b); });
    } else if (s == "popular") {
        std::stable_sort(list.begin(), list.end(), [](const Item* a, const Item* b) {
            // The vote decides just between equal play counts: 5 plays with a vote of 6.0 come
            // before 3 plays with 9.0.
            return a->playCount != b->playCount ? a->playCount > b->playCount : voteOf(*a) > voteOf(*b);
        });
    } else if (s == "runtime") {
        std::stable_sort(list.begin(), list.end(),
            [](const Item* a, const Item* b) { return a->runtime.value_or(-1) > b->runtime.value_or(-1); });
    } else if (s == "playCount") {
        std::stable_sort(list.begin(), list.end(),
            [](const Item* a, const Item* b) { return a->playCount > b->playCount; });
    } else if (s == "contentRating") {
        std::stable_sort(list.begin(), list.end(), [](const Item* a, const Item* b) {
            // The lowest age comes first. A rating that yields no age counts as 99 and so lands
            // behind the usual ages.
            return ratingAge(a->contentRating).value_or(99) < ratingAge(b->contentRating).value_or(99);
        });
    } else if (s == "lastWatched") {
        std::stable_sort(list.begin(), list.end(), [&](const Item* a, const Item* b) {
            // Watched titles come before unwatched ones, the most recent first. Two unwatched
            // titles compare as equal, so without a profile the title order remains. The dates are
            // looked up again for each comparison, which makes this the costliest of the orders.
            const auto la = lastWatched(world, profile, *a), lb = lastWatched(world, profile, *b);
            return la && (!lb || *la > *lb);
        });
    } else {
        // An unknown name is refused instead of quietly falling back to title order.
        throw ApiError{400, "Tri inconnu : " + s};
    }
}

// The items of GET /api/library for its query, filtered and sorted.
std::vector<const Item*> libraryQuery(Call& c, const Profile* profile)
{
    const auto type = c.query("type"), q = c.query("q"), libraryId = c.query("libraryId");
    const auto genre = c.query("genre"), actor = c.query("actor"), matchStatus = c.query("matchStatus");
    // Unset means no limit, which differs from 0: that is accepted and gives an empty list.
    std::optional<std::size_t> limit;
    if (const auto text = c.query("limit")) {
        try {
            // For text that is not a number or does not fit, std::stol throws exceptions derived
            // from std::logic_error, and the handler below turns them into the same 400 as a
            // negative value.
            const long n = std::stol(*text);
            if (n < 0)
                throw ApiError{400, "Limite invalide."};
            limit = static_cast<std::size_t>(n);
        } catch (const std::logic_error&) {
            throw ApiError{400, "Limite invalide."};
        }
    }
    // Compared exactly, so a lower-case "movie" is refused with a 400 instead of giving an empty
    // list.
    if (type && *type != "MOVIE" && *type != "SERIES")
        throw ApiError{400, "Type inconnu : " + *type};
    std::vector<const Item*> list;
    for (const auto& item : c.world.items) {
        if (!c.world.visible(item, profile, c.now))
            continue;
        if (type && item.type != *type)
            continue;
        // A match in either the title or the original title is enough, at whatever position. An
        // empty search text filters nothing.
        if (q && !q->empty() && fold(item.title).find(fold(*q)) == std::string::npos &&
            fold(item.originalTitle).find(fold(*q)) == std::string::npos)
            continue;
        if (libraryId && item.libraryId != *libraryId)
            continue;
        // Compares whole names, unlike the text search: part of a genre's name finds nothing. The
        // same holds for the actor filter below.
        if (genre && std::none_of(item.genres.begin(), item.genres.end(), [&](const auto& g) {
                return fold(g) == fold(*genre);
            }))
            continue;
        if (actor && std::none_of(item.cast.begin(), item.cast.end(), [&](const CastEntry& e) {
                return fold(c.world.personName(e.personId)) == fold(*actor);
            }))
            continue;
        if (matchStatus) {
            // "unmatched" stands for every status other than MATCHED, so it finds more than the
            // items with that literal status. Other values must equal the item's status after
            // folding.
            const bool wantUnmatched = fold(*matchStatus) == "unmatched";
            if (wantUnmatched ? item.matchStatus == "MATCHED" : fold(item.matchStatus) != fold(*matchStatus))
                continue;
        }
        list.push_back(&item);
    }
    // Sorting has to come before the cut, so that the limit keeps the first items of the requested
    // order and not of the catalog order.
    sortItems(list, c.query("sort"), c.world, profile, c.now);
    // The size test matters: resize with a larger number would fill the list up with null
    // pointers.
    if (limit && list.size() > *limit)
        list.resize(*limit);
    return list;
}

// Replaces the films of a saga with a single collection tile when at least two of them are in the
// list. The tile stands where the first of them stood, so the list's order carries over to the
// tiles.
ojson groupedTiles(Call& c, const std::vector<const Item*>& list)
{
    ojson tiles = ojson::array();
    std::set<int> done;
    for (const Item* item : list) {
        // Membership is counted within the filtered list, not the whole catalog. If a saga has
        // three films and two passed the filters, the tile names those two; if one passed, it
        // appears as an ordinary tile.
        if (item->sagaId) {
            // The collection's films in the saga's own order.
            std::vector<std::string> members;
            if (const Saga* saga = c.world.saga(*item->sagaId))
                for (const auto& m : saga->members)
                    if (m.itemId && std::any_of(list.begin(), list.end(), [&](const Item* x) {
                            return x->id == *m.itemId;
                        }))
                        members.push_back(*m.itemId);
            if (members.size() >= 2) {
                // The insert succeeds for the first film of a saga and fails for the later ones,
                // which keeps the collection from appearing twice.
                if (done.insert(*item->sagaId).second) {
                    const Saga* saga = c.world.saga(*item->sagaId);
                    tiles.push_back({{"kind", "collection"}, {"id", *item->sagaId},
                        {"name", saga ? saga->name : item->title},
                        {"posterUrl",
                            c.world.url("/images/posters/saga-" + std::to_string(*item->sagaId) + ".jpg")},
                        {"movieIds", members}});
                }
                // Reached for the later films as well, so they get no tile of their own.
                continue;
            }
        }
        // The kind is "movie" for whatever was not grouped, series included; the type field merged
        // in from libraryItemJson tells them apart.
        ojson tile = {{"kind", "movie"}};
        tile.update(libraryItemJson(c.world, *item));
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

// Episodes of a series in viewing order, released ones only.
std::vector<const Episode*> releasedEpisodes(World& world, const Item& series, TimePoint now)
{
    std::vector<const Episode*> out;
    for (const auto& s : series.seasons)
        for (const auto& e : s.episodes)
            if (world.episodeReleased(e, now))
                out.push_back(&e);
    // Season before number, so episode 10 of season 1 comes before episode 1 of season 2, however
    // the world stores them.
    std::stable_sort(out.begin(), out.end(), [](const Episode* a, const Episode* b) {
        return a->season != b->season ? a->season < b->season : a->number < b->number;
    });
    return out;
}

// Takes the newest progress entry of each title and shows the title if that entry is unfinished.
// An older unfinished episode therefore does not bring back a series whose latest episode was
// finished.
ojson continueWatching(Call& c, const Profile& profile)
{
    std::map<std::string, const Progress*> latest; // by item id
    for (const auto& [key, p] : c.world.state(profile.id).progress) {
        const auto it = latest.find(p.itemId);
        // Stores a pointer into the progress map, so the map must stay unchanged until the answer
        // is built.
        if (it == latest.end() || p.updatedAt > it->second->updatedAt)
            latest[p.itemId] = &p;
    }
    std::vector<const Progress*> entries;
    for (const auto& [itemId, p] : latest) {
        const Item* item = c.world.item(itemId);
        // Applied after the newest entry was chosen; filtering earlier would let an older entry
        // stand in for the title. Entries whose item is gone or hidden from the profile are
        // skipped but stay stored.
        if (p->finished || p->position <= 0 || !item || !c.world.visible(*item, &profile, c.now))
            continue;
        entries.push_back(p);
    }
    std::sort(entries.begin(), entries.end(),
        [](const Progress* a, const Progress* b) { return a->updatedAt > b->updatedAt; });
    ojson out = ojson::array();
    for (const Progress* p : entries) {
        // The lookup can be dereferenced because entries without an item were dropped above.
        const Item& item = *c.world.item(p->itemId);
        out.push_back({{"id", item.id}, {"type", item.type}, {"episodeId", orNull(p->episodeId)},
            {"title", item.title}, {"posterUrl", orNull(c.world.posterUrl(item))},
            {"positionSeconds", p->position}, {"durationSeconds", orNull(p->duration)}});
    }
    return out;
}

// Offers the episode after the one last watched, for series where that one was finished. If the
// newest entry is a finished episode 3, episode 4 is offered; if it is an unfinished episode 4,
// the series belongs to continueWatching instead.
ojson nextUp(Call& c, const Profile& profile)
{
    std::map<std::string, const Progress*> latest;
    for (const auto& [key, p] : c.world.state(profile.id).progress) {
        // Films have no episode id and no successor.
        if (!p.episodeId)
            continue;
        const auto it = latest.find(p.itemId);
        if (it == latest.end() || p.updatedAt > it->second->updatedAt)
            latest[p.itemId] = &p;
    }
    std::vector<std::pair<const Progress*, const Episode*>> entries;
    for (const auto& [itemId, p] : latest) {
        const Item* series = c.world.item(itemId);
        if (!p->finished || !series || !c.world.visible(*series, &profile, c.now))
            continue;
        // Works on released episodes, so the successor is the next one that can be played, and a
        // series whose next episode is still to come is left out.
        const auto episodes = releasedEpisodes(c.world, *series, c.now);
        // Stops one short of the end because the last episode has no successor. Written as i + 1 <
        // size, since size - 1 would wrap around for an empty list.
        for (std::size_t i = 0; i + 1 < episodes.size(); ++i)
            if (episodes[i]->id == *p->episodeId)
                entries.emplace_back(p, episodes[i + 1]);
    }
    std::sort(entries.begin(), entries.end(),
        [](const auto& a, const auto& b) { return a.first->updatedAt > b.first->updatedAt; });
    ojson out = ojson::array();
    for (const auto& [p, e] : entries) {
        const Item& series = *c.world.item(p->itemId);
        out.push_back({{"id", series.id}, {"type", "SERIES"}, {"episodeId", e->id}, {"title", series.title},
            {"episodeTitle", e->name}, {"seasonNumber", e->season}, {"episodeNumber", e->number},
            {"posterUrl", orNull(c.world.posterUrl(series))}, {"stillUrl", c.world.stillUrl(*e)}});
    }
    return out;
}

ojson favorites(Call& c, const Profile& profile)
{
    ojson out = ojson::array();
    const auto& list = c.world.state(profile.id).favorites;
    // New favorites are appended, so walking backwards lists the latest first.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->episode) {
            Item* series = nullptr;
            const Episode* e = c.world.episode(it->id, &series);
            // The episode is tested first, because the series pointer is used only once the lookup
            // has succeeded. A favorite that is hidden at the moment is skipped, not deleted, and
            // shows again when the title becomes visible.
            if (!e || !c.world.visible(*series, &profile, c.now) || !c.world.episodeReleased(*e, c.now))
                continue;
            out.push_back({{"kind", "EPISODE"}, {"id", e->id}, {"mediaItemId", series->id},
                {"seriesTitle", series->title}, {"seasonNumber", e->season}, {"episodeNumber", e->number},
                {"episodeName", e->name}, {"streamUrl", "/media/" + e->clip},
                {"posterUrl", c.world.stillUrl(*e)}});
        } else {
            const Item* item = c.world.item(it->id);
            if (!item || !c.world.visible(*item, &profile, c.now))
                continue;
            out.push_back({{"kind", "MEDIA"}, {"id", item->id}, {"type", item->type}, {"title", item->title},
                {"year", orNull(item->year)}, {"posterUrl", orNull(c.world.posterUrl(*item))}});
        }
    }
    return out;
}

// The one id of a favorite or progress request: exactly one of the two.
std::pair<bool, std::string> favoriteTarget(
    Call& c, std::optional<std::string> itemId, std::optional<std::string> episodeId)
{
    // The two sides are equal both when neither id is given and when both are, so one test refuses
    // both cases.
    if (itemId.has_value() == episodeId.has_value())
        throw ApiError{400, "Indique mediaItemId ou episodeId."};
    if (itemId) {
        if (!c.world.item(*itemId))
            throw ApiError{404, "Contenu introuvable."};
        // The flag tells an episode (true) from a title (false), which is how a favorite is stored
        // and compared.
        return {false, *itemId};
    }
    if (!c.world.episode(*episodeId))
        throw ApiError{404, "Épisode introuvable."};
    return {true, *episodeId};
}

std::vector<std::string> libraryIds(Call& c, const char* key)
{
    // at() throws when the key is missing, so callers test c.has(key) first.
    const auto& value = c.body().at(key);
    if (!value.is_array())
        throw ApiError{400, std::string("Champ « ") + key + " » : liste attendue."};
    std::vector<std::string> ids;
    // One wrong entry refuses the whole list, so a profile is not left with part of the requested
    // restrictions.
    for (const auto& v : value) {
        if (!v.is_string())
            throw ApiError{400, std::string("Champ « ") + key + " » : liste de textes attendue."};
        if (!c.world.library(v.get<std::string>()))
            throw ApiError{400, "Médiathèque inconnue : " + v.get<std::string>()};
        ids.push_back(v.get<std::string>());
    }
    return ids;
}

// maxContentAge: a number (a fraction is dropped) or null for no limit.
std::optional<std::int64_t> maxAge(Call& c)
{
    // The key must be present, which callers test with c.has. An empty result already means "no
    // limit" and so cannot also stand for "not sent".
    const auto& value = c.body().at("maxContentAge");
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw ApiError{400, "Champ « maxContentAge » : nombre ou null attendu."};
    return static_cast<std::int64_t>(value.get<double>());
}

std::string profileName(Call& c)
{
    std::string name = c.text("name");
    const auto first = name.find_first_not_of(" \t\n");
    const auto last = name.find_last_not_of(" \t\n");
    // A name made of blanks has no first character to keep; without this test the substr below
    // would start at npos and throw.
    if (first == std::string::npos)
        throw ApiError{400, "Le nom du profil est obligatoire."};
    name = name.substr(first, last - first + 1);
    // Measured after trimming and in bytes, so an accented letter in UTF-8 counts as two.
    if (name.size() > 60)
        throw ApiError{400, "Le nom du profil est trop long."};
    return name;
}

} // namespace

// Registers the handlers on the router. A handler refuses a request by throwing ApiError, so
// checks stand before changes to the world. A null result of requestProfile means that no profile
// applies, and the code then uses the account itself or leaves the profile's restrictions out.
void addCatalogViewerRoutes(Router& r)
{
    r.post("/api/auth/login", Access::Public, [](Call& c) {
        // The account is used without a further test, so wrong credentials have to leave through
        // an exception.
        const Account& account = checkCredentials(c.world, c.text("email"), c.text("password"));
        c.json(200, {{"token", issueToken(c.world, account, Audience::Catalog)}});
    });

    r.get("/api/libraries", Access::Member, [](Call& c) {
        const Profile* profile = c.requestProfile();
        ojson libraries = ojson::array();
        // A restricted library is left out altogether, not listed with a count of zero.
        for (const auto& l : c.world.libraries)
            if (!profile || !contains(profile->restricted, l.id))
                libraries.push_back(librarySummaryJson(c.world, l, profile, c.now));
        c.json(200, {{"libraries", libraries}});
    });

    r.get("/api/library", Access::Member, [](Call& c) {
        const Profile* profile = c.requestProfile();
        const auto list = libraryQuery(c, profile);
        // The value has to be exactly "true"; an absent parameter compares as unequal. The
        // answer's key changes with it, from "items" to "tiles".
        if (c.query("groupCollections") == std::optional<std::string>("true")) {
            c.json(200, {{"tiles", groupedTiles(c, list)}});
            return;
        }
        ojson items = ojson::array();
        for (const Item* item : list)
            items.push_back(libraryItemJson(c.world, *item));
        c.json(200, {{"items", items}});
    });

    r.get(path("/api/library/*"), Access::Member, [](Call& c) {
        const Profile* profile = c.requestProfile();
        const Item* item = c.world.item(c.param(1));
        if (!item)
            throw ApiError{404, "Contenu introuvable."};
        // A hidden title is answered with the same 404 as an unknown one.
        bool allowed = c.world.visible(*item, profile, c.now);
        // The detail of a title announced but not yet out, for its release page.
        if (!allowed && c.query("previewUpcomingId")) {
            // The release has to belong to this very item, so the id of one announced title does
            // not open another. A release without an item matches nothing.
            const Release* release = c.world.release(*c.query("previewUpcomingId"));
            allowed = release && release->itemId == item->id;
        }
        if (!allowed)
            throw ApiError{404, "Contenu introuvable."};
        c.json(200, itemDetailJson(c.world, *item, profile, c.now));
    });

    r.get(path("/api/library/*/trailer"), Access::Member, [](Call& c) {
        const Item* item = c.world.item(c.param(1));
        if (!item)
            throw ApiError{404, "Contenu introuvable."};
        if (!item->trailer)
            throw ApiError{404, "Aucune bande-annonce pour ce titre."};
        // The item stores the bare video id, the same one /trailer-player takes as "v".
        c.json(200, {{"url", "https://www.youtube.com/watch?v=" + *item->trailer}});
    });

    r.get("/api/genres", Access::Member, [](Call& c) {
        const Profile* profile = c.requestProfile();
        // Keyed by the folded name, so spellings that fold alike are counted together and the
        // answer comes out in folded order.
        std::map<std::string, std::pair<std::string, int>> names; // folded -> name, count
        for (const auto& item : c.world.items)
            if (c.world.visible(item, profile, c.now))
                for (const auto& g : item.genres) {
                    auto& entry = names[fold(g)];
                    // Overwritten at each occurrence, so the spelling met last is the one shown.
                    entry.first = g;
                    ++entry.second;
                }
        ojson genres = ojson::array();
        for (const auto& [key, entry] : names)
            genres.push_back({{"name", entry.first}, {"itemCount", entry.second}});
        c.json(200, {{"genres", genres}});
    });

    // Favorites
    r.get(path("/api/profiles/*/favorites"), Access::Member, [](Call& c) {
        c.json(200, {{"items", favorites(c, c.ownProfile(c.param(1)))}});
    });
    r.post(path("/api/profiles/*/favorites"), Access::Member, [](Call& c) {
        const Profile& profile = c.ownProfile(c.param(1));
        const auto [episode, target] =
            favoriteTarget(c, c.optionalText("mediaItemId"), c.optionalText("episodeId"));
        auto& list = c.world.state(profile.id).favorites;
        // Adding an existing favorite changes nothing and keeps its place in the list; the answer
        // is 201 either way.
        if (std::none_of(list.begin(), list.end(),
                [&, e = episode, t = target](const Favorite& f) { return f.episode == e && f.id == t; }))
            list.push_back({episode, target, c.now});
        c.json(201, {{"ok", true}});
    });
    r.del(path("/api/profiles/*/favorites"), Access::Member, [](Call& c) {
        const Profile& profile = c.ownProfile(c.param(1));
        // The ids come from the query here, not from the body as when adding. A target that exists
        // but is no favorite is accepted, and the list stays as it was.
        const auto [episode, target] = favoriteTarget(c, c.query("mediaItemId"), c.query("episodeId"));
        std::erase_if(c.world.state(profile.id).favorites,
            [&, e = episode, t = target](const Favorite& f) { return f.episode == e && f.id == t; });
        c.ok();
    });

    // Watching state
    r.get(path("/api/profiles/*/next-up"), Access::Member, [](Call& c) {
        c.json(200, {{"items", nextUp(c, c.ownProfile(c.param(1)))}});
    });
    r.get(path("/api/profiles/*/continue-watching"), Access::Member, [](Call& c) {
        c.json(200, {{"items", continueWatching(c, c.ownProfile(c.param(1)))}});
    });
    r.del(path("/api/profiles/*/progress"), Access::Member, [](Call& c) {
        const Profile& profile = c.ownProfile(c.param(1));
        const auto itemId = c.query("mediaItemId"), episodeId = c.query("episodeId");
        // Either id is enough and both may be given, unlike for favorites.
        if (!itemId && !episodeId)
            throw ApiError{400, "Indique mediaItemId ou episodeId."};
        auto& progress = c.world.state(profile.id).progress;
        // The row shows one entry per title: removing a series' entry by its
        // episode drops the series' other unfinished episodes too, else an
        // older one would take its place.
        std::string titleId = itemId.value_or("");
        // Suppose episode 2 is finished while 3 and 4 are unfinished. Deleting by episode 4 erases
        // it here and sets the title to its series, so that the step below removes episode 3 too.
        // Episode 2 stays.
        if (episodeId) {
            Item* series = nullptr;
            if (c.world.episode(*episodeId, &series))
                titleId = series->id;
            // Erased by key, so the named episode goes even if it was finished.
            progress.erase(*episodeId);
        }
        // Finished entries are kept, which preserves the watched marks and lets nextUp go on from
        // the last finished episode. For a film given by mediaItemId, this line does the whole
        // removal.
        std::erase_if(progress,
            [&](const auto& entry) { return entry.second.itemId == titleId && !entry.second.finished; });
        c.ok();
    });
    r.post(path("/api/profiles/*/progress"), Access::Member, [](Call& c) {
        const Profile& profile = c.ownProfile(c.param(1));
        auto itemId = c.optionalText("mediaItemId");
        const auto episodeId = c.optionalText("episodeId");
        const auto position = c.integer("positionSeconds");
        const auto duration = c.optionalInteger("durationSeconds");
        if (position < 0 || (duration && *duration < 0))
            throw ApiError{400, "Position invalide."};
        // Every branch below either sets this or throws, so it can be dereferenced after them.
        Item* item = nullptr;
        if (episodeId) {
            if (!c.world.episode(*episodeId, &item))
                throw ApiError{404, "Épisode introuvable."};
            // Both ids may be sent, but they have to agree; otherwise the entry would be filed
            // under the wrong title.
            if (itemId && *itemId != item->id)
                throw ApiError{400, "L’épisode n’appartient pas à ce titre."};
        } else if (itemId) {
            item = c.world.item(*itemId);
            if (!item)
                throw ApiError{404, "Contenu introuvable."};
        } else {
            throw ApiError{400, "Indique mediaItemId ou episodeId."};
        }
        // Keyed by the episode for a series and by the item for a film. The first report creates
        // the entry, which later ones overwrite.
        Progress& p = c.world.state(profile.id).progress[episodeId.value_or(item->id)];
        // Has to be read before the fields below are overwritten, as it is the only record of the
        // previous state.
        const bool wasFinished = p.finished && p.itemId == item->id;
        p.itemId = item->id;
        p.episodeId = episodeId;
        p.position = position;
        // A missing or zero duration leaves the earlier one in place, so the finished test still
        // has a length to work with.
        if (duration && *duration > 0)
            p.duration = duration;
        p.updatedAt = c.now;
        // Finished means at least nine tenths played, computed in whole numbers: of 6000 seconds,
        // 5400 gives 54000 >= 54000 and counts, 5399 does not. Without a known duration the entry
        // stays unfinished. A report from further back makes it unfinished again.
        p.finished = p.duration && position * 10 >= *p.duration * 9;
        // Counts the crossing, not each report: 5400 and then 5500 of 6000 add one play. Going
        // back to 100 and past 5400 again adds another.
        if (p.finished && !wasFinished)
            ++item->playCount;
        c.ok();
    });

    // The pattern admits two kinds, so the else branch below can only mean a movie. Here param(1)
    // is the kind and param(2) the id.
    r.get("/api/chapters/(movie|episode)/([^/]+)", Access::Member, [](Call& c) {
        std::string clip;
        if (c.param(1) == "episode") {
            const Episode* e = c.world.episode(c.param(2));
            if (!e)
                throw ApiError{404, "Épisode introuvable."};
            clip = e->clip;
        } else {
            const Item* item = c.world.item(c.param(2));
            // Series are refused, as their chapters belong to the episodes' clips.
            if (!item || item->type != "MOVIE")
                throw ApiError{404, "Film introuvable."};
            clip = item->clip;
        }
        ojson chapters = ojson::array();
        // A clip without an entry yields an empty chapter list, not an error.
        if (const auto it = c.world.clips.find(clip); it != c.world.clips.end())
            for (const auto& ch : it->second.chapters) {
                ojson chapter = {{"title", ch.title}, {"startMs", ch.startMs}, {"endMs", ch.endMs}};
                if (ch.type)
                    chapter["type"] = *ch.type;
                chapters.push_back(std::move(chapter));
            }
        c.json(200, {{"chapters", chapters}});
    });

    r.get("/api/tv/guide", Access::Member, [](Call& c) {
        ojson channels = ojson::array();
        // A channel without the isActive field counts as inactive and is left out.
        for (const auto& ch : c.world.channels)
            if (ch.fields.value("isActive", false) == true)
                channels.push_back(guideChannelJson(ch, c.now));
        c.json(200, {{"channels", channels}, {"generatedAt", isoUtc(c.now)}});
    });

    r.get("/api/upcoming", Access::Member, [](Call& c) {
        const Profile* profile = c.requestProfile();
        std::vector<const Release*> list;
        for (const auto& rel : c.world.releases) {
            // Keeps dated releases that are still ahead. The date test also protects the sort
            // below, which dereferences availableAt without checking it.
            if (rel.status != "UPCOMING" || !rel.availableAt || *rel.availableAt <= c.now || rel.publishedNow)
                continue;
            // A release tied to no item is kept for every profile. One that names an item is
            // dropped if the item is gone or lies in a restricted library.
            if (profile && rel.itemId) {
                const Item* item = c.world.item(*rel.itemId);
                if (!item || contains(profile->restricted, item->libraryId))
                    continue;
            }
            list.push_back(&rel);
        }
        // The soonest release comes first.
        std::sort(list.begin(), list.end(),
            [](const Release* a, const Release* b) { return *a->availableAt < *b->availableAt; });
        ojson items = ojson::array();
        for (const Release* rel : list)
            items.push_back(upcomingJson(c.world, *rel));
        c.json(200, {{"items", items}});
    });

    // Announcements
    r.get("/api/announcements", Access::Member, [](Call& c) {
        std::size_t offset = 0;
        if (const auto text = c.query("offset")) {
            try {
                const long n = std::stol(*text);
                if (n < 0)
                    throw ApiError{400, "Décalage invalide."};
                offset = static_cast<std::size_t>(n);
            } catch (const std::logic_error&) {
                throw ApiError{400, "Décalage invalide."};
            }
        }
        const Profile* profile = c.requestProfile();
        // Read marks belong to the profile, or to the account when no profile applies; the prefix
        // keeps the two kinds of key apart. The route that marks an announcement as read must
        // build the same key.
        const std::string reader = profile ? profile->id : "account:" + c.account->id;
        const auto& read = c.world.announcementsRead[reader];
        // Published and not archived. The sort and the page below rely on publishedAt being set.
        std::vector<const Announcement*> live;
        for (const auto& a : c.world.announcements)
            if (a.publishedAt && !a.archivedAt)
                live.push_back(&a);
        std::sort(live.begin(), live.end(),
            [](const Announcement* a, const Announcement* b) { return *a->publishedAt > *b->publishedAt; });
        // Counted over the whole live list and not just this page, so the number does not depend
        // on the offset.
        int unread = 0;
        for (const Announcement* a : live)
            unread += read.count(a->id) ? 0 : 1;
        ojson page = ojson::array();
        // An offset past the end gives an empty page and no error.
        for (std::size_t i = offset; i < live.size() && i < offset + announcementPageSize; ++i)
            page.push_back(announcementJson(*live[i], read.count(live[i]->id) > 0));
        // With a page size of 10 and 25 announcements, offset 10 leads to nextOffset 20, and
        // offset 20 to null, which tells the client to stop.
        const bool more = offset + announcementPageSize < live.size();
        c.json(200,
            {{"announcements", page}, {"unreadCount", unread},
                {"nextOffset", more ? ojson(offset + announcementPageSize) : ojson()}});
    });
    r.post(path("/api/announcements/*/read"), Access::Member, [](Call& c) {
        const std::string announcementId = c.param(1);
        // Checked first so that no read mark is stored for an id that does not exist.
        if (std::none_of(c.world.announcements.begin(), c.world.announcements.end(),
                [&](const Announcement& a) { return a.id == announcementId; }))
            throw ApiError{404, "Annonce introuvable."};
        const Profile* profile = c.requestProfile();
        c.world.announcementsRead[profile ? profile->id : "account:" + c.account->id].insert(announcementId);
        c.ok();
    });

    r.post(path("/api/items/*/report"), Access::Member, [](Call& c) {
        const Item* item = c.world.item(c.param(1));
        if (!item)
            throw ApiError{404, "Contenu introuvable."};
        const Profile& profile = c.ownProfile(c.text("profileId"));
        const std::string reason = c.text("reason");
        auto comment = c.optionalText("comment");
        // An empty comment is stored as none, so the report shows null and not an empty text.
        if (comment && comment->empty())
            comment.reset();
        // Copies title, type and profile name as they are now, which keeps the report readable
        // after a rename or a deletion.
        c.world.reports.push_back(
            {c.world.newId("rp"), item->id, item->title, item->type, profile.name, reason, comment, c.now});
        c.json(201, {{"ok", true}});
    });

    // Profiles
    r.get("/api/profiles", Access::Member, [](Call& c) {
        bool any = false;
        for (const auto& p : c.world.profiles)
            any = any || p.accountId == c.account->id;
        // This read request may therefore change the world: the first listing for an account
        // without profiles creates one.
        if (!any) {
            // A new account gets its main profile, named after its address.
            Profile master;
            master.id = c.world.newId("pr");
            master.accountId = c.account->id;
            // "sam@example" gives "sam". Without an @ sign, find returns npos and the whole text
            // is used.
            master.name = c.account->email.substr(0, c.account->email.find('@'));
            master.avatarKey = "fox";
            // Marks the profile that the delete route refuses to remove.
            master.master = true;
            c.world.profiles.push_back(master);
        }
        ojson profiles = ojson::array();
        for (const auto& p : c.world.profiles)
            if (p.accountId == c.account->id)
                profiles.push_back(profileJson(p));
        c.json(200, {{"agePolicyVersion", 1}, {"profiles", profiles}});
    });
    r.post("/api/profiles", Access::Member, [](Call& c) {
        // Counts this account's profiles only. The number serves both the limit and the choice of
        // the main profile below.
        const auto count = std::count_if(c.world.profiles.begin(), c.world.profiles.end(),
            [&](const Profile& p) { return p.accountId == c.account->id; });
        Profile p;
        p.name = profileName(c);
        p.avatarKey = c.text("avatarKey");
        if (c.has("maxContentAge"))
            p.maxAge = maxAge(c);
        // Content without a rating is allowed unless the request says otherwise.
        p.allowUnrated = c.optionalFlag("allowUnratedContent").value_or(true);
        if (c.has("restrictedLibraryIds"))
            p.restricted = libraryIds(c, "restrictedLibraryIds");
        if (static_cast<std::size_t>(count) >= maxProfiles)
            throw ApiError{400, "Un compte ne peut pas avoir plus de 5 profils."};
        // From here on nothing is refused, so a rejected request neither draws an id nor leaves a
        // partial profile behind.
        p.id = c.world.newId("pr");
        p.accountId = c.account->id;
        // The account's first profile becomes its main one, as in the listing route.
        p.master = count == 0;
        c.world.profiles.push_back(p);
        c.json(201, {{"profile", profileJson(p)}});
    });
    r.patch(path("/api/profiles/*"), Access::Member, [](Call& c) {
        Profile& p = c.ownProfile(c.param(1));
        // Changes are made on a copy. If a later field turns out invalid, the exception leaves the
        // stored profile as it was, including the fields already read.
        Profile changed = p;
        if (c.has("name"))
            changed.name = profileName(c);
        if (c.has("avatarKey"))
            changed.avatarKey = c.text("avatarKey");
        if (c.has("restrictedLibraryIds"))
            changed.restricted = libraryIds(c, "restrictedLibraryIds");
        // Testing for the key separates "not sent", which keeps the limit, from null, which
        // removes it.
        if (c.has("maxContentAge"))
            changed.maxAge = maxAge(c);
        if (c.has("allowUnratedContent"))
            changed.allowUnrated = c.flag("allowUnratedContent");
        // An empty result is assigned as well, so it clears the stored language.
        if (c.has("preferredAudioLanguage"))
            changed.audio = c.optionalText("preferredAudioLanguage");
        if (c.has("preferredSubtitleLanguage"))
            changed.subtitles = c.optionalText("preferredSubtitleLanguage");
        // The single point where the stored profile changes, after the last check.
        p = changed;
        c.json(200, {{"profile", profileJson(p)}});
    });
    r.del(path("/api/profiles/*"), Access::Member, [](Call& c) {
        const Profile& p = c.ownProfile(c.param(1));
        if (p.master)
            throw ApiError{400, "Le profil principal ne peut pas être supprimé."};
        // A copy, because p refers into the vector that erase_if compacts below: while elements
        // shift, p.id could change under the comparison.
        const std::string profileId = p.id;
        // The profile's favorites, progress and read marks live in separate maps keyed by its id
        // and have to be removed along with it.
        c.world.profileState.erase(profileId);
        c.world.announcementsRead.erase(profileId);
        std::erase_if(c.world.profiles, [&](const Profile& x) { return x.id == profileId; });
        c.ok();
    });
    r.post("/api/profiles/library-options", Access::Member, [](Call& c) {
        c.body(); // an empty JSON object
        ojson libraries = ojson::array();
        // Passing no profile lists the libraries with counts free of a profile's restrictions,
        // including those the current profile may not see.
        for (const auto& l : c.world.libraries)
            libraries.push_back(librarySummaryJson(c.world, l, nullptr, c.now));
        c.json(200, {{"libraries", libraries}});
    });
}

} // namespace standin
