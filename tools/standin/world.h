#pragma once

// The stand-in's whole state, in memory: the sample catalog as loaded, and
// everything the client's requests change. One mutex guards it; the servers'
// worker threads take it for each request.

#include "time_text.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace standin {

using ojson = nlohmann::ordered_json;

struct CastEntry {
    std::string personId;
    std::string character;
};

struct Episode {
    std::string id;
    std::string seriesId;
    int season = 0;
    int number = 0;
    std::string name;
    std::string overview;
    std::string airDate;
    std::string clip; // path under /media
    std::string releaseId; // hidden until that release is out
};

struct Season {
    int number = 0;
    std::vector<Episode> episodes;
};

struct MissingEntry {
    int season = 0;
    int episode = 0;
    std::string name;
    std::string airDate;
};

struct Item {
    std::string id;
    std::string type; // MOVIE or SERIES
    std::string title;
    std::string originalTitle;
    std::string libraryId;
    std::string overview;
    std::string tagline;
    std::string matchStatus = "MATCHED";
    std::optional<int> year;
    std::optional<int> runtime;
    std::optional<int> tmdbId;
    std::optional<std::string> contentRating;
    std::optional<std::string> trailer;
    ojson vote; // as the sample writes it: 7 stays an integer, 7.4 a real
    std::vector<std::string> genres;
    std::vector<CastEntry> cast;
    std::optional<int> sagaId;
    bool locked = false;
    bool artwork = true;
    bool posterSet = false; // an administrator set the poster address
    std::optional<std::string> poster;
    int playCount = 0;
    TimePoint addedAt;
    std::string clip; // films: path under /media
    std::string filePath; // films: path on the server machine
    std::string releaseId; // hidden until that release is out
    std::vector<Season> seasons;
    // Tracking of a series
    std::string tmdbStatus;
    std::vector<MissingEntry> missing;
    std::optional<std::string> nextEpisodeLabel;
    std::optional<TimePoint> nextEpisodeAirDate;
    bool enriched = true;
};

struct SagaMember {
    std::optional<std::string> itemId;
    std::string title;
    std::optional<int> year;
    int tmdbId = 0;
};

struct Saga {
    int id = 0;
    std::string name;
    std::vector<SagaMember> members;
};

struct TmdbEntry {
    int tmdbId = 0;
    std::string title;
    std::string type;
    std::optional<int> year;
    std::string overview;
};

struct Profile {
    std::string id;
    std::string accountId;
    std::string name;
    std::string avatarKey;
    bool master = false;
    std::vector<std::string> restricted;
    std::optional<std::int64_t> maxAge;
    bool allowUnrated = true;
    std::optional<std::string> audio;
    std::optional<std::string> subtitles;
};

struct Progress {
    std::string itemId;
    std::optional<std::string> episodeId;
    std::int64_t position = 0;
    std::optional<std::int64_t> duration;
    TimePoint updatedAt;
    bool finished = false;
};

struct Favorite {
    bool episode = false;
    std::string id;
    TimePoint at;
};

struct ProfileState {
    std::vector<Favorite> favorites; // newest last
    std::map<std::string, Progress> progress; // by episode id, or item id for films
};

struct Account {
    std::string id;
    std::string email;
    std::string password;
    std::string role;
    bool verified = true;
    std::string verifyKey;
    std::optional<std::string> loginCode;
    std::optional<std::string> pendingCode;
    TimePoint codeIssuedAt;
    TimePoint createdAt;
};

struct Invoice {
    std::string id;
    std::string accountId;
    int number = 0;
    std::string plan;
    int cents = 0;
    std::string currency;
    std::string issuedAt;
};

struct ContentRequest {
    std::string id;
    std::string accountId;
    std::string title;
    std::string type;
    std::optional<int> tmdbId;
    std::optional<int> year;
    std::optional<std::string> posterUrl;
    std::optional<std::string> notes;
    std::string status;
    TimePoint createdAt;
    TimePoint updatedAt;
};

struct Announcement {
    std::string id;
    std::string title;
    std::string body;
    bool important = false;
    std::optional<std::string> imageUrl;
    std::optional<std::string> mediaItemId;
    std::optional<TimePoint> publishedAt;
    std::optional<TimePoint> archivedAt;
};

struct Report {
    std::string id;
    std::string mediaItemId;
    std::string itemTitle;
    std::string itemType;
    std::string profileName;
    std::string reason;
    std::optional<std::string> comment;
    TimePoint createdAt;
};

struct Folder {
    std::string id;
    std::string path;
};

struct Library {
    std::string id;
    std::string name;
    std::vector<Folder> folders;
};

struct Release {
    std::string id;
    std::string type;
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<std::string> itemId;
    std::optional<std::string> episodeId;
    std::optional<std::string> mediaPath;
    std::string status; // PENDING, UPCOMING, HIDDEN
    std::optional<TimePoint> availableAt;
    TimePoint detectedAt;
    bool publishedNow = false;
};

struct Service {
    std::string name;
    std::string status;
    TimePoint startedAt;
    int restarts = 0;
    int memoryMb = 0;
    std::optional<double> cpu;
};

struct ProgrammeTemplate {
    std::string title;
    int minutes = 30;
    std::optional<std::string> description;
};

struct Channel {
    ojson fields; // id, name, number, category, sourceType, sourceUrl, logoUrl, epgId, rightsNote, isActive
    std::vector<ProgrammeTemplate> schedule;
};

struct IgnoredSeason {
    std::string id;
    std::string seriesId;
    int season = 0;
    TimePoint createdAt;
};

struct IgnoredEpisode {
    std::string id;
    std::string seriesId;
    int season = 0;
    int episode = 0;
    TimePoint createdAt;
};

struct ScanState {
    bool running = false;
    TimePoint startedAt;
    std::optional<std::string> libraryId;
    int totalFiles = 0;
    int matchedTotal = 0;
    std::optional<ojson> last; // the status of the last scan, null before any
};

struct Chapter {
    std::string title;
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::optional<std::string> type;
};

struct ClipInfo {
    std::int64_t durationSeconds = 0;
    std::vector<Chapter> chapters;
};

// How long a scan runs, and how many files a scan has counted before the
// total is known.
inline constexpr auto scanDuration = std::chrono::seconds(6);
inline constexpr auto scanCounting = std::chrono::seconds(1);
inline constexpr std::size_t maxProfiles = 5;
inline constexpr std::size_t announcementPageSize = 5;

class World {
public:
    // Loads the sample catalog; times in it are relative to `start`.
    World(
        const ojson& sample, std::map<std::string, ClipInfo> clips, std::string catalogBase, TimePoint start);

    std::mutex mutex;
    std::string catalogBase; // scheme://host:port of the catalog server, no trailing "/"
    std::string portalBase;
    TimePoint start;

    std::vector<Account> accounts;
    std::vector<Profile> profiles;
    std::map<std::string, ProfileState> profileState;
    std::vector<Invoice> invoices;
    std::vector<ContentRequest> requests;
    std::vector<Library> libraries;
    std::map<std::string, std::string> people; // id -> name
    std::vector<Saga> sagas;
    std::vector<Item> items;
    std::vector<TmdbEntry> tmdbExtra;
    std::vector<Release> releases;
    bool autoPublish = false;
    std::vector<Announcement> announcements;
    std::map<std::string, std::set<std::string>> announcementsRead; // profile id -> ids
    std::vector<Report> reports;
    std::vector<Channel> channels;
    std::vector<Service> services;
    std::vector<IgnoredSeason> ignoredSeasons;
    std::vector<IgnoredEpisode> ignoredEpisodes;
    std::map<std::string, ojson> notificationsSent; // request id -> answer
    std::map<std::string, ClipInfo> clips; // path under /media -> info
    ScanState scan;
    int trackedPendingRefresh = 0;
    int enrichRemaining = 0;
    std::int64_t sessionsRevokedBeforeMs = 0;
    std::chrono::seconds tokenLifetime = std::chrono::hours(24 * 30);
    int nextId = 1;

    std::string newId(const std::string& prefix) { return prefix + "-n" + std::to_string(nextId++); }

    // Lookups; null when absent.
    Account* account(const std::string& id);
    Account* accountByEmail(const std::string& email);
    Profile* profile(const std::string& id);
    Item* item(const std::string& id);
    Episode* episode(const std::string& id, Item** series = nullptr);
    Library* library(const std::string& id);
    Release* release(const std::string& id);
    const Saga* saga(int id) const;
    std::string personName(const std::string& id) const;

    // Addresses of the pictures and streams.
    std::string url(const std::string& path) const { return catalogBase + path; }
    std::optional<std::string> posterUrl(const Item& item) const;
    std::optional<std::string> backdropUrl(const Item& item) const;
    std::optional<std::string> seasonPosterUrl(const Item& series, int season) const;
    std::string stillUrl(const Episode& episode) const;
    std::string personUrl(const std::string& personId) const;

    // Release state: an item or episode tied to a release is hidden until the
    // release is out (its time passed, or published at once).
    bool releaseOut(const Release& release, TimePoint now) const;
    bool itemReleased(const Item& item, TimePoint now) const;
    bool episodeReleased(const Episode& episode, TimePoint now) const;
    // When the item became part of the catalog.
    TimePoint addedAt(const Item& item, TimePoint now) const;
    // Released, and allowed for the profile (null: no profile filter).
    bool visible(const Item& item, const Profile* profile, TimePoint now) const;

    std::int64_t clipDuration(const std::string& clip) const;
    ProfileState& state(const std::string& profileId) { return profileState[profileId]; }

    // Removes an item and everything that points at it.
    void removeItem(const std::string& id);
    // Ends a scan whose time is up; the scan log to answer.
    ojson scanLog(TimePoint now);
    void startScan(std::optional<std::string> libraryId, TimePoint now);

    std::vector<MissingEntry> missingFor(const Item& series) const;
};

// Age of a free-form rating ("Tous publics" 0, "-12" 12, ...); none when unrated.
std::optional<int> ratingAge(const std::optional<std::string>& rating);
// Lower case with French accents folded and typographic apostrophes straightened.
std::string fold(const std::string& text);
std::string episodeCode(int season, int episode);

} // namespace standin
