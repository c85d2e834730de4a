// The content-request pages against the scripted portal: what the search
// sends and shows (newest search only), the request and its failure, the
// not-connected page, the list of one's own requests and the status labels.
#include "held_answer.h"
#include "memory_key_store.h"
#include "screens/account/content_request_screen.h"
#include "screens/account/my_content_requests_screen.h"
#include "scripted_server.h"
#include "snack_bars.h"
#include "state/app_state.h"
#include "state/navigation.h"

#include <QTest>

#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>

using namespace velmora;
using test::RecordedRequest;
using test::Reply;

namespace {

// A film without year or episode counts; tests that need those fields set them afterwards.
ContentSearchResult result(QString status, bool alreadyRequested = false)
{
    ContentSearchResult r;
    r.tmdbId = 1;
    r.title = QStringLiteral("Dune");
    r.type = QStringLiteral("MOVIE");
    r.status = std::move(status);
    r.alreadyRequested = alreadyRequested;
    return r;
}

TEST(ContentRequestRows, TrailingPartAndLines)
{
    // AVAILABLE wins over both flags. Otherwise one flag is enough for Requested, whether it comes
    // from the server (already) or from this page (here). A PARTIAL title without a flag can still
    // be requested.
    const struct {
        QString status;
        bool already;
        bool here;
        ResultTrailing trailing;
    } cases[] = {
        {"AVAILABLE", true, true, ResultTrailing::Available},
        {"AVAILABLE", false, false, ResultTrailing::Available},
        {"PARTIAL", false, false, ResultTrailing::RequestButton},
        {"MISSING", true, false, ResultTrailing::Requested},
        {"MISSING", false, true, ResultTrailing::Requested},
        {"MISSING", false, false, ResultTrailing::RequestButton},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resultTrailing(result(c.status, c.already), c.here), c.trailing) << c.status.toStdString();

    ContentSearchResult series = result("PARTIAL");
    series.type = QStringLiteral("TV");
    series.year = 2021;
    series.episodesAvailable = 3;
    series.episodesTotal = 10;
    // The type TV reads as "Série", and the year is joined on when there is one; the year-less
    // film below shows its type alone.
    EXPECT_EQ(resultSubtitle(series), QStringLiteral("Série · 2021"));
    EXPECT_EQ(resultEpisodesLine(series), QStringLiteral("3/10 épisodes disponibles"));
    series.episodesTotal.reset(); // a partial title without both counts shows no line
    EXPECT_EQ(resultEpisodesLine(series), QString());
    EXPECT_EQ(resultSubtitle(result("MISSING")), QStringLiteral("Film"));
    // The episode line belongs to partial titles, so an available one gives an empty text.
    EXPECT_EQ(resultEpisodesLine(result("AVAILABLE")), QString());
}

TEST(ContentRequestRows, StatusLabelsAndColours)
{
    // An unknown status shows its own text in the colour of PENDING. The match is case-sensitive,
    // so "pending" is unknown too, and an empty status gives an empty label.
    const struct {
        QString status;
        QString label;
        QRgb colour;
    } cases[] = {
        {"PENDING", "En attente", 0xFFE8B54A},
        {"APPROVED", "Acceptée", 0xFF2DD4BF},
        {"REJECTED", "Refusée", 0xFFE5484D},
        {"FULFILLED", "Disponible sur le serveur", 0xFF2DD4BF},
        {"ON_HOLD", "ON_HOLD", 0xFFE8B54A},
        {"pending", "pending", 0xFFE8B54A},
        {"", "", 0xFFE8B54A},
    };
    for (const auto& c : cases) {
        const auto look = contentRequestStatusLook(c.status);
        EXPECT_EQ(look.label, c.label);
        EXPECT_EQ(look.colour.rgba(), c.colour) << c.status.toStdString();
    }
}

// Search answers the test lets through one by one.
class HeldAnswers {
public:
    // Takes the query as the portal receives it, such as "q=du". Call it before the search starts,
    // or the answer may already have gone out.
    void hold(const std::string& query)
    {
        std::lock_guard lock(mutex_);
        held_.insert(query);
    }
    // Wakes the waiting handlers after the lock is dropped. They all wake because they share one
    // condition; those whose query is still held go back to sleep.
    void release(const std::string& query)
    {
        {
            std::lock_guard lock(mutex_);
            held_.erase(query);
        }
        wake_.notify_all();
    }
    // True once the handler has passed its wait, which is slightly before the reply reaches the
    // page.
    bool answered(const std::string& query) const
    {
        std::lock_guard lock(mutex_);
        return answered_.count(query) > 0;
    }
    // Called on the server's threads.
    void wait(const std::string& query)
    {
        std::unique_lock lock(mutex_);
        // The condition is checked under the lock before sleeping, so a query that is not held
        // passes straight through and a release made earlier is not missed.
        wake_.wait(lock, [&] { return held_.count(query) == 0; });
    }
    void noteAnswered(const std::string& query)
    {
        std::lock_guard lock(mutex_);
        answered_.insert(query);
    }
    // Used at teardown: drops every hold at once, whatever the test left held when it stopped.
    void releaseAll()
    {
        {
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        wake_.notify_all();
    }

private:
    // Guards both sets, which the test's thread and the server's threads share. It is mutable so
    // that the const answered() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::set<std::string> held_;
    std::set<std::string> answered_;
};

// Writes each navigation call down as text and reports success without opening a page. The extra
// argument is not recorded.
class RequestsNavigation final : public Navigation {
public:
    QStringList calls;
    bool push(const QString& l, const QVariant&) override { return record("push " + l); }
    bool go(const QString& l, const QVariant&) override { return record("go " + l); }
    bool replace(const QString& l, const QVariant&) override { return record("replace " + l); }
    bool pop() override { return record("pop"); }

private:
    bool record(const QString& call)
    {
        calls << call;
        return true;
    }
};

std::string searchAnswer(const std::string& title)
{
    // The title goes into the JSON as it is, so it must hold no quote or backslash. The escaped
    // queries used here meet that.
    return R"({"results":[{"tmdbId":7,"title":")" + title +
        R"(","type":"MOVIE","year":2021,"status":"MISSING","overview":null}]})";
}

class ContentRequestPages : public ::testing::Test {
protected:
    ContentRequestPages()
    {
        overrideKeyStore(container, store);
        // The scripted server takes the second address, the portal's, and the first is a fixed
        // local port outside it.
        overrideServerAddresses(container, QStringLiteral("http://127.0.0.1:9"), portal.baseUrl());
        // Both sessions have a token, with different values, so a test can tell which one a
        // request carried.
        store->entries["account_portal_auth_token"] = "p0rtal";
        store->entries["media_catalog_auth_token"] = "c4talog";
        container.set(navigationProvider, navigation);
        // Each query answers one title named after it, unless the test holds it.
        portal.on("GET", "/api/mobile/requests/search", [this](const RecordedRequest& r) {
            // Blocks a server thread, not the test's event loop, so the page can go on working
            // while an answer is held.
            held.wait(r.query);
            held.noteAnswered(r.query);
            return Reply::json(200, searchAnswer(r.query));
        });
    }
    ~ContentRequestPages() override
    {
        // The order matters: a handler still blocked in held.wait() must be let go before the
        // portal stops, since nothing else would wake it. Both calls run while the members still
        // exist, also when an assertion ended the test early.
        held.releaseAll();
        portal.stop();
    }

    template <class F>
    bool until(F condition)
    {
        // Returns false after 15 s instead of failing, so callers wrap it in ASSERT_TRUE.
        return QTest::qWaitFor(condition, 15000);
    }
    static QStringList titles(ContentRequestState& page)
    {
        QStringList out;
        for (int i = 0; i < page.results()->count(); ++i)
            out << page.results()->get(i).value<ContentSearchResult>().title;
        return out;
    }
    // The search queries in the order received, without the leading "?" and still escaped. Other
    // portal requests are left out.
    std::vector<std::string> queries() const
    {
        std::vector<std::string> out;
        for (const auto& r : portal.requests())
            if (r.path == "/api/mobile/requests/search")
                out.push_back(r.query);
        return out;
    }
    // Lets the event loop take in whatever a released answer brings.
    void drain(const std::string& query)
    {
        // A failed ASSERT here leaves only this helper; the calling test goes on, marked as
        // failed.
        ASSERT_TRUE(until([&] { return held.answered(query); }));
        // answered() turns true before the reply is sent, so the page needs this extra time to
        // receive it.
        QTest::qWait(200);
    }

    // Declared before the portal so that it is destroyed after it: the portal's handler uses it.
    HeldAnswers held;
    test::ScriptedServer portal;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    std::shared_ptr<RequestsNavigation> navigation = std::make_shared<RequestsNavigation>();
    ProviderContainer container;

    static bool searching(ContentRequestState& page)
    {
        // A search with no results on show counts as loading, one over earlier results as
        // refreshing; either means an answer is awaited.
        return page.results()->loading() || page.results()->refreshing();
    }
};

TEST_F(ContentRequestPages, ShortTextsSendNothingAndTrimmedTextIsSent)
{
    ContentRequestState page;
    page.start(container);
    // One letter is too short. The limit applies to the trimmed text, so "du " passes with two
    // letters and " d " below does not.
    page.search("d");
    EXPECT_FALSE(searching(page));
    page.search("du ");
    EXPECT_TRUE(searching(page));
    ASSERT_TRUE(until([&] { return !searching(page); }));
    EXPECT_EQ(titles(page), QStringList{"q=du"});
    page.search(" d ");
    // Falling back under the limit empties the list at once, without a request.
    EXPECT_EQ(page.results()->count(), 0);
    EXPECT_FALSE(searching(page));

    // A "+" and other reserved signs reach the portal escaped.
    page.search("C+ & Co");
    ASSERT_TRUE(until([&] { return !searching(page); }));
    // Exactly two searches went out. In "C+ & Co" the plus becomes %2B, the ampersand %26 and each
    // space a plus sign.
    EXPECT_EQ(queries(), (std::vector<std::string>{"q=du", "q=C%2B+%26+Co"}));
    ASSERT_EQ(portal.requests().size(), 2u);
    // The portal's token is sent, not the catalog's.
    EXPECT_EQ(portal.requests().back().header("Authorization"), "Bearer p0rtal");
}

TEST_F(ContentRequestPages, AnOlderAnswerNeverReplacesTheNewerOne)
{
    ContentRequestState page;
    page.start(container);
    held.hold("q=du");
    page.search("du");
    // Makes sure the older search has reached the portal before the newer one starts; otherwise it
    // might never be sent and the test would prove nothing.
    ASSERT_TRUE(until([&] { return queries().size() == 1; }));
    page.search("dun");
    ASSERT_TRUE(until([&] { return !searching(page); }));
    EXPECT_EQ(titles(page), QStringList{"q=dun"});
    held.release("q=du");
    drain("q=du");
    // The late answer for "du" has now arrived, and the list still shows the newer search.
    EXPECT_EQ(titles(page), QStringList{"q=dun"});
    EXPECT_FALSE(searching(page));
}

TEST_F(ContentRequestPages, ClearingTheFieldOutdatesARunningSearch)
{
    ContentRequestState page;
    page.start(container);
    page.search("du");
    ASSERT_TRUE(until([&] { return page.results()->count() == 1; }));
    held.hold("q=dun");
    page.search("dun");
    EXPECT_EQ(page.results()->count(), 1); // the earlier results stay while searching
    // The search must be on the portal before the field is cleared, so that there is an answer to
    // ignore.
    ASSERT_TRUE(until([&] { return queries().size() == 2; }));
    page.search("");
    EXPECT_EQ(page.results()->count(), 0);
    EXPECT_FALSE(searching(page));
    held.release("q=dun");
    drain("q=dun");
    // The outdated answer has come in without filling the cleared list.
    EXPECT_EQ(page.results()->count(), 0);
}

TEST_F(ContentRequestPages, SearchFailureKeepsResultsAndTheNextKeystrokeClearsIt)
{
    ContentRequestState page;
    page.start(container);
    page.search("du");
    ASSERT_TRUE(until([&] { return page.results()->count() == 1; }));
    // The body is not JSON, and the page shows its own fixed sentence rather than anything from
    // the answer.
    portal.on("GET", "/api/mobile/requests/search", Reply::html(500, "<html>oops</html>"));
    page.search("dun");
    ASSERT_TRUE(until([&] { return !searching(page); }));
    EXPECT_EQ(
        page.results()->errorText(), QStringLiteral("Impossible d'effectuer la recherche pour le moment."));
    EXPECT_EQ(page.results()->count(), 1);
    page.search("dune");
    // The old error goes when the new search starts, before its answer: no event loop runs between
    // these two lines.
    EXPECT_TRUE(page.results()->errorText().isEmpty());
}

TEST_F(ContentRequestPages, RequestSendsEachTitlePressedOnceAndMarksItHere)
{
    portal.on("GET", "/api/mobile/requests/search",
        Reply::json(200,
            R"({"results":[{"tmdbId":7,"title":"Dune","type":"MOVIE","year":2021,)"
            R"("posterUrl":"https://img.example/d.jpg","status":"MISSING"},)"
            R"({"tmdbId":8,"title":"Arcane","type":"TV","status":"PARTIAL","episodesAvailable":3,)"
            R"("episodesTotal":9},{"tmdbId":9,"title":"Heat","type":"MOVIE","status":"MISSING"}]})"));
    // Holds the answers to the create requests until release(), so several presses can fall while
    // they are pending.
    test::HeldAnswer created(Reply::json(201, R"({"ok":true})"));
    portal.on("POST", "/api/mobile/requests/create", created.handler());
    ContentRequestState page;
    page.start(container);
    page.search("du");
    ASSERT_TRUE(until([&] { return page.results()->count() == 3; }));
    const auto row = [&](int i) { return page.results()->get(i).value<ContentSearchResult>(); };
    EXPECT_EQ(page.trailing(row(0)), QStringLiteral("request"));
    // The request bodies in order of arrival, so both their number and their content can be
    // checked.
    const auto posts = [&] {
        std::vector<std::string> bodies;
        for (const auto& r : portal.requests())
            if (r.method == "POST")
                bodies.push_back(r.body);
        return bodies;
    };

    // While Dune's answer is held: a second press on Dune sends nothing, a
    // press on Arcane sends for Arcane.
    page.request(0);
    // Dune's request is known to be in flight before the second press, so that press meets a
    // pending request.
    ASSERT_TRUE(until([&] { return created.waiting() == 1; }));
    EXPECT_TRUE(page.requesting());
    page.request(0);
    page.request(1);
    ASSERT_TRUE(until([&] { return created.waiting() == 2; }));
    page.request(1);
    page.request(0);
    // Four more presses were made while one or two requests were pending, and just one of them,
    // the first on Arcane, may have sent something. The pause lets an unwanted request show up.
    QTest::qWait(100);
    EXPECT_EQ(posts().size(), 2u);
    created.release();
    // requestedRevision() rises by one for each accepted request, so 2 means both answers were
    // taken in, and the rows can now be read as requested.
    ASSERT_TRUE(until([&] { return !page.requesting() && page.requestedRevision() == 2; }));
    EXPECT_EQ(page.trailing(row(0)), QStringLiteral("requested"));
    EXPECT_EQ(page.trailing(row(1)), QStringLiteral("requested"));
    EXPECT_EQ(page.trailing(row(2)), QStringLiteral("request"));

    // After the answers, the requested titles send nothing more; the third one sends.
    for (int ms : {50, 300, 700}) {
        QTest::qWait(ms);
        page.request(0);
        page.request(1);
    }
    page.request(2);
    ASSERT_TRUE(until([&] { return page.requestedRevision() == 3; }));
    // The year and the poster are sent when the search result has them. Arcane and Heat go out
    // without fields they lack, rather than with null.
    const std::string dune =
        R"({"title":"Dune","type":"MOVIE","tmdbId":7,"year":2021,"posterUrl":"https://img.example/d.jpg"})";
    const std::string arcane = R"({"title":"Arcane","type":"TV","tmdbId":8})";
    const std::string heat = R"({"title":"Heat","type":"MOVIE","tmdbId":9})";
    // Three requests in total, one per title, whatever the number of presses.
    EXPECT_EQ(posts(), (std::vector<std::string>{dune, arcane, heat}));
}

TEST_F(ContentRequestPages, RequestFailureShowsTheSnackBarAndKeepsTheButton)
{
    portal.on("POST", "/api/mobile/requests/create", Reply::json(500, R"({"error":"db"})"));
    test::SnackBars bars;
    ContentRequestState page;
    // The bars are attached before the page starts, so a message shown from then on is caught.
    bars.adopt(&page);
    page.start(container);
    page.search("du");
    ASSERT_TRUE(until([&] { return page.results()->count() == 1; }));
    page.request(0);
    ASSERT_TRUE(until([&] { return bars.texts.size() == 1; }));
    EXPECT_EQ(bars.texts.at(0), QStringLiteral("Échec de la demande, réessaie."));
    // The failed title is not marked as requested, so it can be pressed again.
    EXPECT_EQ(page.trailing(page.results()->get(0).value<ContentSearchResult>()), QStringLiteral("request"));
}

TEST_F(ContentRequestPages, WithoutPortalTokenTheFeatureIsOff)
{
    // Removed before the page starts, so its first read of the store finds no portal token; the
    // catalog's token stays.
    store->entries.remove("account_portal_auth_token");
    store->hold(); // still reading: not yet "not connected"
    ContentRequestState page;
    page.start(container);
    page.search("du");
    // Lets queued events run while the store still holds its answer, to show that a pending read
    // is not taken for a missing token.
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.notConnected());
    store->release();
    ASSERT_TRUE(until([&] { return page.notConnected(); }));
}

TEST_F(ContentRequestPages, A401EndsThePortalSession)
{
    portal.on("GET", "/api/mobile/requests/search", Reply::json(401, R"({"error":"expired"})"));
    ContentRequestState page;
    page.start(container);
    // With a stored token the page starts as connected; it is the 401 that changes this.
    EXPECT_FALSE(page.notConnected());
    page.search("du");
    ASSERT_TRUE(until([&] { return page.notConnected(); }));
    // The refused token is also deleted from the store, so it is not found there on a later read.
    EXPECT_FALSE(store->entries.contains("account_portal_auth_token"));
}

TEST_F(ContentRequestPages, MyRequestsInTheServersOrderWithTheirDates)
{
    // r2 has different creation and update dates to show which one is used, and r3's dates carry
    // no time zone.
    portal.on("GET", "/api/mobile/requests/mine",
        Reply::json(200,
            R"({"requests":[)"
            R"({"id":"r1","title":"Dune","type":"MOVIE","year":2020,"status":"PENDING",)"
            R"("createdAt":"2025-12-31T23:30:00Z","updatedAt":"2025-12-31T23:30:00Z"},)"
            R"({"id":"r2","title":"Arcane","type":"SERIES","status":"ON_HOLD",)"
            R"("createdAt":"2026-01-01T08:00:00Z","updatedAt":"2026-01-02T00:00:00Z"},)"
            R"({"id":"r3","title":"Concert","type":"OTHER","status":"FULFILLED",)"
            R"("createdAt":"2026-03-05T10:00:00","updatedAt":"2026-03-05T10:00:00"}]})"));
    MyContentRequestsState page;
    page.start(container);
    EXPECT_TRUE(page.items()->loading());
    ASSERT_TRUE(until([&] { return !page.items()->loading(); }));
    ASSERT_EQ(page.items()->count(), 3);
    QStringList lines;
    for (int i = 0; i < 3; ++i)
        lines << page.subtitle(page.items()->get(i).value<ContentRequestItem>());
    // Late evening in UTC is already the next day in Paris: the text's own date shows.
    EXPECT_EQ(lines,
        (QStringList{QStringLiteral("Film · 2020 · demandé le 31/12/2025"),
            QStringLiteral("Série · demandé le 01/01/2026"),
            QStringLiteral("Autre · demandé le 05/03/2026")}));

    // A failed refresh keeps the list and says so.
    portal.on("GET", "/api/mobile/requests/mine", Reply::text(200, "{not json"));
    // Attached after the successful load, so the count of messages starts with the failed refresh.
    test::SnackBars bars;
    bars.adopt(&page);
    page.load();
    // With rows already on show, load() counts as refreshing rather than loading, and the rows
    // stay.
    EXPECT_TRUE(page.items()->refreshing());
    ASSERT_TRUE(until([&] { return !page.items()->refreshing(); }));
    EXPECT_EQ(page.items()->count(), 3);
    ASSERT_EQ(bars.texts.size(), 1);
    EXPECT_EQ(bars.texts.at(0), QStringLiteral("Impossible de charger tes demandes."));

    // A request without updatedAt fails the whole answer.
    portal.on("GET", "/api/mobile/requests/mine",
        Reply::json(200,
            R"({"requests":[{"id":"r1","title":"Dune","type":"MOVIE","status":"PENDING",)"
            R"("createdAt":"2025-12-31T23:30:00Z"}]})"));
    page.load();
    ASSERT_TRUE(until([&] { return !page.items()->refreshing(); }));
    // The texts add up over the test: one from the unreadable answer, one from this incomplete
    // one.
    EXPECT_EQ(bars.texts.size(), 2);
}

TEST_F(ContentRequestPages, TheListIconOpensMyRequests)
{
    ContentRequestState page;
    page.start(container);
    page.openMine();
    page.back();
    // The list is pushed on top of the search page, so going back is a plain pop.
    EXPECT_EQ(navigation->calls, (QStringList{"push /content-request/mine", "pop"}));
}

} // namespace
