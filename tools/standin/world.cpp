#include "world.h"

#include <algorithm>
#include <stdexcept>

namespace standin {

namespace {

// Pads to at least two digits: 3 gives "03", 12 stays "12" and 100 keeps its three digits.
std::string two(int n)
{
    return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

// Treats an absent key and an explicit null alike. A value of the wrong type still throws from
// get, so a mistyped sample fails at load time.
template <typename T>
std::optional<T> optionalOf(const ojson& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return it->get<T>();
}

std::string textOr(const ojson& object, const char* key, std::string fallback = {})
{
    return optionalOf<std::string>(object, key).value_or(std::move(fallback));
}

int intOr(const ojson& object, const char* key, int fallback = 0)
{
    return optionalOf<int>(object, key).value_or(fallback);
}

// An absent key or a value that is no array gives an empty list, but an element that is no string
// throws.
std::vector<std::string> texts(const ojson& object, const char* key)
{
    std::vector<std::string> out;
    const auto it = object.find(key);
    if (it != object.end() && it->is_array())
        for (const auto& v : *it)
            out.push_back(v.get<std::string>());
    return out;
}

} // namespace

std::string episodeCode(int season, int episode)
{
    return "S" + two(season) + "E" + two(episode);
}

// Reduces text to a form for comparing: ASCII letters become lower case and the listed accented
// letters and signs become plain ones, so "Éclair" gives "eclair" and "Œuf" gives "oeuf". Bytes
// outside both sets are copied as they are.
std::string fold(const std::string& text)
{
    static const std::vector<std::pair<std::string, std::string>> accents = {{"à", "a"}, {"â", "a"},
        {"ä", "a"}, {"ç", "c"}, {"é", "e"}, {"è", "e"}, {"ê", "e"}, {"ë", "e"}, {"î", "i"}, {"ï", "i"},
        {"ô", "o"}, {"ö", "o"}, {"ù", "u"}, {"û", "u"}, {"ü", "u"}, {"ÿ", "y"}, {"œ", "oe"}, {"æ", "ae"},
        {"À", "a"}, {"Â", "a"}, {"Ç", "c"}, {"É", "e"}, {"È", "e"}, {"Ê", "e"}, {"Î", "i"}, {"Ô", "o"},
        {"Ù", "u"}, {"Û", "u"}, {"Œ", "oe"}, {"’", "'"}, {"‘", "'"}, {"·", " "}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        // Table entries all begin with a byte of 0x80 or above, so plain ASCII skips the search.
        // On a match i moves by the full length of the UTF-8 sequence, which keeps its remaining
        // bytes from being copied as stray characters.
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            for (const auto& [from, to] : accents) {
                if (text.compare(i, from.size(), from) == 0) {
                    out += to;
                    i += from.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            const char c = text[i++];
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return out;
}

// Turns a rating label into a minimum age. After folding and dropping spaces and underscores,
// "Tous publics" is "touspublics" and gives 0, while "PG-13" keeps the digits 13. None means the
// age is unknown, which visible() handles apart from 0.
std::optional<int> ratingAge(const std::optional<std::string>& rating)
{
    if (!rating)
        return std::nullopt;
    std::string r;
    for (char c : fold(*rating))
        if (c != ' ' && c != '_')
            r += c;
    if (r == "touspublics" || r == "tp" || r == "u" || r == "g" || r == "0")
        return 0;
    std::string digits;
    for (char c : r)
        if (c >= '0' && c <= '9')
            digits += c;
    // No digits, or three and more, do not read as an age. The limit also keeps stoi within range.
    if (digits.empty() || digits.size() > 2)
        return std::nullopt;
    return std::stoi(digits);
}

// Mandatory keys are read with at(), which throws when they are missing; optional ones go through
// the helpers or value() with a default. For flags read by value(), an explicit null throws,
// unlike in optionalOf.
World::World(
    const ojson& sample, std::map<std::string, ClipInfo> clipInfo, std::string base, TimePoint startTime)
    : catalogBase(std::move(base))
    , start(startTime)
    , clips(std::move(clipInfo))
{
    // A missing key counts as 0 days and so gives the start time itself.
    const auto daysAgo = [&](const ojson& o, const char* key) { return start - days(intOr(o, key)); };

    for (const auto& a : sample.at("accounts")) {
        Account account;
        account.id = a.at("id").get<std::string>();
        account.email = a.at("email").get<std::string>();
        account.password = a.at("password").get<std::string>();
        account.role = a.at("role").get<std::string>();
        account.verified = a.value("emailVerified", true);
        account.loginCode = optionalOf<std::string>(a, "loginCode");
        account.createdAt = daysAgo(a, "createdDaysAgo");
        account.verifyKey = "v-" + account.id;
        // Profiles and invoices go into lists shared by all accounts and carry the account id as
        // their link back.
        for (const auto& p : a.at("profiles")) {
            Profile profile;
            profile.id = p.at("id").get<std::string>();
            profile.accountId = account.id;
            profile.name = p.at("name").get<std::string>();
            profile.avatarKey = p.at("avatarKey").get<std::string>();
            profile.master = p.value("isMaster", false);
            profile.restricted = texts(p, "restrictedLibraryIds");
            profile.maxAge = optionalOf<std::int64_t>(p, "maxContentAge");
            profile.allowUnrated = p.value("allowUnratedContent", true);
            profile.audio = optionalOf<std::string>(p, "preferredAudioLanguage");
            profile.subtitles = optionalOf<std::string>(p, "preferredSubtitleLanguage");
            profiles.push_back(profile);
        }
        for (const auto& i : a.at("invoices")) {
            Invoice invoice;
            invoice.id = i.at("id").get<std::string>();
            invoice.accountId = account.id;
            invoice.number = i.at("number").get<int>();
            invoice.plan = i.at("plan").get<std::string>();
            invoice.cents = i.at("cents").get<int>();
            invoice.currency = i.at("currency").get<std::string>();
            invoice.issuedAt = i.at("issuedAt").get<std::string>();
            invoices.push_back(invoice);
        }
        accounts.push_back(account);
    }

    for (const auto& l : sample.at("libraries")) {
        Library library;
        library.id = l.at("id").get<std::string>();
        library.name = l.at("name").get<std::string>();
        // Folder ids are numbered from 1 within their library: the second folder of "lib" is
        // "lib-d2".
        int n = 1;
        for (const auto& path : l.at("folders"))
            library.folders.push_back({library.id + "-d" + std::to_string(n++), path.get<std::string>()});
        libraries.push_back(library);
    }
    for (const auto& [id, name] : sample.at("people").items())
        people[id] = name.get<std::string>();

    // Fills the fields that films and series share. It relies on the libraries being loaded
    // already, and on its check the callers below depend when they use the result of library()
    // without testing it.
    const auto readCommon = [&](const ojson& o, Item& item) {
        item.id = o.at("id").get<std::string>();
        item.title = o.at("title").get<std::string>();
        item.originalTitle = textOr(o, "originalTitle", item.title);
        item.libraryId = o.at("library").get<std::string>();
        item.overview = textOr(o, "overview");
        item.tagline = textOr(o, "tagline");
        item.matchStatus = textOr(o, "matchStatus", "MATCHED");
        item.year = optionalOf<int>(o, "year");
        item.runtime = optionalOf<int>(o, "runtime");
        item.contentRating = optionalOf<std::string>(o, "rating");
        item.trailer = optionalOf<std::string>(o, "trailer");
        // Kept as raw JSON, with null standing for a title without a vote.
        item.vote = o.contains("vote") ? o.at("vote") : ojson();
        item.genres = texts(o, "genres");
        // Each cast entry is an array whose first two elements must be strings.
        for (const auto& c : o.value("cast", ojson::array()))
            item.cast.push_back({c.at(0).get<std::string>(), c.at(1).get<std::string>()});
        item.sagaId = optionalOf<int>(o, "saga");
        item.artwork = o.value("artwork", true);
        item.playCount = intOr(o, "playCount");
        item.addedAt = daysAgo(o, "addedDaysAgo");
        item.releaseId = textOr(o, "release");
        item.locked = o.value("locked", false);
        const Library* lib = library(item.libraryId);
        if (!lib)
            throw std::runtime_error("médiathèque inconnue pour " + item.id);
    };

    int filmIndex = 0;
    for (const auto& f : sample.at("films")) {
        Item item;
        item.type = "MOVIE";
        readCommon(f, item);
        static const char letters[] = "abcd";
        // Films share four clips in turn: indexes 0 and 4 both get film-a.mkv, index 3 gets
        // film-d.mkv.
        item.clip = std::string("films/film-") + letters[filmIndex % 4] + ".mkv";
        // Film ids must be one character followed by a number, as stoi throws otherwise: "f12"
        // gives 900112. Series start from 900500 below, so a film number of 400 or more would run
        // into their range. Unmatched films stay without an id.
        if (item.matchStatus == "MATCHED")
            item.tmdbId = 900100 + std::stoi(item.id.substr(1));
        const Library* lib = library(item.libraryId);
        // The default path looks like "<folder>/Title (1999)/Title.mkv", without the brackets when
        // no year is known. It is built even when "file" is given, so the library needs at least
        // one folder in either case.
        const std::string yearText = item.year ? " (" + std::to_string(*item.year) + ")" : "";
        item.filePath = textOr(
            f, "file", lib->folders.front().path + "/" + item.title + yearText + "/" + item.title + ".mkv");
        // Among matched films, those at index 5, 11, 17 and so on start as not enriched. Unmatched
        // ones count as enriched whatever their index.
        item.enriched = item.matchStatus != "MATCHED" || filmIndex % 6 != 5;
        items.push_back(item);
        ++filmIndex;
    }

    int episodeIndex = 0;
    for (const auto& s : sample.at("series")) {
        Item item;
        item.type = "SERIES";
        readCommon(s, item);
        item.tmdbId = 900500 + std::stoi(item.id.substr(1));
        item.tmdbStatus = textOr(s, "tmdbStatus");
        item.filePath = library(item.libraryId)->folders.front().path + "/" + item.title;
        // A text that parseIso cannot read falls back to the start time instead of stopping the
        // load.
        const auto firstAir = parseIso(textOr(s, "firstAir", "2020-01-01")).value_or(start);
        int weeks = 0;
        for (const auto& se : s.at("seasons")) {
            Season season;
            season.number = se.at("number").get<int>();
            int n = 1;
            for (const auto& e : se.at("episodes")) {
                Episode episode;
                episode.seriesId = item.id;
                episode.season = season.number;
                // Numbers follow the order in the sample and restart at 1 in each season, so
                // moving an entry changes its id, such as "s1-s02e03", and breaks references to it
                // from the watched and progress lists.
                episode.number = n++;
                episode.id = item.id + "-s" + two(episode.season) + "e" + two(episode.number);
                episode.name = e.at("name").get<std::string>();
                episode.overview = textOr(e, "overview");
                episode.releaseId = textOr(e, "release");
                // Episodes without a release air one week apart, and the count runs on across
                // seasons: the first at firstAir, the third 14 days later. One tied to a release
                // is dated two days after the start and does not use up a week.
                episode.airDate =
                    isoDate(episode.releaseId.empty() ? firstAir + days(7 * weeks++) : start + days(2));
                static const char letters[] = "abc";
                // The index is not reset between seasons or series, so the three clips rotate over
                // all episodes.
                episode.clip = std::string("episodes/episode-") + letters[episodeIndex++ % 3] + ".mkv";
                season.episodes.push_back(episode);
            }
            item.seasons.push_back(season);
        }
        for (const auto& m : s.value("missing", ojson::array()))
            item.missing.push_back({m.at("season").get<int>(), m.at("episode").get<int>(), textOr(m, "name"),
                m.at("airDate").get<std::string>()});
        if (s.contains("nextEpisode")) {
            item.nextEpisodeLabel = s["nextEpisode"].at("label").get<std::string>();
            item.nextEpisodeAirDate = start + days(s["nextEpisode"].at("inDays").get<int>());
        }
        items.push_back(item);
    }

    for (const auto& sg : sample.at("sagas")) {
        Saga saga;
        saga.id = sg.at("id").get<int>();
        saga.name = sg.at("name").get<std::string>();
        for (const auto& m : sg.at("members")) {
            SagaMember member;
            // A member is either a loaded title, whose details are copied from it, or one outside
            // the catalogue that spells them out and keeps itemId unset. This is why sagas load
            // after films and series.
            if (m.contains("item")) {
                const Item* film = item(m.at("item").get<std::string>());
                if (!film)
                    throw std::runtime_error("saga: film inconnu");
                member.itemId = film->id;
                member.title = film->title;
                member.year = film->year;
                // Unmatched films have no id of their own, so 0 stands in for it.
                member.tmdbId = film->tmdbId.value_or(0);
            } else {
                member.title = m.at("title").get<std::string>();
                member.year = optionalOf<int>(m, "year");
                member.tmdbId = m.at("tmdbId").get<int>();
            }
            saga.members.push_back(member);
        }
        sagas.push_back(saga);
    }

    for (const auto& t : sample.at("tmdbExtra"))
        tmdbExtra.push_back({t.at("tmdbId").get<int>(), t.at("title").get<std::string>(),
            t.at("type").get<std::string>(), optionalOf<int>(t, "year"), textOr(t, "overview")});

    for (const auto& [profileId, st] : sample.at("profileState").items()) {
        ProfileState& ps = profileState[profileId];
        int k = 0;
        const auto favorites = st.at("favorites");
        for (const auto& f : favorites) {
            const bool isEpisode = f.contains("episode");
            // Times rise in sample order: with three favorites they lie 3, 2 and 1 minutes before
            // the start. Each gets a distinct moment, and the last listed is the newest.
            ps.favorites.push_back({isEpisode, f.at(isEpisode ? "episode" : "item").get<std::string>(),
                start - minutes(static_cast<int>(favorites.size()) - k++)});
        }
        int w = 0;
        for (const auto& episodeId : st.at("watched")) {
            Item* series = nullptr;
            // episode() sets series on a hit alone, so the test on e must come before series is
            // used.
            const Episode* e = episode(episodeId.get<std::string>(), &series);
            if (!e)
                throw std::runtime_error("épisode inconnu: " + episodeId.get<std::string>());
            Progress p;
            p.itemId = series->id;
            p.episodeId = e->id;
            p.duration = clipDuration(e->clip);
            // Position equal to the duration, together with the finished flag, marks the episode
            // as seen to its end.
            p.position = *p.duration;
            p.finished = true;
            // Placed three days back and one minute apart, so the order of the list survives: the
            // third entry is two minutes later than the first.
            p.updatedAt = start - days(3) + minutes(w++);
            ps.progress[e->id] = p;
        }
        for (const auto& pr : st.at("progress")) {
            Progress p;
            p.itemId = pr.at("item").get<std::string>();
            p.episodeId = optionalOf<std::string>(pr, "episode");
            const Item* it = item(p.itemId);
            if (!it)
                throw std::runtime_error("progression: titre inconnu " + p.itemId);
            const Episode* e = p.episodeId ? episode(*p.episodeId) : nullptr;
            // The duration comes from the episode's clip when one is found, otherwise from the
            // clip of the title itself.
            p.duration = clipDuration(e ? e->clip : it->clip);
            p.position = pr.at("position").get<std::int64_t>();
            p.updatedAt = start - minutes(intOr(pr, "minutesAgo"));
            // Keyed by episode id for episodes and by item id for films. The watched loop uses the
            // same keys, so an entry here replaces a watched one for the same episode.
            ps.progress[p.episodeId.value_or(p.itemId)] = p;
        }
    }

    for (const auto& u : sample.at("upcoming")) {
        Release r;
        r.id = u.at("id").get<std::string>();
        r.type = u.at("type").get<std::string>();
        r.title = u.at("title").get<std::string>();
        r.subtitle = optionalOf<std::string>(u, "subtitle");
        r.itemId = optionalOf<std::string>(u, "item");
        r.episodeId = optionalOf<std::string>(u, "episode");
        r.mediaPath = optionalOf<std::string>(u, "mediaPath");
        r.status = u.at("status").get<std::string>();
        // Without "inSeconds" the moment stays unset, and releaseOut() will not let such a release
        // out by time, just through publishedNow.
        if (u.contains("inSeconds"))
            r.availableAt = start + seconds(u.at("inSeconds").get<int>());
        r.detectedAt = daysAgo(u, "detectedDaysAgo") - hours(2);
        releases.push_back(r);
    }
    autoPublish = sample.value("autoPublishNewMedia", false);

    for (const auto& a : sample.at("announcements")) {
        Announcement an;
        an.id = a.at("id").get<std::string>();
        an.title = a.at("title").get<std::string>();
        an.body = a.at("body").get<std::string>();
        an.important = a.value("important", false);
        an.mediaItemId = optionalOf<std::string>(a, "mediaItemId");
        // An id that matches no loaded title leaves the image unset and does not stop the load.
        if (an.mediaItemId)
            if (const Item* it = item(*an.mediaItemId))
                an.imageUrl = backdropUrl(*it);
        if (a.contains("publishedDaysAgo"))
            an.publishedAt = daysAgo(a, "publishedDaysAgo");
        // Read after the days, so the minutes win if the sample gives both.
        if (a.contains("publishedMinutesAgo"))
            an.publishedAt = start - minutes(intOr(a, "publishedMinutesAgo"));
        if (a.contains("archivedDaysAgo"))
            an.archivedAt = daysAgo(a, "archivedDaysAgo");
        announcements.push_back(an);
    }
    for (const auto& [profileId, ids] : sample.at("announcementsRead").items())
        for (const auto& id : ids)
            announcementsRead[profileId].insert(id.get<std::string>());

    for (const auto& r : sample.at("reports")) {
        const Item* it = item(r.at("item").get<std::string>());
        const Profile* p = profile(r.at("profile").get<std::string>());
        // The report takes its title, type and profile name from these two records, so neither can
        // be missing.
        if (!it || !p)
            throw std::runtime_error("signalement: référence inconnue");
        reports.push_back({r.at("id").get<std::string>(), it->id, it->title, it->type, p->name,
            r.at("reason").get<std::string>(), optionalOf<std::string>(r, "comment"),
            start - minutes(intOr(r, "minutesAgo"))});
    }

    for (const auto& q : sample.at("contentRequests")) {
        ContentRequest req;
        req.id = q.at("id").get<std::string>();
        req.accountId = q.at("account").get<std::string>();
        req.title = q.at("title").get<std::string>();
        req.type = q.at("type").get<std::string>();
        req.tmdbId = optionalOf<int>(q, "tmdbId");
        req.year = optionalOf<int>(q, "year");
        req.notes = optionalOf<std::string>(q, "notes");
        req.status = q.at("status").get<std::string>();
        req.createdAt = daysAgo(q, "createdDaysAgo");
        req.updatedAt = daysAgo(q, "updatedDaysAgo");
        // This test also guards the comparison of optionals below: two empty ones compare equal,
        // so a request without an id would otherwise match any title lacking one.
        if (req.tmdbId) {
            for (const auto& it : items)
                if (it.tmdbId == req.tmdbId)
                    req.posterUrl = posterUrl(it);
            // Runs second, so an id found in both lists ends up with the tmdbExtra poster.
            for (const auto& t : tmdbExtra)
                if (t.tmdbId == *req.tmdbId)
                    req.posterUrl = url("/images/tmdb/" + std::to_string(t.tmdbId) + ".jpg");
        }
        requests.push_back(req);
    }

    for (const auto& c : sample.at("channels")) {
        Channel channel;
        const std::string id = c.at("id").get<std::string>();
        std::string source = c.at("sourceUrl").get<std::string>();
        if (!source.empty() && source.front() == '/')
            source = url(source);
        channel.fields = {
            {"id", id},
            {"name", c.at("name")},
            {"number", c.contains("number") ? c.at("number") : ojson()},
            {"category", c.at("category")},
            {"sourceType", c.at("sourceType")},
            {"sourceUrl", source},
            {"logoUrl", url("/images/logos/" + id + ".png")},
            {"epgId", textOr(c, "epgId")},
            {"rightsNote", textOr(c, "rightsNote")},
            {"isActive", c.value("isActive", false)},
        };
        // A programme without a length gets 30 minutes.
        for (const auto& p : c.value("schedule", ojson::array()))
            channel.schedule.push_back({p.at("title").get<std::string>(), intOr(p, "minutes", 30),
                optionalOf<std::string>(p, "description")});
        channels.push_back(channel);
    }

    // Uptime is stored as a start moment: 48 uptimeHours become 48 hours before the start.
    for (const auto& s : sample.at("services"))
        services.push_back({s.at("name").get<std::string>(), s.at("status").get<std::string>(),
            start - hours(intOr(s, "uptimeHours")), intOr(s, "restarts"), intOr(s, "memoryMb"),
            optionalOf<double>(s, "cpu")});

    for (const auto& g : sample.at("ignoredSeasons"))
        ignoredSeasons.push_back({g.at("id").get<std::string>(), g.at("series").get<std::string>(),
            g.at("season").get<int>(), daysAgo(g, "daysAgo")});
    for (const auto& g : sample.at("ignoredEpisodes"))
        ignoredEpisodes.push_back({g.at("id").get<std::string>(), g.at("series").get<std::string>(),
            g.at("season").get<int>(), g.at("episode").get<int>(), daysAgo(g, "daysAgo")});
    trackedPendingRefresh = sample.value("trackedPendingRefresh", 0);
    enrichRemaining = sample.value("enrichRemaining", 0);

    // The last scan, finished before the stand-in started.
    startScan(std::nullopt, start - days(1));
    // Reading the log is what closes a scan. Provided a day covers scanDuration, this call moves
    // it to scan.last, so the first reader finds a completed scan and not a running one.
    scanLog(start);
}

// Returns a pointer into the stored list, or null for an unknown id. As with the other lookups, do
// not keep it across a change to that list, which may move or remove the element.
Account* World::account(const std::string& id)
{
    for (auto& a : accounts)
        if (a.id == id)
            return &a;
    return nullptr;
}

// Folds both sides, so case and the accents known to fold() make no difference. The first hit wins
// if two addresses fold to the same text.
Account* World::accountByEmail(const std::string& email)
{
    const std::string wanted = fold(email);
    for (auto& a : accounts)
        if (fold(a.email) == wanted)
            return &a;
    return nullptr;
}

Profile* World::profile(const std::string& id)
{
    for (auto& p : profiles)
        if (p.id == id)
            return &p;
    return nullptr;
}

Item* World::item(const std::string& id)
{
    for (auto& i : items)
        if (i.id == id)
            return &i;
    return nullptr;
}

// Searches the seasons of every title. series may be null when the caller does not need the owner,
// and it is left untouched when nothing is found.
Episode* World::episode(const std::string& id, Item** series)
{
    for (auto& i : items)
        for (auto& s : i.seasons)
            for (auto& e : s.episodes)
                if (e.id == id) {
                    if (series)
                        *series = &i;
                    return &e;
                }
    return nullptr;
}

Library* World::library(const std::string& id)
{
    for (auto& l : libraries)
        if (l.id == id)
            return &l;
    return nullptr;
}

Release* World::release(const std::string& id)
{
    for (auto& r : releases)
        if (r.id == id)
            return &r;
    return nullptr;
}

const Saga* World::saga(int id) const
{
    for (const auto& s : sagas)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Falls back to the id itself, so a caller has some text to show for an unknown person.
std::string World::personName(const std::string& id) const
{
    const auto it = people.find(id);
    return it == people.end() ? id : it->second;
}

// A poster set on the item goes before everything else, even on a title marked as having no
// artwork.
std::optional<std::string> World::posterUrl(const Item& item) const
{
    if (item.posterSet)
        return item.poster;
    if (!item.artwork)
        return std::nullopt;
    return url("/images/posters/" + item.id + ".jpg");
}

std::optional<std::string> World::backdropUrl(const Item& item) const
{
    if (!item.artwork)
        return std::nullopt;
    return url("/images/backdrops/" + item.id + ".jpg");
}

std::optional<std::string> World::seasonPosterUrl(const Item& series, int season) const
{
    if (!series.artwork)
        return std::nullopt;
    return url("/images/posters/" + series.id + "-s" + std::to_string(season) + ".jpg");
}

std::string World::stillUrl(const Episode& episode) const
{
    return url("/images/stills/" + episode.id + ".jpg");
}

std::string World::personUrl(const std::string& personId) const
{
    return url("/images/people/" + personId + ".jpg");
}

// publishedNow lets a release out whatever its status or date. Otherwise it must be UPCOMING with
// a moment that has been reached, the exact instant included.
bool World::releaseOut(const Release& r, TimePoint now) const
{
    return r.publishedNow || (r.status == "UPCOMING" && r.availableAt && *r.availableAt <= now);
}

bool World::itemReleased(const Item& item, TimePoint now) const
{
    if (item.releaseId.empty())
        return true;
    for (const auto& r : releases)
        if (r.id == item.releaseId)
            return releaseOut(r, now);
    return true; // its release was deleted with nothing to wait for
}

// Follows the same rule as itemReleased, but on the episode's own release alone; the release of
// the series is not consulted.
bool World::episodeReleased(const Episode& episode, TimePoint now) const
{
    if (episode.releaseId.empty())
        return true;
    for (const auto& r : releases)
        if (r.id == episode.releaseId)
            return releaseOut(r, now);
    return true;
}

// For a title tied to a dated release, the release moment counts as the time of adding, capped at
// now. One due an hour ago gives that moment; one still an hour ahead gives now, so no date lies
// in the future. Without such a date the stored addedAt is used.
TimePoint World::addedAt(const Item& item, TimePoint now) const
{
    if (!item.releaseId.empty())
        for (const auto& r : releases)
            if (r.id == item.releaseId && r.availableAt)
                return std::min(*r.availableAt, now);
    return item.addedAt;
}

// Checks run from release to library to age. A null profile skips the last two and sees whatever
// is released.
bool World::visible(const Item& item, const Profile* profile, TimePoint now) const
{
    if (!itemReleased(item, now))
        return false;
    if (!profile)
        return true;
    if (std::find(profile->restricted.begin(), profile->restricted.end(), item.libraryId) !=
        profile->restricted.end())
        return false;
    // allowUnrated matters just for profiles with an age limit. With a limit of 12, a title rated
    // 12 passes, one rated 16 does not, and one with an unreadable rating follows allowUnrated.
    if (profile->maxAge) {
        const auto age = ratingAge(item.contentRating);
        if (!age)
            return profile->allowUnrated;
        return *age <= *profile->maxAge;
    }
    return true;
}

// Clips without a measured length get 40 seconds if their path begins with "films/" and 36
// otherwise, so a duration is returned in any case.
std::int64_t World::clipDuration(const std::string& clip) const
{
    const auto it = clips.find(clip);
    if (it != clips.end())
        return it->second.durationSeconds;
    return clip.rfind("films/", 0) == 0 ? 40 : 36;
}

// Removes a title along with the favorites, progress, releases, reports and ignore entries that
// refer to it. An unknown id changes nothing.
void World::removeItem(const std::string& id)
{
    const Item* it = item(id);
    if (!it)
        return;
    // Favorites hold either a title id or an episode id, so both kinds are gathered first.
    // Progress needs no such set, since its entries name the owning title even for episodes.
    std::set<std::string> gone = {id};
    for (const auto& s : it->seasons)
        for (const auto& e : s.episodes)
            gone.insert(e.id);
    for (auto& [profileId, ps] : profileState) {
        std::erase_if(ps.favorites, [&](const Favorite& f) { return gone.count(f.id) > 0; });
        std::erase_if(ps.progress, [&](const auto& entry) { return entry.second.itemId == id; });
    }
    std::erase_if(releases, [&](const Release& r) { return r.itemId == id; });
    std::erase_if(reports, [&](const Report& r) { return r.mediaItemId == id; });
    std::erase_if(ignoredSeasons, [&](const IgnoredSeason& s) { return s.seriesId == id; });
    std::erase_if(ignoredEpisodes, [&](const IgnoredEpisode& e) { return e.seriesId == id; });
    // Members stay in their saga and just lose the link, becoming like those outside the
    // catalogue.
    for (auto& saga : sagas)
        for (auto& m : saga.members)
            if (m.itemId == id)
                m.itemId.reset();
    // Comes last because the pointer obtained above leads into this list.
    std::erase_if(items, [&](const Item& i) { return i.id == id; });
}

// Counts the final totals at once; scanLog then reveals them bit by bit. A scan already running is
// overwritten, while scan.last keeps the previous result. Without a library id all libraries are
// covered.
void World::startScan(std::optional<std::string> libraryId, TimePoint now)
{
    scan.running = true;
    scan.startedAt = now;
    scan.libraryId = libraryId;
    scan.totalFiles = 0;
    scan.matchedTotal = 0;
    for (const auto& i : items) {
        if ((libraryId && i.libraryId != *libraryId) || !itemReleased(i, now))
            continue;
        // A film counts as one file and a series as one per episode, so a series without episodes
        // adds nothing.
        int files = 1;
        if (i.type == "SERIES") {
            files = 0;
            for (const auto& s : i.seasons)
                files += static_cast<int>(s.episodes.size());
        }
        scan.totalFiles += files;
        if (i.matchStatus == "MATCHED")
            scan.matchedTotal += files;
    }
}

// Not const, since the first call after scanDuration has passed stores the result and ends the
// scan. Until then it returns a snapshot computed from the elapsed time.
ojson World::scanLog(TimePoint now)
{
    if (scan.running) {
        const auto elapsed = now - scan.startedAt;
        if (elapsed >= scanDuration) {
            scan.running = false;
            // The finish time is derived from the start, not from now, so it does not depend on
            // how late somebody asks.
            scan.last = ojson{{"status", "completed"}, {"totalFiles", scan.totalFiles},
                {"filesScanned", scan.totalFiles}, {"itemsMatched", scan.matchedTotal},
                {"itemsUnmatched", scan.totalFiles - scan.matchedTotal}, {"errorMessage", nullptr},
                {"startedAt", isoUtc(scan.startedAt)}, {"finishedAt", isoUtc(scan.startedAt + scanDuration)}};
        } else {
            const double fraction =
                std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(scanDuration);
            const int scanned = static_cast<int>(scan.totalFiles * fraction);
            // Matches grow in proportion to the files scanned: halfway through 40 files with 30
            // matches, 20 are scanned, 20 * 30 / 40 = 15 matched and 5 unmatched. The test for
            // zero avoids a division by zero on an empty library.
            const int matched = scan.totalFiles == 0 ? 0 : scanned * scan.matchedTotal / scan.totalFiles;
            ojson log = {{"status", "running"}};
            // While files are still being counted the total is null and the counters below stay at
            // 0. The branches are separate because null and a number have no common type for a
            // conditional expression.
            if (elapsed < scanCounting)
                log["totalFiles"] = nullptr;
            else
                log["totalFiles"] = scan.totalFiles;
            log["filesScanned"] = elapsed < scanCounting ? 0 : scanned;
            log["itemsMatched"] = elapsed < scanCounting ? 0 : matched;
            log["itemsUnmatched"] = elapsed < scanCounting ? 0 : scanned - matched;
            log["errorMessage"] = nullptr;
            log["startedAt"] = isoUtc(scan.startedAt);
            return log;
        }
    }
    // JSON null if no scan has completed yet.
    return scan.last ? *scan.last : ojson();
}

// Leaves out gaps that were dismissed, either by their whole season or one by one. The series' own
// list is not changed, so removing an ignore entry brings the gap back on the next call.
std::vector<MissingEntry> World::missingFor(const Item& series) const
{
    std::vector<MissingEntry> out;
    for (const auto& m : series.missing) {
        const bool seasonIgnored = std::any_of(ignoredSeasons.begin(), ignoredSeasons.end(),
            [&](const auto& s) { return s.seriesId == series.id && s.season == m.season; });
        const bool episodeIgnored =
            std::any_of(ignoredEpisodes.begin(), ignoredEpisodes.end(), [&](const auto& e) {
                return e.seriesId == series.id && e.season == m.season && e.episode == m.episode;
            });
        if (!seasonIgnored && !episodeIgnored)
            out.push_back(m);
    }
    return out;
}

} // namespace standin
