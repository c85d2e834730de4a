/*
 * Runs the administration calls of a MediaCatalogClient against a ScriptedServer and checks both
 * directions: the request as the server received it, and the result or error the client makes from
 * a scripted answer. A test registers a reply for a method and path, builds a client on the
 * server's base URL, then drives the returned coroutine to its end with runTask, or with
 * jsonFailure or httpFailure when an error is expected. The reply has to be registered before the
 * call that needs it, and a later registration for the same method and path takes over from the
 * earlier one. Each test owns its server and client, so no requests or replies carry over between
 * tests; the process time zone is the one global setting changed, and it is put back at scope end.
 */
#include "api/media_catalog_client.h"

#include "api/http/http_error.h"
#include "http_failure.h"
#include "models/admin_models.h"
#include "models/admin_result_models.h"
#include "models/admin_tracked_series_models.h"
#include "models/admin_tv_channel.h"
#include "models/admin_upcoming_models.h"
#include "models/announcement.h"
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "request_checks.h"
#include "run_task.h"
#include "scripted_server.h"
#include "utils/json_reader.h"

#include <QDateTime>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

using velmora::CatalogClientSettings;
using velmora::JsonError;
using velmora::MediaCatalogClient;
using velmora::RescanTimeouts;
using velmora::http::HttpErrorKind;
using velmora::http::HttpException;
using velmora::test::discard;
using velmora::test::expectJsonBody;
using velmora::test::httpFailure;
using velmora::test::Reply;
using velmora::test::runTask;
using velmora::test::ScriptedServer;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

using Client = std::shared_ptr<MediaCatalogClient>;

// The token "t" and profile "p" given here are the values the request table later expects in the
// Authorization and X-Velmora-Profile-Id headers, so they must change together. The receive limit
// defaults to 20 s, far above the delay of a reply sent at once; the timeout test passes 200 ms to
// make the limit matter.
Client adminClientFor(const ScriptedServer& server, std::chrono::milliseconds receive = 20s)
{
    CatalogClientSettings settings;
    settings.baseUrl = server.baseUrl();
    settings.receiveTimeout = receive;
    return MediaCatalogClient::create(
        QStringLiteral("t"), [] {}, QStringLiteral("p"), settings);
}

// Runs the task to its end and hands back the kind of the JsonError it threw. Another exception,
// such as an HttpException, is not caught here and goes on to the test framework, which fails the
// test.
template <typename T>
JsonError::Kind jsonFailure(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const JsonError& e) {
        return e.kind();
    }
    // ADD_FAILURE is used because FAIL() contains a return without a value and cannot stand in a
    // function that returns a kind. The Syntax returned afterwards only completes the function;
    // callers here expect Type, so their own comparison fails as well and names the case.
    ADD_FAILURE() << "the answer was read without a JSON error";
    return JsonError::Kind::Syntax;
}

// Decodes as UTF-8, so accented literals such as "Séries" reach the client as the same characters
// the expected JSON bodies contain.
QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

// Local time of the test process set to Paris for one scope.
class ParisTime {
public:
    // The old value and the fact that it existed are read in the initializer list, before the body
    // overwrites TZ; reading them later would save Paris as the value to restore.
    ParisTime()
        : previous_(qgetenv("TZ"))
        , hadPrevious_(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "Europe/Paris");
        // The C library caches the zone, so a changed TZ takes effect reliably only after tzset;
        // the destructor calls it again for the same reason.
        tzset();
    }
    ~ParisTime()
    {
        // An unset TZ means the system's default zone, while an empty one does not, so a variable
        // that was not there is removed again instead of being set to an empty string.
        if (hadPrevious_)
            qputenv("TZ", previous_);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray previous_;
    // Kept beside previous_ because an empty saved value alone does not say whether TZ was unset
    // or set to nothing.
    bool hadPrevious_;
};

using Call = std::function<QCoro::Task<void>(const MediaCatalogClient&)>;

// One row of the request table: a call, the single request it must cause, and the answer that lets
// the call finish without an error.
struct Exchange {
    const char* name;
    // The rows' generic lambdas take auto&, which this signature fixes to a const client. Wrapping
    // each call in discard turns tasks with different result types into Task<void>, so that they
    // fit one column.
    Call call;
    const char* method;
    const char* target; // raw, as the server sees it
    const char* body; // raw; nullptr: no body at all
    // An empty object is enough for calls that require no key in the answer. Rows whose method
    // insists on a key, such as getLibraries or getStats, give their own answer, since reading
    // "{}" would throw before the request could be checked.
    const char* answer = "{}";
};

} // namespace

// Sends one call per row and compares method, raw target, headers and body. A row stands for one
// form of a call, so methods with optional arguments appear several times, once with the keys
// present and once without.
TEST(MediaCatalogClientAdmin, RequestsAsTheServerSeesThem)
{
    // Five milliseconds show the zero padding of the fraction: the schedule row expects
    // 12:00:00.005Z, not .5Z.
    const QDateTime utcNoon(QDate(2025, 7, 14), QTime(12, 0, 0, 5), QTimeZone::utc());
    // Only the id and title are set. The rematch row shows what the unset fields become: posterUrl
    // is sent as null, overview as an empty string, and no year key is sent at all.
    velmora::TmdbCandidate candidate;
    candidate.tmdbId = 603;
    candidate.title = qs("Matrix");
    // An ordered_json keeps keys in the order they were written, so the object can be expected
    // back in the same order. The empty logoUrl is part of the check: it must be sent, not
    // dropped.
    const Json channel = Json::parse(
        R"({"name":"Arte","number":7,"category":"Culture","sourceType":"HLS","sourceUrl":"https://x/a.m3u8","logoUrl":"","epgId":"arte.fr","rightsNote":"Diffuseur"})");

    const Exchange table[] = {
        // Libraries, scans, statistics and enrichment
        {"getLibraries", [](auto& c) { return discard(c.getLibraries()); }, "GET", "/api/admin/libraries",
            nullptr, R"({"libraries":[]})"},
        {"createLibrary",
            [](auto& c) {
                return discard(c.createLibrary(qs("Films"), {qs("/m/a"), qs("/m/b")}));
            },
            "POST", "/api/admin/libraries", R"({"name":"Films","paths":["/m/a","/m/b"]})"},
        {"renameLibrary, id kept one segment",
            [](auto& c) { return discard(c.renameLibrary(qs("L 1/x"), qs("Séries"))); }, "PATCH",
            "/api/admin/libraries/L%201%2Fx", R"({"name":"Séries"})"},
        {"deleteLibrary", [](auto& c) { return discard(c.deleteLibrary(qs("L1"))); }, "DELETE",
            "/api/admin/libraries/L1", nullptr},
        {"refreshLibrary", [](auto& c) { return discard(c.refreshLibrary(qs("L1"))); }, "POST",
            "/api/admin/libraries/L1/refresh", nullptr},
        {"addLibraryFolder",
            [](auto& c) { return discard(c.addLibraryFolder(qs("L1"), qs("/media/films"))); }, "POST",
            "/api/admin/libraries/L1/folders", R"({"path":"/media/films"})"},
        {"removeLibraryFolder", [](auto& c) { return discard(c.removeLibraryFolder(qs("L1"), qs("F?2"))); },
            "DELETE", "/api/admin/libraries/L1/folders/F%3F2", nullptr},
        {"getScanStatus", [](auto& c) { return discard(c.getScanStatus()); }, "GET", "/api/scan", nullptr},
        {"startScan", [](auto& c) { return discard(c.startScan()); }, "POST", "/api/scan", nullptr},
        {"getStats", [](auto& c) { return discard(c.getStats()); }, "GET", "/api/stats", nullptr,
            R"({"movieCount":1,"seriesCount":2})"},
        {"enrichCatalog", [](auto& c) { return discard(c.enrichCatalog()); }, "POST", "/api/admin/enrich",
            nullptr, R"({"processed":1,"remaining":2})"},
        // Items and episodes
        {"getUnmatchedItems, no profile id", [](auto& c) { return discard(c.getUnmatchedItems()); }, "GET",
            "/api/library?matchStatus=unmatched", nullptr, R"({"items":[]})"},
        {"editItemMetadata without year, empty poster",
            [](auto& c) {
                // The arguments run id, genres, overview, poster, title, while the body starts
                // with the title. A QString() for the poster is a value that is present but empty,
                // so posterUrl goes out as ""; std::nullopt would leave the key out.
                return discard(c.editItemMetadata(
                    qs("I1"), QStringList{qs("Drame")}, qs("Résumé"), QString(), qs("Titre")));
            },
            "PATCH", "/api/items/I1",
            R"({"title":"Titre","overview":"Résumé","genres":["Drame"],"posterUrl":""})"},
        {"editItemMetadata with year",
            [](auto& c) {
                // An empty genre list is a value too and is sent as [], and the optional year
                // takes its place right after the title.
                return discard(c.editItemMetadata(
                    qs("I1"), QStringList{}, qs("O"), qs("https://p/x.jpg"), qs("T"), 2010));
            },
            "PATCH", "/api/items/I1",
            R"({"title":"T","year":2010,"overview":"O","genres":[],"posterUrl":"https://p/x.jpg"})"},
        {"editItemMetadata with the title alone",
            [](auto& c) {
                // std::nullopt for genres, overview and poster removes those keys from the body,
                // which leaves the title alone in the PATCH.
                return discard(
                    c.editItemMetadata(qs("I1"), std::nullopt, std::nullopt, std::nullopt, qs("T")));
            },
            "PATCH", "/api/items/I1", R"({"title":"T"})"},
        {"identifyItemByTmdbId", [](auto& c) { return discard(c.identifyItemByTmdbId(qs("I1"), 603)); },
            "GET", "/api/items/I1/identify?tmdbId=603", nullptr,
            R"({"result":{"tmdbId":603,"title":"Matrix"}})"},
        {"applyItemMatch, poster null",
            [candidate](auto& c) { return discard(c.applyItemMatch(qs("I1"), candidate)); }, "POST",
            "/api/items/I1/rematch", R"({"tmdbId":603,"title":"Matrix","posterUrl":null,"overview":""})"},
        {"refreshItemMetadata", [](auto& c) { return discard(c.refreshItemMetadata(qs("I1"))); }, "POST",
            "/api/items/I1/refresh", nullptr},
        {"setItemLocked", [](auto& c) { return discard(c.setItemLocked(qs("I1"), true)); }, "POST",
            "/api/items/I1/lock", R"({"locked":true})"},
        {"deleteItem", [](auto& c) { return discard(c.deleteItem(qs("I1"))); }, "DELETE", "/api/items/I1",
            nullptr},
        {"getItemPath", [](auto& c) { return discard(c.getItemPath(qs("I1"))); }, "GET", "/api/items/I1/path",
            nullptr},
        {"rescanSeriesEpisodes", [](auto& c) { return discard(c.rescanSeriesEpisodes(qs("S1"))); }, "POST",
            "/api/items/S1/rescan-episodes", nullptr, R"({"missingEpisodesCount":0,"missingEpisodes":[]})"},
        {"editEpisodeName", [](auto& c) { return discard(c.editEpisodeName(qs("E1"), qs("Pilote"))); },
            "PATCH", "/api/episodes/E1", R"({"name":"Pilote"})"},
        // Tracked series, missing and ignored episodes
        {"getTrackedSeries", [](auto& c) { return discard(c.getTrackedSeries()); }, "GET",
            "/api/admin/tracked-series", nullptr, R"({"series":[]})"},
        {"refreshTrackedSeries", [](auto& c) { return discard(c.refreshTrackedSeries()); }, "POST",
            "/api/admin/tracked-series/refresh", nullptr, R"({"processed":0,"remaining":0})"},
        {"getIgnoredMissingSeasons", [](auto& c) { return discard(c.getIgnoredMissingSeasons()); }, "GET",
            "/api/admin/tracked-series/ignored-seasons", nullptr},
        {"getIgnoredMissingEpisodes", [](auto& c) { return discard(c.getIgnoredMissingEpisodes()); }, "GET",
            "/api/admin/tracked-series/ignored", nullptr},
        {"ignoreMissingSeason", [](auto& c) { return discard(c.ignoreMissingSeason(qs("S1"), 2)); }, "POST",
            "/api/admin/tracked-series/ignore-season", R"({"mediaItemId":"S1","seasonNumber":2})"},
        {"unignoreMissingSeason, DELETE with body",
            [](auto& c) { return discard(c.unignoreMissingSeason(qs("S1"), 2)); }, "DELETE",
            "/api/admin/tracked-series/ignore-season", R"({"mediaItemId":"S1","seasonNumber":2})"},
        {"ignoreMissingEpisode", [](auto& c) { return discard(c.ignoreMissingEpisode(qs("S1"), 2, 10)); },
            "POST", "/api/admin/tracked-series/ignore",
            R"({"mediaItemId":"S1","seasonNumber":2,"episodeNumber":10})"},
        {"unignoreMissingEpisode, DELETE with body",
            [](auto& c) { return discard(c.unignoreMissingEpisode(qs("S1"), 2, 10)); }, "DELETE",
            "/api/admin/tracked-series/ignore",
            R"({"mediaItemId":"S1","seasonNumber":2,"episodeNumber":10})"},
        // Upcoming releases
        {"getAdminUpcoming", [](auto& c) { return discard(c.getAdminUpcoming(&QDateTime::currentDateTime)); },
            "GET", "/api/admin/upcoming", nullptr},
        {"updateUpcomingAction hide, no time",
            [](auto& c) { return discard(c.updateUpcomingAction(qs("U1"), qs("hide"))); }, "PATCH",
            "/api/admin/upcoming/U1", R"({"action":"hide"})"},
        {"updateUpcomingAction schedule",
            [utcNoon](auto& c) { return discard(c.updateUpcomingAction(qs("U1"), qs("schedule"), utcNoon)); },
            "PATCH", "/api/admin/upcoming/U1",
            R"({"action":"schedule","availableAt":"2025-07-14T12:00:00.005Z"})"},
        {"setAutoPublishNewMedia", [](auto& c) { return discard(c.setAutoPublishNewMedia(false)); }, "PATCH",
            "/api/admin/upcoming", R"({"autoPublishNewMedia":false})"},
        // Services of the server's machine
        {"getSystemStatus", [](auto& c) { return discard(c.getSystemStatus()); }, "GET",
            "/api/admin/system/status", nullptr, R"({"services":[]})"},
        {"runSystemAction with service",
            [](auto& c) { return discard(c.runSystemAction(qs("restart"), qs("jellyfin"))); }, "POST",
            "/api/admin/system/action", R"({"action":"restart","service":"jellyfin"})"},
        {"runSystemAction without service",
            [](auto& c) { return discard(c.runSystemAction(qs("reboot-vps"))); }, "POST",
            "/api/admin/system/action", R"({"action":"reboot-vps"})"},
        // Live-TV channels
        {"getAdminTvChannels", [](auto& c) { return discard(c.getAdminTvChannels()); }, "GET",
            "/api/admin/tv/channels", nullptr},
        {"createAdminTvChannel, object unchanged",
            [channel](auto& c) { return discard(c.createAdminTvChannel(channel)); }, "POST",
            "/api/admin/tv/channels",
            R"({"name":"Arte","number":7,"category":"Culture","sourceType":"HLS","sourceUrl":"https://x/a.m3u8","logoUrl":"","epgId":"arte.fr","rightsNote":"Diffuseur"})"},
        {"updateAdminTvChannel, id first",
            [](auto& c) {
                // The id argument is placed ahead of the keys of the given object, so
                // {"isActive":false} for channel 42 becomes {"id":"42","isActive":false}.
                return discard(c.updateAdminTvChannel(qs("42"), Json::parse(R"({"isActive":false})")));
            },
            "PATCH", "/api/admin/tv/channels", R"({"id":"42","isActive":false})"},
        {"updateAdminTvChannel, changed id keeps first place",
            [](auto& c) {
                // The object carries its own id, and that one wins over the argument: "42" is
                // replaced by "43". The key still comes first in the body although it was last in
                // the object, because replacing the value of an existing key in an ordered map
                // does not move it.
                return discard(c.updateAdminTvChannel(
                    qs("42"), Json::parse(R"({"category":"Sport","isActive":false,"id":"43"})")));
            },
            "PATCH", "/api/admin/tv/channels", R"({"id":"43","category":"Sport","isActive":false})"},
        {"deleteAdminTvChannel, id in the query",
            [](auto& c) { return discard(c.deleteAdminTvChannel(qs("a b+c/d"))); }, "DELETE",
            "/api/admin/tv/channels?id=a+b%2Bc%2Fd", nullptr},
        // Announcements, notifications and problem reports
        {"getAdminAnnouncements", [](auto& c) { return discard(c.getAdminAnnouncements()); }, "GET",
            "/api/admin/announcements", nullptr, R"({"announcements":[]})"},
        {"createAnnouncement without image",
            [](auto& c) { return discard(c.createAnnouncement(qs("Titre"), qs("Texte"), true)); }, "POST",
            "/api/admin/announcements", R"({"title":"Titre","body":"Texte","important":true})"},
        {"createAnnouncement with image",
            [](auto& c) {
                // The fourth argument is optional; imageUrl is in the body only when it is given,
                // as the row before shows.
                return discard(c.createAnnouncement(qs("T"), qs("B"), false, qs("https://i/a.png")));
            },
            "POST", "/api/admin/announcements",
            R"({"title":"T","body":"B","important":false,"imageUrl":"https://i/a.png"})"},
        {"announcementAction", [](auto& c) { return discard(c.announcementAction(qs("A1"), qs("archive"))); },
            "PATCH", "/api/admin/announcements", R"({"id":"A1","action":"archive"})"},
        {"sendNotification, optional keys left out",
            [](auto& c) {
                // No media item and no image: both keys are absent rather than null. The request
                // id stays a JSON string of digits, not a number.
                return discard(c.sendNotification(qs("T"), qs("B"), std::nullopt, qs("1700000000000001")));
            },
            "POST", "/api/admin/notifications/send",
            R"({"title":"T","body":"B","requestId":"1700000000000001"})", R"({"sent":3,"failed":0})"},
        {"sendNotification, every key",
            [](auto& c) {
                // The request id is the fourth argument, after the media item, and both are
                // strings, so swapping them would compile; the different values "M1" and "7" make
                // such a swap visible in the body.
                return discard(
                    c.sendNotification(qs("T"), qs("B"), qs("M1"), qs("7"), qs("https://i/n.png")));
            },
            "POST", "/api/admin/notifications/send",
            R"({"title":"T","body":"B","mediaItemId":"M1","requestId":"7","imageUrl":"https://i/n.png"})",
            R"({"sent":1,"failed":1})"},
        {"getReports", [](auto& c) { return discard(c.getReports()); }, "GET", "/api/admin/reports", nullptr,
            R"({"reports":[]})"},
        {"deleteReport", [](auto& c) { return discard(c.deleteReport(qs("R1"))); }, "DELETE",
            "/api/admin/reports/R1", nullptr},
    };

    // One server and one client serve the whole table, so each row has to reset the request log
    // and register its own answer.
    ScriptedServer server;
    const Client client = adminClientFor(server);
    for (const Exchange& row : table) {
        SCOPED_TRACE(row.name);
        // Without this the log would still hold the earlier rows' requests, and both the count of
        // one and the index 0 below would be wrong from the second row on.
        server.clearRequests();
        const std::string target = row.target;
        // Replies are registered by path without the query: "/api/library?matchStatus=unmatched"
        // is registered as "/api/library". With no '?' find returns npos and substr keeps the
        // whole target. An encoded "%3F" inside an id is not a '?' and stays in the path. The
        // query itself is still checked, by the comparison with the full target below.
        server.on(row.method, target.substr(0, target.find('?')), Reply::json(200, row.answer));
        runTask(row.call(*client));
        const auto seen = server.requests();
        // Has to be an ASSERT, since the lines below index seen[0]. It also ends the test, so the
        // rows after a failing one are not run.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, row.method);
        EXPECT_EQ(seen[0].target, row.target);
        EXPECT_EQ(seen[0].header("Authorization"), "Bearer t");
        EXPECT_EQ(seen[0].header("X-Velmora-Profile-Id"), "p");
        expectJsonBody(seen[0], row.body);
    }
}

// An empty id, "." and ".." are values that percent-encoding leaves as they are, yet they change
// which resource a URL names. With ".." as library id, "/api/admin/libraries/../folders/F1"
// resolves to "/api/admin/folders/F1". The client must throw std::invalid_argument instead of
// sending.
TEST(MediaCatalogClientAdmin, IdsThatWouldNameAnotherResourceFailBeforeSending)
{
    ScriptedServer server;
    const Client client = adminClientFor(server);
    // removeLibraryFolder appears twice because it puts two ids into its path, and each has to be
    // checked on its own.
    const std::function<QCoro::Task<void>(const QString&)> calls[] = {
        [&](const QString& id) { return discard(client->renameLibrary(id, qs("x"))); },
        [&](const QString& id) { return discard(client->removeLibraryFolder(qs("L1"), id)); },
        [&](const QString& id) { return discard(client->removeLibraryFolder(id, qs("F1"))); },
        [&](const QString& id) { return discard(client->deleteItem(id)); },
        [&](const QString& id) { return discard(client->rescanSeriesEpisodes(id)); },
        [&](const QString& id) { return discard(client->editEpisodeName(id, qs("x"))); },
        [&](const QString& id) { return discard(client->updateUpcomingAction(id, qs("hide"))); },
        [&](const QString& id) { return discard(client->deleteReport(id)); },
    };
    // Eight calls times three ids give 24 attempts. Creating the task and running it both happen
    // inside EXPECT_THROW, so it does not matter whether the id is checked at the call or once the
    // coroutine runs.
    for (const auto& call : calls) {
        for (const char* id : {"", ".", ".."})
            EXPECT_THROW(runTask(call(qs(id))), std::invalid_argument) << id;
    }
    // Checked once after the loops, which is enough: the log is not cleared in between, so a
    // request from any attempt would still be counted.
    EXPECT_EQ(server.requestCount(), 0u);
}

// Covers more than absent numbers: a real where an integer is needed (4.0 for movieCount), an
// absent list, an object in place of a list, an array as the whole answer and a non-object inside
// a list all have to end in the same kind, Type.
TEST(MediaCatalogClientAdmin, MissingRequiredNumberIsATypeError)
{
    ScriptedServer server;
    const Client client = adminClientFor(server);
    const struct {
        const char* name;
        const char* method;
        const char* path;
        const char* answer;
        Call call;
    } cases[] = {
        {"getStats without seriesCount", "GET", "/api/stats", R"({"movieCount":4})",
            [](auto& c) { return discard(c.getStats()); }},
        {"getStats with a real movieCount", "GET", "/api/stats", R"({"movieCount":4.0,"seriesCount":1})",
            [](auto& c) { return discard(c.getStats()); }},
        {"enrichCatalog without remaining", "POST", "/api/admin/enrich", R"({"processed":4})",
            [](auto& c) { return discard(c.enrichCatalog()); }},
        {"refreshTrackedSeries without processed", "POST", "/api/admin/tracked-series/refresh",
            R"({"remaining":1})", [](auto& c) { return discard(c.refreshTrackedSeries()); }},
        {"sendNotification without failed", "POST", "/api/admin/notifications/send", R"({"sent":2})",
            [](auto& c) { return discard(c.sendNotification(qs("T"), qs("B"), {}, qs("1"))); }},
        {"rescan without missingEpisodesCount", "POST", "/api/items/S1/rescan-episodes",
            R"({"missingEpisodes":[]})", [](auto& c) { return discard(c.rescanSeriesEpisodes(qs("S1"))); }},
        {"rescan without missingEpisodes", "POST", "/api/items/S1/rescan-episodes",
            R"({"missingEpisodesCount":0})",
            [](auto& c) { return discard(c.rescanSeriesEpisodes(qs("S1"))); }},
        {"getTrackedSeries without series", "GET", "/api/admin/tracked-series", R"({"pendingRefresh":1})",
            [](auto& c) { return discard(c.getTrackedSeries()); }},
        {"getLibraries without libraries", "GET", "/api/admin/libraries", R"({})",
            [](auto& c) { return discard(c.getLibraries()); }},
        {"getReports with reports not a list", "GET", "/api/admin/reports", R"({"reports":{}})",
            [](auto& c) { return discard(c.getReports()); }},
        {"getAdminUpcoming answered by an array", "GET", "/api/admin/upcoming", R"([])",
            [](auto& c) { return discard(c.getAdminUpcoming(&QDateTime::currentDateTime)); }},
        {"getAdminTvChannels with a non-object channel", "GET", "/api/admin/tv/channels",
            R"({"channels":[{"id":1},"x"]})", [](auto& c) { return discard(c.getAdminTvChannels()); }},
    };
    // The answers are valid JSON with status 200, so neither a syntax error nor an HTTP error can
    // hide the type check. Cases that share a method and path, such as the two for getStats, each
    // replace the reply before calling. EXPECT lets the remaining cases run after a failure.
    for (const auto& k : cases) {
        server.on(k.method, k.path, Reply::json(200, k.answer));
        EXPECT_EQ(jsonFailure(k.call(*client)), JsonError::Kind::Type) << k.name;
    }
}

// Checks how answers are read, above all which keys may be absent or null and what stands in for
// them.
TEST(MediaCatalogClientAdmin, AnswersBecomeResults)
{
    ScriptedServer server;
    const Client client = adminClientFor(server);
    // Replaces the reply for one method and path. It stays in force until the next answer for the
    // same pair, so each one must come directly before the calls meant to read it.
    const auto answer = [&](const char* method, const char* path, const char* body) {
        server.on(method, path, Reply::json(200, body));
    };

    // A null scanLog and an absent one both mean that there is no scan to show, so they give an
    // empty optional and not an error.
    answer("GET", "/api/scan", R"({"scanLog":null})");
    EXPECT_FALSE(runTask(client->getScanStatus()).has_value());
    answer("GET", "/api/scan", R"({})");
    EXPECT_FALSE(runTask(client->getScanStatus()).has_value());
    answer("GET", "/api/scan", R"({"scanLog":{"status":"running","totalFiles":200,"filesScanned":50}})");
    const auto scan = runTask(client->getScanStatus());
    ASSERT_TRUE(scan.has_value());
    EXPECT_TRUE(scan->isRunning());
    // 50 of 200 files is 0.25, which binary floating point holds exactly, so an exact comparison
    // is sound here.
    EXPECT_EQ(scan->progressFraction(), 0.25);
    // Only null or absence counts as no scan; a scanLog of another type, here a string, is
    // reported as a type error.
    answer("GET", "/api/scan", R"({"scanLog":"running"})");
    EXPECT_EQ(jsonFailure(client->getScanStatus()), JsonError::Kind::Type);

    // The item count is not a field of the library itself but is read from the nested "_count"
    // object.
    answer("GET", "/api/admin/libraries",
        R"({"libraries":[{"id":"L1","name":"Films","folders":[{"id":"F1","path":"/m"}],"_count":{"items":12}}]})");
    const auto libraries = runTask(client->getLibraries());
    ASSERT_EQ(libraries.size(), 1);
    EXPECT_EQ(libraries[0].itemCount, 12);
    EXPECT_EQ(libraries[0].folders.at(0).path, qs("/m"));

    // Two different numbers are used so that exchanging the two counts would fail.
    answer("GET", "/api/stats", R"({"movieCount":4,"seriesCount":9})");
    const auto stats = runTask(client->getStats());
    EXPECT_EQ(stats.movieCount, 4);
    EXPECT_EQ(stats.seriesCount, 9);

    // The year arrives as the JSON number 1999 and is held as the text "1999".
    answer("GET", "/api/items/I1/identify", R"({"result":{"tmdbId":603,"title":"Matrix","year":1999}})");
    const auto candidate = runTask(client->identifyItemByTmdbId(qs("I1"), 603));
    EXPECT_EQ(candidate.tmdbId, 603);
    EXPECT_EQ(candidate.year, qs("1999"));
    answer("GET", "/api/items/I1/identify", R"({"result":[]})");
    EXPECT_EQ(jsonFailure(client->identifyItemByTmdbId(qs("I1"), 603)), JsonError::Kind::Type);

    // The new poster is optional at each level: a null posterUrl, an item without one, a null item
    // and no item all give std::nullopt.
    const struct {
        const char* body;
        std::optional<QString> poster;
    } refreshes[] = {
        {R"({"item":{"posterUrl":"https://p/new.jpg"}})", qs("https://p/new.jpg")},
        {R"({"item":{"posterUrl":null}})", std::nullopt},
        {R"({"item":{}})", std::nullopt},
        {R"({"item":null})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const auto& k : refreshes) {
        answer("POST", "/api/items/I1/refresh", k.body);
        EXPECT_EQ(runTask(client->refreshItemMetadata(qs("I1"))), k.poster) << k.body;
    }

    // The file path is preferred and the folder path is the fallback. A filePath of the wrong
    // type, the number 7, also falls back to "/m" rather than raising a type error; with neither
    // key the result is std::nullopt.
    const struct {
        const char* body;
        std::optional<QString> path;
    } paths[] = {
        {R"({"filePath":"/m/a.mkv","folderPath":"/m"})", qs("/m/a.mkv")},
        {R"({"filePath":null,"folderPath":"/m"})", qs("/m")},
        {R"({"folderPath":"/m"})", qs("/m")},
        {R"({"filePath":7,"folderPath":"/m"})", qs("/m")},
        {R"({})", std::nullopt},
    };
    for (const auto& k : paths) {
        answer("GET", "/api/items/I1/path", k.body);
        EXPECT_EQ(runTask(client->getItemPath(qs("I1"))), k.path) << k.body;
    }

    // episodesAdded is left out on purpose and has to read as 0, unlike missingEpisodesCount and
    // missingEpisodes, whose absence is an error in the test above.
    answer("POST", "/api/items/S1/rescan-episodes",
        R"({"episodesRemoved":2,"missingEpisodesCount":1,"missingEpisodes":[{"seasonNumber":1,"episodeNumber":5,"name":"Le départ","airDate":"2024-03-01"}]})");
    const auto rescan = runTask(client->rescanSeriesEpisodes(qs("S1")));
    EXPECT_EQ(rescan.episodesAdded, 0);
    EXPECT_EQ(rescan.episodesRemoved, 2);
    EXPECT_EQ(rescan.missingEpisodesCount, 1);
    ASSERT_EQ(rescan.missingEpisodes.size(), 1);
    // The label pads season and episode to two digits, so season 1, episode 5 becomes S01E05,
    // followed by the name.
    EXPECT_EQ(rescan.missingEpisodes[0].label(), qs("S01E05 · Le départ"));

    // pendingRefresh may be absent and then counts as 0, while the series list itself is required.
    answer("GET", "/api/admin/tracked-series", R"({"series":[{"id":"S1","title":"Dark"}]})");
    const auto tracked = runTask(client->getTrackedSeries());
    EXPECT_EQ(tracked.pendingRefresh, 0);
    ASSERT_EQ(tracked.series.size(), 1);
    EXPECT_EQ(tracked.series[0].title, qs("Dark"));

    // For the ignored episodes and seasons an absent or null list is simply empty, in contrast to
    // the tracked series.
    answer("GET", "/api/admin/tracked-series/ignored", R"({})");
    EXPECT_TRUE(runTask(client->getIgnoredMissingEpisodes()).isEmpty());
    answer("GET", "/api/admin/tracked-series/ignored-seasons", R"({"ignoredSeasons":null})");
    EXPECT_TRUE(runTask(client->getIgnoredMissingSeasons()).isEmpty());
    answer("GET", "/api/admin/tracked-series/ignored-seasons",
        R"({"ignoredSeasons":[{"id":"x","mediaItemId":"S1","seriesTitle":"Dark","seasonNumber":4}]})");
    EXPECT_EQ(runTask(client->getIgnoredMissingSeasons()).at(0).label(), qs("Saison 04"));

    // An empty object is a valid answer with no items and automatic publishing off; only an answer
    // that is not an object, such as [], is a type error.
    answer("GET", "/api/admin/upcoming", R"({})");
    const auto emptyUpcoming = runTask(client->getAdminUpcoming(&QDateTime::currentDateTime));
    EXPECT_TRUE(emptyUpcoming.items.isEmpty());
    EXPECT_FALSE(emptyUpcoming.autoPublishNewMedia);
    // U1 has no detection time and U2 has one that is no date, "hier", so both take the fallback
    // checked below. U1 also lacks a title and gets the placeholder text.
    answer("GET", "/api/admin/upcoming",
        R"({"items":[{"id":"U1"},{"id":"U2","detectedAt":"hier"}],"autoPublishNewMedia":true})");
    // The clock is passed in as a function, so the test can hand over a fixed moment and compare
    // for equality; the real clock would give a different value on each run. The lambda refers to
    // this variable, which therefore has to live until runTask returns.
    const QDateTime readingTime(QDate(2025, 2, 3), QTime(4, 5, 6));
    const auto upcoming = runTask(client->getAdminUpcoming([&readingTime] { return readingTime; }));
    ASSERT_EQ(upcoming.items.size(), 2);
    EXPECT_EQ(upcoming.items[0].title, qs("Sans titre"));
    // Without a usable detection time, the application clock's moment of reading.
    EXPECT_EQ(upcoming.items[0].detectedAt, readingTime);
    EXPECT_EQ(upcoming.items[1].detectedAt, readingTime);
    EXPECT_TRUE(upcoming.autoPublishNewMedia);

    answer("POST", "/api/admin/notifications/send", R"({"sent":5,"failed":2})");
    const auto sent = runTask(client->sendNotification(qs("T"), qs("B"), {}, qs("1")));
    EXPECT_EQ(sent.sent, 5);
    EXPECT_EQ(sent.failed, 2);
}

// Channels are kept as JSON objects rather than turned into a struct, so keys the client does not
// know, and the order of the keys, survive reading.
TEST(MediaCatalogClientAdmin, TvChannelsStayOrderedMaps)
{
    ScriptedServer server;
    const Client client = adminClientFor(server);
    server.on("GET", "/api/admin/tv/channels", Reply::json(200, R"({})"));
    EXPECT_TRUE(runTask(client->getAdminTvChannels()).isEmpty());

    server.on("GET", "/api/admin/tv/channels",
        Reply::json(
            200, R"({"channels":[{"name":"B","id":5,"extra":{"z":1,"a":2}},{"id":"x-1","isActive":true}]})"));
    const QList<Json> channels = runTask(client->getAdminTvChannels());
    ASSERT_EQ(channels.size(), 2);
    // Comparing the dumped text also checks order: "z" comes before "a" inside extra, which a map
    // sorted by key would turn round.
    EXPECT_EQ(channels[0].dump(), R"({"name":"B","id":5,"extra":{"z":1,"a":2}})");
    // An id may be a number or a string in the JSON; the number 5 and the text "5" have to match
    // when channels are looked up.
    EXPECT_EQ(velmora::tvChannelIdText(channels[0]), qs("5"));
    EXPECT_EQ(velmora::tvChannelIdText(channels[1]), qs("x-1"));
    EXPECT_TRUE(velmora::hasTvChannelId(channels[0], qs("5")));
    EXPECT_FALSE(velmora::hasTvChannelId(channels[1], qs("5")));

    // Other scalar ids keep their JSON spelling, so 5.0 becomes "5.0" and not "5". A null id, an
    // absent one and a value that is not an object give an empty text.
    const struct {
        const char* channel;
        const char* idText;
    } ids[] = {
        {R"({"id":5.0})", "5.0"},
        {R"({"id":true})", "true"},
        {R"({"id":null})", ""},
        {R"({})", ""},
        {R"([1])", ""},
    };
    for (const auto& k : ids)
        EXPECT_EQ(velmora::tvChannelIdText(Json::parse(k.channel)), qs(k.idText)) << k.channel;
    // The text of an absent id is empty, and so is the id looked for, yet they must not match; a
    // plain comparison of the two texts would say they do.
    EXPECT_FALSE(velmora::hasTvChannelId(Json::parse(R"({})"), QString()));

    // Only objects are sent.
    EXPECT_THROW(runTask(client->createAdminTvChannel(Json::array())), std::invalid_argument);
    // Json("isActive") is a JSON string, not an object with that key, so it is refused like the
    // empty array above.
    EXPECT_THROW(runTask(client->updateAdminTvChannel(qs("1"), Json("isActive"))), std::invalid_argument);
    // The two requests are the two channel lists fetched at the start; the refused calls must not
    // add to them.
    EXPECT_EQ(server.requestCount(), 2u);
}

// A local or offset time has to be sent as the same instant in UTC, with three digits of
// milliseconds and a Z.
TEST(MediaCatalogClientAdmin, UpcomingTimeGoesOutInUtc)
{
    // Has to come before the table below, because QDateTime values built without a zone are read
    // in the local zone. Being the first local, it is also destroyed last, after the client and
    // server are gone.
    const ParisTime paris;
    ScriptedServer server;
    server.on("PATCH", "/api/admin/upcoming/U1", Reply::empty());
    const Client client = adminClientFor(server);
    // Worked out: 21:30 in July less two hours is 19:30Z. 00:05 on 1 January less one hour is
    // 23:05Z on 31 December, so the year changes too. On 30 March 2025 Paris clocks jump from
    // 02:00 to 03:00, so 03:00 is the first summer moment and equals 01:00Z. In the last row 09:00
    // at four hours behind UTC is 13:00Z, whatever the local zone.
    const struct {
        QDateTime time;
        const char* sent;
    } cases[] = {
        // Summer (UTC+2) and winter (UTC+1) local times.
        {QDateTime(QDate(2025, 7, 14), QTime(21, 30, 0, 250)), "2025-07-14T19:30:00.250Z"},
        {QDateTime(QDate(2025, 1, 1), QTime(0, 5)), "2024-12-31T23:05:00.000Z"},
        {QDateTime(QDate(2025, 3, 30), QTime(3, 0)), "2025-03-30T01:00:00.000Z"},
        // A time given with its own offset is the same instant.
        {QDateTime(QDate(2025, 7, 14), QTime(9, 0), QTimeZone(-4 * 3600)), "2025-07-14T13:00:00.000Z"},
    };
    for (const auto& k : cases) {
        server.clearRequests();
        runTask(client->updateUpcomingAction(qs("U1"), qs("schedule"), k.time));
        const auto seen = server.requests();
        ASSERT_EQ(seen.size(), 1u);
        // Compares the whole body as text, so the order of the keys and the exact time format are
        // fixed as well; the closing quote and brace are added after the expected time.
        EXPECT_EQ(seen[0].body, std::string(R"({"action":"schedule","availableAt":")") + k.sent + "\"}");
    }

    server.clearRequests();
    // A time that is given but invalid is refused before sending. Leaving the argument out is
    // different: the hide row of the request table shows that the call then goes out without
    // availableAt.
    EXPECT_THROW(
        runTask(client->updateUpcomingAction(qs("U1"), qs("schedule"), QDateTime())), std::invalid_argument);
    EXPECT_EQ(server.requestCount(), 0u);
}

// A rescan may take far longer than an ordinary request, so it brings its own send and receive
// limits instead of using the client's receive limit.
TEST(MediaCatalogClientAdmin, RescanHasItsOwnTimeouts)
{
    const RescanTimeouts product;
    EXPECT_EQ(product.send, 120s);
    EXPECT_EQ(product.receive, 600s);

    // Scaled: the ordinary receive limit is 200 ms, the rescan's 10 s.
    ScriptedServer server;
    // The 200 ms limit is chosen to lie well below the 800 ms delay of the replies below, which in
    // turn lies well below the rescan's 10 s.
    const Client client = adminClientFor(server, 200ms);
    const RescanTimeouts scaled{2s, 10s};
    // The reply comes after 800 ms, so the call can succeed only if the 10 s limit replaces the
    // client's 200 ms.
    server.on("POST", "/api/items/S1/rescan-episodes",
        Reply::json(200, R"({"episodesAdded":3,"missingEpisodesCount":0,"missingEpisodes":[]})")
            .after(800ms));
    EXPECT_EQ(runTask(client->rescanSeriesEpisodes(qs("S1"), scaled)).episodesAdded, 3);

    // Every other request keeps the client's limit.
    server.on("POST", "/api/items/I1/refresh", Reply::json(200, R"({})").after(800ms));
    // The same 800 ms delay with the client's own 200 ms limit must end in a receive timeout,
    // which shows that the rescan did not change the limit for later requests on this client.
    EXPECT_EQ(httpFailure(client->refreshItemMetadata(qs("I1"))).kind(), HttpErrorKind::receiveTimeout);

    // The rescan's own receive limit ends a silent server.
    server.on("POST", "/api/items/S2/rescan-episodes", Reply::stall());
    EXPECT_EQ(httpFailure(client->rescanSeriesEpisodes(qs("S2"), RescanTimeouts{2s, 400ms})).kind(),
        HttpErrorKind::receiveTimeout);
}

// The caller supplies the request id, so a second attempt after a failure can repeat the first one
// exactly and be recognised as the same notification.
TEST(MediaCatalogClientAdmin, RetriedNotificationKeepsItsRequestId)
{
    ScriptedServer server;
    // The reply handler refers to this counter, so it is declared outside the handler and has to
    // outlive the calls.
    int calls = 0;
    // The first request is answered with 502 and each later one with success, which plays a failed
    // send followed by the caller's retry.
    server.on("POST", "/api/admin/notifications/send", [&calls](const auto&) {
        return ++calls == 1 ? Reply::json(502, R"({"error":"fcm"})")
                            : Reply::json(200, R"({"sent":1,"failed":0})");
    });
    const Client client = adminClientFor(server);
    const QString requestId = qs("1752512345123456");
    EXPECT_EQ(httpFailure(client->sendNotification(qs("T"), qs("B"), {}, requestId)).statusCode(), 502);
    EXPECT_EQ(runTask(client->sendNotification(qs("T"), qs("B"), {}, requestId)).sent, 1);
    const auto seen = server.requests();
    // Two calls and two requests: the client did not repeat the 502 by itself, and the second
    // request comes from the second call.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, seen[1].body);
    // Equal bodies alone would also pass if the id were absent from both, so its presence is
    // checked separately.
    EXPECT_NE(seen[1].body.find(R"("requestId":"1752512345123456")"), std::string::npos);
}
