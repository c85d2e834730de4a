// The content-request pages in a real window against the scripted portal: a
// title searched and requested with the keyboard alone, the failures in
// French, the not-connected page, and the list of one's own requests.
#include "memory_key_store.h"
#include "qml_view.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "state/navigation.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Stands in for the app's navigation: nothing is opened, and a call is kept as a verb and a
// location, such as "push /content-request/mine". The QVariant argument is dropped, so tests
// cannot check it here.
class StubNavigation final : public Navigation {
public:
    // In call order. Tests compare the whole list, so an extra or repeated navigation fails them
    // as well as a missing one.
    QStringList calls;
    bool push(const QString& l, const QVariant&) override { return note("push " + l); }
    bool go(const QString& l, const QVariant&) override { return note("go " + l); }
    bool replace(const QString& l, const QVariant&) override { return note("replace " + l); }
    bool pop() override { return note("pop"); }

private:
    // Answers true so that the page takes the navigation as accepted.
    bool note(const QString& call)
    {
        calls << call;
        return true;
    }
};

// A row's position is the number in its item names. Rows 0 and 1 (missing, partial) keep a request
// button. Row 2 is both available and already requested, to show that availability wins. Row 3 is
// already requested and has no year.
const std::string searchJson =
    R"({"results":[)"
    R"({"tmdbId":7,"title":"Dune","type":"MOVIE","year":2021,"status":"MISSING"},)"
    R"({"tmdbId":8,"title":"Dune : Prophecy","type":"TV","year":2024,"status":"PARTIAL",)"
    R"("episodesAvailable":3,"episodesTotal":6},)"
    R"({"tmdbId":9,"title":"Dune 1984","type":"MOVIE","year":1984,)"
    R"("status":"AVAILABLE","alreadyRequested":true},)"
    R"({"tmdbId":10,"title":"Dune Drifter","type":"MOVIE","status":"MISSING",)"
    R"("alreadyRequested":true}]})";

// r1 is dated half an hour before midnight UTC on New Year's Eve: shown one hour ahead of UTC it
// would read 01/01/2026, while the test expects 31/12/2025. r4 and r5 have no year, and ON_HOLD is
// expected on screen as it stands.
const std::string mineJson =
    R"({"requests":[)"
    R"({"id":"r1","title":"Dune","type":"MOVIE","year":2021,"status":"PENDING",)"
    R"("createdAt":"2025-12-31T23:30:00Z","updatedAt":"2025-12-31T23:30:00Z"},)"
    R"({"id":"r2","title":"Arcane","type":"SERIES","year":2021,"status":"APPROVED",)"
    R"("createdAt":"2026-01-10T09:00:00Z","updatedAt":"2026-01-10T09:00:00Z"},)"
    R"({"id":"r3","title":"Oppenheimer","type":"MOVIE","year":2023,"status":"REJECTED",)"
    R"("createdAt":"2026-02-01T09:00:00Z","updatedAt":"2026-02-01T09:00:00Z"},)"
    R"({"id":"r4","title":"Shōgun","type":"SERIES","status":"FULFILLED",)"
    R"("createdAt":"2026-02-02T09:00:00Z","updatedAt":"2026-02-02T09:00:00Z"},)"
    R"({"id":"r5","title":"Concert","type":"OTHER","status":"ON_HOLD",)"
    R"("createdAt":"2026-02-03T09:00:00Z","updatedAt":"2026-02-03T09:00:00Z"}]})";

// Holds one portal, key store and provider container per test. A test adjusts the replies or the
// stored tokens first, then opens a page, because a page may read them as soon as it loads.
class ContentRequestScreens : public ::testing::Test {
protected:
    ContentRequestScreens()
    {
        overrideKeyStore(container, store);
        // The scripted portal is the second address. Nothing in this fixture serves the first, so
        // the request counts below concern the portal alone.
        overrideServerAddresses(container, QStringLiteral("http://127.0.0.1:9"), portal.baseUrl());
        store->entries["account_portal_auth_token"] = "p0rtal";
        store->entries["media_catalog_auth_token"] = "c4talog";
        container.set(navigationProvider, navigation);
        ProviderContainer::setInstance(&container);
        // Default replies. A test that needs another one calls on() again with the same method and
        // path.
        portal.on("GET", "/api/mobile/requests/search", Reply::json(200, searchJson));
        portal.on("POST", "/api/mobile/requests/create", Reply::json(201, "{}"));
        portal.on("GET", "/api/mobile/requests/mine", Reply::json(200, mineJson));
    }
    ~ContentRequestScreens() override
    {
        // The page goes while the container is still the current instance. Members are destroyed
        // after this body, so without the reset the view would outlive the instance it was opened
        // with.
        view.reset();
        ProviderContainer::setInstance(nullptr);
    }

    // Returns void because the ASSERT macros need it.
    void open(const QString& file)
    {
        view = std::make_unique<test::QmlView>(file, QVariantMap{}, QSize{1280, 720});
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        // Gives the page the keyboard, so that a test can check which stop it picks for itself.
        view->root()->forceActiveFocus();
        view->settle();
    }
    // The search page under the window's snack bars.
    void openSearchWithSnackBars()
    {
        // The failure message of a request is looked for in this window, which has the snack bar
        // host that the page alone is opened without. The host comes second, so it is drawn over
        // the page. The focus is not forced here: tests click the field before typing.
        view = test::QmlView::fromSource("import QtQuick\nimport Velmora\n"
                                         "Item {\n"
                                         "  ContentRequestScreen { anchors.fill: parent; focus: true }\n"
                                         "  SnackBarHost { anchors.fill: parent }\n"
                                         "}\n");
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->settle();
    }
    // False for an item that does not exist as well as for a hidden one, so a negative check
    // accepts either. isVisible() also takes hidden parents into account, but not whether the item
    // is scrolled out of sight.
    bool visible(const QString& name) const
    {
        const QQuickItem* item = view->find(name);
        return item && item->isVisible();
    }
    // Counts POSTs to whatever path, so a request sent to the wrong address would show up too.
    int posts() const
    {
        int n = 0;
        for (const auto& r : portal.requests())
            n += r.method == "POST";
        return n;
    }

    test::ScriptedServer portal;
    // Shared with the container's overrides, and kept here so that a test can change the tokens.
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    std::shared_ptr<StubNavigation> navigation = std::make_shared<StubNavigation>();
    ProviderContainer container;
    // Declared last, after the container and the portal that its page relies on.
    std::unique_ptr<test::QmlView> view;
};

TEST_F(ContentRequestScreens, SearchAndRequestWithTheKeyboard)
{
    open(QStringLiteral("screens/account/ContentRequestScreen.qml"));
    EXPECT_EQ(view->focusedName(), QStringLiteral("contentSearchField"));
    view->typeText("d");
    // A single letter has sent nothing to the portal; the search comes with the rest of the word.
    EXPECT_EQ(portal.requestCount(), 0u);
    view->typeText("une");
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("contentRequestButton0"); }, 15000));
    view->settle(300);
    // The checks below match whole texts: "Film · 2021" must be one label, made from MOVIE and
    // 2021, and "3/6 épisodes disponibles" comes from the partial series' two episode counts.
    const QStringList texts = view->visibleTexts();
    for (const char* text : {"Dune", "Film · 2021", "Série · 2024", "3/6 épisodes disponibles", "Déjà dispo",
             "Déjà demandé", "Demander"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(visible("contentRequestButton2")); // available although already requested
    EXPECT_FALSE(visible("contentRequestButton3"));
    view->screenshot(QStringLiteral("content_request_results"));

    // Enter leaves the field for the first "Demander"; Enter again requests it.
    view->key(Qt::Key_Return);
    EXPECT_EQ(view->focusedName(), QStringLiteral("contentRequestButton0"));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible("contentRequestButton0"); }, 15000));
    // A total of one also shows that the first Enter, which moved the focus, requested nothing.
    EXPECT_EQ(posts(), 1);
    // The keyboard stays on the row, which now says "Déjà demandé".
    EXPECT_EQ(view->focusedName(), QStringLiteral("contentResult0"));
    view->settle(200);
    view->screenshot(QStringLiteral("content_request_requested"));
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), QStringLiteral("contentRequestButton1"));

    // The list icon opens "Mes demandes".
    view->click(view->find("myRequestsButton"));
    EXPECT_EQ(navigation->calls, QStringList{"push /content-request/mine"});
}

// Enter in the field goes to the first "Demander", past the rows that have
// none ("Déjà dispo", "Déjà demandé").
TEST_F(ContentRequestScreens, EnterInTheFieldGoesToTheFirstRequestButton)
{
    // Rows 0 and 1 offer no button and rows 2 and 3 do, so landing on button 2 shows that the
    // first available one is taken, not the first row or the last button.
    portal.on("GET", "/api/mobile/requests/search",
        Reply::json(200,
            R"({"results":[)"
            R"({"tmdbId":9,"title":"Dune 1984","type":"MOVIE","year":1984,"status":"AVAILABLE"},)"
            R"({"tmdbId":10,"title":"Dune Drifter","type":"MOVIE","status":"MISSING","alreadyRequested":true},)"
            R"({"tmdbId":7,"title":"Dune","type":"MOVIE","year":2021,"status":"MISSING"},)"
            R"({"tmdbId":8,"title":"Dune : Prophecy","type":"TV","year":2024,"status":"MISSING"}]})"));
    open(QStringLiteral("screens/account/ContentRequestScreen.qml"));
    ASSERT_EQ(view->focusedName(), QStringLiteral("contentSearchField"));
    view->typeText("dune");
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("contentRequestButton2"); }, 15000));
    view->key(Qt::Key_Return);
    EXPECT_EQ(view->focusedName(), QStringLiteral("contentRequestButton2"));
    EXPECT_EQ(posts(), 0);
    view->screenshot(QStringLiteral("content_request_enter_first_button"));
}

// Covers two failures in one window: a refused request, then a search that fails over results
// already shown.
TEST_F(ContentRequestScreens, FailuresShowTheirFrenchText)
{
    portal.on("POST", "/api/mobile/requests/create", Reply::json(500, R"({"error":"db"})"));
    openSearchWithSnackBars();
    view->click(view->find("contentSearchField"));
    view->typeText("dune");
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("contentRequestButton0"); }, 15000));
    view->click(view->find("contentRequestButton0"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->visibleTexts().contains(QStringLiteral("Échec de la demande, réessaie.")); },
        15000));
    // The row is not marked as requested after a failure, so the person can press the button
    // again.
    EXPECT_TRUE(visible("contentRequestButton0"));
    view->settle(400);
    view->screenshot(QStringLiteral("content_request_failed"));

    // Replaced while the page is open, so the next search meets it. The body is HTML, not the JSON
    // a search normally gets.
    portal.on("GET", "/api/mobile/requests/search", Reply::html(502, "<html>bad gateway</html>"));
    view->click(view->find("contentSearchField"));
    // The click may leave the cursor inside the word. End makes the next letter give "dunes", a
    // changed text that starts a new search.
    view->key(Qt::Key_End);
    view->typeText("s");
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("contentSearchError"); }, 15000));
    EXPECT_EQ(view->find("contentSearchError")->property("text").toString(),
        QStringLiteral("Impossible d'effectuer la recherche pour le moment."));
    EXPECT_TRUE(visible("contentRequestButton0")); // the earlier results stay
    view->settle(200);
    view->screenshot(QStringLiteral("content_search_failed"));
}

// Asked for before: the portal's 409 turns the row into "Déjà demandé", with
// no failure to retry.
TEST_F(ContentRequestScreens, AnAlreadyRequestedAnswerMarksTheRow)
{
    portal.on("POST", "/api/mobile/requests/create",
        Reply::json(409, R"({"error":"Tu as déjà demandé ce titre."})"));
    openSearchWithSnackBars();
    view->click(view->find("contentSearchField"));
    view->typeText("dune");
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("contentRequestButton0"); }, 15000));
    view->click(view->find("contentRequestButton0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !visible("contentRequestButton0"); }, 15000));
    EXPECT_EQ(posts(), 1);
    // Leaves time for a late snack bar to appear before its absence is checked.
    view->settle(400);
    const QStringList texts = view->visibleTexts();
    // Two rows: row 0, just marked by the 409, and row 3, marked in the search answer. Row 2 is
    // already requested too but says "Déjà dispo".
    EXPECT_EQ(texts.count(QStringLiteral("Déjà demandé")), 2) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Échec de la demande, réessaie.")));
    EXPECT_TRUE(visible("contentRequestButton1")); // the other titles keep theirs
    view->screenshot(QStringLiteral("content_request_already_requested"));
}

TEST_F(ContentRequestScreens, WithoutPortalTokenOnlyTheNotice)
{
    // Taken out before the page opens. The catalog token stays, so the notice depends on the
    // portal's token alone.
    store->entries.remove("account_portal_auth_token");
    open(QStringLiteral("screens/account/ContentRequestScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("contentRequestNotConnected"); }, 15000));
    EXPECT_FALSE(visible("contentSearchField"));
    view->screenshot(QStringLiteral("content_request_not_connected"));
}

TEST_F(ContentRequestScreens, MyRequestsWithTheirStatuses)
{
    open(QStringLiteral("screens/account/MyContentRequestsScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("myRequest0"); }, 15000));
    view->settle(200);
    const QStringList texts = view->visibleTexts();
    // The expected texts cover the five statuses and both line forms: r1 has type, year and date,
    // while r5, without a year, goes straight from "Autre" to its date.
    for (const char* text : {"Dune", "Film · 2021 · demandé le 31/12/2025", "En attente", "Acceptée",
             "Refusée", "Disponible sur le serveur", "ON_HOLD", "Autre · demandé le 03/02/2026"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    // The page opens on the first request; the keyboard walks the others.
    EXPECT_EQ(view->focusedName(), QStringLiteral("myRequest0"));
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), QStringLiteral("myRequest1"));
    view->key(Qt::Key_Up);
    // The first Up returns from row 1 to row 0; this second one leaves the list.
    view->key(Qt::Key_Up);
    EXPECT_NE(view->focusedName(), QStringLiteral("myRequest0"))
        << "up from the first request reaches the top bar";
    view->settle(200);
    view->screenshot(QStringLiteral("my_content_requests"));

    // F5 reads the list again, as the pull does.
    view->key(Qt::Key_F5);
    // Opening the page made the first request, so a count of two means that F5 made another.
    ASSERT_TRUE(QTest::qWaitFor([&] { return portal.requestCount() == 2; }, 15000));
    view->key(Qt::Key_Escape);
    // Escape leaves through pop(), and nothing before it in this test navigated.
    EXPECT_EQ(navigation->calls, QStringList{"pop"});
}

TEST_F(ContentRequestScreens, NoRequestYetShowsTheEmptyText)
{
    // A successful answer with an empty list, which must show the empty text. It replaces the
    // default before the page opens and loads.
    portal.on("GET", "/api/mobile/requests/mine", Reply::json(200, R"({"requests":[]})"));
    open(QStringLiteral("screens/account/MyContentRequestsScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("myRequestsEmpty"); }, 15000));
    view->screenshot(QStringLiteral("my_content_requests_empty"));
}

} // namespace
