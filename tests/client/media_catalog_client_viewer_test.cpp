// The viewer requests on the wire: verb, raw target and raw body of each,
// what their answers become, and the failures some of them swallow.

#include "api/media_catalog_client.h"

#include "api/http/http_error.h"
#include "api/state_error.h"
#include "log_capture.h"
#include "models/announcement.h"
#include "models/media_models.h"
#include "models/media_models_lists.h"
#include "models/profile_models.h"
#include "request_checks.h"
#include "run_task.h"
#include "scripted_server.h"
#include "utils/json_reader.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

using velmora::CatalogClientSettings;
using velmora::JsonError;
using velmora::MediaCatalogClient;
using velmora::StateError;
using velmora::http::HttpErrorKind;
using velmora::http::HttpException;
using velmora::test::discard;
using velmora::test::expectJsonBody;
using velmora::test::RecordedRequest;
using velmora::test::Reply;
using velmora::test::runTask;
using velmora::test::ScriptedServer;
using namespace std::chrono_literals;

namespace {

using ViewerClient = std::shared_ptr<MediaCatalogClient>;

// One answer that every viewer request can read: an item detail, every list
// empty, a profile, an announcement page, and the age policy announced.
const std::string anyAnswer = R"({"id":"i1","type":"MOVIE","title":"T","originalTitle":"T",)"
                              R"("matchStatus":"MATCHED","libraries":[],"items":[],"tiles":[],)"
                              R"("genres":[],"chapters":[],"channels":[],"announcements":[],)"
                              R"("unreadCount":0,"agePolicyVersion":1,"profiles":[],)"
                              R"("profile":{"id":"p9","name":"N","avatarKey":"fox"},"url":null})";

// Builds a client that talks to the scripted server with a fixed token and profile p1. The hook
// does nothing unless a test passes one to count 401 answers. The 20 second receive timeout suits
// tests where the server answers at once; tests that script a stalled answer pass 300ms so that
// they end quickly.
ViewerClient viewerClientFor(
    const ScriptedServer& server, std::function<void()> hook = [] {},
    std::chrono::milliseconds receiveTimeout = 20s)
{
    CatalogClientSettings settings;
    settings.baseUrl = server.baseUrl();
    settings.receiveTimeout = receiveTimeout;
    return MediaCatalogClient::create(
        QStringLiteral("t0k3n"), std::move(hook), QStringLiteral("p1"), settings);
}

// Cuts a target down to the path under which the server's routes are registered:
// "/api/libraries?profileId=p1" gives "/api/libraries". Without a '?', find returns npos and
// substr then keeps the whole string.
std::string rawPath(const std::string& target)
{
    return target.substr(0, target.find('?'));
}

// One row of the wire table: a call to make and the exact request it must produce. The target
// includes the query string. In the rows, {} as the last field means no body, while R"({})" means
// a body holding an empty JSON object; the two must not be swapped.
struct WireCase {
    const char* name;
    std::function<QCoro::Task<void>(ViewerClient)> call;
    std::string method;
    std::string target;
    std::optional<std::string> body; // none: no body at all
};

} // namespace

// Runs each row against a fresh client and checks that it sends exactly one request with the
// expected verb, raw target and body. What the answers turn into is left to the tests below.
TEST(CatalogViewerRequests, WireForm)
{
    // The lambdas are plain functions that return the client's task, not coroutines themselves.
    // Their own copy of the shared pointer is gone once they return, so the client held by the
    // loop is what keeps the object alive until the task has run.
    const std::vector<WireCase> cases = {
        {"summaries", [](ViewerClient c) { return discard(c->getLibrarySummaries()); }, "GET",
            "/api/libraries", {}},
        {"summaries of a profile",
            [](ViewerClient c) { return discard(c->getLibrarySummaries(QStringLiteral("p1"))); }, "GET",
            "/api/libraries?profileId=p1", {}},
        {"library without arguments", [](ViewerClient c) { return discard(c->getLibrary()); }, "GET",
            "/api/library", {}},
        {"library with an empty query",
            [](ViewerClient c) {
                // An empty query is dropped rather than sent as "q=", so sort is the sole
                // parameter left.
                return discard(c->getLibrary({.query = QString(), .sort = QStringLiteral("recent")}));
            },
            "GET", "/api/library?sort=recent", {}},
        {"library with every argument",
            [](ViewerClient c) {
                // Fixes the parameter order and the form encoding of values. The space in "les
                // voisins" becomes '+', so the literal plus of "A+B" has to go out as %2B or it
                // would read as a space; "é" goes out as its two UTF-8 bytes, %C3%A9.
                return discard(c->getLibrary({.type = QStringLiteral("SERIES"),
                    .query = QStringLiteral("les voisins"),
                    .profileId = QStringLiteral("p1"),
                    .libraryId = QStringLiteral("l1"),
                    .sort = QStringLiteral("rating"),
                    .limit = 20,
                    .genre = QStringLiteral("Comédie"),
                    .actor = QStringLiteral("A+B"),
                    .matchStatus = QStringLiteral("unmatched")}));
            },
            "GET",
            "/api/library?type=SERIES&q=les+voisins&profileId=p1&libraryId=l1&sort=rating&limit=20"
            "&genre=Com%C3%A9die&actor=A%2BB&matchStatus=unmatched",
            {}},
        {"grouped, fewest arguments",
            [](ViewerClient c) { return discard(c->getLibraryGrouped(std::nullopt, QStringLiteral("l1"))); },
            "GET", "/api/library?type=MOVIE&groupCollections=true&libraryId=l1", {}},
        {"grouped, every argument",
            [](ViewerClient c) {
                // The arguments run genre, library, profile, sort, but the target lists libraryId,
                // genre, sort, profileId. The type=MOVIE and groupCollections=true pair comes from
                // the method itself, as the row with the fewest arguments shows.
                return discard(c->getLibraryGrouped(QStringLiteral("Drame"), QStringLiteral("l1"),
                    QStringLiteral("p1"), QStringLiteral("recent")));
            },
            "GET",
            "/api/library?type=MOVIE&groupCollections=true&libraryId=l1&genre=Drame&sort=recent&profileId=p1",
            {}},
        {"item", [](ViewerClient c) { return discard(c->getItem(QStringLiteral("i1"))); }, "GET",
            "/api/library/i1", {}},
        {"item of a profile",
            [](ViewerClient c) { return discard(c->getItem(QStringLiteral("i1"), QStringLiteral("p1"))); },
            "GET", "/api/library/i1?profileId=p1", {}},
        {"upcoming preview",
            [](ViewerClient c) {
                // A preview is read from the ordinary item path, with the upcoming id added as a
                // query parameter. The item id still chooses the resource.
                return discard(c->getUpcomingPreview(QStringLiteral("i1"), QStringLiteral("u1")));
            },
            "GET", "/api/library/i1?previewUpcomingId=u1", {}},
        {"upcoming preview of a profile",
            [](ViewerClient c) {
                return discard(
                    c->getUpcomingPreview(QStringLiteral("i1"), QStringLiteral("u1"), QStringLiteral("p1")));
            },
            "GET", "/api/library/i1?profileId=p1&previewUpcomingId=u1", {}},
        {"trailer", [](ViewerClient c) { return discard(c->getTrailerUrl(QStringLiteral("i1"))); }, "GET",
            "/api/library/i1/trailer", {}},
        {"trailer of a profile",
            [](ViewerClient c) {
                return discard(c->getTrailerUrl(QStringLiteral("i1"), QStringLiteral("p1")));
            },
            "GET", "/api/library/i1/trailer?profileId=p1", {}},
        {"genres", [](ViewerClient c) { return discard(c->getGenres()); }, "GET", "/api/genres", {}},
        {"favorites", [](ViewerClient c) { return discard(c->getFavorites(QStringLiteral("p1"))); }, "GET",
            "/api/profiles/p1/favorites", {}},
        {"add favorite",
            [](ViewerClient c) { return c->addFavorite(QStringLiteral("p1"), QStringLiteral("i1")); }, "POST",
            "/api/profiles/p1/favorites", R"({"mediaItemId":"i1"})"},
        {"remove favorite",
            [](ViewerClient c) { return c->removeFavorite(QStringLiteral("p1"), QStringLiteral("i1")); },
            "DELETE", "/api/profiles/p1/favorites?mediaItemId=i1", {}},
        {"add episode favorite",
            [](ViewerClient c) { return c->addEpisodeFavorite(QStringLiteral("p1"), QStringLiteral("e1")); },
            "POST", "/api/profiles/p1/favorites", R"({"episodeId":"e1"})"},
        {"remove episode favorite",
            [](ViewerClient c) {
                return c->removeEpisodeFavorite(QStringLiteral("p1"), QStringLiteral("e1"));
            },
            "DELETE", "/api/profiles/p1/favorites?episodeId=e1", {}},
        {"next up", [](ViewerClient c) { return discard(c->getNextUp(QStringLiteral("p1"))); }, "GET",
            "/api/profiles/p1/next-up", {}},
        {"continue watching",
            [](ViewerClient c) { return discard(c->getContinueWatching(QStringLiteral("p1"))); }, "GET",
            "/api/profiles/p1/continue-watching", {}},
        {"remove progress of an item",
            [](ViewerClient c) {
                // The episode id comes before the item id here, the reverse of reportProgress
                // below. Both accept a QString, so swapped arguments compile and would show up
                // only in the parameter name that is sent.
                return c->removeFromContinueWatching(
                    QStringLiteral("p1"), std::nullopt, QStringLiteral("i1"));
            },
            "DELETE", "/api/profiles/p1/progress?mediaItemId=i1", {}},
        {"remove progress of an episode",
            [](ViewerClient c) {
                return c->removeFromContinueWatching(QStringLiteral("p1"), QStringLiteral("e1"));
            },
            "DELETE", "/api/profiles/p1/progress?episodeId=e1", {}},
        {"remove progress, both ids",
            [](ViewerClient c) {
                // With both ids neither one wins: both are sent, mediaItemId first, although the
                // episode is the earlier argument.
                return c->removeFromContinueWatching(
                    QStringLiteral("p1"), QStringLiteral("e1"), QStringLiteral("i1"));
            },
            "DELETE", "/api/profiles/p1/progress?mediaItemId=i1&episodeId=e1", {}},
        {"progress of a film",
            [](ViewerClient c) {
                // Here the item id precedes the episode id. The id that is absent leaves no key in
                // the body, not even a null one.
                return c->reportProgress(QStringLiteral("p1"), QStringLiteral("i1"), std::nullopt, 125, 5400);
            },
            "POST", "/api/profiles/p1/progress",
            R"({"mediaItemId":"i1","positionSeconds":125,"durationSeconds":5400})"},
        {"progress of an episode, duration unknown",
            [](ViewerClient c) {
                // Position 0 is a real value and is sent, while an omitted duration leaves its key
                // out. A check that treated zero as absent would break this row.
                return c->reportProgress(QStringLiteral("p1"), std::nullopt, QStringLiteral("e1"), 0);
            },
            "POST", "/api/profiles/p1/progress", R"({"episodeId":"e1","positionSeconds":0})"},
        {"chapters of an episode",
            [](ViewerClient c) {
                // When both ids are given the episode decides the path and the item id is not sent
                // at all. The item is used when there is no episode, as in the next row.
                return discard(c->getPlaybackChapters(QStringLiteral("e1"), QStringLiteral("i1")));
            },
            "GET", "/api/chapters/episode/e1", {}},
        {"chapters of a film",
            [](ViewerClient c) {
                return discard(c->getPlaybackChapters(std::nullopt, QStringLiteral("i1")));
            },
            "GET", "/api/chapters/movie/i1", {}},
        {"tv guide", [](ViewerClient c) { return discard(c->getTvGuide()); }, "GET", "/api/tv/guide", {}},
        {"upcoming", [](ViewerClient c) { return discard(c->getUpcoming()); }, "GET", "/api/upcoming", {}},
        {"announcements", [](ViewerClient c) { return discard(c->getAnnouncements()); }, "GET",
            "/api/announcements?offset=0", {}},
        {"announcements further on", [](ViewerClient c) { return discard(c->getAnnouncements(40)); }, "GET",
            "/api/announcements?offset=40", {}},
        {"read announcement", [](ViewerClient c) { return c->readAnnouncement(QStringLiteral("a1")); },
            "POST", "/api/announcements/a1/read", {}},
        {"report without comment",
            [](ViewerClient c) {
                // An empty comment leaves the "comment" key out of the body instead of sending an
                // empty text.
                return c->reportItem(
                    QStringLiteral("i1"), QStringLiteral("p1"), QStringLiteral("AUDIO_ISSUE"), QString());
            },
            "POST", "/api/items/i1/report", R"({"profileId":"p1","reason":"AUDIO_ISSUE"})"},
        {"report with comment",
            [](ViewerClient c) {
                return c->reportItem(QStringLiteral("i1"), QStringLiteral("p1"), QStringLiteral("OTHER"),
                    QStringLiteral("Pas de son"));
            },
            "POST", "/api/items/i1/report", R"({"profileId":"p1","reason":"OTHER","comment":"Pas de son"})"},
        {"profiles", [](ViewerClient c) { return discard(c->getProfiles()); }, "GET", "/api/profiles", {}},
        {"create profile without age settings",
            [](ViewerClient c) {
                // The last argument decides whether the age settings are sent. With false, the
                // limit 12, the unrated flag and the hidden library l1 are all dropped, and the
                // body holds just the name and the avatar.
                return discard(c->createProfile(
                    QStringLiteral("Léa"), QStringLiteral("fox"), false, 12, {QStringLiteral("l1")}, false));
            },
            "POST", "/api/profiles", R"({"name":"Léa","avatarKey":"fox"})"},
        {"create profile with age settings",
            [](ViewerClient c) {
                // With the flag set, all three settings are sent together, including
                // allowUnratedContent when it is false. This path needs a client that has already
                // seen the age policy, otherwise the call throws before sending.
                return discard(c->createProfile(QStringLiteral("Léa"), QStringLiteral("fox"), false, 12,
                    {QStringLiteral("l1"), QStringLiteral("l2")}, true));
            },
            "POST", "/api/profiles",
            R"({"name":"Léa","avatarKey":"fox","maxContentAge":12,"allowUnratedContent":false,)"
            R"("restrictedLibraryIds":["l1","l2"]})"},
        {"create profile without age limit",
            [](ViewerClient c) {
                // With the flag set, having no limit is stated as an explicit null and having no
                // hidden libraries as an empty list. Neither key may be left out, unlike in the
                // row where the flag is false.
                return discard(c->createProfile(
                    QStringLiteral("Léa"), QStringLiteral("fox"), true, std::nullopt, {}, true));
            },
            "POST", "/api/profiles",
            R"({"name":"Léa","avatarKey":"fox","maxContentAge":null,"allowUnratedContent":true,)"
            R"("restrictedLibraryIds":[]})"},
        {"update hidden libraries only",
            [](ViewerClient c) {
                // An update sends the fields that were set and leaves out the others, so hidden
                // libraries can change without the age flag. Creating a profile differs: there the
                // same list depends on the flag.
                return c->updateProfile(
                    QStringLiteral("p1"), {.restrictedLibraryIds = QStringList{QStringLiteral("l1")}});
            },
            "PATCH", "/api/profiles/p1", R"({"restrictedLibraryIds":["l1"]})"},
        {"update ages without the age flag",
            [](ViewerClient c) {
                // Without updateAgePolicy both age values are ignored, yet the PATCH still goes
                // out with an empty object. With the flag alone, as in the next row, the absent
                // limit is sent as null and the unset allowUnratedContent stays out.
                return c->updateProfile(
                    QStringLiteral("p1"), {.maxContentAge = 12, .allowUnratedContent = false});
            },
            "PATCH", "/api/profiles/p1", R"({})"},
        {"update ages, no limit",
            [](ViewerClient c) { return c->updateProfile(QStringLiteral("p1"), {.updateAgePolicy = true}); },
            "PATCH", "/api/profiles/p1", R"({"maxContentAge":null})"},
        {"update languages without their flags",
            [](ViewerClient c) {
                // The name is sent because it is set, but the languages also need their own update
                // flags. Without these flags their values are dropped silently.
                return c->updateProfile(QStringLiteral("p1"),
                    {.name = QStringLiteral("Léo"),
                        .preferredAudioLanguage = QStringLiteral("fr"),
                        .preferredSubtitleLanguage = QStringLiteral("en")});
            },
            "PATCH", "/api/profiles/p1", R"({"name":"Léo"})"},
        {"update every key",
            [](ViewerClient c) {
                // Shows the difference between unset and empty. The hidden library list is present
                // but empty, so it is sent as []. The subtitle language has its flag but no value,
                // so it is sent as null.
                return c->updateProfile(QStringLiteral("p1"),
                    {.name = QStringLiteral("Léo"),
                        .avatarKey = QStringLiteral("image:https://img/x.jpg"),
                        .restrictedLibraryIds = QStringList{},
                        .maxContentAge = 16,
                        .allowUnratedContent = false,
                        .updateAgePolicy = true,
                        .preferredAudioLanguage = QStringLiteral("fr"),
                        .updatePreferredAudioLanguage = true,
                        .updatePreferredSubtitleLanguage = true});
            },
            "PATCH", "/api/profiles/p1",
            R"({"name":"Léo","avatarKey":"image:https://img/x.jpg","restrictedLibraryIds":[],"maxContentAge":16,)"
            R"("allowUnratedContent":false,"preferredAudioLanguage":"fr","preferredSubtitleLanguage":null})"},
        {"delete profile", [](ViewerClient c) { return c->deleteProfile(QStringLiteral("p1")); }, "DELETE",
            "/api/profiles/p1", {}},
        {"library options", [](ViewerClient c) { return discard(c->getProfileLibraryOptions()); }, "POST",
            "/api/profiles/library-options", R"({})"},
    };

    // One server serves all rows. Registering a verb and path again replaces the earlier reply, so
    // each row can set its own route without resetting the server.
    ScriptedServer server;
    server.on("GET", "/api/profiles", Reply::json(200, anyAnswer));
    for (const WireCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new client per row keeps what one client has learned, such as the age policy, from
        // leaking into the next row.
        const ViewerClient client = viewerClientFor(server);
        runTask(client->getProfiles()); // announces the age policy to this client
        // Drops the profile request made just above. Without this the count below would be 2 and
        // sent[0] would be the wrong request.
        server.clearRequests();
        server.on(row.method, rawPath(row.target), Reply::json(200, anyAnswer));

        EXPECT_NO_THROW(runTask(row.call(client)));

        const std::vector<RecordedRequest> sent = server.requests();
        // ASSERT rather than EXPECT, because the next lines index sent[0]. A failure here leaves
        // the whole test, so the rows after it do not run.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, row.method);
        // Compared as raw text, so a change in parameter order or in escaping fails even when a
        // server would read both forms alike.
        EXPECT_EQ(sent[0].target, row.target);
        expectJsonBody(sent[0], row.body);
    }
}

// Checks what the successful answers are turned into. The client has not read any profile list, so
// the profile created here must leave the age settings out.
TEST(CatalogViewerRequests, AnswersBecomeResults)
{
    ScriptedServer server;
    const ViewerClient client = viewerClientFor(server);

    server.on(
        "GET", "/api/genres", Reply::json(200, R"({"genres":[{"name":"Drame","id":3},{"name":"Comédie"}]})"));
    // Each genre object is reduced to its name, in the order of the answer. The id beside "Drame"
    // is ignored, and its absence beside "Comédie" does no harm.
    EXPECT_EQ(
        runTask(client->getGenres()), (QStringList{QStringLiteral("Drame"), QStringLiteral("Comédie")}));

    server.on("GET", "/api/tv/guide",
        Reply::json(
            200, R"({"channels":[{"name":"Arte","sourceType":"HLS","number":7,"extra":{"b":1,"a":[]}}]})"));
    const QList<nlohmann::ordered_json> channels = runTask(client->getTvGuide());
    ASSERT_EQ(channels.size(), 1);
    // The channel must come back with its keys in the order the server sent them, "b" before "a"
    // inside "extra". With plain nlohmann::json, which sorts keys, the dump would differ.
    EXPECT_EQ(channels[0].dump(), R"({"name":"Arte","sourceType":"HLS","number":7,"extra":{"b":1,"a":[]}})");

    server.on("GET", "/api/libraries",
        Reply::json(
            200, R"({"libraries":[{"id":"l1","name":"Films","movieCount":4},{"id":"l2","name":"Séries"}]})"));
    const QList<velmora::LibrarySummary> libraries = runTask(client->getLibrarySummaries());
    // The second library has no movieCount and must still be read, so a missing count may not fail
    // the list.
    ASSERT_EQ(libraries.size(), 2);
    EXPECT_EQ(libraries[0].movieCount, 4);
    EXPECT_EQ(libraries[1].name, QStringLiteral("Séries"));

    server.on("POST", "/api/profiles",
        Reply::json(201, R"({"profile":{"id":"p7","name":"Léa","avatarKey":"fox","maxContentAge":12}})"));
    // The result is read from the "profile" object of the answer, not from the arguments. No limit
    // was passed in, yet maxContentAge is 12 because the server said so. A 201 counts as success
    // just as a 200 does.
    const velmora::Profile created = runTask(
        client->createProfile(QStringLiteral("Léa"), QStringLiteral("fox"), true, std::nullopt, {}, false));
    EXPECT_EQ(created.id, QStringLiteral("p7"));
    EXPECT_EQ(created.maxContentAge, 12);

    server.on("GET", "/api/announcements",
        Reply::json(200, R"({"announcements":[],"unreadCount":3,"nextOffset":20})"));
    // The route has no query string, but the request carries "?offset=0"; the server matches on
    // the path alone.
    const velmora::AnnouncementPage page = runTask(client->getAnnouncements());
    EXPECT_EQ(page.unreadCount, 3);
    EXPECT_EQ(page.nextOffset, 20);
}

// Sets out which malformed lists are errors and which are tolerated. JsonError is how a badly
// shaped answer reaches the caller, even though the HTTP exchange itself succeeded.
TEST(CatalogViewerRequests, ListShapes)
{
    ScriptedServer server;
    const ViewerClient client = viewerClientFor(server);

    // A missing list fails, except the TV guide's, which reads as empty.
    server.on("GET", "/api/library", Reply::json(200, R"({"total":0})"));
    // A try block instead of EXPECT_THROW, because the kind of the error is checked as well. A
    // missing "items" counts as a wrong type. ADD_FAILURE covers the case where nothing is thrown.
    try {
        runTask(client->getLibrary());
        ADD_FAILURE() << "a library answer without items was accepted";
    } catch (const JsonError& e) {
        EXPECT_EQ(e.kind(), JsonError::Kind::Type);
    }
    server.on("GET", "/api/tv/guide", Reply::json(200, R"({})"));
    EXPECT_TRUE(runTask(client->getTvGuide()).isEmpty());

    server.on("GET", "/api/tv/guide", Reply::json(200, R"({"channels":[{"name":"Arte"},"France 2"]})"));
    // The guide tolerates a missing list but not a bad element: "France 2" is a text where an
    // object is needed, and the valid "Arte" before it is not returned on its own.
    EXPECT_THROW(runTask(client->getTvGuide()), JsonError);

    // One bad element fails the whole list.
    server.on("GET", "/api/profiles/p1/next-up",
        Reply::json(200,
            R"({"items":[{"id":"s1","episodeId":"e1","title":"T","seasonNumber":1,)"
            R"("episodeNumber":2},{"id":"s2","episodeId":"e2","title":"T","seasonNumber":1}]})"));
    // The second entry lacks episodeNumber. The complete first entry must not come back as a
    // shortened list.
    EXPECT_THROW(runTask(client->getNextUp(QStringLiteral("p1"))), JsonError);

    server.on("GET", "/api/genres", Reply::json(200, R"({"genres":[{"name":7}]})"));
    EXPECT_THROW(runTask(client->getGenres()), JsonError);
}

// These calls do not hide failures: the status and the parsed body travel in the exception, and a
// 401 also runs the hook given to the client.
TEST(CatalogViewerRequests, FailuresReachTheCallerUnchanged)
{
    ScriptedServer server;
    // The hook captures this counter by reference. It is declared before the client so that it
    // outlives it.
    int unauthorized = 0;
    const ViewerClient client = viewerClientFor(server, [&unauthorized] { ++unauthorized; });

    server.on("GET", "/api/library/i1", Reply::json(500, R"({"error":"boom"})"));
    try {
        runTask(client->getItem(QStringLiteral("i1")));
        ADD_FAILURE() << "a 500 answer was accepted";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::badResponse);
        EXPECT_EQ(e.statusCode(), 500);
        EXPECT_TRUE(e.body().isJsonObject());
    }

    server.on("DELETE", "/api/profiles/p1", Reply::json(401, R"({})"));
    try {
        runTask(client->deleteProfile(QStringLiteral("p1")));
        ADD_FAILURE() << "a 401 answer was accepted";
    } catch (const HttpException& e) {
        EXPECT_EQ(e.statusCode(), 401);
    }
    // The count is 1 after two failures: the 500 did not run the hook, and the 401 ran it once
    // although the exception was thrown too.
    EXPECT_EQ(unauthorized, 1);
}

// Chapters are optional for playback, so every failure tried here becomes an empty list plus one
// log line instead of an exception.
TEST(CatalogViewerRequests, ChaptersNeverFail)
{
    ScriptedServer server;
    // The short timeout keeps the stalled reply below from holding the test for the default 20
    // seconds.
    const ViewerClient client = viewerClientFor(
        server, [] {}, 300ms);

    // Without any id nothing is asked.
    EXPECT_TRUE(runTask(client->getPlaybackChapters(std::nullopt, std::nullopt)).isEmpty());
    EXPECT_EQ(server.requestCount(), 0u);

    {
        // The capture lives in its own block, so it covers this one request and the failure cases
        // below start with captures of their own.
        velmora::test::LogCapture debug;
        server.on("GET", "/api/chapters/episode/e1",
            Reply::json(
                200, R"({"chapters":[{"title":" Intro ","startMs":0,"endMs":90500.7,"type":"intro"},{}]})"));
        const QList<velmora::PlaybackChapter> chapters =
            runTask(client->getPlaybackChapters(QStringLiteral("e1"), QStringLiteral("i1")));
        // An empty chapter object is kept and not skipped, so there are two results. The title "
        // Intro " is trimmed, 90500.7 ms is cut to 90500 (rounding would give 90501), and the
        // chapter without a title gets the default "Chapitre".
        ASSERT_EQ(chapters.size(), 2);
        EXPECT_EQ(chapters[0].title, QStringLiteral("Intro"));
        EXPECT_EQ(chapters[0].endMs, 90500);
        EXPECT_EQ(chapters[1].title, QStringLiteral("Chapitre"));
        EXPECT_TRUE(debug.lines.contains(QStringLiteral("[chapters] GET /api/chapters/episode/e1 -> 2")))
            << debug.lines.join(QLatin1Char('\n')).toStdString();
    }

    server.on("GET", "/api/chapters/movie/empty", Reply::json(200, R"({})"));
    // A missing chapter list is read as empty. A list of the wrong type, tried below, is treated
    // as a failure and logged.
    EXPECT_TRUE(runTask(client->getPlaybackChapters(std::nullopt, QStringLiteral("empty"))).isEmpty());

    // The cases cover each stage at which a request can fail: the status, the transport, the
    // parsing and the shape of the data. All must end in the same way for the caller.
    const std::vector<std::pair<const char*, Reply>> failures = {
        {"not found", Reply::json(404, R"({"error":"none"})")},
        {"server error", Reply::html(500, "<h1>oops</h1>")},
        {"no answer in time", Reply::stall()},
        {"connection closed", Reply::closeConnection()},
        {"not JSON", Reply::text(200, "chapters")},
        {"chapters not a list", Reply::json(200, R"({"chapters":"intro"})")},
        {"chapter of another kind", Reply::json(200, R"({"chapters":[{"title":3}]})")},
    };
    for (const auto& [name, reply] : failures) {
        SCOPED_TRACE(name);
        velmora::test::LogCapture debug;
        server.on("GET", "/api/chapters/movie/i1", reply);
        EXPECT_TRUE(runTask(client->getPlaybackChapters(std::nullopt, QStringLiteral("i1"))).isEmpty());
        // Exactly one line per failure. This is an ASSERT because the checks below read lines[0].
        ASSERT_EQ(debug.lines.size(), 1) << debug.lines.join(QLatin1Char('\n')).toStdString();
        // Only the start of the line is fixed, since the rest depends on the cause. The path stays
        // in the line so that the failed request can be recognised.
        EXPECT_TRUE(
            debug.lines[0].startsWith(QStringLiteral("[chapters] GET /api/chapters/movie/i1 échec: ")))
            << debug.lines[0].toStdString();
        // The error text is built from a request that carries the token, so this checks that the
        // token does not end up in the log.
        EXPECT_FALSE(debug.lines[0].contains(QStringLiteral("t0k3n")));
    }
}

TEST(CatalogViewerRequests, TrailerIsAWatchPageOrNone)
{
    ScriptedServer server;
    int unauthorized = 0;
    const ViewerClient client = viewerClientFor(
        server, [&unauthorized] { ++unauthorized; }, 300ms);
    const QString watch = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");

    server.on("GET", "/api/library/i1/trailer",
        Reply::json(200, R"({"url":"https://www.youtube.com/watch?v=dQw4w9WgXcQ"})"));
    EXPECT_EQ(runTask(client->getTrailerUrl(QStringLiteral("i1"))), watch);

    const std::vector<std::pair<const char*, Reply>> none = {
        {"another site", Reply::json(200, R"({"url":"https://vimeo.com/watch?v=1"})")},
        {"plain http", Reply::json(200, R"({"url":"http://www.youtube.com/watch?v=1"})")},
        {"host without www", Reply::json(200, R"({"url":"https://youtube.com/watch?v=1"})")},
        {"embed page", Reply::json(200, R"({"url":"https://www.youtube.com/embed/1"})")},
        {"look-alike host", Reply::json(200, R"({"url":"https://www.youtube.com.evil.fr/watch?v=1"})")},
        {"not a text", Reply::json(200, R"({"url":42})")},
        {"null", Reply::json(200, R"({"url":null})")},
        {"missing", Reply::json(200, R"({})")},
        {"a list", Reply::json(200, R"(["https://www.youtube.com/watch?v=1"])")},
        {"not JSON", Reply::html(200, "<html></html>")},
        {"not found", Reply::json(404, R"({"error":"no trailer"})")},
        {"no answer in time", Reply::stall()},
        {"unauthorized", Reply::json(401, R"({})")},
    };
    for (const auto& [name, reply] : none) {
        SCOPED_TRACE(name);
        server.on("GET", "/api/library/i1/trailer", reply);
        // No row may throw: a rejected link and a failed request look the same to the caller.
        EXPECT_EQ(runTask(client->getTrailerUrl(QStringLiteral("i1"))), std::nullopt);
    }
    // Swallowed, but the session still ends on a 401.
    EXPECT_EQ(unauthorized, 1);
}

// The client remembers whether the server announced age policy version 1 and takes that anew from
// each profile list it reads. Create and update consult it before sending age settings, so the
// order of the steps in this test matters.
TEST(CatalogViewerRequests, AgePolicyComesFromEveryProfileList)
{
    ScriptedServer server;
    const ViewerClient client = viewerClientFor(server);
    // Runs a call that must fail on the client's side. It checks the type and the exact text of
    // the error, so rewording the message in the client means changing it here too. The task
    // cannot be copied, hence the move.
    const auto refused = [&server](QCoro::Task<void> call) {
        // The count is compared with its own earlier value because this server has already
        // received other requests by the time of the later calls.
        const std::size_t before = server.requestCount();
        try {
            runTask(std::move(call));
            ADD_FAILURE() << "age settings were accepted";
        } catch (const StateError& e) {
            EXPECT_EQ(
                e.message(), QStringLiteral("Le serveur doit être mis à jour avant de régler les âges."));
        }
        EXPECT_EQ(server.requestCount(), before) << "a refused call reached the server";
    };
    const auto createWithAges = [](ViewerClient c) {
        return discard(c->createProfile(QStringLiteral("Léa"), QStringLiteral("fox"), true, 12, {}, true));
    };
    const auto updateAges = [](ViewerClient c) {
        return c->updateProfile(QStringLiteral("p1"), {.maxContentAge = 12, .updateAgePolicy = true});
    };
    server.on("POST", "/api/profiles",
        Reply::json(201, R"({"profile":{"id":"p2","name":"Léa","avatarKey":"fox"}})"));
    // A 204 without a body is enough for an update, which returns nothing to its caller.
    server.on("PATCH", "/api/profiles/p1", Reply::empty(204));

    // A new client has not seen the policy: age settings are refused, the rest goes.
    EXPECT_FALSE(client->agePolicySupported());
    refused(createWithAges(client));
    refused(updateAges(client));
    // An update that touches no age setting goes through even while the policy is unknown.
    EXPECT_NO_THROW(runTask(client->updateProfile(QStringLiteral("p1"), {.name = QStringLiteral("Léo")})));

    // Serves one answer, reads it through getProfiles and returns the resulting state, so each
    // check below looks at the effect of that single answer on the same client.
    const auto profilesWith = [&](const std::string& answer) {
        server.on("GET", "/api/profiles", Reply::json(200, answer));
        runTask(client->getProfiles());
        return client->agePolicySupported();
    };
    EXPECT_TRUE(profilesWith(R"({"agePolicyVersion":1,"profiles":[]})"));
    EXPECT_NO_THROW(runTask(createWithAges(client)));
    EXPECT_NO_THROW(runTask(updateAges(client)));

    // The version must equal 1, not merely reach it: 2 also withdraws the support that the
    // previous answer had given.
    EXPECT_FALSE(profilesWith(R"({"agePolicyVersion":2,"profiles":[]})"));
    refused(createWithAges(client));
    // 1.0 is accepted because the number equals 1, whereas the text "1" on the next line is not.
    EXPECT_TRUE(profilesWith(R"({"agePolicyVersion":1.0,"profiles":[]})"));
    EXPECT_FALSE(profilesWith(R"({"agePolicyVersion":"1","profiles":[]})"));
    // Turns support on again so that the next line proves something: a list without a version must
    // clear it, not leave it as it was.
    EXPECT_TRUE(profilesWith(R"({"agePolicyVersion":1,"profiles":[]})"));
    EXPECT_FALSE(profilesWith(R"({"profiles":[]})"));
    refused(updateAges(client));

    // A version beyond 64 bits is a present value that is not 1: the list still reads.
    for (const char* version : {"9223372036854775808", "18446744073709551615", "1e300"}) {
        // The versions are spliced in without quotes and so are JSON numbers. The first is 2^63,
        // one more than a signed 64-bit integer holds; the second is 2^64-1, which would turn into
        // -1 if forced into one; 1e300 fits no 64-bit integer. None may throw or pass for 1.
        server.on("GET", "/api/profiles",
            Reply::json(200,
                std::string(R"({"agePolicyVersion":)") + version +
                    R"(,"profiles":[{"id":"p1","name":"Léa","avatarKey":"fox"}]})"));
        const QList<velmora::Profile> profiles = runTask(client->getProfiles());
        ASSERT_EQ(profiles.size(), 1) << version;
        EXPECT_EQ(profiles[0].id, QStringLiteral("p1"));
        EXPECT_FALSE(client->agePolicySupported()) << version;
    }

    // Set before the list is read: a bad list still announces the policy.
    server.on("GET", "/api/profiles", Reply::json(200, R"({"agePolicyVersion":1,"profiles":[{"id":"p1"}]})"));
    // The profile has no name or avatar, so the list is rejected. Support was off after the loop
    // above, so finding it on afterwards shows that this very answer set it.
    EXPECT_THROW(runTask(client->getProfiles()), JsonError);
    EXPECT_TRUE(client->agePolicySupported());

    // A failed request leaves it as it was.
    server.on("GET", "/api/profiles", Reply::json(503, R"({})"));
    // Support is on before this request, and a 503 carries no profile list to learn from, so it
    // has to stay on.
    EXPECT_THROW(runTask(client->getProfiles()), HttpException);
    EXPECT_TRUE(client->agePolicySupported());

    // Each client learns it for itself.
    EXPECT_FALSE(viewerClientFor(server)->agePolicySupported());
}

// Checks that an id placed in a path stays a single segment whatever characters it holds, and that
// ids which cannot do so are stopped before a request is made.
TEST(CatalogViewerRequests, IdsAreOnePathSegment)
{
    ScriptedServer server;
    const ViewerClient client = viewerClientFor(server);
    const QString odd = QStringLiteral("a/b?c#d é");
    // The slash, '?' and '#' would otherwise split the path, start the query or cut the target
    // short. A space in a path becomes %20, not the '+' used in query values, and "é" becomes
    // %C3%A9.
    const std::string encoded = "a%2Fb%3Fc%23d%20%C3%A9";

    // Like WireCase, but the call takes the id under test, and the expected path marks its place
    // with "@".
    struct Case {
        const char* name;
        std::function<QCoro::Task<void>(ViewerClient, QString)> call;
        std::string method;
        std::string path; // with "@" for the id
    };
    const std::vector<Case> cases = {
        {"item", [](ViewerClient c, QString id) { return discard(c->getItem(id)); }, "GET", "/api/library/@"},
        {"preview",
            [](ViewerClient c, QString id) {
                return discard(c->getUpcomingPreview(id, QStringLiteral("u1")));
            },
            "GET", "/api/library/@"},
        {"trailer", [](ViewerClient c, QString id) { return discard(c->getTrailerUrl(id)); }, "GET",
            "/api/library/@/trailer"},
        {"favorites", [](ViewerClient c, QString id) { return discard(c->getFavorites(id)); }, "GET",
            "/api/profiles/@/favorites"},
        {"add favorite", [](ViewerClient c, QString id) { return c->addFavorite(id, QStringLiteral("i1")); },
            "POST", "/api/profiles/@/favorites"},
        {"progress",
            [](ViewerClient c, QString id) { return c->reportProgress(id, std::nullopt, std::nullopt, 1); },
            "POST", "/api/profiles/@/progress"},
        {"chapters",
            [](ViewerClient c, QString id) { return discard(c->getPlaybackChapters(id, std::nullopt)); },
            "GET", "/api/chapters/episode/@"},
        {"read announcement", [](ViewerClient c, QString id) { return c->readAnnouncement(id); }, "POST",
            "/api/announcements/@/read"},
        {"report",
            [](ViewerClient c, QString id) {
                return c->reportItem(id, QStringLiteral("p1"), QStringLiteral("OTHER"), {});
            },
            "POST", "/api/items/@/report"},
        {"update profile", [](ViewerClient c, QString id) { return c->updateProfile(id, {}); }, "PATCH",
            "/api/profiles/@"},
        {"delete profile", [](ViewerClient c, QString id) { return c->deleteProfile(id); }, "DELETE",
            "/api/profiles/@"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Replaces the marker with the encoded id: "/api/library/@/trailer" becomes
        // "/api/library/", the encoded text, then "/trailer". Every row needs exactly one "@".
        const std::string path =
            row.path.substr(0, row.path.find('@')) + encoded + row.path.substr(row.path.find('@') + 1);
        server.clearRequests();
        server.on(row.method, path, Reply::json(200, anyAnswer));
        EXPECT_NO_THROW(runTask(row.call(client, odd)));
        const std::vector<RecordedRequest> sent = server.requests();
        ASSERT_EQ(sent.size(), 1u);
        // Compares the path and not the whole target, because the preview row also sends a query
        // string.
        EXPECT_EQ(sent[0].path, path);

        // Ids that would name another resource are refused before sending;
        // chapters and trailer turn the refusal into their empty answer.
        for (const QString& unusable : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
            // Percent-encoding does not help with these ids: an empty one leaves no segment at
            // all, and dots need no escaping, so "/api/profiles/.." would resolve to "/api/".
            server.clearRequests();
            // The row names choose the expectation here, so renaming "chapters" or "trailer" in
            // the table changes what is checked. They are wrapped in std::string because comparing
            // two const char pointers would compare addresses.
            if (std::string(row.name) == "chapters" || std::string(row.name) == "trailer")
                EXPECT_NO_THROW(runTask(row.call(client, unusable)));
            else
                EXPECT_THROW(runTask(row.call(client, unusable)), std::invalid_argument);
            // Checked for both outcomes: for chapters and trailer, which do not throw, this is
            // what shows that the id was refused and not sent.
            EXPECT_EQ(server.requestCount(), 0u);
        }
    }
}
