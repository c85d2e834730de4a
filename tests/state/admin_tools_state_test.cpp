// The administrator's tools against a scripted catalog server: the identify
// lookups and their candidate, the editor's partial update, and what the
// actions button reports after a refresh.
#include "memory_key_store.h"
#include "run_task.h"
#include "screens/catalog/admin_tools.h"
#include "scripted_server.h"
#include "snack_bars.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "wait_until.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace velmora;

// A condition that must come true soon; a gtest failure otherwise.
using test::RecordedRequest;
using test::Reply;

namespace {

// The id goes in without quotes, so the JSON holds a number, while the title goes between quotes
// as it is and must not contain a quote or a backslash itself. The year is fixed at 2011, which is
// where the "(2011)" in the expected candidate heading comes from.
std::string candidateJson(const std::string& id, const std::string& title)
{
    return R"({"result":{"tmdbId":)" + id + R"(,"title":")" + title +
        R"(","year":2011,"posterUrl":null,"overview":"Des familles."}})";
}

// Each test gets its own server, key store and container, with the token already loaded when the
// test body starts. A test then scripts the routes it needs, builds a state object, sets its
// properties, calls start() with the container and waits on the state's flags while the event loop
// runs. Registering a route a second time has to take over from the first, as the refresh and lock
// tests rely on it.
class AdminTools : public ::testing::Test {
protected:
    // The order matters: the addresses and the key store are overridden before the first provider
    // is read, and the token is in the store before the provider that reads it runs. Running that
    // future to its end here keeps the token's loading out of the tests' own timings.
    AdminTools()
    {
        // The second address is a loopback port that the scripted server does not listen on, so
        // what is sent there does not show up among the recorded requests.
        overrideServerAddresses(container, server.baseUrl(), QStringLiteral("http://127.0.0.1:9"));
        overrideKeyStore(container, store);
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        test::runTask(container.future(authTokenProvider));
        // A default answer for the item's detail, there for the whole fixture. The refresh test
        // replaces it, and the test of the late save counts how often it is asked for.
        server.on("GET", "/api/library/i1",
            Reply::json(200,
                R"({"id":"i1","type":"MOVIE","title":"Dune","originalTitle":"Dune","matchStatus":"MATCHED","genres":[]})"));
    }

    // Returns copies, in the order of the server's own list, so a result stays usable after
    // clearRequests(). Method and path must match exactly; the query is not looked at, so lookups
    // with different ids are counted together.
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : server.requests()) {
            if (request.method == method && request.path == path)
                found.push_back(request);
        }
        return found;
    }

    // Members are destroyed in reverse order, so the container goes first, while the server it was
    // pointed at and the store still exist.
    test::ScriptedServer server;
    // Shared with the container's override: the constructor puts the token in after handing the
    // store over, and the provider must still find it.
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
};

TEST_F(AdminTools, IdentifyCandidateLifecycle)
{
    // With no file path, the folder path is what the dialog shows as the item's path.
    server.on("GET", "/api/items/i1/path",
        Reply::json(200, R"({"filePath":null,"folderPath":"/media/Films/Dune"})"));
    // One route serves all the lookups of this test: the id in the query chooses between the found
    // item, 1399, and a 404, which is what the lookup of 7 gets further down.
    server.on("GET", "/api/items/i1/identify", [](const RecordedRequest& request) {
        const QString id = QUrlQuery(QString::fromStdString(request.query)).queryItemValue("tmdbId");
        if (id == "1399")
            return Reply::json(200, candidateJson("1399", "Game of Thrones"));
        return Reply::json(404, R"({"error":"not found"})");
    });
    IdentifyDialogState state;
    state.setItemId(QStringLiteral("i1"));
    state.setTitle(QStringLiteral("Dune"));
    // The path is asked for from here and arrives later through the event loop, hence the wait
    // below. The heading needs no answer and can be checked at once.
    state.start(container);
    EXPECT_EQ(state.heading(), QStringLiteral("Identifier \"Dune\""));
    WAIT_UNTIL(state.itemPath() == QStringLiteral("/media/Films/Dune"));

    // Spaces around the id are dropped; the numeric id clears nothing yet shown.
    state.lookup(QStringLiteral("  1399 "));
    // The flag is already up when lookup() returns. Without that, the wait on the next line could
    // pass before the search had begun.
    EXPECT_TRUE(state.searching());
    WAIT_UNTIL(!state.searching());
    ASSERT_TRUE(state.hasCandidate());
    EXPECT_EQ(state.candidate()->tmdbId, 1399);
    EXPECT_EQ(state.candidateHeading(), QStringLiteral("Game of Thrones (2011)"));
    // The query shows that the trimmed text was sent: "  1399 " became 1399, with no encoded
    // spaces.
    EXPECT_EQ(requestsTo("GET", "/api/items/i1/identify").at(0).query, "tmdbId=1399");

    // Not a number: the error, no request, the earlier candidate kept.
    const std::size_t before = server.requestCount();
    // Both the empty text and the letters fail the number check, which runs before the state is
    // touched: the candidate for 1399 stays and no search starts.
    for (const QString& text : {QStringLiteral(""), QStringLiteral("abc")}) {
        state.lookup(text);
        EXPECT_EQ(state.errorText(), QStringLiteral("Identifiant invalide (nombre attendu)"));
        EXPECT_TRUE(state.hasCandidate());
        EXPECT_FALSE(state.searching());
    }
    EXPECT_EQ(server.requestCount(), before);

    // A number clears the candidate and the error at once; a failure says so.
    state.lookup(QStringLiteral("7"));
    // Checked before the event loop runs again, so the clearing has to happen inside lookup()
    // itself and not when the answer comes. Otherwise the old item would stay on show while
    // another id is being searched.
    EXPECT_FALSE(state.hasCandidate());
    EXPECT_TRUE(state.errorText().isEmpty());
    WAIT_UNTIL(!state.searching());
    EXPECT_FALSE(state.hasCandidate());
    // The 404 ends the search with a message and leaves the candidate empty; the one for 1399 does
    // not come back.
    EXPECT_EQ(state.errorText(), QStringLiteral("Aucune fiche trouvée avec cet identifiant."));
}

TEST_F(AdminTools, IdentifyPathFailureShowsNothing)
{
    // A failing path request is not reported to the user: the path just stays empty.
    server.on("GET", "/api/items/i1/path", Reply::json(500, R"({"error":"boom"})"));
    IdentifyDialogState state;
    state.setItemId(QStringLiteral("i1"));
    state.start(container);
    WAIT_UNTIL(!requestsTo("GET", "/api/items/i1/path").empty());
    // The request being recorded does not mean that its answer has been handled. Nothing visible
    // is expected to change, so there is no condition to wait for, and a fixed pause gives the
    // failure time to arrive.
    QTest::qWait(100);
    EXPECT_TRUE(state.itemPath().isEmpty());
}

// The answer for id 1 is held for 600 ms and the one for id 2 is not, so the order of the two
// calls decides which answer comes last. Both orders are tried: the newest lookup must win when it
// answers first and also when it answers last.
TEST_F(AdminTools, OverlappingLookupsOnlyTheNewestFillsTheCandidate)
{
    // The first lookup answers after the second one.
    server.on("GET", "/api/items/i1/identify", [](const RecordedRequest& request) {
        const QString id = QUrlQuery(QString::fromStdString(request.query)).queryItemValue("tmdbId");
        if (id == "1")
            return Reply::json(200, candidateJson("1", "Ancien")).after(std::chrono::milliseconds(600));
        return Reply::json(200, candidateJson("2", "Nouveau"));
    });
    IdentifyDialogState state;
    state.setItemId(QStringLiteral("i1"));
    state.start(container);
    state.lookup(QStringLiteral("1"));
    state.lookup(QStringLiteral("2"));
    // The flag follows the newest lookup: it falls with the answer for 2, while the answer for 1
    // is still held.
    WAIT_UNTIL(!state.searching());
    ASSERT_TRUE(state.hasCandidate());
    EXPECT_EQ(state.candidate()->tmdbId, 2);
    // The older answer arrives, and changes nothing.
    WAIT_UNTIL(requestsTo("GET", "/api/items/i1/identify").size() == std::size_t(2));
    // Longer than the 600 ms hold, so the answer for 1 has landed before the candidate is checked
    // again. A pause shorter than the hold would let the test pass without having tried anything.
    QTest::qWait(900);
    ASSERT_TRUE(state.hasCandidate());
    EXPECT_EQ(state.candidate()->tmdbId, 2);

    // And the reverse: the newest answers last and wins.
    state.lookup(QStringLiteral("2"));
    state.lookup(QStringLiteral("1"));
    // The quick answer for 2 belongs to a replaced lookup and must not end the search. If it did,
    // this wait would return about 600 ms early and the candidate for 1 would not be there yet.
    WAIT_UNTIL(!state.searching());
    ASSERT_TRUE(state.hasCandidate());
    EXPECT_EQ(state.candidate()->tmdbId, 1);
}

TEST_F(AdminTools, EditorSendsOnlyGivenOrEditedFields)
{
    server.on("PATCH", "/api/items/i1", Reply::empty(204));
    // A row holds what the caller knew, what the form contains at the time of saving, and the
    // exact request body. The body is compared as text, so the order of the keys counts too:
    // title, year, overview, genres, posterUrl.
    struct Case {
        const char* name;
        // QVariant, because "not given" must differ from "given but empty": an invalid variant
        // with an empty field leaves the key out, while a given value that was emptied is sent as
        // empty.
        QVariant year, overview, genres, posterUrl; // what the caller gave
        QString title, yearText, overviewText, genresText, posterText; // what is saved
        std::string body;
    };
    // A default-constructed QVariant is invalid, which stands for a field the caller did not know.
    const QVariant none;
    // The title is trimmed: "  Dune 2 " is sent as "Dune 2". Given fields are sent even when
    // unchanged. Once emptied, the overview and the poster become "" and the genres [], but an
    // emptied year is left out, as there is no number to send. "Action, , Aventure," splits at the
    // commas, the pieces are trimmed and the blank ones dropped, which leaves two genres; " 1984 "
    // becomes the number 1984.
    const Case cases[] = {
        {"title edited, nothing else known", none, none, none, none, "  Dune 2 ", "", "", "", "",
            R"({"title":"Dune 2"})"},
        {"everything given, unchanged", 2021, "Arrakis.", QStringList{"SF", "Drame"}, "https://p/d.jpg",
            "Dune", "2021", "Arrakis.", "SF, Drame", "https://p/d.jpg",
            R"({"title":"Dune","year":2021,"overview":"Arrakis.","genres":["SF","Drame"],"posterUrl":"https://p/d.jpg"})"},
        {"given, then emptied; the year left out", 2021, "Arrakis.", QStringList{"SF"}, "https://p/d.jpg",
            "Dune", "", "", "", "", R"({"title":"Dune","overview":"","genres":[],"posterUrl":""})"},
        {"genres typed with empty pieces, a year typed", none, none, none, none, "Dune", " 1984 ", "",
            "Action, , Aventure,", "", R"({"title":"Dune","year":1984,"genres":["Action","Aventure"]})"},
    };
    for (const Case& c : cases) {
        // Without this, the count of one PATCH below would include the earlier rows.
        server.clearRequests();
        // A new state for each row, since a successful save leaves saving() on and the object is
        // not meant to be used for a second one.
        EditMetadataState state;
        state.setItemId(QStringLiteral("i1"));
        state.setTitle(QStringLiteral("Dune"));
        state.setYear(c.year);
        state.setOverview(c.overview);
        state.setGenres(c.genres);
        state.setPosterUrl(c.posterUrl);
        state.start(container);
        QSignalSpy saved(&state, &EditMetadataState::saved);
        state.save(c.title, c.yearText, c.overviewText, c.genresText, c.posterText);
        EXPECT_TRUE(state.saving()) << c.name;
        // wait() counts the emissions that happen while it runs, so saved must come from the event
        // loop after save() has returned, not from inside save().
        ASSERT_TRUE(saved.wait(5000)) << c.name << ": " << state.errorText().toStdString();
        EXPECT_TRUE(state.saving()) << c.name; // on until the dialog closes
        const auto patches = requestsTo("PATCH", "/api/items/i1");
        // An ASSERT, because the next line reads the first element and must not run on an empty
        // list.
        ASSERT_EQ(patches.size(), 1u) << c.name;
        EXPECT_EQ(patches[0].body, c.body) << c.name;
    }
}

TEST_F(AdminTools, EditorChecksBeforeSendingAndKeepsTheFieldsOnFailure)
{
    server.on("PATCH", "/api/items/i1", Reply::json(500, R"({"error":"boom"})"));
    EditMetadataState state;
    state.setItemId(QStringLiteral("i1"));
    state.setTitle(QStringLiteral("Dune"));
    state.setYear(2021);
    state.start(container);
    // A given year is turned into the text of the field: 2021 becomes "2021".
    EXPECT_EQ(state.yearText(), QStringLiteral("2021"));
    // Three spaces are an empty title once trimmed. The title is refused here before anything is
    // sent.
    state.save(QStringLiteral("   "), QString(), QString(), QString(), QString());
    EXPECT_EQ(state.errorText(), QStringLiteral("Le titre ne peut pas être vide."));
    state.save(QStringLiteral("Dune"), QStringLiteral("20a1"), QString(), QString(), QString());
    EXPECT_EQ(state.errorText(), QStringLiteral("Année invalide."));
    // Zero covers the whole test so far: neither refused save reached the server, and start()
    // asked for nothing either.
    EXPECT_EQ(server.requestCount(), 0u);

    // A negative number passes the year check, so this save goes out and meets the scripted 500.
    // The failure turns saving() off again, unlike a success, so the user can retry.
    state.save(QStringLiteral("Dune"), QStringLiteral("-50"), QString(), QString(), QString());
    WAIT_UNTIL(!state.saving());
    EXPECT_TRUE(state.errorText().startsWith(QStringLiteral("Échec de l'enregistrement : ")))
        << state.errorText().toStdString();
    // Longer than the bare prefix: a reason must follow the colon.
    EXPECT_GT(state.errorText().size(), QStringLiteral("Échec de l'enregistrement : ").size());
}

// The editor's page is gone before its save is answered: the change is on
// the server all the same, so the item's detail still reloads.
TEST_F(AdminTools, ASaveAnsweredAfterTheEditorIsGoneStillReloadsTheItem)
{
    // Atomic, because the handler sleeps on it while the test's own thread goes on running the
    // event loop, and the two must see the same value.
    std::atomic<bool> answer{false};
    server.on("PATCH", "/api/items/i1", [&](const RecordedRequest&) {
        for (int i = 0; i < 2000 && !answer; ++i) // at most 10 s, should the test stop early
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Reply::empty(204);
    });
    // The subscription is held to the end of the test so that the detail stays watched and an
    // invalidation makes it load again. Waiting for the first GET fixes the starting count at 1,
    // so a count of 2 later can only be the reload.
    auto detail = container.listen(itemDetailProvider(QStringLiteral("i1")), [](const auto&) {});
    WAIT_UNTIL(requestsTo("GET", "/api/library/i1").size() == 1u);
    {
        EditMetadataState state;
        state.setItemId(QStringLiteral("i1"));
        state.setTitle(QStringLiteral("Dune"));
        state.start(container);
        state.save(QStringLiteral("Dune 2"), QString(), QString(), QString(), QString());
        // The save must have reached the server before the editor is stopped; otherwise the test
        // could end up stopping a request that had not left yet.
        WAIT_UNTIL(requestsTo("PATCH", "/api/items/i1").size() == 1u);
        state.stop();
    }
    // Released after the block above has destroyed the state, so whatever handles the answer has
    // to reach the container without going through the editor.
    answer = true;
    WAIT_UNTIL(requestsTo("GET", "/api/library/i1").size() == 2u);
}

// A refresh is two steps: the POST, then a reload of the item's detail. The final message is one
// of success only if both work, and its wording depends on the POST's reply: episode counts for a
// series, the poster for a film.
TEST_F(AdminTools, RefreshReportsItsOutcome)
{
    struct Case {
        const char* name;
        bool series;
        std::string answer;
        int detailStatus;
        QString message;
    };
    // A count that is missing from the reply adds nothing to the message: 2 added gives "— 2
    // ajouté(s).", 1 added and 3 removed gives both parts, and no counts gives the bare sentence.
    // For a film, a null poster means that no match was found, even though the request itself
    // succeeded.
    const Case cases[] = {
        {"series, two added", true, R"({"episodesAdded":2,"missingEpisodesCount":0,"missingEpisodes":[]})",
            200, QStringLiteral("\"Dune\" actualisé — 2 ajouté(s).")},
        {"series, added and removed", true,
            R"({"episodesAdded":1,"episodesRemoved":3,"missingEpisodesCount":0,"missingEpisodes":[]})", 200,
            QStringLiteral("\"Dune\" actualisé — 1 ajouté(s), 3 supprimé(s).")},
        {"series, nothing changed", true, R"({"missingEpisodesCount":0,"missingEpisodes":[]})", 200,
            QStringLiteral("\"Dune\" actualisé.")},
        {"film with a poster", false, R"({"item":{"posterUrl":"https://p/d.jpg"}})", 200,
            QStringLiteral("\"Dune\" actualisé.")},
        {"film without a poster", false, R"({"item":{"posterUrl":null}})", 200,
            QStringLiteral("Aucune correspondance trouvée.")},
        {"the detail reload fails", false, R"({"item":{"posterUrl":"https://p/d.jpg"}})", 500,
            QStringLiteral("Échec de l'actualisation.")},
        {"the refresh fails", false, R"({"error":"boom"})", 200, QStringLiteral("Échec de l'actualisation.")},
    };
    for (const Case& c : cases) {
        // The status of the POST comes from the row's name, so renaming that row would make its
        // refresh answer 200.
        const bool refreshFails = std::string(c.name) == "the refresh fails";
        // A series and a film use different routes, so sending the request to the wrong one would
        // miss the scripted answer.
        server.on("POST", c.series ? "/api/items/i1/rescan-episodes" : "/api/items/i1/refresh",
            Reply::json(refreshFails ? 500 : 200, c.answer));
        // Replaces the fixture's answer, and must be set again for each row because the 500 of one
        // row would otherwise carry over to the next.
        server.on("GET", "/api/library/i1",
            Reply::json(c.detailStatus,
                R"({"id":"i1","type":"MOVIE","title":"Dune","originalTitle":"Dune","matchStatus":"MATCHED"})"));
        // Declared before the state, so that it is still there when the state is destroyed;
        // adopted before refresh(), so that the first message is caught.
        test::SnackBars toasts;
        AdminActionsState state;
        toasts.adopt(&state);
        state.setItemId(QStringLiteral("i1"));
        state.setTitle(QStringLiteral("Dune"));
        state.setIsSeries(c.series);
        state.start(container);
        state.refresh();
        // The busy flag and the first message are both set inside refresh(), before the event loop
        // runs. The flag is also what makes the second call below do nothing.
        EXPECT_TRUE(state.busy()) << c.name;
        ASSERT_EQ(toasts.texts.size(), 1) << c.name;
        EXPECT_EQ(toasts.texts.at(0), QStringLiteral("Actualisation de \"Dune\" en cours…"));
        state.refresh(); // busy: nothing
        WAIT_UNTIL(!state.busy());
        // Exactly two messages: the start and the outcome. A second refresh that got through would
        // have added its own.
        ASSERT_EQ(toasts.texts.size(), 2) << c.name;
        EXPECT_EQ(toasts.texts.at(1), c.message) << c.name;
        EXPECT_FALSE(state.locked()) << c.name;
    }
}

TEST_F(AdminTools, LockTogglesAndKeepsItsOwnValue)
{
    server.on("POST", "/api/items/i1/lock", Reply::empty(204));
    test::SnackBars toasts;
    AdminActionsState state;
    toasts.adopt(&state);
    state.setItemId(QStringLiteral("i1"));
    state.setTitle(QStringLiteral("Dune"));
    // Given before start(), this is the starting value. From the first toggle on, the state goes
    // by its own.
    state.setIsLocked(false);
    state.start(container);
    EXPECT_EQ(state.lockText(), QStringLiteral("Verrouiller les métadonnées"));
    EXPECT_EQ(state.lockSubtitle(), QStringLiteral("Ignoré par les prochains scans (gain de temps)"));
    state.toggleLock();
    WAIT_UNTIL(!state.busy());
    // Read after the server has accepted the change. The button's text then offers the opposite
    // action, and the subtitle about scans goes away.
    EXPECT_TRUE(state.locked());
    EXPECT_EQ(toasts.texts.at(0), QStringLiteral("\"Dune\" verrouillé — ignoré par les prochains scans."));
    EXPECT_EQ(state.lockText(), QStringLiteral("Déverrouiller les métadonnées"));
    EXPECT_TRUE(state.lockSubtitle().isEmpty());
    // The body names the wanted value instead of asking for a switch, so the result does not
    // depend on what the server held before.
    EXPECT_EQ(requestsTo("POST", "/api/items/i1/lock").at(0).body, R"({"locked":true})");
    state.setIsLocked(false); // a rebuilt parent: ignored
    EXPECT_TRUE(state.locked());

    server.on("POST", "/api/items/i1/lock", Reply::json(500, R"({"error":"boom"})"));
    // This asks to unlock and is refused: the value stays true, so the next toggle asks to unlock
    // again.
    state.toggleLock();
    WAIT_UNTIL(!state.busy());
    EXPECT_TRUE(state.locked());
    EXPECT_EQ(toasts.texts.at(1), QStringLiteral("Échec du verrouillage."));

    server.on("POST", "/api/items/i1/lock", Reply::empty(204));
    state.toggleLock();
    WAIT_UNTIL(!state.busy());
    EXPECT_FALSE(state.locked());
    // Index 2 also shows that each toggle adds a single message, the outcome, with no message at
    // the start as a refresh has.
    EXPECT_EQ(toasts.texts.at(2), QStringLiteral("\"Dune\" déverrouillé."));
}

} // namespace
