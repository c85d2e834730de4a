// The administration console in a real window against scripted catalog and
// portal servers: the sidebar walked with the keyboard and the mouse, the
// narrow drawer, the counts, a scan followed to its end, a library created
// and deleted with the keyboard alone, a service action, a user search and
// an e-mail to every client.
#include "fake_clock.h"
#include "widgets/focus/focus_region.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "wait_until.h"
#include "widgets/snack_bar_service.h"
#include "signed_in_view.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace velmora;
using test::Reply;

namespace {

// Two libraries in a fixed order the tests count on: Films becomes libraryCard0, Jeunesse (id
// kids) becomes libraryCard1. Films has the one folder, f1, which the folder removal test deletes;
// kids has none. Swapping the entries would send the deletions to the wrong paths.
const std::string librariesJson =
    R"({"libraries":[{"id":"films","name":"Films","folders":[{"id":"f1","path":"/mnt/nas/Films"}],)"
    R"("_count":{"items":12}},{"id":"kids","name":"Jeunesse","folders":[],"_count":{"items":1}}]})";

using test::unsignedToken;

// Shared ground for the console's tests. The constructor signs an administrator in and scripts the
// answers the console's opening needs, so a test adds or replaces answers, calls open(), then
// drives the view by object names and checks both what is on screen and what the servers recorded.
class AdminScreen : public ::testing::Test {
protected:
    AdminScreen()
    {
        // The overrides come before the first read of a provider, so that the token is read from
        // the memory store and requests go to the scripted servers.
        overrideKeyStore(container, store);
        overrideServerAddresses(container, catalog.baseUrl(), portal.baseUrl());
        store->entries["account_portal_auth_token"] = "p0rtal";
        store->entries["media_catalog_auth_token"] =
            unsignedToken(R"({"email":"lea@example.fr","role":"ADMIN"})");
        // The token is read here, before the container is published and before a view exists, so
        // the console finds the administrator's role at its first load.
        test::runTask(container.future(authTokenProvider));
        ProviderContainer::setInstance(&container);
        catalog.on("GET", "/api/admin/libraries", Reply::json(200, librariesJson));
        catalog.on("GET", "/api/scan", Reply::json(200, R"({"scanLog":null})"));
        catalog.on("GET", "/api/stats", Reply::json(200, R"({"movieCount":42,"seriesCount":7})"));
    }
    ~AdminScreen() override
    {
        // The view goes first because its QML objects work with the published container. The
        // instance is then cleared while the container member is still alive, which leaves no
        // pointer to a destroyed object.
        view.reset();
        ProviderContainer::setInstance(nullptr);
    }

    // Builds the window and starts listening for snack bars. A test calls it after its own
    // catalog.on() lines, since the console fetches as soon as it is loaded. The ASSERT leaves
    // only this helper, not the calling test, so a QML error shows up here first and later checks
    // may fail after it.
    void open(QSize size = {1280, 720})
    {
        view = std::make_unique<test::QmlView>(
            QStringLiteral("screens/admin/AdminScreen.qml"), QVariantMap{}, size);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
        // The window's snack bar host is not part of this view: read the service.
        SnackBarService* service = SnackBarService::of(&view->engine());
        // The service is also the context object, so the connection ends with it when the view is
        // destroyed. Empty texts are skipped; the others pile up in snackBars, which lets a test
        // find a message even after it has left the service.
        QObject::connect(service, &SnackBarService::currentChanged, service, [this, service] {
            if (!service->text().isEmpty())
                snackBars << service->text();
        });
    }
    QQuickItem* find(const QString& name) { return view->find(name); }
    // False both for an item that does not exist and for one that is hidden, itself or through a
    // parent. Tests use find() instead where the item must be absent altogether, not just out of
    // sight.
    bool shown(const QString& name)
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    // An absent item reads as an empty string, the same as an empty field. It also reads hidden
    // items, since visibility is not looked at.
    QString text(const QString& name)
    {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    // Counts the catalog's requests only; the portal's are read directly by the tests. Each match
    // adds 1, because the comparison is a bool, and the path is compared without the query, which
    // is recorded apart.
    int count(const std::string& method, const std::string& path)
    {
        int n = 0;
        for (const auto& request : catalog.requests())
            n += request.method == method && request.path == path;
        return n;
    }
    // The clock moves first and the view settles after it, so that work falling due within the
    // step can run before the caller looks at the result.
    void advance(int ms)
    {
        clock.advance(ms);
        view->settle(100);
    }
    void screenshot(const QString& name)
    {
        view->settle(300);
        view->screenshot(name);
    }
    // The library's sheet opened from its card, "Supprimer", and the
    // confirmation (which opens on "Annuler") answered yes, keyboard alone.
    void deleteFromItsSheet(const QString& card, const QString& shot = {})
    {
        // Waits for existence before using the pointer: the cards appear only once the libraries
        // have been answered.
        WAIT_UNTIL(find(card));
        find(card)->forceActiveFocus(Qt::TabFocusReason);
        view->key(Qt::Key_Return);
        WAIT_UNTIL(shown("deleteLibraryButton"));
        // The button counts as visible as soon as the sheet begins to show, so the sheet gets a
        // pause before the focus is put on one of its buttons.
        view->settle(300);
        find("deleteLibraryButton")->forceActiveFocus(Qt::TabFocusReason);
        view->key(Qt::Key_Return);
        WAIT_UNTIL(shown("deleteLibraryDialog"));
        // The focus must have reached the dialog before the next key, or Right would go to
        // whatever held it before. Starting on the cancel button means a second Enter pressed by
        // habit deletes nothing.
        WAIT_EQ(view->focusedName(), "dialogCancel");
        if (!shot.isEmpty())
            screenshot(shot);
        view->key(Qt::Key_Right);
        EXPECT_EQ(view->focusedName(), "dialogAccept");
        view->key(Qt::Key_Return);
    }

    // Declared first, so it is built before the servers, the container and the view and destroyed
    // after them: what they schedule on the clock does not outlast it.
    test::FakeClock clock;
    // Both servers stand before the container so that their addresses can be given to it in the
    // constructor and they are still there while it is torn down.
    test::ScriptedServer catalog;
    test::ScriptedServer portal;
    // Kept by the fixture as well as handed to the container, so a test can change an entry
    // afterwards, as the one for a non-administrator does.
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<test::QmlView> view;
    QStringList snackBars;
};

TEST_F(AdminScreen, SidebarWalkedWithTheArrowsAndTheMouse)
{
    // The first service has every figure, the second only a name and a status, which brings out
    // the fallbacks. 7500000 ms are 7500 s, or 125 minutes, hence "2h 5min"; without an uptime a
    // dash stands in, and missing restarts and memory read as 0.
    catalog.on("GET", "/api/admin/system/status",
        Reply::json(200,
            R"({"services":[{"name":"media-catalog","status":"online","uptimeMs":7500000,)"
            R"("restarts":2,"memoryMb":180},{"name":"account-portal","status":"stopped"}]})"));
    open();
    WAIT_UNTIL(shown("sidebarItem0"));
    EXPECT_TRUE(view->visibleTexts().contains("42 films"));
    EXPECT_TRUE(view->visibleTexts().contains("7 séries"));
    EXPECT_FALSE(shown("noLibraries"));
    WAIT_UNTIL(find("libraryCard1"));
    screenshot("admin_libraries");

    // Keyboard: from the first entry down to "Utilisateurs" and Enter.
    find("sidebarItem0")->forceActiveFocus(Qt::TabFocusReason);
    // The arrows only move the focus from entry to entry. The page changes on Enter, which is why
    // the cards are checked for absence after Return and not after each Down.
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "sidebarItem1");
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "sidebarItem2");
    view->key(Qt::Key_Return);
    WAIT_UNTIL(find("userSearchField"));
    // find() and not shown(): the libraries page has been taken out of the tree, not merely hidden
    // behind the users.
    EXPECT_FALSE(find("libraryCard0"));
    // Back up to the enrichment entry: the libraries keep their state.
    EXPECT_EQ(view->focusedName(), "sidebarItem2") << view->focusedName().toStdString();
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "sidebarItem1") << view->focusedName().toStdString();
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("enrichButton"));

    // Mouse: "Serveur".
    view->click(find("sidebarItem9"));
    WAIT_UNTIL(find("serviceCard1"));
    EXPECT_TRUE(view->visibleTexts().contains("Catalogue média"));
    // The plural follows the number: "2 redémarrages" here, "0 redémarrage" for the stopped
    // service.
    EXPECT_TRUE(view->visibleTexts().contains("online · actif depuis 2h 5min · 2 redémarrages · 180 Mo"));
    EXPECT_TRUE(view->visibleTexts().contains("stopped · actif depuis — · 0 redémarrage · 0 Mo"));
    screenshot("admin_server");
    // Only the first load of the console fetched the libraries.
    EXPECT_EQ(count("GET", "/api/admin/libraries"), 1);
}

// The role comes from the token, so a USER token has to leave the console blank and silent,
// without even the loading indicator.
TEST_F(AdminScreen, ShowsAndLoadsNothingForANonAdministrator)
{
    store->entries["media_catalog_auth_token"] =
        unsignedToken(R"({"email":"marc@example.fr","role":"USER"})");
    test::runTask(container.future(authTokenProvider));
    // The container already holds the administrator's token read in the constructor. Changing the
    // store does not touch that value; the provider has to be invalidated and read once more
    // before the new role counts.
    container.invalidate(authTokenProvider);
    test::runTask(container.future(authTokenProvider));
    open();
    // Time for a request to leave, if one were going to. Without the pause the checks below could
    // pass simply by looking too early.
    view->settle(300);
    EXPECT_FALSE(shown("sidebarItem0"));
    EXPECT_FALSE(shown("consoleLoading"));
    EXPECT_EQ(catalog.requestCount(), 0u);
}

// The two windows sit on either side of the breakpoint: at 599 wide the sidebar gives way to the
// drawer button and the badges are gone, at 600 both are back the other way round.
TEST_F(AdminScreen, NarrowWindowUsesTheDrawerAndStatsFailureShowsZero)
{
    // Takes the place of the answer set in the constructor, so the badges must fall back to 0
    // instead of 42 and 7.
    catalog.on("GET", "/api/stats", Reply::json(500, R"({"error":"boom"})"));
    open({599, 720});
    WAIT_UNTIL(shown("drawerButton"));
    EXPECT_FALSE(find("sidebar"));
    EXPECT_FALSE(shown("statBadges"));
    view->click(find("drawerButton"));
    WAIT_UNTIL(shown("drawerSidebar"));
    screenshot("admin_drawer");
    QQuickItem* users = nullptr;
    // The name may be carried by more than one item, so the last one found is clicked.
    for (QQuickItem* item : view->findAll("sidebarItem2"))
        users = item;
    ASSERT_TRUE(users);
    view->click(users);
    WAIT_UNTIL(find("userSearchField"));
    WAIT_UNTIL(!shown("drawerSidebar")); // the drawer closed

    // The old window is closed explicitly. Assigning the new view inside open() would build it
    // while the old one still lived.
    view.reset();
    open({600, 720});
    WAIT_UNTIL(shown("statBadges"));
    EXPECT_TRUE(view->visibleTexts().contains("0 films"));
    EXPECT_TRUE(view->visibleTexts().contains("0 séries"));
    EXPECT_FALSE(shown("drawerButton"));
}

// The server tells the scan as a short story, one step per read: running without totals, then 10
// files of 40, then done. Each advance of the clock asks for the next step, so the screen can be
// checked at every stage.
TEST_F(AdminScreen, AScanIsFollowedToItsEnd)
{
    // Atomic because the scripted server's handler works on them while the test body sets and
    // reads them.
    std::atomic<int> reads{0};
    std::atomic<bool> started{false};
    catalog.on("POST", "/api/scan", Reply::json(200, "{}"));
    catalog.on("GET", "/api/scan", [&](const test::RecordedRequest&) {
        // Reads made before the scan begins, such as the one at opening, answer "no scan" without
        // using up a step. The first read after the start is therefore step 0 however many came
        // before.
        if (!started)
            return Reply::json(200, R"({"scanLog":null})");
        const int n = reads++;
        if (n == 0)
            return Reply::json(200, R"({"scanLog":{"status":"running"}})");
        if (n == 1)
            return Reply::json(200,
                R"({"scanLog":{"status":"running","totalFiles":40,"filesScanned":10,"itemsMatched":3,"itemsUnmatched":1}})");
        return Reply::json(200, R"({"scanLog":{"status":"done","totalFiles":40,"filesScanned":40}})");
    });
    open();
    WAIT_UNTIL(shown("scanButton"));
    EXPECT_FALSE(shown("scanSection"));
    // Set before the button is pressed: the read that follows the POST must already find a running
    // scan.
    started = true;
    find("scanButton")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("scanSection"));
    // Step 0 carries no totalFiles, so there is nothing to divide by yet and the text says the
    // files are being counted.
    EXPECT_EQ(text("scanFiles"), "Comptage des fichiers…");
    EXPECT_FALSE(find("scanButton")->isEnabled());
    // Taken while the scan runs, so the checks below measure only the reload its end causes.
    const int librariesBefore = count("GET", "/api/admin/libraries");

    advance(2000);
    WAIT_EQ(text("scanFiles"), "10 / 40 fichiers");
    EXPECT_EQ(text("scanMatches"), "3 reconnus · 1 à vérifier");
    // 10 of 40 files make 25 percent.
    EXPECT_EQ(text("scanPercent"), "25");
    screenshot("admin_scan");

    advance(2000);
    WAIT_UNTIL(!shown("scanSection"));
    // The end of the scan fetches the libraries exactly once, as their item counts may have
    // changed.
    WAIT_EQ(count("GET", "/api/admin/libraries"), librariesBefore + 1);
    EXPECT_TRUE(find("scanButton")->isEnabled());
    // No further poll.
    const int readsAtEnd = reads;
    // Three times the step that brought a read before. Had the polling gone on, reads would have
    // moved.
    advance(6000);
    EXPECT_EQ(reads.load(), readsAtEnd);
    EXPECT_EQ(count("GET", "/api/admin/libraries"), librariesBefore + 1);
}

TEST_F(AdminScreen, ALibraryCreatedAndDeletedWithTheKeyboard)
{
    catalog.on("POST", "/api/admin/libraries", Reply::json(201, "{}"));
    catalog.on("DELETE", "/api/admin/libraries/kids", Reply::json(200, "{}"));
    open();
    WAIT_UNTIL(shown("addLibraryButton"));
    find("addLibraryButton")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("libraryNameField"));
    WAIT_EQ(view->focusedName(), "libraryNameField");
    // The blanks around the name are typed on purpose: the request body checked below has it
    // trimmed.
    view->typeText(QStringLiteral(" Documentaires "));
    view->key(Qt::Key_Down);
    view->typeText(QStringLiteral("/mnt/nas/Docs"));
    screenshot("admin_create_library");
    // Down through "Ajouter un dossier" to the dialog's buttons.
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "dialogAccept");
    view->key(Qt::Key_Return);
    WAIT_EQ(count("POST", "/api/admin/libraries"), 1);
    for (const auto& request : catalog.requests()) {
        if (request.method == "POST" && request.path == "/api/admin/libraries") {
            EXPECT_EQ(request.body, R"({"name":"Documentaires","paths":["/mnt/nas/Docs"]})");
        }
    }
    // The reload after the creation. The scripted list is unchanged, so Jeunesse is still
    // libraryCard1 for the deletion that follows.
    WAIT_EQ(count("GET", "/api/admin/libraries"), 2);
    // The answer closed the dialog: the person sees where the focus went
    // before the next Enter.
    advance(1000);

    // Open "Jeunesse" and delete it: the confirmation opens on "Annuler".
    deleteFromItsSheet("libraryCard1", "admin_delete_library");
    WAIT_EQ(count("DELETE", "/api/admin/libraries/kids"), 1);
    WAIT_UNTIL(!shown("librarySheet"));
    WAIT_EQ(count("GET", "/api/admin/libraries"), 3);
}

// A refused deletion says why, and the sheet stays on the library.
TEST_F(AdminScreen, AFailedLibraryDeletionIsShown)
{
    // Two kinds of refusal. The JSON answer has an error text, which is shown as it stands; the
    // HTML one has none to quote, so a general message is expected, checked by its opening words
    // only.
    catalog.on("DELETE", "/api/admin/libraries/kids", Reply::json(409, R"({"error":"Scan en cours"})"));
    catalog.on("DELETE", "/api/admin/libraries/films", Reply::json(500, "<html>oops</html>"));
    open();
    deleteFromItsSheet("libraryCard1");
    WAIT_UNTIL(snackBars.contains("Scan en cours"));
    EXPECT_TRUE(shown("librarySheet"));
    screenshot("admin_delete_library_failed");
    view->key(Qt::Key_Escape);
    // The first sheet must be gone before the other card is opened, or shown() would find the old
    // delete button and the old dialog.
    WAIT_UNTIL(!shown("librarySheet"));

    deleteFromItsSheet("libraryCard0");
    WAIT_UNTIL(!snackBars.filter(QStringLiteral("Échec de la suppression : ")).isEmpty());
    EXPECT_TRUE(shown("librarySheet"));
    // Still the load at opening: a refused deletion changes nothing, so nothing is fetched again.
    EXPECT_EQ(count("GET", "/api/admin/libraries"), 1);
}

TEST_F(AdminScreen, RemovingAFolderAsksFirstAndOpensOnCancel)
{
    catalog.on("DELETE", "/api/admin/libraries/films/folders/f1", Reply::json(200, "{}"));
    open();
    WAIT_UNTIL(find("libraryCard0"));
    find("libraryCard0")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("removeFolderButton0"));
    view->settle(300);
    find("removeFolderButton0")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("removeFolderDialog"));
    WAIT_EQ(view->focusedName(), "dialogCancel");
    EXPECT_TRUE(view->visibleTexts().contains("/mnt/nas/Films"));
    view->key(Qt::Key_Return); // at once: "Annuler"
    view->settle(200);
    // The pause above gives a wrongly sent DELETE time to arrive, which makes the zero meaningful.
    // The second pass below, with Right before Return, proves that the same path does send one.
    EXPECT_EQ(count("DELETE", "/api/admin/libraries/films/folders/f1"), 0);
    advance(FocusNavigator::kSettleMs); // closed by its answer: the opener settles first

    find("removeFolderButton0")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_EQ(view->focusedName(), "dialogCancel");
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Return);
    WAIT_EQ(count("DELETE", "/api/admin/libraries/films/folders/f1"), 1);
}

TEST_F(AdminScreen, AServiceActionWaitsThenReloads)
{
    catalog.on("GET", "/api/admin/system/status",
        Reply::json(200, R"({"services":[{"name":"media-catalog","status":"online","uptimeMs":60000}]})"));
    catalog.on("POST", "/api/admin/system/action", Reply::json(200, "{}"));
    open();
    WAIT_UNTIL(shown("sidebarItem9"));
    view->click(find("sidebarItem9"));
    WAIT_UNTIL(shown("serviceMenuButton0"));
    view->click(find("serviceMenuButton0"));
    WAIT_UNTIL(shown("serviceStop"));
    // The menu follows the state: a service that is online offers to stop, not to start.
    EXPECT_FALSE(shown("serviceStart"));
    view->click(find("serviceStop"));
    WAIT_EQ(count("POST", "/api/admin/system/action"), 1);
    for (const auto& request : catalog.requests()) {
        if (request.path == "/api/admin/system/action") {
            EXPECT_EQ(request.body, R"({"action":"stop","service":"media-catalog"})");
        }
    }
    WAIT_UNTIL(snackBars.contains("Action envoyée : stop (media-catalog)."));
    // The status is not read again right after the action, since the service needs time to change.
    // The count stays at 1 until the clock has moved on 4 seconds.
    EXPECT_EQ(count("GET", "/api/admin/system/status"), 1);
    advance(4000);
    WAIT_EQ(count("GET", "/api/admin/system/status"), 2);

    // The reboot word: small letters do not confirm.
    view->click(find("rebootButton"));
    WAIT_UNTIL(shown("rebootWordField"));
    find("rebootWordField")->forceActiveFocus();
    view->typeText(QStringLiteral("slfmofvoyh"));
    // Two spellings decide the button: small letters leave it disabled, capitals with blanks
    // around them enable it. The test stops there and does not press it, so no reboot request is
    // made.
    EXPECT_FALSE(find("dialogAccept")->isEnabled());
    find("rebootWordField")->setProperty("text", QStringLiteral(" SLFMOFVOYH "));
    EXPECT_TRUE(find("dialogAccept")->isEnabled());
    screenshot("admin_reboot");
}

TEST_F(AdminScreen, UsersSearchAndAnEmailToEveryClient)
{
    portal.on("GET", "/api/admin/users",
        Reply::json(200,
            R"({"users":[{"id":"u1","email":"lea+tv@example.fr","role":"ADMIN"},)"
            R"({"id":"u2","email":"marc@example.fr","role":"USER"}]})"));
    portal.on("POST", "/api/admin/broadcast", Reply::json(200, R"({"recipientCount":3})"));
    open();
    WAIT_UNTIL(shown("sidebarItem2"));
    view->click(find("sidebarItem2"));
    WAIT_UNTIL(find("userRow1"));
    EXPECT_TRUE(view->visibleTexts().contains("Admin"));
    EXPECT_TRUE(view->visibleTexts().contains("Client"));
    find("userSearchField")->forceActiveFocus();
    view->typeText(QStringLiteral("lea+tv "));
    view->key(Qt::Key_Return);
    // One request for the opening list and one for the search: typing alone asks nothing, only
    // Return does.
    WAIT_EQ(portal.requests().size(), std::size_t(2));
    EXPECT_EQ(portal.requests()[0].query, "");
    // A bare "+" in a query stands for a blank, so an address such as lea+tv would be searched as
    // "lea tv" if it were not escaped.
    EXPECT_EQ(portal.requests()[1].query, "q=lea%2Btv+"); // the "+" as %2B, the blank kept
    screenshot("admin_users");

    view->click(find("sidebarItem4"));
    WAIT_UNTIL(shown("audienceAll"));
    // Filled in before switching to every client, to prove further down that the address left in
    // the hidden field is not sent along.
    find("recipientField")->setProperty("text", QStringLiteral("x@example.fr"));
    view->click(find("sendEmailButton"));
    WAIT_EQ(text("emailError"), "Objet et message requis.");
    view->click(find("audienceAll"));
    WAIT_UNTIL(!shown("recipientField"));
    find("subjectField")->setProperty("text", QStringLiteral(" Nouveautés "));
    find("messageField")->setProperty("text", QStringLiteral("Bonjour à tous"));
    view->click(find("sendEmailButton"));
    WAIT_UNTIL(snackBars.contains("Email envoyé à 3 destinataires."));
    screenshot("admin_email");
    const auto sent = portal.requests().back();
    EXPECT_EQ(sent.path, "/api/admin/broadcast");
    // Looks for the end of a key, email", so the check concerns the field itself and not some text
    // that happens to hold the word.
    EXPECT_EQ(sent.body.find("email\""), std::string::npos) << sent.body;
    EXPECT_NE(sent.body.find(R"("subject":"Nouveautés")"), std::string::npos) << sent.body;
    // A successful sending empties the form, the hidden recipient included.
    EXPECT_EQ(text("subjectField"), "");
    EXPECT_EQ(text("recipientField"), "");
}

TEST_F(AdminScreen, AnEmailWrittenAndSentWithTheKeyboardAlone)
{
    portal.on("POST", "/api/admin/broadcast", Reply::json(200, R"({"recipientCount":1})"));
    open();
    WAIT_UNTIL(shown("sidebarItem4"));
    find("sidebarItem0")->forceActiveFocus(Qt::TabFocusReason);
    // Four steps from entry 0 to entry 4; Return then opens the page while the focus stays in the
    // sidebar, and Right carries it into the form.
    view->keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down});
    EXPECT_EQ(view->focusedName(), "sidebarItem4");
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("recipientField"));
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "audienceSingle");
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "recipientField");
    view->typeText(QStringLiteral("lea@example.fr"));
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "subjectField");
    view->typeText(QStringLiteral("Bienvenue"));
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "messageField");
    view->typeText(QStringLiteral("Bonjour,"));
    // Return belongs to the message here, unlike in the search field, so it must neither send nor
    // leave the box.
    view->key(Qt::Key_Return); // a new line in the message
    view->typeText(QStringLiteral("votre compte est ouvert."));
    screenshot("admin_email_keyboard");
    // Tab leaves the message (it inserts no tab) for "Envoyer".
    view->key(Qt::Key_Tab);
    EXPECT_EQ(view->focusedName(), "sendEmailButton");
    EXPECT_EQ(text("messageField"), "Bonjour,\nvotre compte est ouvert.");
    view->key(Qt::Key_Return);
    // One recipient, so the singular, where the test above expects "3 destinataires".
    WAIT_UNTIL(snackBars.contains("Email envoyé à 1 destinataire."));
    const auto sent = portal.requests().back();
    EXPECT_NE(sent.body.find(R"("email":"lea@example.fr")"), std::string::npos) << sent.body;
    EXPECT_EQ(text("recipientField"), "");
    EXPECT_EQ(text("messageField"), "");
}

// The message box moves its caret between its lines; Down on its last line
// and Up on its first leave it, as every text area does.
TEST_F(AdminScreen, TheEmailMessageLetsTheArrowsLeaveAtItsEnds)
{
    open();
    WAIT_UNTIL(shown("sidebarItem4"));
    find("sidebarItem4")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("messageField"));
    find("messageField")->forceActiveFocus(Qt::TabFocusReason);
    view->typeText(QStringLiteral("Bonjour,"));
    view->key(Qt::Key_Return);
    view->typeText(QStringLiteral("votre compte"));
    view->key(Qt::Key_Return);
    view->typeText(QStringLiteral("est ouvert."));
    QQuickItem* message = find("messageField");
    const auto caret = [&] { return message->property("cursorPosition").toInt(); };
    // The caret stands after the last character, at 33: 8 for "Bonjour,", 12 for "votre compte",
    // 11 for "est ouvert." and two line breaks.
    const int end = caret();
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "messageField");
    EXPECT_LT(caret(), end) << "Up on the last line goes to the line above";
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "messageField");
    // Ctrl+End puts the caret at the very end whatever column the two arrows left it in, so the
    // next Down has nowhere to go inside the text.
    view->key(Qt::Key_End, Qt::ControlModifier);
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "sendEmailButton");
    EXPECT_EQ(text("messageField"), "Bonjour,\nvotre compte\nest ouvert.");

    message->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Home, Qt::ControlModifier);
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "messageField");
    // From the second line Up returns to position 0 and stays in the box; only the following Up,
    // from the first line, leaves it for the subject.
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "messageField");
    EXPECT_EQ(caret(), 0);
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "subjectField");
}

} // namespace
