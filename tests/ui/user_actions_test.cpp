// The actions a person starts, against scripted servers with real windows:
// Enter pressed twice while the answer is held sends one request; an answer
// held until another page covers the one that asked (or its dialog closed)
// pushes, pops and opens nothing, yet what it must invalidate still is;
// dialogs act on the record they name after a reload in a new order; the
// library sheet survives the console's reloads.
#include "fake_clock.h"
#include "widgets/focus/focus_region.h"
#include "held_answer.h"
#include "memory_key_store.h"
#include "platform/file_services.h"
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "screens/account/invoices_screen.h"
#include "screens/admin/admin_reports_panel.h"
#include "screens/admin/admin_screen.h"
#include "screens/admin/admin_server_panel.h"
#include "screens/admin/admin_tv_panel.h"
#include "screens/admin/admin_upcoming_panel.h"
#include "screens/admin/admin_users_panel.h"
#include "screens/catalog/admin_tools.h"
#include "screens/catalog/item_detail_actions.h"
#include "screens/catalog/season_detail_screen.h"
#include "screens/home/home_screen.h"
#include "screens/profiles/profile_selection_screen.h"
#include "shell/app_session.h"
#include "shell/router.h"
#include "shell/router_args.h"
#include "signed_in_view.h"
#include "snack_bars.h"
#include "state/announcements.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "wait_until.h"
#include "widgets/snack_bar_service.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

using namespace velmora;
using test::Reply;

namespace {

// Read as the detail of m1 by the film tests. Its isFavorite and isLocked are both false, so the
// covered-page checks can tell "left as it was" from "changed by the late answer". The title is
// also the name that the expected metadata message quotes.
const std::string kFilm =
    R"({"id":"m1","type":"MOVIE","title":"Le Grand Voyage","originalTitle":"Le Grand Voyage",)"
    R"("matchStatus":"MATCHED","year":2021,"overview":"Deux amis traversent l'Europe.",)"
    R"("streamUrl":"/stream/m1","runtimeMinutes":105,"genres":["Drame"],"cast":[{"name":"Ana Ruiz"}],)"
    R"("isFavorite":false,"isLocked":false})";
// One season with two episodes. Both are needed: openSeasonPage waits for episodeRow1, the second
// row counting from zero, and the next-up case on the home page names e2 as the episode to resume.
const std::string kSeries =
    R"({"id":"s1","type":"SERIES","title":"Les Voisins","originalTitle":"Les Voisins","matchStatus":"MATCHED",)"
    R"("seasons":[)"
    R"({"seasonNumber":1,"episodes":[{"id":"e1","seasonNumber":1,"episodeNumber":1,"streamUrl":"/s/e1"},)"
    R"({"id":"e2","seasonNumber":1,"episodeNumber":2,"streamUrl":"/s/e2"}]}]})";
// The same body answers the viewer's own invoice list and the console's invoice search, so row 0
// is inv1 in both. The held PDF routes are written with that id; changing it here without changing
// them would leave those requests unanswered by the held reply.
const std::string kInvoices =
    R"({"invoices":[{"id":"inv1","invoiceNumber":42,"planName":"Premium","amountCents":999,)"
    R"("currency":"EUR","issuedAt":"2025-12-31T23:59:00Z"}]})";

// The console's sections.
const std::string kUsers = R"({"users":[{"id":"u-bob","email":"bob@example.fr","role":"ADMIN"},)"
                           R"({"id":"u-alice","email":"alice@example.fr","role":"USER"}]})";
// The request is PENDING, which puts its card at index 0 of the list the panel opens on. The GET
// is not scripted again after the status change, so the card has to leave because of the accepted
// change, not because a new read came back without it.
const std::string kRequests =
    R"({"requests":[{"id":"q1","title":"Arcane","type":"SERIES","status":"PENDING",)"
    R"("createdAt":"2026-02-01T23:30:00Z","updatedAt":"2026-02-01T23:30:00Z"}]})";
// A single draft, so its publish button is publish0. Tests that wait for that name know both that
// the history tab is shown and that this list was read.
const std::string kDraft = R"({"announcements":[{"id":"a1","title":"Brouillon du jour","body":"Texte"}]})";
// The bell is scripted as empty, so the opening state of the announcements section holds nothing
// that a sent notification could be confused with.
const std::string kNoBell = R"({"announcements":[],"unreadCount":0})";
// Season 2 has one unaired-for entry, which is enough to give the series a card. The number 2
// comes back as "Saison 02" in the message expected once an ignored season is shown again.
const std::string kTracked =
    R"({"series":[{"id":"s1","title":"Lupin","missingEpisodesCount":1,"missingEpisodes":[)"
    R"({"seasonNumber":2,"episodeNumber":1,"airDate":"2026-01-01T00:00:00.000Z"}]}]})";
// Automatic publication starts off, so one press on the switch turns it on and the subtitle must
// read "Activée". The one waiting item, u1, gives publishButton0 and the id in the PATCH path.
const std::string kPendingRelease =
    R"({"autoPublishNewMedia":false,"items":[{"id":"u1","type":"MOVIE","title":"Dune","status":"PENDING"}]})";

// A channel list in the given order; each id is its name's last letter, lower case.
std::string channelsInOrder(const std::vector<std::string>& names)
{
    // For {"Chaîne C", "Chaîne A"} the body lists ids c then a, each with a source address built
    // from its id. A channel keeps its id wherever it stands in the list, which is what lets a
    // test reorder rows and still recognise the record.
    std::string body = R"({"channels":[)";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // back() takes the last byte, so a name must be non-empty and end in a plain ASCII letter;
        // the accented letter inside "Chaîne" does no harm. Two names with the same last letter
        // would get the same id.
        const std::string id(1, char(std::tolower(name.back())));
        // The comma goes in front of each entry but the first, so one name gives no separator and
        // an empty list still closes as a valid empty array.
        body += (i ? "," : "") + std::string(R"({"id":")") + id + R"(","name":")" + name +
            R"(","sourceType":"HLS","sourceUrl":"https://)" + id + R"(.example/live.m3u8","isActive":true})";
    }
    return body + "]}";
}

// Stands in for the system's save dialog, so a download can be followed up to the question "where
// to?" without a real window waiting for an answer.
class CountedSaves final : public platform::SaveFileDialog {
public:
    // Read by the download tests: 1 after a double Enter, 0 when the page or section that asked
    // was covered or left before the answer.
    int asked = 0;
    std::optional<QString> askSavePath(const QString&, const QString&, const QString&) override
    {
        ++asked;
        // An empty optional ends the download at the dialog, so the tests write no file to the
        // disk.
        return std::nullopt; // the person cancels
    }
};

// Does nothing on purpose, so a test run cannot start the desktop's own document viewer.
class NoViewer final : public platform::FileOpener {
public:
    void open(const QString&) override { }
};

// The table rows drive the fixture from outside: its pieces are public.
class Actions : public ::testing::Test {
public:
    // Sets up the process-wide pieces before a page or router exists: environment, provider
    // overrides, dialogs and the container instance. Both are created later by startAt and open,
    // so what they read is already pointed at the scripted servers.
    Actions()
    {
        // The old values are read before they are overwritten. qgetenv gives a null array for a
        // variable that is not set and an empty one for a variable set to nothing; restore()
        // relies on that difference.
        previousPortal_ = qgetenv("VELMORA_PORTAL_URL");
        previousCatalog_ = qgetenv("VELMORA_CATALOG_URL");
        qputenv("VELMORA_PORTAL_URL", portal.baseUrl().toUtf8());
        qputenv("VELMORA_CATALOG_URL", catalog.baseUrl().toUtf8());
        // The addresses are given to the container as well as to the environment, so code that
        // takes them from either place reaches the same two scripted servers.
        overrideServerAddresses(container, catalog.baseUrl(), portal.baseUrl());
        overrideKeyStore(container, store);
        platform::SaveFileDialog::setInstance(&saves);
        platform::FileOpener::setInstance(&viewer);
        // Set once the overrides are in place, so code that reaches for the global container finds
        // the servers and the key store already replaced.
        ProviderContainer::setInstance(&container);
    }
    ~Actions() override
    {
        // The page goes first, then the router, while the container's instance is still set: what
        // they do as they are torn down can still reach it. Left to the members' own destruction,
        // the page would outlive saves and viewer, which are declared after it and so destroyed
        // before it.
        view.reset();
        router.reset();
        // These three pointers lead to members of this fixture. They are cleared before the
        // members die, or the next test in the process could follow one to a destroyed object.
        ProviderContainer::setInstance(nullptr);
        platform::SaveFileDialog::setInstance(nullptr);
        platform::FileOpener::setInstance(nullptr);
        restore("VELMORA_PORTAL_URL", previousPortal_);
        restore("VELMORA_CATALOG_URL", previousCatalog_);
    }

    // role "": a viewer with the profile "Léa" (p1) chosen.
    void signIn(const QString& role = {})
    {
        // Both tokens are in the store before the auth provider is asked for. Call this before
        // opening a page that needs a session; the login and registration cases leave it out,
        // since they start signed out.
        store->entries["account_portal_auth_token"] = "p0rtal";
        // Without a role the catalog token is a plain opaque string. With one, such as "ADMIN", it
        // is a token whose payload carries that role, which is how the console tests become
        // administrators.
        store->entries["media_catalog_auth_token"] = role.isEmpty()
            ? QStringLiteral("t0k3n")
            : test::unsignedToken(R"({"email":"lea@example.fr","role":")" + role.toUtf8() + "\"}");
        // Waits until the stored token has been read, so the caller goes on with a session in
        // place rather than one still loading.
        test::runTask(container.future(authTokenProvider));
        Profile profile;
        profile.id = QStringLiteral("p1");
        profile.name = QStringLiteral("Léa");
        // The profile's id p1 is part of the favorites, continue-watching and next-up paths the
        // tests script, so a different id here would leave those routes unasked.
        container.set(selectedProfileProvider, profile);
    }
    void startAt(const QString& location)
    {
        // Builds a fresh router, replacing an earlier one. The location is set only after the
        // clock has passed the splash, so the splash's own move cannot replace it. Tests that
        // never call this have a null router.
        router.reset(createRouter(container, nullptr));
        clock.advance(4000); // past the splash
        router->go(location);
    }
    void open(const QString& file, const QVariantMap& properties = {}, QSize size = {1280, 800})
    {
        // The page's routes must be scripted before this call, as a page may ask its servers as
        // soon as it is made. An ASSERT in here leaves only this helper, so callers that must stop
        // look at HasFatalFailure or wrap the call in ASSERT_NO_FATAL_FAILURE.
        view = std::make_unique<test::QmlView>(file, properties, size);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        // Gives the page the active focus, so the key presses that follow have a receiver inside
        // it.
        view->root()->forceActiveFocus();
    }
    // Null while the item has not been built, so wait for shown() or a non-null item before using
    // the result.
    QQuickItem* item(const QString& name) const { return view->find(name); }
    bool shown(const QString& name) const
    {
        // False both for an item that does not exist and for one that exists but is hidden. That
        // makes it fit for polling: waiting on it covers a dialog still to be built as well as one
        // still closed.
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    void typeInto(const QString& name, const QString& text)
    {
        // The click puts the cursor in the field before the keys are sent, so the text goes
        // through the field's own key handling, unlike setText.
        view->click(item(name));
        view->typeText(text);
    }
    // The Tab reason makes this look like a keyboard move to the item. The item must already
    // exist, since the lookup's result is used without a check.
    void focus(const QString& name) { item(name)->forceActiveFocus(Qt::TabFocusReason); }
    static int count(const test::ScriptedServer& server, const std::string& method, const std::string& path)
    {
        // Path and method must match exactly and the query is not compared: a read of
        // "/api/library/s1" does not count for "/api/library". Duplicates are counted one by one,
        // which is what the "sends one" checks need.
        int n = 0;
        for (const auto& request : server.requests())
            n += request.method == method && request.path == path ? 1 : 0;
        return n;
    }
    // Another page opened over the one that asked.
    void coverPage() { router->push(QStringLiteral("/item/m9")); }
    // The item page of m1 with its side requests answered.
    void openItemPage()
    {
        // The three answers are scripted before the page opens and asks for them. signIn must come
        // first, as the continue-watching path belongs to p1.
        catalog.on("GET", "/api/library/m1", Reply::json(200, kFilm));
        catalog.on("GET", "/api/profiles/p1/continue-watching", Reply::json(200, R"({"items":[]})"));
        catalog.on("GET", "/api/library/m1/trailer", Reply::json(200, R"({})"));
        startAt(QStringLiteral("/"));
        // The router is moved to the item as well, although the page is loaded directly into the
        // view: code that compares its page with the router's top then finds them in agreement.
        // The home page stays below it for a pop.
        router->push(QStringLiteral("/item/m1"));
        open(QStringLiteral("screens/catalog/ItemDetailScreen.qml"), {{QStringLiteral("itemId"), "m1"}});
    }
    // The administration console with one library (or the libraries given), at a sidebar section.
    void openConsole(int section = 0, const char* libraries = nullptr)
    {
        // Replaces whatever the caller had scripted for the libraries route. A test that wants
        // other libraries at opening must pass them here, or script the route again afterwards and
        // reload.
        catalog.on("GET", "/api/admin/libraries",
            Reply::json(200,
                libraries
                    ? libraries
                    : R"({"libraries":[{"id":"films","name":"Films","folders":[{"id":"f1","path":"/mnt/nas/Films"}],)"
                      R"("_count":{"items":12}}]})"));
        catalog.on("GET", "/api/scan", Reply::json(200, R"({"scanLog":null})"));
        catalog.on("GET", "/api/stats", Reply::json(200, R"({"movieCount":1,"seriesCount":1})"));
        open(QStringLiteral("screens/admin/AdminScreen.qml"), {}, {1280, 900});
        // Section 0 is the one the console opens on, so it needs no click. For another one the
        // sidebar entry must exist first, as in sidebarItem11 for the TV panel.
        if (section > 0) {
            WAIT_UNTIL(item("sidebarItem" + QString::number(section)) != nullptr);
            view->click(item("sidebarItem" + QString::number(section)));
        }
    }
    // An administrator in the console, at a sidebar section.
    void openSection(int section)
    {
        // Signs in before the console is opened. No router is created, so tests built on this
        // alone run with a null router, which SendsOneRequest allows for.
        signIn(QStringLiteral("ADMIN"));
        openConsole(section);
    }
    // Text last given to this view's snack bar. Tests that expect silence ask showing() instead.
    QString snackBar() const { return SnackBarService::of(&view->engine())->text(); }
    // Writes the property directly: no click, no key events and no change of focus. It suits
    // filling a form quickly before the focus is put on its button.
    void setText(const QString& name, const QString& text) { item(name)->setProperty("text", text); }
    // The announcements tab "Brouillons et historique", a draft listed.
    void openAnnouncementHistory()
    {
        // Both lists are scripted before the section opens. Reaching the tab costs one GET of the
        // drafts, so a later count of 2 means that the action made the panel read them again.
        catalog.on("GET", "/api/admin/announcements", Reply::json(200, kDraft));
        catalog.on("GET", "/api/announcements", Reply::json(200, kNoBell));
        openSection(10);
        WAIT_UNTIL(shown(QStringLiteral("announcementsTabHistory")));
        view->click(item(QStringLiteral("announcementsTabHistory")));
        WAIT_UNTIL(shown(QStringLiteral("publish0")));
    }
    // The missing-episodes sheet of the tracked series s1.
    void openMissingSheet()
    {
        catalog.on("GET", "/api/admin/tracked-series", Reply::json(200, kTracked));
        openSection(8);
        WAIT_UNTIL(shown(QStringLiteral("seriesCard0")));
        view->click(item(QStringLiteral("seriesCard0")));
        WAIT_UNTIL(shown(QStringLiteral("rescanButton")));
        // Gives the sheet time to come to rest before a caller clicks or focuses something inside
        // it.
        view->settle(300);
    }
    // The channels A, B and C in the console's TV panel, and the dialog that
    // the named button of one row opened.
    void openChannelDialog(const QString& button, const QString& dialog)
    {
        // The number in the button's name is the row: deleteChannel0 belongs to Chaîne A (id a)
        // and editChannel1 to Chaîne B (id b). Later reloads change the order, and the dialog must
        // still act on the id picked here.
        signIn(QStringLiteral("ADMIN"));
        catalog.on("GET", "/api/admin/tv/channels",
            Reply::json(200, channelsInOrder({"Chaîne A", "Chaîne B", "Chaîne C"})));
        openConsole(11);
        WAIT_UNTIL(shown(button));
        view->click(item(button));
        WAIT_UNTIL(shown(dialog));
    }
    // The sheet of the console's one library, "Films".
    void openLibrarySheet()
    {
        // Opening the console reads the libraries once. Tests that go on from this sheet therefore
        // expect a count of 2 after one action that reads them again.
        openSection(0);
        WAIT_UNTIL(shown(QStringLiteral("libraryCard0")));
        // Settled before the click so the card is where the pointer aims, and again after the
        // sheet shows, so its opening is over when the caller moves the focus.
        view->settle(300);
        view->click(item(QStringLiteral("libraryCard0")));
        WAIT_UNTIL(shown(QStringLiteral("sheetNameField")));
        view->settle(300);
    }
    // The upcoming releases, one film waiting.
    void openUpcoming()
    {
        catalog.on("GET", "/api/admin/upcoming", Reply::json(200, kPendingRelease));
        openSection(12);
        WAIT_UNTIL(shown(QStringLiteral("publishButton0")));
    }
    // A user's row menu, opened on its first entry.
    void openUserMenu()
    {
        // Row 0 is u-bob, the user whose id stands in the reset and role paths of the table rows.
        // Waiting for the focus on userReset leaves Enter ready to submit the reset.
        portal.on("GET", "/api/admin/users", Reply::json(200, kUsers));
        openSection(2);
        WAIT_UNTIL(shown(QStringLiteral("userMenuButton0")));
        view->click(item(QStringLiteral("userMenuButton0")));
        WAIT_EQ(view->focusedName(), QStringLiteral("userReset"));
    }
    // An administrator on the item page of id, its detail read and followed.
    Subscription followItemPage(const QString& id, const std::string& detail)
    {
        // Prepares an administrator's item page without loading its QML: the tests drive the state
        // objects themselves. The caller must keep the returned subscription for the whole
        // scenario, since the later "read again" counts rest on the detail still being followed.
        catalog.on("GET", "/api/library/" + id.toStdString(), Reply::json(200, detail));
        signIn(QStringLiteral("ADMIN"));
        startAt(QStringLiteral("/"));
        router->push(QStringLiteral("/item/") + id);
        Subscription watching =
            container.listen(itemDetailProvider(id), [](const AsyncValue<ItemDetail>&) {});
        // EXPECT with an explicit wait, because a fatal assertion returns from its function
        // without a value and this one has to return the subscription. Reaching exactly one read
        // here makes the later 2 mean "read again once".
        EXPECT_TRUE(QTest::qWaitFor([&] { return detailReads(id) == 1; }, test::kWaitMs));
        return watching;
    }
    int detailReads(const QString& id) const
    {
        // Reads of this one item's detail, whoever asked for it.
        return count(catalog, "GET", "/api/library/" + id.toStdString());
    }
    // The detail's last read answered and taken, so an action that waits for
    // it has ended before the test does: its client and server then go first.
    void waitForDetail(const QString& id) { WAIT_UNTIL(!container.read(itemDetailProvider(id)).isLoading()); }
    // A viewer on the item page of m1, the favorites read and followed.
    Subscription followFavorites()
    {
        // Same arrangement as followItemPage, for a viewer's favorites: the first read is waited
        // for here, and a test then expects the second one once the held favorite has been
        // accepted.
        catalog.on("GET", "/api/profiles/p1/favorites", Reply::json(200, R"({"items":[]})"));
        signIn();
        startAt(QStringLiteral("/"));
        // The favorite tests need m1's page on top, so that covering or popping it acts on the
        // page the button would belong to.
        router->push(QStringLiteral("/item/m1"));
        Subscription watching =
            container.listen(favoritesProvider, [](const AsyncValue<QList<FavoriteEntry>>&) {});
        EXPECT_TRUE(QTest::qWaitFor([&] { return favoritesReads() == 1; }, test::kWaitMs));
        return watching;
    }
    int favoritesReads() const { return count(catalog, "GET", "/api/profiles/p1/favorites"); }
    // The first season of the series s1, its rows built.
    void openSeasonPage()
    {
        // Signing in is left to the caller, because the identify case needs an administrator and
        // the favorite case a viewer. Both routes are scripted before the page can ask.
        catalog.on("GET", "/api/library/s1", Reply::json(200, kSeries));
        catalog.on("GET", "/api/profiles/p1/continue-watching", Reply::json(200, R"({"items":[]})"));
        // The same arguments go to the route and to the page, so the router's top entry and the
        // loaded page speak of the same season.
        const SeasonRouteArgs args =
            test::firstSeasonArgs(QStringLiteral("s1"), QStringLiteral("Les Voisins"));
        startAt(QStringLiteral("/"));
        router->push(QStringLiteral("/season"), QVariant::fromValue(args));
        open(QStringLiteral("screens/catalog/SeasonDetailScreen.qml"),
            {{QStringLiteral("seasonArgs"), QVariant::fromValue(args)}});
        // episodeRow1 is the second episode. Once it shows, the first row exists too and its stop
        // can be focused.
        WAIT_UNTIL(shown(QStringLiteral("episodeRow1")));
    }

    // Finds the panel's or page's state object by its type under the loaded page. Null when no
    // such object exists, for instance when another console section is open. Tests use it to start
    // a reload that no button would trigger while a dialog covers the panel.
    template <class State>
    State* stateOfView() const
    {
        return view->root()->findChild<State*>();
    }

    // Declaration order matters: members are destroyed in reverse, so the servers, the store and
    // the container outlast the router and the view that use them.
    test::FakeClock clock;
    test::ScriptedServer catalog;
    test::ScriptedServer portal;
    // Shared, since it is handed to the container as an override while signIn keeps filling it
    // through this pointer.
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<Router> router;
    std::unique_ptr<test::QmlView> view;
    CountedSaves saves;
    NoViewer viewer;

private:
    // A null value means that the variable did not exist before the test, so it is removed. An
    // empty but non-null one is written back as empty.
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray previousPortal_;
    QByteArray previousCatalog_;
};

// ---- Enter twice

struct Submit {
    // Becomes the test's name and part of the screenshot's, so it must be unique and limited to
    // letters, digits and underscores, as GoogleTest asks of parameter names.
    const char* name;
    bool onPortal; // the held route is the portal's, else the catalog's
    const char* method;
    const char* path;
    // Kept back by the test until the repeated presses are over. The prepare step must not script
    // this same method and path itself, as that would replace the held answer.
    Reply reply;
    // Opens the page and leaves the keyboard where Enter submits.
    std::function<void(Actions&)> prepare;
    // Once the answer came.
    std::function<void(Actions&)> answered;
};

// GoogleTest prints parameters through this overload, so a failing row is shown by name and not as
// raw bytes.
void PrintTo(const Submit& c, std::ostream* out)
{
    *out << c.name;
}

class EnterTwice : public Actions, public ::testing::WithParamInterface<Submit> { };

// The shared scenario of the table: open the page, press Enter three times while the answer is
// held, release it, then check that the server saw one request, that no other control took the
// presses and that the focus is back where it was.
TEST_P(EnterTwice, SendsOneRequest)
{
    const Submit& c = GetParam();
    test::ScriptedServer& server = c.onPortal ? portal : catalog;
    // Registered before the page is prepared, so the very first request on the route is already
    // held.
    test::HeldAnswer held(c.reply);
    server.on(c.method, c.path, held.handler());
    c.prepare(*this);
    // An ASSERT that fails inside prepare returns from that lambda alone. Without this check the
    // presses would go to a half-opened page and report a misleading failure.
    ASSERT_FALSE(HasFatalFailure());
    // Console rows have no router, so 0 stands in and the later comparison is skipped. With a
    // router, a larger depth would mean that a press opened another page.
    const int depth = router ? router->depth() : 0;
    // The stop Enter submits from, disabled while its action runs: the
    // focused item itself (a panel's dialogs share their buttons' names).
    QQuickItem* named = view->focused();
    // The active focus can sit on an unnamed inner item. Climbing to the nearest named ancestor
    // finds the control itself; the loop ends with null if there is none, which the assertion
    // below reports.
    while (named && named->objectName().isEmpty())
        named = named->parentItem();
    // Held weakly, because the answer may close the dialog or page and delete the button. After
    // the release the pointer is then null and the focus check is skipped.
    QPointer<QQuickItem> submit = named;
    ASSERT_TRUE(submit) << view->focusedName().toStdString();
    // Two presses follow each other before the request is known to have arrived, the double press
    // of an impatient hand. A third comes once the answer is held, when the page is surely busy.
    view->key(Qt::Key_Return);
    // Checked straight after the first press: if disabling the button let the focus slip to a
    // neighbour, the second Enter would start that neighbour's action instead.
    EXPECT_FALSE(view->focusIsOnAnotherStopThan(submit)) << view->focusedName().toStdString();
    view->key(Qt::Key_Return);
    WAIT_EQ(held.waiting(), 1);
    view->key(Qt::Key_Return);
    // A pause before counting, so that a second request already on its way would have time to
    // reach the server and fail the test.
    view->settle(300);
    EXPECT_EQ(count(server, c.method, c.path), 1) << "while the first answer is awaited";
    view->screenshot(QStringLiteral("actions_busy_") + QString::fromUtf8(c.name));
    EXPECT_FALSE(view->focusIsOnAnotherStopThan(submit))
        << "another stop took Enter: " << view->focusedName().toStdString();
    if (router) {
        EXPECT_EQ(router->depth(), depth) << "the presses started nothing else";
    }
    held.release();
    c.answered(*this);
    view->settle(200);
    // Counted again after the answer, since a press that had been queued rather than ignored would
    // send its request only now.
    EXPECT_EQ(count(server, c.method, c.path), 1);
    // Where the stop still shows, it has the focus back, with the gold mark.
    if (submit && submit->isVisible() && submit->isEnabled()) {
        // Returning the focus may take a few turns of the event loop, hence a wait. A stop that is
        // hidden, disabled or deleted after the success is not expected to have it.
        WAIT_UNTIL(submit->hasActiveFocus()) << view->focusedName().toStdString();
        // Not all stops have this property. Where it is absent the focus alone is checked.
        if (submit->property("focusMark").isValid()) {
            EXPECT_TRUE(submit->property("focusMark").toBool());
        }
    }
}

// The table of actions. A row's prepare must leave the focus on the control that Enter submits
// from and must not submit; its answered step waits for the visible result. A new action needs
// only a new row here.
INSTANTIATE_TEST_SUITE_P(Actions, EnterTwice,
    ::testing::Values(
        Submit{"SignIn", true, "POST", "/api/mobile/login", Reply::json(200, R"({"token":"p1"})"),
            [](Actions& t) {
                // Signing in asks two servers. The portal's login is the held one; the catalog's
                // is answered at once and counted separately, so a repeated press must not double
                // that one either.
                t.catalog.on("POST", "/api/auth/login", Reply::json(200, R"({"token":"c1"})"));
                t.startAt(QStringLiteral("/login"));
                t.open(QStringLiteral("screens/account/LoginScreen.qml"));
                t.typeInto(QStringLiteral("emailField"), QStringLiteral("viewer@velmora.test"));
                // The focus stays in the password field: this row submits with Enter from a text
                // field, not from a button.
                t.typeInto(QStringLiteral("passwordField"), QStringLiteral("demo-viewer"));
            },
            [](Actions& t) {
                WAIT_UNTIL(t.router->location().startsWith(QStringLiteral("/profiles")));
                EXPECT_EQ(Actions::count(t.catalog, "POST", "/api/auth/login"), 1);
            }},
        Submit{"CodeSignIn", true, "POST", "/api/mobile/code/claim",
            Reply::json(200, R"({"portalToken":"p1","catalogToken":"c1"})"),
            [](Actions& t) {
                t.portal.on(
                    "POST", "/api/mobile/code/request", Reply::json(200, R"({"message":"Code envoyé."})"));
                t.startAt(QStringLiteral("/login"));
                t.open(QStringLiteral("screens/account/LoginScreen.qml"));
                // The first button switches the form to sign-in by code and the main button then
                // asks for one. The code field appears after that answer, and Enter from it sends
                // the claim, which is the held request.
                t.view->click(t.item(QStringLiteral("modeButton")));
                t.typeInto(QStringLiteral("emailField"), QStringLiteral("viewer@velmora.test"));
                t.view->click(t.item(QStringLiteral("mainButton")));
                WAIT_UNTIL(t.shown(QStringLiteral("codeField")));
                t.typeInto(QStringLiteral("codeField"), QStringLiteral("ABC123"));
            },
            [](Actions& t) { WAIT_UNTIL(t.router->location().startsWith(QStringLiteral("/profiles"))); }},
        Submit{"Registration", true, "POST", "/api/auth/register", Reply::json(201, "{}"),
            [](Actions& t) {
                t.startAt(QStringLiteral("/login"));
                t.router->push(QStringLiteral("/register"));
                t.open(QStringLiteral("screens/account/RegisterScreen.qml"));
                t.typeInto(QStringLiteral("registerEmail"), QStringLiteral("neuf@exemple.fr"));
                t.typeInto(QStringLiteral("registerPassword"), QStringLiteral("abcdefgh"));
                // The confirmation repeats the password, so the form can be sent. The focus is
                // left in this last field, where Enter submits.
                t.typeInto(QStringLiteral("registerConfirmation"), QStringLiteral("abcdefgh"));
            },
            [](Actions& t) {
                WAIT_UNTIL(t.shown(QStringLiteral("registerDone")));
                EXPECT_FALSE(t.shown(QStringLiteral("registerError")));
            }},
        Submit{"ContentRequest", true, "POST", "/api/mobile/requests/create", Reply::json(201, "{}"),
            [](Actions& t) {
                // The search must offer a title with status MISSING, as the row then shows the
                // request button that this case needs.
                t.portal.on("GET", "/api/mobile/requests/search",
                    Reply::json(200,
                        R"({"results":[{"tmdbId":7,"title":"Dune","type":"MOVIE","year":2021,"status":"MISSING"}]})"));
                t.signIn();
                t.startAt(QStringLiteral("/"));
                t.router->push(QStringLiteral("/content-request"));
                t.open(QStringLiteral("screens/account/ContentRequestScreen.qml"));
                t.typeInto(QStringLiteral("contentSearchField"), QStringLiteral("dune"));
                WAIT_UNTIL(t.shown(QStringLiteral("contentRequestButton0")));
                // This Enter moves the focus and does not count as one of the measured presses.
                // The wait on the button's name makes sure it has been handled before they start.
                t.view->key(Qt::Key_Return); // from the field to "Demander"
                WAIT_EQ(t.view->focusedName(), QStringLiteral("contentRequestButton0"));
            },
            [](Actions& t) { WAIT_UNTIL(!t.shown(QStringLiteral("contentRequestButton0"))); }},
        Submit{"InvoiceDownload", true, "GET", "/api/mobile/invoices/inv1/pdf",
            Reply::bytes(200, "%PDF-1.4 facture", "application/pdf"),
            [](Actions& t) {
                t.portal.on("GET", "/api/mobile/invoices", Reply::json(200, kInvoices));
                t.signIn();
                t.startAt(QStringLiteral("/"));
                t.router->push(QStringLiteral("/invoices"));
                t.open(QStringLiteral("screens/account/InvoicesScreen.qml"));
                WAIT_EQ(t.view->focusedName(), QStringLiteral("invoiceDownload0"));
            },
            [](Actions& t) {
                WAIT_EQ(t.saves.asked, 1);
                // The first save dialog may come well before a second one would, so the count is
                // taken again after a pause.
                t.view->settle(200);
                EXPECT_EQ(t.saves.asked, 1) << "one save dialog";
            }},
        Submit{"Favorite", false, "POST", "/api/profiles/p1/favorites", Reply::empty(204),
            [](Actions& t) {
                t.signIn();
                t.openItemPage();
                // The page's first focus, then along the action row by keyboard.
                WAIT_EQ(t.view->focusedName(), QStringLiteral("playButton"));
                // One step to the right of the play button is the favorite button. Reaching it by
                // key also checks that the action row's order is what the keyboard expects.
                t.view->key(Qt::Key_Right);
                ASSERT_EQ(t.view->focusedName(), QStringLiteral("favoriteButton"));
            },
            [](Actions& t) {
                WAIT_EQ(t.item(QStringLiteral("favoriteButton"))->property("text").toString(),
                    QStringLiteral("Dans mes favoris"));
            }},
        Submit{"Report", false, "POST", "/api/items/m1/report", Reply::empty(204),
            [](Actions& t) {
                t.signIn();
                t.openItemPage();
                WAIT_EQ(t.view->focusedName(), QStringLiteral("playButton"));
                t.view->click(t.item(QStringLiteral("reportButton")));
                WAIT_UNTIL(t.shown(QStringLiteral("reportSend")));
                // The dialog is left to finish opening before the focus is set by hand; otherwise
                // its own opening could move the focus away from the send button.
                t.view->settle(300);
                t.focus(QStringLiteral("reportSend"));
            },
            [](Actions& t) {
                WAIT_UNTIL(!t.shown(QStringLiteral("reportDialog")));
                EXPECT_EQ(SnackBarService::of(&t.view->engine())->text(),
                    QStringLiteral("Signalement envoyé, merci !"));
            }},
        Submit{"MetadataSave", false, "PATCH", "/api/items/m1", Reply::empty(204),
            [](Actions& t) {
                t.signIn(QStringLiteral("ADMIN"));
                t.openItemPage();
                WAIT_EQ(t.view->focusedName(), QStringLiteral("playButton"));
                t.focus(QStringLiteral("adminActionsButton"));
                // This Enter opens the menu on its first entry, adminRefresh. Two Downs lead to
                // adminEdit, so an entry added between them breaks this path, which the assertion
                // then names.
                t.view->key(Qt::Key_Return);
                WAIT_EQ(t.view->focusedName(), QStringLiteral("adminRefresh"));
                t.view->keys({Qt::Key_Down, Qt::Key_Down});
                ASSERT_EQ(t.view->focusedName(), QStringLiteral("adminEdit"));
                t.view->key(Qt::Key_Return);
                WAIT_EQ(t.view->focusedName(), QStringLiteral("editTitleField"));
                // Typed at the field's cursor to make a real change of title. The message expected
                // afterwards still quotes the title the page was opened with, without the " II".
                t.view->typeText(QStringLiteral(" II"));
                t.focus(QStringLiteral("editSave"));
            },
            [](Actions& t) {
                // Waits for the dialog to be gone altogether, not just hidden, before the message
                // is read.
                WAIT_UNTIL(!t.item(QStringLiteral("editMetadataDialog")));
                WAIT_EQ(SnackBarService::of(&t.view->engine())->text(),
                    QStringLiteral("\"Le Grand Voyage\" mis à jour."));
            }},
        Submit{"IdentifySearch", false, "GET", "/api/items/s1/identify",
            Reply::json(200, R"({"result":{"tmdbId":77,"title":"Les Voisins","overview":""}})"),
            [](Actions& t) {
                // The identify dialog also asks where the series lies on the disk, so that route
                // is scripted beside the held search.
                t.catalog.on(
                    "GET", "/api/items/s1/path", Reply::json(200, R"({"folderPath":"/srv/Séries"})"));
                t.signIn(QStringLiteral("ADMIN"));
                t.openSeasonPage();
                t.view->click(t.item(QStringLiteral("identifySeriesButton")));
                WAIT_EQ(t.view->focusedName(), QStringLiteral("identifyIdField"));
                t.view->typeText(QStringLiteral("77"));
                t.focus(QStringLiteral("identifySearch"));
            },
            [](Actions& t) { WAIT_UNTIL(t.shown(QStringLiteral("identifyCandidate"))); }},
        Submit{"EpisodeFavorite", false, "POST", "/api/profiles/p1/favorites", Reply::empty(204),
            [](Actions& t) {
                t.signIn();
                t.openSeasonPage();
                t.focus(QStringLiteral("episodeStop0"));
                // From the first episode's stop, Right reaches the favorite button of the same
                // row. The result is read from the focused item, which checks both the new tooltip
                // and that the focus came back.
                t.view->key(Qt::Key_Right);
                ASSERT_EQ(t.view->focusedName(), QStringLiteral("favoriteButton"));
            },
            [](Actions& t) {
                WAIT_EQ(t.view->focused()->property("toolTipText").toString(),
                    QStringLiteral("Retirer des favoris"));
            }},
        Submit{"ConsoleEmail", true, "POST", "/api/admin/broadcast",
            Reply::json(200, R"({"recipientCount":1})"),
            [](Actions& t) {
                t.openSection(4);
                WAIT_UNTIL(t.shown(QStringLiteral("recipientField")));
                // The three fields are filled without moving the focus, which then goes to the
                // send button once.
                t.setText(QStringLiteral("recipientField"), QStringLiteral("lea@example.fr"));
                t.setText(QStringLiteral("subjectField"), QStringLiteral("Bienvenue"));
                t.setText(QStringLiteral("messageField"), QStringLiteral("Bonjour"));
                t.focus(QStringLiteral("sendEmailButton"));
            },
            [](Actions& t) {
                WAIT_EQ(t.snackBar(), QStringLiteral("Email envoyé à 1 destinataire."));
                // The subject is emptied by the success, so a further Enter has no message left to
                // send again.
                EXPECT_EQ(t.item(QStringLiteral("subjectField"))->property("text").toString(), QString());
            }},
        Submit{"ConsolePasswordReset", true, "POST", "/api/admin/users/u-bob/reset-password",
            Reply::json(200, "{}"), [](Actions& t) { t.openUserMenu(); },
            [](Actions& t) {
                // The address in the message must be that of row 0, the user whose menu was
                // opened.
                WAIT_EQ(t.snackBar(), QStringLiteral("Email de réinitialisation envoyé à bob@example.fr."));
            }},
        Submit{"ConsoleRoleChange", true, "PATCH", "/api/admin/users/u-bob/role", Reply::json(200, "{}"),
            [](Actions& t) {
                t.openUserMenu();
                // Opened by the pointer: the first Down marks the first row.
                t.view->key(Qt::Key_Down);
                // The second Down goes from the reset entry to the role entry. Enter then opens
                // the role dialog, where the focus waits on USER, the role u-bob does not have
                // yet.
                t.view->key(Qt::Key_Down);
                ASSERT_EQ(t.view->focusedName(), QStringLiteral("userRoleChange"));
                t.view->key(Qt::Key_Return);
                WAIT_EQ(t.view->focusedName(), QStringLiteral("roleOptionUSER"));
            },
            [](Actions& t) {
                WAIT_EQ(t.snackBar(), QStringLiteral("bob@example.fr est maintenant Client."));
                // One read when the section opened and one after the change: 2 in all.
                WAIT_UNTIL(Actions::count(t.portal, "GET", "/api/admin/users") == 2)
                    << "the users read again";
            }},
        Submit{"ConsoleRequestStatus", true, "POST", "/api/admin/requests/q1/status", Reply::json(200, "{}"),
            [](Actions& t) {
                t.portal.on("GET", "/api/admin/requests", Reply::json(200, kRequests));
                t.openSection(7);
                WAIT_UNTIL(t.shown(QStringLiteral("requestMenuButton0")));
                t.view->click(t.item(QStringLiteral("requestMenuButton0")));
                WAIT_EQ(t.view->focusedName(), QStringLiteral("requestStatusAPPROVED"));
            },
            // Accepted under "En attente", it leaves the list.
            [](Actions& t) { WAIT_UNTIL(!t.item(QStringLiteral("requestCard0"))); }},
        Submit{"ConsoleDraft", false, "POST", "/api/admin/announcements", Reply::json(200, "{}"),
            [](Actions& t) {
                t.openAnnouncementHistory();
                // The title and the message are both filled in so the draft can be saved. An
                // emptied title after the answer is the sign of success.
                t.setText(QStringLiteral("announcementTitle"), QStringLiteral("Nouveautés"));
                t.setText(QStringLiteral("announcementMessage"), QStringLiteral("Trois films arrivent."));
                t.focus(QStringLiteral("saveDraftButton"));
            },
            [](Actions& t) {
                WAIT_EQ(t.item(QStringLiteral("announcementTitle"))->property("text").toString(), QString());
                EXPECT_FALSE(t.shown(QStringLiteral("announcementError")));
            }},
        Submit{"ConsolePublishConfirmed", false, "PATCH", "/api/admin/announcements", Reply::json(200, "{}"),
            [](Actions& t) {
                t.openAnnouncementHistory();
                t.view->click(t.item(QStringLiteral("publish0")));
                WAIT_UNTIL(t.shown(QStringLiteral("announcementConfirm")));
                // The confirmation has to come to rest before its accept button is focused. The
                // held request is the one behind this button, not the one behind publish0.
                t.view->settle(300);
                t.focus(QStringLiteral("dialogAccept"));
            },
            [](Actions& t) {
                // The first read came from opening the tab, the second from the publication. A
                // third would fail here as soon as it was counted.
                WAIT_EQ(Actions::count(t.catalog, "GET", "/api/admin/announcements"), 2);
                EXPECT_FALSE(t.shown(QStringLiteral("announcementError")));
            }},
        Submit{"ConsoleNotification", false, "POST", "/api/admin/notifications/send",
            Reply::json(200, R"({"sent":3,"failed":0})"),
            [](Actions& t) {
                t.catalog.on("GET", "/api/announcements", Reply::json(200, kNoBell));
                t.openSection(10);
                WAIT_UNTIL(t.shown(QStringLiteral("notificationSendButton")));
                t.setText(QStringLiteral("notificationTitleField"), QStringLiteral("Nouveautés"));
                t.setText(QStringLiteral("notificationBodyField"), QStringLiteral("Trois films arrivent."));
                t.focus(QStringLiteral("notificationSendButton"));
            },
            [](Actions& t) {
                // The 3 comes from "sent" in the scripted answer, and the first sentence says that
                // the announcement was stored as well.
                WAIT_EQ(t.item(QStringLiteral("notificationMessage"))->property("text").toString(),
                    QStringLiteral(
                        "Annonce enregistrée dans la cloche. Notification envoyée à 3 appareils."));
            }},
        Submit{"ConsoleRescan", false, "POST", "/api/items/s1/rescan-episodes",
            Reply::json(200, R"({"episodesAdded":0,"missingEpisodesCount":1,"missingEpisodes":[]})"),
            [](Actions& t) {
                // The scripted rescan adds 0 episodes, so the message must say that nothing new
                // was found, and the sheet stays open for another try.
                t.openMissingSheet();
                t.focus(QStringLiteral("rescanButton"));
            },
            [](Actions& t) {
                WAIT_EQ(t.snackBar(), QStringLiteral("Aucun nouvel épisode détecté sur le NAS."));
                EXPECT_TRUE(t.shown(QStringLiteral("missingSheet")));
            }},
        Submit{"ConsoleShowAgain", false, "DELETE", "/api/admin/tracked-series/ignore-season",
            Reply::empty(204),
            [](Actions& t) {
                t.catalog.on("GET", "/api/admin/tracked-series", Reply::json(200, kTracked));
                // The ignored episodes and the ignored seasons are two routes. The first is empty,
                // so the one showAgainButton belongs to the season, and its DELETE goes to the
                // season's route.
                t.catalog.on("GET", "/api/admin/tracked-series/ignored",
                    Reply::json(200, R"({"ignoredEpisodes":[]})"));
                t.catalog.on("GET", "/api/admin/tracked-series/ignored-seasons",
                    Reply::json(200,
                        R"({"ignoredSeasons":[{"id":"x2","mediaItemId":"s1","seriesTitle":"Lupin","seasonNumber":2}]})"));
                t.openSection(8);
                WAIT_UNTIL(t.shown(QStringLiteral("ignoredButton")));
                t.view->click(t.item(QStringLiteral("ignoredButton")));
                WAIT_UNTIL(t.shown(QStringLiteral("showAgainButton")));
                t.view->settle(300);
                t.focus(QStringLiteral("showAgainButton"));
            },
            [](Actions& t) { WAIT_EQ(t.snackBar(), QStringLiteral("Saison 02 réaffichée.")); }},
        Submit{"ConsoleLibraryDelete", false, "DELETE", "/api/admin/libraries/films", Reply::json(200, "{}"),
            [](Actions& t) {
                t.openLibrarySheet();
                t.focus(QStringLiteral("deleteLibraryButton"));
                // This Enter opens the confirmation, which starts on Cancel: a second Enter given
                // by reflex would delete nothing. Right then moves to the accept button, from
                // which the measured presses are sent.
                t.view->key(Qt::Key_Return);
                WAIT_UNTIL(t.shown(QStringLiteral("deleteLibraryDialog")));
                // The panel's other dialogs have buttons of the same names: by the keyboard.
                WAIT_EQ(t.view->focusedName(), QStringLiteral("dialogCancel"));
                t.view->key(Qt::Key_Right);
                ASSERT_EQ(t.view->focusedName(), QStringLiteral("dialogAccept"));
            },
            [](Actions& t) {
                WAIT_UNTIL(!t.shown(QStringLiteral("librarySheet")));
                // Read once when the console opened and once more after the deletion, while the
                // sheet of the deleted library is closed.
                WAIT_EQ(Actions::count(t.catalog, "GET", "/api/admin/libraries"), 2);
            }},
        // Buttons that stay in place, disabled, while their action runs.
        Submit{"ConsoleEnrich", false, "POST", "/api/admin/enrich", Reply::json(200, R"({"remaining":0})"),
            [](Actions& t) {
                t.openSection(1);
                WAIT_UNTIL(t.shown(QStringLiteral("enrichButton")));
                t.focus(QStringLiteral("enrichButton"));
            },
            [](Actions& t) {
                // The answer reports 0 remaining, so the run ends with this one request and the
                // button shows again in place of the progress.
                WAIT_UNTIL(!t.shown(QStringLiteral("enrichProgress")));
                EXPECT_TRUE(t.shown(QStringLiteral("enrichButton")));
            }},
        Submit{"ConsoleUnmatchedRefresh", false, "POST", "/api/items/i2/refresh",
            Reply::json(200, R"({"item":{"posterUrl":null}})"),
            [](Actions& t) {
                // Three titles without a match, so there are rows after the refreshed one. The
                // answer's posterUrl is null, which the panel reports as still no match: the first
                // row stays, and its neighbours with it.
                t.catalog.on("GET", "/api/library",
                    Reply::json(200,
                        R"({"items":[{"id":"i2","type":"SERIES","title":"Dark","matchStatus":"UNMATCHED"},)"
                        R"({"id":"i3","type":"MOVIE","title":"Heat","matchStatus":"UNMATCHED"},)"
                        R"({"id":"i4","type":"MOVIE","title":"Ran","matchStatus":"UNMATCHED"}]})"));
                t.openSection(3);
                WAIT_UNTIL(t.shown(QStringLiteral("refreshButton0")));
                t.focus(QStringLiteral("refreshButton0"));
            },
            [](Actions& t) {
                WAIT_EQ(t.snackBar(), QStringLiteral("Toujours aucune correspondance trouvée."));
                EXPECT_TRUE(t.shown(QStringLiteral("refreshButton0")));
                EXPECT_TRUE(t.shown(QStringLiteral("identifyButton1")));
            }},
        Submit{"ConsoleUpcomingPublish", false, "PATCH", "/api/admin/upcoming/u1", Reply::empty(204),
            [](Actions& t) {
                t.openUpcoming();
                t.focus(QStringLiteral("publishButton0"));
            },
            [](Actions& t) { WAIT_EQ(t.snackBar(), QStringLiteral("Publié maintenant")); }},
        Submit{"ConsoleAutoPublish", false, "PATCH", "/api/admin/upcoming", Reply::empty(204),
            [](Actions& t) {
                t.openUpcoming();
                t.focus(QStringLiteral("autoSwitch"));
            },
            [](Actions& t) {
                // The PATCH is answered without a body, so the new subtitle has to come from what
                // was asked for, starting from the "off" of the scripted list.
                WAIT_EQ(t.item(QStringLiteral("autoSubtitle"))->property("text").toString(),
                    QStringLiteral("Activée : les nouveaux médias sont publiés immédiatement."));
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Enter again once the answer came

struct SentForm {
    // One row per form that empties itself on success. The answer is not held here, because the
    // interest lies in the presses that come after it.
    const char* name;
    bool onPortal;
    const char* path;
    Reply reply;
    std::function<void(Actions&)> prepare;
    // The success as it shows, and the form's own line that must not replace it.
    std::function<bool(Actions&)> succeeded;
    // The object name of the form's error text. An Enter on the emptied form could put "fill this
    // in" there and hide the success.
    const char* errorLine;
};

void PrintTo(const SentForm& c, std::ostream* out)
{
    *out << c.name;
}

class EnterAfterTheAnswer : public Actions, public ::testing::WithParamInterface<SentForm> { };

// The second press of a quick double press lands on the form the success
// emptied: it sends nothing and the success stays said.
TEST_P(EnterAfterTheAnswer, KeepsTheSuccessAndSendsNothingMore)
{
    const SentForm& c = GetParam();
    test::ScriptedServer& server = c.onPortal ? portal : catalog;
    // Scripted before prepare, and answered as soon as it is asked, so the first press runs
    // through to its success.
    server.on("POST", c.path, c.reply);
    c.prepare(*this);
    ASSERT_FALSE(HasFatalFailure());
    view->key(Qt::Key_Return);
    WAIT_UNTIL(c.succeeded(*this));
    // Counted from the success, and leaving out the time the calls themselves take, the presses
    // fall at about 50, 450 and 1250 ms: the pauses of 50, 300 and 700 add up with the 100 ms
    // after each press. That covers a quick double press as well as one made after the form has
    // settled.
    for (const int ms : {50, 300, 700}) {
        SCOPED_TRACE(ms);
        view->settle(ms);
        view->key(Qt::Key_Return);
        view->settle(100);
        EXPECT_EQ(count(server, "POST", c.path), 1);
        EXPECT_TRUE(c.succeeded(*this));
        EXPECT_FALSE(shown(QString::fromUtf8(c.errorLine)));
    }
}

// The three forms of the console that send by POST and then clear themselves. Each prepare ends
// with the focus on the send button.
INSTANTIATE_TEST_SUITE_P(Actions, EnterAfterTheAnswer,
    ::testing::Values(
        SentForm{"Email", true, "/api/admin/broadcast", Reply::json(200, R"({"recipientCount":1})"),
            [](Actions& t) {
                t.openSection(4);
                WAIT_UNTIL(t.shown(QStringLiteral("recipientField")));
                t.setText(QStringLiteral("recipientField"), QStringLiteral("lea@example.fr"));
                t.setText(QStringLiteral("subjectField"), QStringLiteral("Bienvenue"));
                t.setText(QStringLiteral("messageField"), QStringLiteral("Bonjour"));
                t.focus(QStringLiteral("sendEmailButton"));
            },
            [](Actions& t) {
                // Both conditions matter: the emptied subject shows that the form was reset, and
                // the message still there shows that the later presses did not replace it.
                return t.snackBar() == QStringLiteral("Email envoyé à 1 destinataire.") &&
                    t.item(QStringLiteral("subjectField"))->property("text").toString().isEmpty();
            },
            "emailError"},
        SentForm{"Draft", false, "/api/admin/announcements", Reply::json(200, "{}"),
            [](Actions& t) {
                t.openAnnouncementHistory();
                t.setText(QStringLiteral("announcementTitle"), QStringLiteral("Nouveautés"));
                t.setText(QStringLiteral("announcementMessage"), QStringLiteral("Trois films arrivent."));
                t.focus(QStringLiteral("saveDraftButton"));
            },
            [](Actions& t) {
                // This form gives no message, so the success is read from the emptied title
                // together with the second read of the drafts, the first one being the tab's own.
                return t.item(QStringLiteral("announcementTitle"))->property("text").toString().isEmpty() &&
                    Actions::count(t.catalog, "GET", "/api/admin/announcements") >= 2;
            },
            "announcementError"},
        SentForm{"Notification", false, "/api/admin/notifications/send",
            Reply::json(200, R"({"sent":3,"failed":0})"),
            [](Actions& t) {
                t.catalog.on("GET", "/api/announcements", Reply::json(200, kNoBell));
                t.openSection(10);
                WAIT_UNTIL(t.shown(QStringLiteral("notificationSendButton")));
                t.setText(QStringLiteral("notificationTitleField"), QStringLiteral("Nouveautés"));
                t.setText(QStringLiteral("notificationBodyField"), QStringLiteral("Trois films arrivent."));
                t.focus(QStringLiteral("notificationSendButton"));
            },
            [](Actions& t) {
                // The whole sentence is compared, so a later press that changed this line would be
                // noticed even if it sent nothing.
                return t.item(QStringLiteral("notificationMessage"))->property("text").toString() ==
                    QStringLiteral("Annonce enregistrée dans la cloche. Notification envoyée à 3 appareils.");
            },
            "notificationError"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Rows say what the list just read

struct ReloadedRow {
    const char* name;
    // Sidebar index given to openSection. It has to be the section that owns the state object the
    // reload uses.
    int section;
    bool onPortal;
    const char* path;
    // The two bodies must differ in the middle record alone and keep the ids and their order, or
    // the test would no longer be about a row changing in place.
    std::string before;
    std::string after;
    const char* card; // the middle record's card; its focus stop is named by `stop`
    // Looked up inside the card. When the card has no item of that name, the card itself is taken
    // as the stop.
    const char* stop;
    const char* line;
    const char* lineBefore;
    const char* lineAfter;
    // Asks the panel's state to read again without a click, so the focus stays on the card
    // meanwhile.
    std::function<void(Actions&)> reload;
};

void PrintTo(const ReloadedRow& c, std::ostream* out)
{
    *out << c.name;
}

class RowAfterAReload : public Actions, public ::testing::WithParamInterface<ReloadedRow> { };

// The middle record changes in place under its focused card: its lines follow.
TEST_P(RowAfterAReload, ShowsTheRecordsNewFields)
{
    const ReloadedRow& c = GetParam();
    test::ScriptedServer& server = c.onPortal ? portal : catalog;
    server.on("GET", c.path, Reply::json(200, c.before));
    openSection(c.section);
    // The console's own fixture may have answered first: the three records read.
    server.on("GET", c.path, Reply::json(200, c.before));
    // Brings the panel to the `before` records whatever it read while opening, so the first
    // comparison starts from a known list.
    c.reload(*this);
    WAIT_UNTIL(item(QString::fromUtf8(c.card)) && item(QString::fromUtf8(c.card))->isVisible());
    view->settle(300);
    QQuickItem* card = item(QString::fromUtf8(c.card));
    // Searched within the card and not in the whole page, so an item of the same name in another
    // card cannot be picked.
    QQuickItem* stop = test::findIn(card, QString::fromUtf8(c.stop));
    if (!stop)
        stop = card;
    stop->forceActiveFocus(Qt::TabFocusReason);
    const auto lineText = [&] {
        // The line is looked up anew at each call. Were the card's content rebuilt by the reload,
        // a kept pointer could lead to a deleted item; an absent line reads as empty text.
        QQuickItem* line = test::findIn(card, QString::fromUtf8(c.line));
        return line ? line->property("text").toString() : QString();
    };
    EXPECT_EQ(lineText(), QString::fromUtf8(c.lineBefore));
    // Counted before the reload starts, because the number of reads made while opening differs
    // from section to section.
    const int reads = count(server, "GET", c.path);
    server.on("GET", c.path, Reply::json(200, c.after));
    c.reload(*this);
    WAIT_UNTIL(count(server, "GET", c.path) > reads);
    WAIT_EQ(lineText(), QString::fromUtf8(c.lineAfter));
    // Same pointer, hence the same item: the model updated the row instead of removing and
    // inserting it. A card made again would also have lost the focus checked next.
    EXPECT_EQ(item(QString::fromUtf8(c.card)), card) << "the card was made again";
    EXPECT_TRUE(stop->hasActiveFocus()) << view->focusedName().toStdString();
}

// The given service goes between two fixed ones, which puts it at index 1 (serviceCard1) with
// neighbours that stay the same on both sides.
std::string threeServices(const char* middle)
{
    return std::string(R"({"services":[{"name":"media-catalog","status":"online","uptimeMs":3600000,)"
                       R"("restarts":1,"memoryMb":120},)") +
        middle + R"(,{"name":"worker","status":"online","uptimeMs":60000,"restarts":0,"memoryMb":40}]})";
}

// The argument is the content of the middle library's folder array, without its brackets. One
// folder entry or two decides between "1 dossier" and "2 dossiers"; the count of titles stays at
// 3.
std::string threeLibraries(const char* middleFolders)
{
    return std::string(R"({"libraries":[{"id":"films","name":"Films","folders":[{"id":"f1","path":"/a"}],)"
                       R"("_count":{"items":12}},{"id":"kids","name":"Jeunesse","folders":[)") +
        middleFolders +
        R"(],"_count":{"items":3}},{"id":"docs","name":"Docs","folders":[{"id":"f9","path":"/d"}],)"
        R"("_count":{"items":1}}]})";
}

// Only the reason of r2 varies. Its profile and date are fixed, so the rest of the detail line
// must read the same before and after.
std::string threeReports(const char* middleReason)
{
    return std::string(R"({"reports":[{"id":"r1","mediaItemId":"m1","itemTitle":"Dune","itemType":"MOVIE",)"
                       R"("profileName":"Léa","reason":"AUDIO_ISSUE","createdAt":"2026-03-05T21:07:00Z"},)"
                       R"({"id":"r2","mediaItemId":"m2","itemTitle":"Heat","itemType":"MOVIE",)"
                       R"("profileName":"Marc","reason":")") +
        middleReason +
        R"(","createdAt":"2026-03-06T10:00:00Z"},{"id":"r3","mediaItemId":"m3","itemTitle":"Ran",)"
        R"("itemType":"MOVIE","profileName":"Léa","reason":"OTHER","createdAt":"2026-03-07T08:30:00Z"}]})";
}

// Worked figures for the service row: 273600000 ms is 273600 s, or 76 hours, shown as "3j 4h"; an
// uptime of 0 is shown as a dash. The library row goes from one folder to two, so its noun turns
// plural, and the report row swaps its reason alone.
INSTANTIATE_TEST_SUITE_P(Actions, RowAfterAReload,
    ::testing::Values(ReloadedRow{"Service", 9, false, "/api/admin/system/status",
                          threeServices(R"({"name":"account-portal","status":"online","uptimeMs":273600000,)"
                                        R"("restarts":2,"memoryMb":412})"),
                          threeServices(R"({"name":"account-portal","status":"stopped","uptimeMs":0,)"
                                        R"("restarts":2,"memoryMb":0})"),
                          "serviceCard1", "serviceMenuButton1", "serviceDetails",
                          "online · actif depuis 3j 4h · 2 redémarrages · 412 Mo",
                          "stopped · actif depuis — · 2 redémarrages · 0 Mo",
                          [](Actions& t) { t.stateOfView<ServerPanelState>()->reload(); }},
        ReloadedRow{"Library", 0, false, "/api/admin/libraries", threeLibraries(R"({"id":"k1","path":"/k"})"),
            threeLibraries(R"({"id":"k1","path":"/k"},{"id":"k2","path":"/k2"})"), "libraryCard1", "",
            "libraryCardCounts", "1 dossier · 3 titres", "2 dossiers · 3 titres",
            [](Actions& t) { t.stateOfView<AdminState>()->reload(); }},
        ReloadedRow{"Report", 5, false, "/api/admin/reports", threeReports("AUDIO_ISSUE"),
            threeReports("PLAYBACK_ISSUE"), "reportCard1", "resolveReport1", "reportDetail",
            "Problème de son · signalé par Marc · 06/03/2026 à 10h00",
            "Problème de lecture · signalé par Marc · 06/03/2026 à 10h00",
            [](Actions& t) { t.stateOfView<ReportsPanelState>()->reload(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The profile editor and the deletion dialog confirm through the page's state.
TEST_F(Actions, ProfileSaveAndDeletionConfirmedTwiceSendOneEach)
{
    // Works on the page's state object without a QML page, so the two confirmations can be given
    // back to back with no event handled between them, closer together than two key presses could
    // be.
    signIn();
    catalog.on("GET", "/api/profiles", Reply::json(200, R"({"profiles":[]})"));
    startAt(QStringLiteral("/profiles"));
    ProfileSelectionState page;
    page.start(container);
    for (const std::string method : {"PATCH", "DELETE"}) {
        SCOPED_TRACE(method);
        // A new held answer for each method, so the deletion starts from nothing waiting.
        test::HeldAnswer held(Reply::empty(204));
        catalog.on(method, "/api/profiles/p2", held.handler());
        ProfileEditorState editor;
        for (int press = 0; press < 2; ++press) {
            if (method == "PATCH")
                page.saveEditFrom(QStringLiteral("p2"), &editor);
            else
                page.remove(QStringLiteral("p2"));
        }
        WAIT_EQ(held.waiting(), 1);
        // Time for a second request to show up before it is ruled out.
        QTest::qWait(200);
        EXPECT_EQ(count(catalog, method, "/api/profiles/p2"), 1);
        // Counted just before the release, so a greater number afterwards can only come from the
        // answer being taken.
        const int reads = count(catalog, "GET", "/api/profiles");
        held.release();
        WAIT_UNTIL(count(catalog, "GET", "/api/profiles") > reads) << "the profiles are read again";
    }
}

// ---- Late answers

struct Late {
    // Becomes the test's name; it says which action was under way and what happened to its page or
    // dialog meanwhile.
    const char* name;
    const char* method;
    const char* path;
    Reply reply;
    // Starts the action, covers its page (or closes its dialog) while the
    // answer is held, releases it and checks what followed.
    std::function<void(Actions&, test::HeldAnswer&)> run;
};

void PrintTo(const Late& c, std::ostream* out)
{
    *out << c.name;
}

class LateAnswer : public Actions, public ::testing::WithParamInterface<Late> { };

// The common part only holds the row's route and hands over. Each run covers or closes its own
// page, because what counts as "nothing changed" differs from one action to the next.
TEST_P(LateAnswer, ChangesNothingShownButStillInvalidates)
{
    const Late& c = GetParam();
    // The path decides the server: one that starts with "/api/mobile/" is held on the portal,
    // anything else on the catalog. A row for another portal path would need this choice extended,
    // or its answer would be held on the wrong server.
    test::HeldAnswer held(c.reply);
    (std::string(c.path).rfind("/api/mobile/", 0) == 0 ? portal : catalog)
        .on(c.method, c.path, held.handler());
    c.run(*this, held);
}

// The page on top and the depth of the stack stay as the cover left them.
void expectCovered(Actions& t, int depth)
{
    // m9 is the page that coverPage puts on top. The depth must be taken after covering, as these
    // rows do, so that a late push or pop shows as a difference.
    EXPECT_EQ(t.router->location(), QStringLiteral("/item/m9"));
    EXPECT_EQ(t.router->depth(), depth);
}

// The item actions button of m1 starts an action, its answer held until
// another page covers the item page: the item is read again, yet the button
// keeps its lock flag and says nothing.
void coveredItemAction(
    Actions& t, test::HeldAnswer& held, const std::function<void(AdminActionsState&)>& start)
{
    // Kept in a local until the end: the second read of the detail depends on this subscription.
    const Subscription detail = t.followItemPage(QStringLiteral("m1"), kFilm);
    test::SnackBars bars;
    AdminActionsState button;
    // Collects the messages the button sends out, so silence can be checked without a window.
    bars.adopt(&button);
    button.setItemId(QStringLiteral("m1"));
    button.setTitle(QStringLiteral("Le Grand Voyage"));
    button.start(t.container);
    // Called twice on purpose. The row's own check then finds a single POST, so the action must
    // ignore a second start while it is busy.
    start(button);
    start(button);
    WAIT_EQ(held.waiting(), 1);
    t.coverPage();
    const int depth = t.router->depth();
    held.release();
    WAIT_EQ(t.detailReads(QStringLiteral("m1")), 2); // the item is read again
    // The checks below expect that nothing happened, so they must run after the button has dealt
    // with the answer. Made earlier they would pass without proving anything.
    WAIT_UNTIL(!button.busy());
    EXPECT_FALSE(button.locked()) << "the covered page is left as it was";
    EXPECT_TRUE(bars.texts.isEmpty()) << bars.texts.join(u'|').toStdString();
    expectCovered(t, depth);
}

INSTANTIATE_TEST_SUITE_P(Actions, LateAnswer,
    ::testing::Values(
        Late{"NextUpOnHome", "GET", "/api/library/s1", Reply::json(200, kSeries),
            [](Actions& t, test::HeldAnswer& held) {
                t.catalog.on(
                    "GET", "/api/profiles/p1/continue-watching", Reply::json(200, R"({"items":[]})"));
                // The entry names the series s1 and its episode e2. Starting it needs the series'
                // detail, which is the held request; by the time it comes, the player must not
                // open over the page now on top.
                t.catalog.on("GET", "/api/profiles/p1/next-up",
                    Reply::json(200,
                        R"({"items":[{"id":"s1","episodeId":"e2","title":"Les Voisins","seasonNumber":1,"episodeNumber":2}]})"));
                t.catalog.on("GET", "/api/upcoming", Reply::json(200, R"({"items":[]})"));
                t.catalog.on("GET", "/api/genres", Reply::json(200, R"({"genres":[]})"));
                t.catalog.on("GET", "/api/library", Reply::json(200, R"({"items":[]})"));
                t.signIn();
                t.startAt(QStringLiteral("/"));
                HomeState home;
                home.start(t.container);
                WAIT_EQ(home.nextUp()->rowCount(), 1);
                // Two activations of the same row, matched by the single read of the series
                // expected at the end.
                home.activate(QStringLiteral("nextUp"), 0);
                home.activate(QStringLiteral("nextUp"), 0);
                WAIT_EQ(held.waiting(), 1);
                t.coverPage();
                const int depth = t.router->depth();
                held.release();
                WAIT_UNTIL(!home.playingNextUp());
                // A push might come slightly after the flag has been cleared, so the stack is
                // compared after a short wait.
                QTest::qWait(100);
                expectCovered(t, depth);
                EXPECT_EQ(Actions::count(t.catalog, "GET", "/api/library/s1"), 1);
            }},
        Late{"IdentifyOnTheSeasonPage", "POST", "/api/items/s1/rematch", Reply::empty(204),
            [](Actions& t, test::HeldAnswer& held) {
                const Subscription detail = t.followItemPage(QStringLiteral("s1"), kSeries);
                SeasonRouteArgs args;
                args.mediaItemId = QStringLiteral("s1");
                args.seriesTitle = QStringLiteral("Les Voisins");
                SeasonDetailState season;
                season.setSeasonArgs(QVariant::fromValue(args));
                season.start(t.container);
                // Taken after the page's state has started, as starting may read the detail too.
                // The check then asks for more than this number instead of a fixed one.
                const int reads = t.detailReads(QStringLiteral("s1"));
                TmdbCandidate match;
                match.tmdbId = 77;
                match.title = QStringLiteral("Les Voisins");
                // The late answer would normally close the season page after a new match. Here
                // another page is on top, and a pop would remove that one instead.
                season.applyMatch(QVariant::fromValue(match));
                WAIT_EQ(held.waiting(), 1);
                t.coverPage();
                const int depth = t.router->depth();
                held.release();
                WAIT_UNTIL(t.detailReads(QStringLiteral("s1")) > reads) << "the series' detail is read again";
                QTest::qWait(100);
                expectCovered(t, depth);
            }},
        Late{"InvoiceDownload", "GET", "/api/mobile/invoices/inv1/pdf",
            Reply::bytes(200, "%PDF-1.4 facture", "application/pdf"),
            [](Actions& t, test::HeldAnswer& held) {
                t.portal.on("GET", "/api/mobile/invoices", Reply::json(200, kInvoices));
                t.signIn();
                t.startAt(QStringLiteral("/"));
                t.router->push(QStringLiteral("/invoices"));
                InvoicesState page;
                page.start(t.container);
                WAIT_EQ(page.invoices()->rowCount(), 1);
                page.download(0);
                WAIT_EQ(held.waiting(), 1);
                t.coverPage();
                const int depth = t.router->depth();
                held.release();
                // An empty id marks the end of the download, so the absence of a save dialog is
                // checked after the file has arrived.
                WAIT_UNTIL(page.downloadingId().isEmpty());
                EXPECT_EQ(t.saves.asked, 0) << "no save dialog over another page";
                expectCovered(t, depth);
            }},
        Late{"ConsoleInvoiceWithItsSectionLeft", "GET", "/api/mobile/invoices/inv1/pdf",
            Reply::bytes(200, "%PDF-1.4 facture", "application/pdf"),
            [](Actions& t, test::HeldAnswer& held) {
                t.portal.on("GET", "/api/admin/invoices/search", Reply::json(200, kInvoices));
                t.signIn(QStringLiteral("ADMIN"));
                t.startAt(QStringLiteral("/admin"));
                // On the heap so that it can be destroyed while its request is still held, as
                // happens when another section replaces this one.
                auto section = std::make_unique<InvoicesAdminPanelState>();
                section->start(t.container);
                section->search(QStringLiteral("lea@example.fr"));
                WAIT_EQ(section->invoices()->rowCount(), 1);
                section->download(0);
                section->download(0);
                WAIT_EQ(held.waiting(), 1);
                section.reset(); // another console section chosen
                held.release();
                // The state that could tell when the answer was handled is gone, so a fixed wait
                // gives a late dialog the time to appear.
                QTest::qWait(300);
                EXPECT_EQ(t.saves.asked, 0) << "no save dialog over another section";
                EXPECT_EQ(Actions::count(t.portal, "GET", "/api/mobile/invoices/inv1/pdf"), 1);
            }},
        Late{"FavoriteWithItsPageCovered", "POST", "/api/profiles/p1/favorites", Reply::empty(204),
            [](Actions& t, test::HeldAnswer& held) {
                const Subscription favorites = t.followFavorites();
                FavoriteButtonState button;
                button.setItemId(QStringLiteral("m1"));
                button.start(t.container);
                button.toggle();
                WAIT_EQ(held.waiting(), 1);
                t.coverPage();
                held.release();
                // The first read is the one made by followFavorites, the second shows that the
                // list was invalidated although the page that asked was covered.
                WAIT_EQ(t.favoritesReads(), 2);
                WAIT_UNTIL(!button.busy());
                EXPECT_FALSE(button.favorite()) << "the covered page is left as it was";
            }},
        Late{"FavoriteWithItsPageClosed", "POST", "/api/profiles/p1/favorites", Reply::empty(204),
            [](Actions& t, test::HeldAnswer& held) {
                const Subscription favorites = t.followFavorites();
                auto button = std::make_unique<FavoriteButtonState>();
                button->setItemId(QStringLiteral("m1"));
                button->start(t.container);
                button->toggle();
                WAIT_EQ(held.waiting(), 1);
                t.router->pop();
                // The button is destroyed after its page has been popped and before the answer.
                // The favorites must still be read again, so that step cannot depend on the button
                // being alive.
                button.reset();
                held.release();
                WAIT_EQ(t.favoritesReads(), 2);
            }},
        Late{"ChannelSwitchFailedWithItsPageCovered", "PATCH", "/api/admin/tv/channels",
            Reply::json(500, R"({"error":"boom"})"),
            [](Actions& t, test::HeldAnswer& held) {
                t.signIn(QStringLiteral("ADMIN"));
                t.catalog.on("GET", "/api/admin/tv/channels",
                    Reply::json(200,
                        R"({"channels":[{"id":"a","name":"Chaîne A","sourceType":"HLS",)"
                        R"("sourceUrl":"https://a.example/live.m3u8","isActive":true}]})"));
                t.startAt(QStringLiteral("/admin"));
                TvPanelState panel;
                panel.start(t.container);
                WAIT_EQ(panel.channelCount(), 1);
                // The channel is switched off twice and the server refuses. Covered, the panel
                // must end its busy state yet write no error line, and the second call must not
                // have sent a PATCH.
                panel.setActive(QStringLiteral("a"), false);
                panel.setActive(QStringLiteral("a"), false);
                WAIT_EQ(held.waiting(), 1);
                EXPECT_TRUE(panel.busy());
                t.coverPage();
                held.release();
                WAIT_UNTIL(!panel.busy());
                EXPECT_EQ(panel.errorText(), QString()) << "no failure line on the covered page";
                EXPECT_EQ(Actions::count(t.catalog, "PATCH", "/api/admin/tv/channels"), 1);
            }},
        Late{"NotificationWithItsSectionLeft", "POST", "/api/admin/notifications/send",
            Reply::json(200, R"({"sent":1,"failed":0})"),
            [](Actions& t, test::HeldAnswer& held) {
                t.catalog.on("GET", "/api/announcements", Reply::json(200, kNoBell));
                t.catalog.on("GET", "/api/admin/upcoming", Reply::json(200, kPendingRelease));
                t.openSection(10);
                // Follows the bell from outside the panel, so the list still has a follower once
                // the section that sent the notification has been left.
                const Subscription bell =
                    t.container.listen(announcementsProvider, [](const AsyncValue<AnnouncementPage>&) {});
                WAIT_UNTIL(Actions::count(t.catalog, "GET", "/api/announcements") >= 1);
                WAIT_UNTIL(t.shown(QStringLiteral("notificationSendButton")));
                t.setText(QStringLiteral("notificationTitleField"), QStringLiteral("Nouveautés"));
                t.setText(QStringLiteral("notificationBodyField"), QStringLiteral("Trois films arrivent."));
                t.view->click(t.item(QStringLiteral("notificationSendButton")));
                WAIT_EQ(held.waiting(), 1);
                t.view->click(t.item(QStringLiteral("sidebarItem12"))); // another section
                WAIT_UNTIL(t.shown(QStringLiteral("autoSwitch")));
                // Counted after the change of section, so reads caused by opening either section
                // are not taken for the effect of the answer.
                const int reads = Actions::count(t.catalog, "GET", "/api/announcements");
                held.release();
                WAIT_UNTIL(Actions::count(t.catalog, "GET", "/api/announcements") > reads)
                    << "the bell follows what the server stored";
                EXPECT_FALSE(SnackBarService::of(&t.view->engine())->showing());
            }},
        Late{"RescanWithItsSheetClosed", "POST", "/api/items/s1/rescan-episodes",
            Reply::json(200, R"({"episodesAdded":2,"missingEpisodesCount":1,"missingEpisodes":[]})"),
            [](Actions& t, test::HeldAnswer& held) {
                t.openMissingSheet();
                // Kept from before the click, as the button stays in place while it is busy and
                // its parts are examined there.
                QQuickItem* rescan = t.item(QStringLiteral("rescanButton"));
                t.view->click(rescan);
                WAIT_EQ(held.waiting(), 1);
                // Busy, it keeps "Actualiser" readable: the spinner turns where the icon was.
                WAIT_UNTIL(!rescan->isEnabled());
                QQuickItem* spinner = test::findIn(rescan, QStringLiteral("buttonIconBusy"));
                QQuickItem* label = test::findIn(rescan, QStringLiteral("buttonLabel"));
                ASSERT_TRUE(spinner && label);
                EXPECT_TRUE(spinner->isVisible() && label->isVisible());
                // Both rectangles are turned into scene coordinates, since the two items may have
                // different parents. If they crossed, the spinner would be drawn over the word.
                EXPECT_FALSE(
                    spinner->mapRectToScene(QRectF(0, 0, spinner->width(), spinner->height()))
                        .intersects(label->mapRectToScene(QRectF(0, 0, label->width(), label->height()))));
                t.view->screenshot(QStringLiteral("actions_rescan_busy"));
                t.view->key(Qt::Key_Escape);
                WAIT_UNTIL(!t.shown(QStringLiteral("missingSheet")));
                held.release();
                QTest::qWait(300);
                // Still the one read made on opening: unlike the other late actions, this one
                // leaves the list alone when its sheet has been closed.
                EXPECT_EQ(Actions::count(t.catalog, "GET", "/api/admin/tracked-series"), 1)
                    << "a closed sheet asks nothing more";
                EXPECT_FALSE(SnackBarService::of(&t.view->engine())->showing());
            }},
        Late{"LibraryRefreshWithItsSheetClosed", "POST", "/api/admin/libraries/films/refresh",
            Reply::json(200, "{}"),
            [](Actions& t, test::HeldAnswer& held) {
                t.openLibrarySheet();
                t.view->click(t.item(QStringLiteral("refreshLibraryButton")));
                WAIT_EQ(held.waiting(), 1);
                t.view->key(Qt::Key_Escape);
                WAIT_UNTIL(!t.shown(QStringLiteral("librarySheet")));
                // The same library's sheet opened again before the answer.
                t.view->click(t.item(QStringLiteral("libraryCard0")));
                WAIT_UNTIL(t.shown(QStringLiteral("sheetNameField")));
                // By now the sheet on screen is a second one for the same library, opened after
                // the request was sent. The answer belongs to the first, so it must neither close
                // this one nor show a message for it.
                held.release();
                // The libraries are read again.
                WAIT_EQ(Actions::count(t.catalog, "GET", "/api/admin/libraries"), 2);
                t.view->settle(300);
                EXPECT_TRUE(t.shown(QStringLiteral("librarySheet"))) << "the sheet opened since stays";
                EXPECT_FALSE(SnackBarService::of(&t.view->engine())->showing());
                // The sheet opened since did not ask for the refresh, so its button must not be
                // left disabled by the earlier request.
                EXPECT_TRUE(t.item(QStringLiteral("refreshLibraryButton"))->isEnabled());
            }},
        Late{"UpcomingPublishWithItsSectionLeft", "PATCH", "/api/admin/upcoming/u1", Reply::empty(204),
            [](Actions& t, test::HeldAnswer& held) {
                t.catalog.on("GET", "/api/admin/upcoming", Reply::json(200, kPendingRelease));
                t.catalog.on("GET", "/api/upcoming", Reply::json(200, R"({"items":[]})"));
                t.signIn(QStringLiteral("ADMIN"));
                t.startAt(QStringLiteral("/admin"));
                // The viewers' list and the administrator's are separate routes. This subscription
                // keeps the first one followed, so publishing a film has to bring about its second
                // read.
                const Subscription viewers = t.container.listen(
                    upcomingReleasesProvider, [](const AsyncValue<QList<UpcomingRelease>>&) {});
                WAIT_EQ(Actions::count(t.catalog, "GET", "/api/upcoming"), 1);
                auto section = std::make_unique<UpcomingAdminPanelState>();
                section->start(t.container);
                WAIT_EQ(section->pending()->rowCount(), 1);
                section->runAction(QStringLiteral("u1"), QStringLiteral("publish-now"));
                section->runAction(QStringLiteral("u1"), QStringLiteral("publish-now"));
                WAIT_EQ(held.waiting(), 1);
                section.reset(); // another console section chosen
                held.release();
                WAIT_UNTIL(Actions::count(t.catalog, "GET", "/api/upcoming") == 2)
                    << "the viewers' list follows";
                // The console's list stays at one read because the section that showed it no
                // longer exists.
                EXPECT_EQ(Actions::count(t.catalog, "GET", "/api/admin/upcoming"), 1);
                EXPECT_EQ(Actions::count(t.catalog, "PATCH", "/api/admin/upcoming/u1"), 1);
            }},
        Late{"MetadataSaveWithItsEditorGone", "PATCH", "/api/items/m1", Reply::empty(204),
            [](Actions& t, test::HeldAnswer& held) {
                const Subscription detail = t.followItemPage(QStringLiteral("m1"), kFilm);
                auto editor = std::make_unique<EditMetadataState>();
                editor->setItemId(QStringLiteral("m1"));
                editor->setTitle(QStringLiteral("Le Grand Voyage"));
                editor->start(t.container);
                // Only the title is given, the four other values are left empty. The second call
                // repeats it while the first is still held.
                editor->save(QStringLiteral("Le Très Grand Voyage"), {}, {}, {}, {});
                editor->save(QStringLiteral("Le Très Grand Voyage"), {}, {}, {}, {});
                WAIT_EQ(held.waiting(), 1);
                t.router->pop(); // the item page, and its editor, closed
                editor.reset();
                held.release();
                WAIT_EQ(t.detailReads(QStringLiteral("m1")), 2);
                // The save carries on after the editor is gone, so the test also waits for the
                // detail's answer before its servers are taken down.
                t.waitForDetail(QStringLiteral("m1"));
                EXPECT_EQ(Actions::count(t.catalog, "PATCH", "/api/items/m1"), 1);
            }},
        Late{"IdentifyLookupWithItsDialogClosed", "GET", "/api/items/m1/identify",
            Reply::json(200, R"({"result":{"tmdbId":77,"title":"Le Grand Voyage","overview":""}})"),
            [](Actions& t, test::HeldAnswer& held) {
                t.catalog.on("GET", "/api/items/m1/path", Reply::json(200, R"({"filePath":"/srv/m1.mkv"})"));
                t.signIn(QStringLiteral("ADMIN"));
                t.startAt(QStringLiteral("/"));
                IdentifyDialogState dialog;
                dialog.setItemId(QStringLiteral("m1"));
                dialog.start(t.container);
                dialog.lookup(QStringLiteral("77"));
                WAIT_EQ(held.waiting(), 1);
                EXPECT_TRUE(dialog.searching());
                // What closing the dialog does. The object itself stays alive here, so the test
                // can look at it after the answer and find that neither a candidate nor an error
                // was put into it.
                dialog.stop();
                held.release();
                // Nothing waiting any more means that the answer has left the server. The pause
                // after it leaves the dialog time to receive it.
                WAIT_EQ(held.waiting(), 0);
                QTest::qWait(300);
                EXPECT_FALSE(dialog.hasCandidate());
                EXPECT_FALSE(dialog.searching());
                EXPECT_TRUE(dialog.errorText().isEmpty());
            }},
        Late{"IdentifyApplyWithItsPageCovered", "POST", "/api/items/m1/rematch", Reply::empty(204),
            [](Actions& t, test::HeldAnswer& held) {
                TmdbCandidate match;
                match.tmdbId = 77;
                match.title = QStringLiteral("Le Grand Voyage");
                // The helper runs this lambda twice, so one POST in the count below means that the
                // second application was ignored.
                coveredItemAction(t, held,
                    [&](AdminActionsState& button) { button.applyMatch(QVariant::fromValue(match)); });
                EXPECT_EQ(Actions::count(t.catalog, "POST", "/api/items/m1/rematch"), 1);
            }},
        Late{"LockWithItsPageCovered", "POST", "/api/items/m1/lock", Reply::empty(204),
            [](Actions& t, test::HeldAnswer& held) {
                // The lock is accepted by the server, yet the covered button must go on showing
                // itself as unlocked. The new state reaches the page through the detail being read
                // again.
                coveredItemAction(t, held, [](AdminActionsState& button) { button.toggleLock(); });
                EXPECT_EQ(Actions::count(t.catalog, "POST", "/api/items/m1/lock"), 1);
            }},
        Late{"RefreshWithItsPageClosed", "POST", "/api/items/m1/refresh",
            Reply::json(200, R"({"item":{"posterUrl":"https://p/m1.jpg"}})"),
            [](Actions& t, test::HeldAnswer& held) {
                const Subscription detail = t.followItemPage(QStringLiteral("m1"), kFilm);
                auto button = std::make_unique<AdminActionsState>();
                button->setItemId(QStringLiteral("m1"));
                button->setTitle(QStringLiteral("Le Grand Voyage"));
                button->start(t.container);
                button->refresh();
                button->refresh();
                WAIT_EQ(held.waiting(), 1);
                t.router->pop(); // the item page, and its button, closed
                // Destroyed with the refresh still under way and before its poster address comes
                // back: reading the item again must not need the button.
                button.reset();
                held.release();
                WAIT_EQ(t.detailReads(QStringLiteral("m1")), 2); // the item is read again
                t.waitForDetail(QStringLiteral("m1"));
                EXPECT_EQ(Actions::count(t.catalog, "POST", "/api/items/m1/refresh"), 1);
            }},
        Late{"EpisodeFavoriteWithItsPageCovered", "POST", "/api/profiles/p1/favorites", Reply::empty(204),
            [](Actions& t, test::HeldAnswer& held) {
                const Subscription favorites = t.followFavorites();
                EpisodeRowState row;
                row.setEpisodeId(QStringLiteral("e1"));
                // The row starts as not favorite and is toggled twice. Were both toggles sent, the
                // count would be 2; were the late answer applied, isFavorite would be true.
                row.setInitialFavorite(false);
                row.start(t.container);
                row.toggleFavorite();
                row.toggleFavorite();
                WAIT_EQ(held.waiting(), 1);
                t.coverPage();
                held.release();
                WAIT_EQ(t.favoritesReads(), 2);
                WAIT_UNTIL(!row.busy());
                EXPECT_FALSE(row.isFavorite()) << "the covered page is left as it was";
                EXPECT_EQ(Actions::count(t.catalog, "POST", "/api/profiles/p1/favorites"), 1);
            }},
        Late{"AnnouncementReadWithItsDialogClosed", "POST", "/api/announcements/a1/read", Reply::empty(204),
            [](Actions& t, test::HeldAnswer& held) {
                t.catalog.on("GET", "/api/announcements",
                    Reply::json(200,
                        R"({"announcements":[{"id":"a1","title":"Nouveautés","body":"Trois films.",)"
                        R"("read":false}],"unreadCount":1,"nextOffset":null})"));
                t.signIn();
                t.startAt(QStringLiteral("/announcements"));
                t.open(QStringLiteral("screens/home/AnnouncementsScreen.qml"));
                WAIT_EQ(t.view->focusedName(), QStringLiteral("announcement0"));
                t.view->key(Qt::Key_Return);
                // A popup is not an item of the page's tree, so it is fetched through its own
                // lookup. The object is kept to see whether it opens again later.
                QObject* dialog = t.view->popup(QStringLiteral("announcementDetail"));
                ASSERT_NE(dialog, nullptr);
                // Waits for the end of the opening and not just for its start, so the clicks reach
                // the button at its final place.
                WAIT_UNTIL(
                    dialog->property("opened").toBool() && t.shown(QStringLiteral("announcementRead")));
                t.view->click(t.item(QStringLiteral("announcementRead")));
                // The second click comes while the first request is under way, so one POST is
                // expected.
                t.view->click(t.item(QStringLiteral("announcementRead")));
                WAIT_EQ(held.waiting(), 1);
                t.view->key(Qt::Key_Escape); // closed before the answer
                WAIT_UNTIL(!dialog->property("visible").toBool());
                const int reads = Actions::count(t.catalog, "GET", "/api/announcements");
                held.release();
                WAIT_UNTIL(Actions::count(t.catalog, "GET", "/api/announcements") > reads)
                    << "the list and the bell's count follow what the server stored";
                EXPECT_EQ(Actions::count(t.catalog, "POST", "/api/announcements/a1/read"), 1);
                EXPECT_FALSE(dialog->property("visible").toBool()) << "nothing opens again";
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Records, not rows

TEST_F(Actions, ChannelDeleteActsOnTheChannelItNamesAfterAReload)
{
    // The dialog is opened on row 0 while Chaîne A is there. After the reload row 0 holds Chaîne
    // C, so code that remembered the row would delete id c, where id a is asked for.
    catalog.on("DELETE", "/api/admin/tv/channels", Reply::json(200, "{}"));
    ASSERT_NO_FATAL_FAILURE(
        openChannelDialog(QStringLiteral("deleteChannel0"), QStringLiteral("deleteDialog")));
    EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("Supprimer Chaîne A et ses programmes TV ?")));

    // The list comes back in another order while the dialog is open.
    catalog.on("GET", "/api/admin/tv/channels",
        Reply::json(200, channelsInOrder({"Chaîne C", "Chaîne B", "Chaîne A"})));
    TvPanelState* panel = stateOfView<TvPanelState>();
    ASSERT_NE(panel, nullptr);
    // Started through the state, because the open dialog stands over the panel's own controls.
    panel->reload();
    // Proves that the new order has reached the model before the deletion is confirmed; otherwise
    // the test would confirm it against the old list.
    WAIT_EQ(panel->visibleChannels()->get(0).value<AdminTvChannelRow>().title, QStringLiteral("Chaîne C"));
    EXPECT_TRUE(shown(QStringLiteral("deleteDialog")));
    view->settle(300);
    view->screenshot(QStringLiteral("actions_channel_delete_after_reload"));
    view->click(item(QStringLiteral("dialogAccept")));
    WAIT_EQ(count(catalog, "DELETE", "/api/admin/tv/channels"), 1);
    for (const auto& request : catalog.requests()) {
        if (request.method == "DELETE") {
            // The channel to delete travels in the query and not in the path, so a count by path
            // alone would not tell one channel from another.
            EXPECT_EQ(request.query, "id=a") << "Chaîne A, never the row's new channel";
        }
    }
}

// The editor open over the list through a failed reload and one in a new
// order: it stays open with what was typed, and saves the channel it opened.
TEST_F(Actions, ChannelEditorSavesTheChannelItOpenedAfterReloads)
{
    catalog.on("PATCH", "/api/admin/tv/channels", Reply::json(200, "{}"));
    ASSERT_NO_FATAL_FAILURE(
        openChannelDialog(QStringLiteral("editChannel1"), QStringLiteral("channelEditor")));
    EXPECT_EQ(item(QStringLiteral("editorName"))->property("text").toString(), QStringLiteral("Chaîne B"));
    // The edits are made before both reloads. Finding them afterwards shows that a list coming
    // back does not refill the form.
    item(QStringLiteral("editorName"))->setProperty("text", QStringLiteral("Chaîne B HD"));
    item(QStringLiteral("editorRights"))->setProperty("text", QStringLiteral("Accord"));
    TvPanelState* panel = stateOfView<TvPanelState>();
    ASSERT_NE(panel, nullptr);

    catalog.on("GET", "/api/admin/tv/channels", Reply::json(500, R"({"error":"boom"})"));
    panel->reload();
    WAIT_UNTIL(item(QStringLiteral("errorText"))
                   ->property("text")
                   .toString()
                   .startsWith(QStringLiteral("Chargement impossible : ")));
    // channelCard2 is the last of the three rows, so the previous list is still whole, with the
    // failure said in the panel's line and not in place of the rows.
    EXPECT_TRUE(shown(QStringLiteral("channelCard2"))) << "the rows stay through a failed reload";
    EXPECT_FALSE(shown(QStringLiteral("channelsError")));

    catalog.on("GET", "/api/admin/tv/channels",
        Reply::json(200, channelsInOrder({"Chaîne C", "Chaîne A", "Chaîne B"})));
    panel->reload();
    // Row 1, from which the editor was opened on Chaîne B, now holds Chaîne A. Saving by row would
    // send id a with the name typed for b.
    WAIT_EQ(panel->visibleChannels()->get(1).value<AdminTvChannelRow>().title, QStringLiteral("Chaîne A"));
    // A reload that works also clears the line left by the failed one.
    EXPECT_EQ(item(QStringLiteral("errorText"))->property("text").toString(), QString());
    EXPECT_TRUE(shown(QStringLiteral("channelEditor")));
    EXPECT_EQ(item(QStringLiteral("editorName"))->property("text").toString(), QStringLiteral("Chaîne B HD"));
    view->settle(300);
    view->screenshot(QStringLiteral("actions_channel_editor_after_reload"));
    view->click(item(QStringLiteral("editorSave")));
    WAIT_UNTIL(!shown(QStringLiteral("channelEditor")));
    WAIT_EQ(count(catalog, "PATCH", "/api/admin/tv/channels"), 1);
    for (const auto& request : catalog.requests()) {
        if (request.method == "PATCH") {
            // rfind with position 0 looks at the very start of the text, so this reads "the body
            // begins with". The fields after the name are left out of the comparison.
            EXPECT_EQ(request.body.rfind(R"({"id":"b","name":"Chaîne B HD",)", 0), 0u) << request.body;
        }
    }
}

// A refused save keeps the editor open with every edit and says the server's
// own words; the rights note takes two lines and the address shows its start.
TEST_F(Actions, ChannelEditorStaysOpenUntilItsSaveAnswers)
{
    // Held at first to see the editor while the save is under way, then answered with a refusal
    // whose text must appear word for word.
    test::HeldAnswer held(Reply::json(404, R"({"error":"Chaîne introuvable."})"));
    catalog.on("PATCH", "/api/admin/tv/channels", held.handler());
    ASSERT_NO_FATAL_FAILURE(
        openChannelDialog(QStringLiteral("editChannel1"), QStringLiteral("channelEditor")));
    // A low window: the form scrolls.
    view->window()->resize(1280, 560);
    // The root is given the window's new size as well, so the form is laid out for 560 pixels of
    // height.
    view->root()->setSize(QSizeF(1280, 560));
    view->settle(300);
    // A long address with its cursor at the end would show its tail. Position 0 keeps the
    // beginning in view.
    EXPECT_EQ(item(QStringLiteral("editorUrl"))->property("cursorPosition").toInt(), 0);
    QQuickItem* rights = item(QStringLiteral("editorRights"));
    rights->setProperty("text", QStringLiteral("Accord"));
    // Measured with the short note still in the field, to compare with the height once the long
    // note has wrapped.
    const qreal oneLine = rights->height();
    rights->setProperty("text",
        QStringLiteral("Accord de diffusion signé avec la chaîne pour toute la France "
                       "métropolitaine et les territoires d'outre-mer"));
    view->settle(50);
    EXPECT_GE(rights->property("lineCount").toInt(), 2);
    EXPECT_GE(rights->height(), oneLine);
    item(QStringLiteral("editorName"))->setProperty("text", QStringLiteral("Chaîne B HD"));
    view->click(item(QStringLiteral("editorSave")));
    WAIT_EQ(held.waiting(), 1);
    view->settle(300);
    EXPECT_TRUE(shown(QStringLiteral("channelEditor"))) << "open until the answer";
    held.release();
    WAIT_EQ(item(QStringLiteral("editorError"))->property("text").toString(),
        QStringLiteral("Chaîne introuvable."));
    EXPECT_TRUE(shown(QStringLiteral("editorError")));
    EXPECT_TRUE(shown(QStringLiteral("channelEditor")));
    EXPECT_EQ(item(QStringLiteral("editorName"))->property("text").toString(), QStringLiteral("Chaîne B HD"));
    // The panel's own line receives the same words, but the later check asks that it is not shown
    // while the editor is open.
    EXPECT_EQ(item(QStringLiteral("errorText"))->property("text").toString(),
        QStringLiteral("Chaîne introuvable."));
    // Where the administrator looks: inside every view that clips it, and
    // only there (the panel's line under the scrim keeps it to itself).
    view->settle(300);
    QQuickItem* error = item(QStringLiteral("editorError"));
    const QRectF errorRect = error->mapRectToScene(QRectF(0, 0, error->width(), error->height()));
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(view->window()->size())).contains(errorRect));
    // Visible does not mean seen: a scrolled view can cut an item off. Each ancestor that clips
    // must contain the whole error rectangle in scene coordinates, so the form has to scroll to it
    // by itself.
    for (QQuickItem* p = error->parentItem(); p; p = p->parentItem()) {
        if (p->clip()) {
            EXPECT_TRUE(p->mapRectToScene(QRectF(0, 0, p->width(), p->height())).contains(errorRect))
                << "hidden by " << p->metaObject()->className();
        }
    }
    EXPECT_FALSE(shown(QStringLiteral("errorText")));
    view->screenshot(QStringLiteral("actions_channel_editor_refused"));

    // Accepted: it closes once the server took it.
    catalog.on("PATCH", "/api/admin/tv/channels", Reply::json(200, "{}"));
    // The typed values are still in the form, so the same button is enough to try again. The count
    // of 2 is the refused save and this one.
    view->click(item(QStringLiteral("editorSave")));
    WAIT_UNTIL(!shown(QStringLiteral("channelEditor")));
    EXPECT_EQ(count(catalog, "PATCH", "/api/admin/tv/channels"), 2);
}

// Every refused change of the TV panel says why, in the server's words.
TEST_F(Actions, ARefusedChannelSwitchSaysWhy)
{
    // A switch has no dialog to hold its refusal, so the reason goes to the panel's error line.
    catalog.on("PATCH", "/api/admin/tv/channels", Reply::json(409, R"({"error":"Chaîne verrouillée."})"));
    signIn(QStringLiteral("ADMIN"));
    catalog.on("GET", "/api/admin/tv/channels",
        Reply::json(200, channelsInOrder({"Chaîne A", "Chaîne B", "Chaîne C"})));
    openConsole(11);
    WAIT_UNTIL(shown(QStringLiteral("channelSwitch1")));
    view->click(item(QStringLiteral("channelSwitch1")));
    WAIT_EQ(item(QStringLiteral("errorText"))->property("text").toString(),
        QStringLiteral("Chaîne verrouillée."));
}

// "Nouvelle médiathèque" refused: the dialog stays open with the name and
// every folder typed, and the refusal in it.
TEST_F(Actions, ARefusedLibraryCreationKeepsWhatWasTyped)
{
    test::HeldAnswer held(Reply::json(409, R"({"error":"Une médiathèque porte déjà ce nom."})"));
    catalog.on("POST", "/api/admin/libraries", held.handler());
    openSection(0);
    WAIT_UNTIL(shown(QStringLiteral("addLibraryButton")));
    view->click(item(QStringLiteral("addLibraryButton")));
    WAIT_UNTIL(shown(QStringLiteral("libraryNameField")));
    view->settle(300);
    setText(QStringLiteral("libraryNameField"), QStringLiteral("Films"));
    view->click(item(QStringLiteral("addPathButton")));
    // The dialog starts with one folder field, and the add button makes the second, numbered 1.
    // Waiting for it ensures that it exists before it is typed into.
    WAIT_UNTIL(item(QStringLiteral("libraryPathField1")));
    typeInto(QStringLiteral("libraryPathField0"), QStringLiteral("/mnt/a"));
    typeInto(QStringLiteral("libraryPathField1"), QStringLiteral("/mnt/b"));
    QObject* dialog = view->popup(QStringLiteral("createLibraryDialog"));
    ASSERT_NE(dialog, nullptr);
    // Taken from the dialog's own property, since dialogs of this panel share their buttons' names
    // and a search by name could find another one.
    QQuickItem* accept = qvariant_cast<QQuickItem*>(dialog->property("acceptButton"));
    ASSERT_NE(accept, nullptr);
    view->click(accept);
    WAIT_EQ(held.waiting(), 1);
    view->settle(300);
    EXPECT_TRUE(dialog->property("opened").toBool()) << "open until the answer";
    held.release();
    WAIT_EQ(item(QStringLiteral("createLibraryError"))->property("text").toString(),
        QStringLiteral("Une médiathèque porte déjà ce nom."));
    EXPECT_TRUE(dialog->property("opened").toBool());
    EXPECT_EQ(item(QStringLiteral("libraryNameField"))->property("text").toString(), QStringLiteral("Films"));
    EXPECT_EQ(
        item(QStringLiteral("libraryPathField0"))->property("text").toString(), QStringLiteral("/mnt/a"));
    EXPECT_EQ(
        item(QStringLiteral("libraryPathField1"))->property("text").toString(), QStringLiteral("/mnt/b"));
    view->screenshot(QStringLiteral("actions_library_create_refused"));

    // Accepted under another name: it closes, and the list is read again.
    catalog.on("POST", "/api/admin/libraries", Reply::json(200, "{}"));
    // Only the name is changed. The folders typed before the refusal are still there and go with
    // the second attempt.
    setText(QStringLiteral("libraryNameField"), QStringLiteral("Films 2"));
    view->click(accept);
    WAIT_UNTIL(!dialog->property("opened").toBool());
    // One read on opening and one after the accepted creation. The refused attempt added none,
    // while the POST count of 2 includes it.
    WAIT_EQ(count(catalog, "GET", "/api/admin/libraries"), 2);
    EXPECT_EQ(count(catalog, "POST", "/api/admin/libraries"), 2);
}

// "Nouvel envoi" keeps its fields and its selection through a visit to the
// history tab.
TEST_F(Actions, TheAnnouncementTabsKeepWhatWasTyped)
{
    catalog.on("GET", "/api/admin/announcements", Reply::json(200, kDraft));
    catalog.on("GET", "/api/announcements", Reply::json(200, kNoBell));
    openSection(10);
    WAIT_UNTIL(shown(QStringLiteral("notificationTitleField")));
    setText(QStringLiteral("notificationTitleField"), QStringLiteral("Nouveautés"));
    setText(QStringLiteral("notificationBodyField"), QStringLiteral("Trois films arrivent."));
    // Two rounds, because a tab that is destroyed on leaving and one that is reset on coming back
    // can both pass a single visit.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        view->click(item(QStringLiteral("announcementsTabHistory")));
        WAIT_UNTIL(shown(QStringLiteral("publish0")));
        EXPECT_FALSE(shown(QStringLiteral("notificationTitleField")));
        // The title takes the round's number, "Brouillon 0" and then "Brouillon 1", so the last
        // check can tell which visit's text was kept.
        setText(QStringLiteral("announcementTitle"), QStringLiteral("Brouillon %1").arg(round));
        view->click(item(QStringLiteral("announcementsTabSend")));
        WAIT_UNTIL(shown(QStringLiteral("notificationTitleField")));
        EXPECT_EQ(item(QStringLiteral("notificationTitleField"))->property("text").toString(),
            QStringLiteral("Nouveautés"));
        EXPECT_EQ(item(QStringLiteral("notificationBodyField"))->property("text").toString(),
            QStringLiteral("Trois films arrivent."));
    }
    view->click(item(QStringLiteral("announcementsTabHistory")));
    WAIT_UNTIL(shown(QStringLiteral("announcementTitle")));
    EXPECT_EQ(item(QStringLiteral("announcementTitle"))->property("text").toString(),
        QStringLiteral("Brouillon 1"));
    EXPECT_EQ(count(catalog, "GET", "/api/admin/announcements"), 1) << "the history was made once";
}

// The library sheet opens on its name field, each time, by keyboard and by mouse.
TEST_F(Actions, TheLibrarySheetOpensOnItsName)
{
    catalog.on("GET", "/api/admin/libraries",
        Reply::json(200,
            R"({"libraries":[{"id":"films","name":"Films","folders":[{"id":"f1","path":"/a"},)"
            R"({"id":"f2","path":"/b"},{"id":"f3","path":"/c"}],"_count":{"items":12}}]})"));
    catalog.on("GET", "/api/scan", Reply::json(200, R"({"scanLog":null})"));
    catalog.on("GET", "/api/stats", Reply::json(200, R"({"movieCount":1,"seriesCount":1})"));
    signIn(QStringLiteral("ADMIN"));
    open(QStringLiteral("screens/admin/AdminScreen.qml"), {}, {1280, 900});
    WAIT_UNTIL(shown(QStringLiteral("libraryCard0")));
    view->settle(300);
    // Four openings in all: by keyboard and by pointer, twice over. The repeats catch a focus that
    // is set only when the sheet is first made.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        focus(QStringLiteral("libraryCard0"));
        view->key(Qt::Key_Return);
        WAIT_UNTIL(shown(QStringLiteral("sheetNameField")));
        WAIT_EQ(view->focusedName(), QStringLiteral("sheetNameField"));
        view->key(Qt::Key_Escape);
        WAIT_UNTIL(!shown(QStringLiteral("librarySheet")));
        // The closing has to finish before the card is used again, or the next click could fall on
        // the sheet that is still leaving.
        view->settle(300);
        view->click(item(QStringLiteral("libraryCard0")));
        WAIT_UNTIL(shown(QStringLiteral("sheetNameField")));
        WAIT_EQ(view->focusedName(), QStringLiteral("sheetNameField"));
        view->key(Qt::Key_Escape);
        WAIT_UNTIL(!shown(QStringLiteral("librarySheet")));
        view->settle(300);
    }
}

// A sheet opened for another library starts at its own name, whatever stop
// the last sheet was left on (by the keyboard or the pointer).
TEST_F(Actions, ALibrarySheetOpensOnItsNameWhateverTheLastOneWasLeftOn)
{
    signIn(QStringLiteral("ADMIN"));
    openConsole(0,
        R"({"libraries":[{"id":"films","name":"Films","folders":[{"id":"f1","path":"/a"}],"_count":{"items":12}},)"
        R"({"id":"series","name":"Séries","folders":[{"id":"f2","path":"/b"}],"_count":{"items":4}},)"
        R"({"id":"docs","name":"Docs","folders":[{"id":"f3","path":"/c"}],"_count":{"items":2}}]})");
    WAIT_UNTIL(shown(QStringLiteral("libraryCard2")));
    view->settle(300);
    // Each round opens a card, leaves its sheet on the given control and closes it. The stops
    // differ in kind and place, and the first card comes back in the last round to follow another
    // library's sheet.
    const struct {
        const char* card;
        const char* leftOn;
        bool byPointer;
    } rounds[] = {
        {"libraryCard0", "deleteLibraryButton", false},
        {"libraryCard1", "refreshLibraryButton", true},
        {"libraryCard2", "newFolderField", false},
        {"libraryCard0", "removeFolderButton0", true},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.card);
        focus(QString::fromLatin1(round.card));
        view->key(Qt::Key_Return);
        WAIT_UNTIL(shown(QStringLiteral("sheetNameField")));
        WAIT_EQ(view->focusedName(), QStringLiteral("sheetNameField"));
        view->settle(300);
        // Left on another stop, then closed.
        if (round.byPointer) {
            // The pointer is placed over the control and the focus put there, as after using it
            // with the mouse, so the next opening starts with the pointer still resting somewhere
            // in the sheet.
            view->hover(item(QString::fromLatin1(round.leftOn)));
            focus(QString::fromLatin1(round.leftOn));
        } else {
            // At most 12 Tabs, so a stop that cannot be reached ends in the failed wait below and
            // not in an endless loop.
            for (int i = 0; i < 12 && view->focusedName() != QString::fromLatin1(round.leftOn); ++i)
                view->key(Qt::Key_Tab);
        }
        WAIT_EQ(view->focusedName(), QString::fromLatin1(round.leftOn));
        view->key(Qt::Key_Escape);
        WAIT_UNTIL(!shown(QStringLiteral("librarySheet")));
        view->settle(300);
    }
    focus(QStringLiteral("libraryCard1"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown(QStringLiteral("sheetNameField")));
    WAIT_EQ(view->focusedName(), QStringLiteral("sheetNameField"));
    // The name shown must be the second library's: the focus alone would not reveal a sheet still
    // filled with the previous one.
    EXPECT_EQ(item(QStringLiteral("sheetNameField"))->property("text").toString(), QStringLiteral("Séries"));
    view->screenshot(QStringLiteral("actions_library_sheet_reopened"));
}

// The reboot dialog opens on its typed word, "Annuler" next; the word typed
// straight away goes there.
TEST_F(Actions, TheRebootDialogOpensOnItsWord)
{
    catalog.on("GET", "/api/admin/system/status", Reply::json(200, R"({"services":[]})"));
    openSection(9);
    WAIT_UNTIL(shown(QStringLiteral("rebootButton")));
    // The second round checks that the field is focused again and starts empty, since the text is
    // compared as a whole after being typed once more.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        focus(QStringLiteral("rebootButton"));
        view->key(Qt::Key_Return);
        WAIT_UNTIL(shown(QStringLiteral("rebootWordField")));
        WAIT_EQ(view->focusedName(), QStringLiteral("rebootWordField"));
        view->typeText(QStringLiteral("SLFMOFVOYH"));
        EXPECT_EQ(item(QStringLiteral("rebootWordField"))->property("text").toString(),
            QStringLiteral("SLFMOFVOYH"));
        view->key(Qt::Key_Tab);
        // The word is complete by now, yet the stop after the field is the cancel button, so the
        // Enter that follows closes the dialog and restarts nothing.
        EXPECT_EQ(view->focusedName(), QStringLiteral("dialogCancel"));
        view->key(Qt::Key_Return);
        WAIT_UNTIL(!shown(QStringLiteral("rebootWordField")));
        view->settle(300);
        clock.advance(FocusNavigator::kSettleMs); // closed by its answer: the opener settles first
    }
    EXPECT_EQ(count(catalog, "POST", "/api/admin/system/action"), 0);
}

// "Marquer comme traité" acts once per report, by its id, beside another
// report's; a refusal puts back only its own report.
TEST_F(Actions, EachReportIsResolvedOnceBesideTheOthers)
{
    catalog.on("GET", "/api/admin/reports", Reply::json(200, threeReports("AUDIO_ISSUE")));
    test::HeldAnswer held(Reply::json(500, R"({"error":"boom"})"));
    catalog.on("DELETE", "/api/admin/reports/r2", held.handler());
    catalog.on("DELETE", "/api/admin/reports/r1", Reply::empty(204));
    openSection(5);
    WAIT_UNTIL(shown(QStringLiteral("reportCard2")));
    ReportsPanelState* panel = stateOfView<ReportsPanelState>();
    ASSERT_NE(panel, nullptr);
    // Two calls in a row for the same report, whose deletion is held: one DELETE is expected, and
    // the report leaves the list without waiting for the answer.
    panel->resolve(QStringLiteral("r2"));
    panel->resolve(QStringLiteral("r2"));
    WAIT_EQ(held.waiting(), 1);
    // The list starts with r1, r2 and r3. It goes to 2 when r2 is taken out, to 1 when r1 follows,
    // and back to 2 when the refusal returns r2.
    EXPECT_EQ(panel->reports()->count(), 2);
    panel->resolve(QStringLiteral("r1")); // runs beside it
    WAIT_EQ(count(catalog, "DELETE", "/api/admin/reports/r1"), 1);
    WAIT_EQ(panel->reports()->count(), 1);
    // r3 is the one left, at index 0. It was not acted on, which the DELETE count of 0 confirms
    // further down.
    EXPECT_EQ(panel->reports()->indexOf(QStringLiteral("r3")), 0);
    view->settle(200);
    EXPECT_EQ(count(catalog, "DELETE", "/api/admin/reports/r2"), 1);
    EXPECT_EQ(count(catalog, "DELETE", "/api/admin/reports/r3"), 0);
    held.release();
    WAIT_EQ(snackBar(), QStringLiteral("Échec de la suppression."));
    // r1 was really deleted in the meantime, so r2 comes back at index 0 and not at its old index
    // 1. Putting back a saved copy of the whole list would have brought r1 back too.
    EXPECT_EQ(panel->reports()->indexOf(QStringLiteral("r2")), 0) << "back on top";
    EXPECT_EQ(panel->reports()->count(), 2);
}

// While a user is under action, every row's menu waits: a reset chosen on
// another row is never dropped without a word.
TEST_F(Actions, OtherUsersMenusWaitWhileOneUserIsActedOn)
{
    portal.on("GET", "/api/admin/users",
        Reply::json(200,
            R"({"users":[{"id":"u-bob","email":"bob@example.fr","role":"ADMIN"},)"
            R"({"id":"u-alice","email":"alice@example.fr","role":"USER"},)"
            R"({"id":"u-carl","email":"carl@example.fr","role":"USER"}]})"));
    test::HeldAnswer held(Reply::json(200, "{}"));
    portal.on("POST", "/api/admin/users/u-bob/reset-password", held.handler());
    openSection(2);
    WAIT_UNTIL(shown(QStringLiteral("userMenuButton2")));
    view->click(item(QStringLiteral("userMenuButton0")));
    WAIT_EQ(view->focusedName(), QStringLiteral("userReset"));
    view->key(Qt::Key_Return);
    // From here the reset of u-bob is under way, and the checks on the other rows hold for as long
    // as the answer is kept.
    WAIT_EQ(held.waiting(), 1);
    for (const char* name : {"userMenuButton1", "userMenuButton2"})
        EXPECT_FALSE(item(QString::fromUtf8(name))->isEnabled()) << name;
    held.release();
    WAIT_EQ(snackBar(), QStringLiteral("Email de réinitialisation envoyé à bob@example.fr."));
    // The menus open up again once the answer is in, including that of the user acted on.
    for (const char* name : {"userMenuButton0", "userMenuButton1", "userMenuButton2"})
        WAIT_UNTIL(item(QString::fromUtf8(name))->isEnabled()) << name;
}

TEST_F(Actions, RoleDialogChangesTheUserItNamesAfterAReload)
{
    signIn(QStringLiteral("ADMIN"));
    portal.on("GET", "/api/admin/users",
        Reply::json(200,
            R"({"users":[{"id":"u-bob","email":"bob@example.fr","role":"USER"},)"
            R"({"id":"u-alice","email":"alice@example.fr","role":"USER"}]})"));
    // Both users' routes are scripted, so a change sent to the wrong one would be accepted and
    // counted and not lost as an unanswered request.
    portal.on("PATCH", "/api/admin/users/u-bob/role", Reply::json(200, "{}"));
    portal.on("PATCH", "/api/admin/users/u-alice/role", Reply::json(200, "{}"));
    openConsole(2);
    WAIT_UNTIL(shown(QStringLiteral("userMenuButton0")));
    view->click(item(QStringLiteral("userMenuButton0")));
    WAIT_UNTIL(shown(QStringLiteral("userRoleChange")));
    view->click(item(QStringLiteral("userRoleChange")));
    WAIT_UNTIL(shown(QStringLiteral("roleDialog")));
    EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("Rôle de bob@example.fr")));

    portal.on("GET", "/api/admin/users",
        Reply::json(200,
            R"({"users":[{"id":"u-alice","email":"alice@example.fr","role":"USER"},)"
            R"({"id":"u-bob","email":"bob@example.fr","role":"USER"}]})"));
    UsersPanelState* panel = stateOfView<UsersPanelState>();
    ASSERT_NE(panel, nullptr);
    // An empty search reads the list again, which here brings the two users in the opposite order
    // while the dialog is open.
    panel->search({});
    WAIT_EQ(panel->users()->get(0).value<AdminUserInfo>().id, QStringLiteral("u-alice"));
    view->click(item(QStringLiteral("roleOptionADMIN")));
    WAIT_EQ(count(portal, "PATCH", "/api/admin/users/u-bob/role"), 1);
    // u-alice now stands in row 0, where the menu was opened. A change by row would have gone to
    // her.
    EXPECT_EQ(count(portal, "PATCH", "/api/admin/users/u-alice/role"), 0);
}

// Hands over a path chosen in advance in place of the system's open dialog.
class ReportFile final : public platform::OpenFileDialog {
public:
    std::optional<QString> askOpenPath(const QString&, const QStringList&) override { return path; }
    QString path;
};

// An HD report of Chaîne A and Chaîne B suggested in `category`, which the
// file dialog hands over while it lives.
class HdReport {
public:
    // Declare it before the console is asked to load a report and keep it alive until then: the
    // dialog is replaced for exactly that long. Both channels get the same category and a height
    // of 1080.
    explicit HdReport(const std::string& category)
    {
        report_.path = folder_.filePath(QStringLiteral("hd.json"));
        QFile file(report_.path);
        // Remembers whether the file could be opened, since a constructor cannot use a fatal
        // assertion; tests check written() before going on. The file is closed on leaving the
        // constructor, so its content is on the disk when the panel reads it.
        written_ = file.open(QIODevice::WriteOnly);
        file.write(
            QByteArray::fromStdString(R"({"channels":[{"id":"a","name":"Chaîne A","categorySuggestion":")" +
                category + R"(","height":1080},{"id":"b","name":"Chaîne B","categorySuggestion":")" +
                category + R"(","height":1080}]})"));
        platform::OpenFileDialog::setInstance(&report_);
    }
    // The dialog pointer is cleared before report_ and the temporary folder are destroyed with
    // this object.
    ~HdReport() { platform::OpenFileDialog::setInstance(nullptr); }
    bool written() const { return written_; }

private:
    QTemporaryDir folder_;
    ReportFile report_;
    bool written_ = false;
};

// Chaîne A is inactive in both forms, and the flag decides for Chaîne B. So false gives two
// channels to activate and true gives one.
std::string inactiveChannels(bool bActive)
{
    return std::string(R"({"channels":[{"id":"a","name":"Chaîne A","sourceType":"HLS",)"
                       R"("sourceUrl":"https://a.example/live.m3u8","rightsNote":"Accord","isActive":false},)"
                       R"({"id":"b","name":"Chaîne B","sourceType":"HLS",)"
                       R"("sourceUrl":"https://b.example/live.m3u8","rightsNote":"Accord","isActive":)") +
        (bActive ? "true" : "false") + "}]}";
}

TEST_F(Actions, TheActivationCountConfirmedIsTheCountActedOn)
{
    // The report suggests a category for both channels, and both start inactive with a rights
    // note, which makes two of them ready for activation.
    const HdReport report("Sport");
    ASSERT_TRUE(report.written());
    signIn(QStringLiteral("ADMIN"));
    catalog.on("GET", "/api/admin/tv/channels", Reply::json(200, inactiveChannels(false)));
    catalog.on("PATCH", "/api/admin/tv/channels", Reply::json(200, "{}"));
    openConsole(11);
    WAIT_UNTIL(shown(QStringLiteral("loadReportButton")));
    view->click(item(QStringLiteral("loadReportButton")));
    WAIT_UNTIL(
        shown(QStringLiteral("activateButton")) && item(QStringLiteral("activateButton"))->isEnabled());
    view->click(item(QStringLiteral("activateButton")));
    WAIT_UNTIL(shown(QStringLiteral("activationDialog")));
    EXPECT_TRUE(view->visibleTexts().contains(
        QStringLiteral("2 chaînes inactives seront activées. Les démonstrations sont exclues.")));

    // Meanwhile Chaîne B was activated elsewhere: confirming 2 would act on 1.
    catalog.on("GET", "/api/admin/tv/channels", Reply::json(200, inactiveChannels(true)));
    TvPanelState* panel = stateOfView<TvPanelState>();
    ASSERT_NE(panel, nullptr);
    panel->reload();
    // The list has changed under the open dialog: its text was written for 2, the panel now counts
    // 1. The confirmation that follows must not be taken as agreement to the new number.
    WAIT_EQ(panel->activatableCount(), 1);
    view->click(item(QStringLiteral("activationConfirmBox")));
    view->click(item(QStringLiteral("dialogAccept")));
    // The first acceptance leads back to the question with the new count. Waiting for the text
    // matters, because the dialog was already showing before the click.
    WAIT_UNTIL(shown(QStringLiteral("activationDialog")) &&
        view->visibleTexts().contains(
            QStringLiteral("1 chaînes inactives seront activées. Les démonstrations sont exclues.")));
    EXPECT_EQ(count(catalog, "PATCH", "/api/admin/tv/channels"), 0) << "the dialog asks again first";
    view->screenshot(QStringLiteral("actions_activation_asked_again"));

    // The box has to be ticked again for the second question, so the new count is confirmed in its
    // own right.
    view->click(item(QStringLiteral("activationConfirmBox")));
    view->click(item(QStringLiteral("dialogAccept")));
    WAIT_EQ(count(catalog, "PATCH", "/api/admin/tv/channels"), 1);
    for (const auto& request : catalog.requests()) {
        if (request.method == "PATCH") {
            // The whole body is compared: one request, for channel a alone, since b is active
            // already.
            EXPECT_EQ(request.body, R"({"id":"a","isActive":true})");
        }
    }
}

TEST_F(Actions, ClassifyDialogActsOnTheEntryItNamesAfterAReload)
{
    const HdReport report("Autres");
    ASSERT_TRUE(report.written());
    signIn(QStringLiteral("ADMIN"));
    catalog.on("GET", "/api/admin/tv/channels", Reply::json(200, channelsInOrder({"Chaîne A", "Chaîne B"})));
    catalog.on("PATCH", "/api/admin/tv/channels", Reply::json(200, "{}"));
    openConsole(11);
    WAIT_UNTIL(shown(QStringLiteral("loadReportButton")));
    view->click(item(QStringLiteral("loadReportButton")));
    WAIT_UNTIL(shown(QStringLiteral("reviewAction1")) && item(QStringLiteral("reviewAction1"))->isEnabled());
    // reviewAction1 is the second entry of the report, Chaîne B. The reload then moves that
    // channel to row 0 of the list, while the dialog goes on naming it.
    view->click(item(QStringLiteral("reviewAction1")));
    WAIT_UNTIL(shown(QStringLiteral("classifyDialog")));
    EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("Classer Chaîne B")));

    catalog.on("GET", "/api/admin/tv/channels", Reply::json(200, channelsInOrder({"Chaîne B", "Chaîne A"})));
    TvPanelState* panel = stateOfView<TvPanelState>();
    ASSERT_NE(panel, nullptr);
    panel->reload();
    WAIT_EQ(panel->visibleChannels()->get(0).value<AdminTvChannelRow>().title, QStringLiteral("Chaîne B"));
    EXPECT_TRUE(shown(QStringLiteral("classifyDialog")));
    view->click(item(QStringLiteral("classifyOption0")));
    WAIT_EQ(count(catalog, "PATCH", "/api/admin/tv/channels"), 1);
    for (const auto& request : catalog.requests()) {
        if (request.method == "PATCH") {
            // The body must begin with id b. Row 1 of the reordered list is Chaîne A, so acting by
            // position would send a.
            EXPECT_EQ(request.body.rfind(R"({"id":"b",)", 0), 0u) << "Chaîne B, the entry the dialog names";
        }
    }
}

// ---- The library sheet

TEST_F(Actions, TheLibrarySheetStaysOpenAfterARenameAndAFailedRefresh)
{
    signIn(QStringLiteral("ADMIN"));
    catalog.on("PATCH", "/api/admin/libraries/films", Reply::json(200, "{}"));
    catalog.on("POST", "/api/admin/libraries/films/refresh", Reply::json(500, R"({"error":"busy"})"));
    openConsole();
    WAIT_UNTIL(shown(QStringLiteral("libraryCard0")));
    view->click(item(QStringLiteral("libraryCard0")));
    WAIT_UNTIL(shown(QStringLiteral("sheetNameField")));
    view->settle(300);

    view->click(item(QStringLiteral("sheetNameField")));
    // Selects the present name so that typing replaces it; without this the new name would be
    // mixed into the old one.
    view->key(Qt::Key_A, Qt::ControlModifier);
    view->typeText(QStringLiteral("Films HD"));
    // Scripted before the rename is sent, because the list is read again right after it. The
    // earlier body would put the old name back into the sheet.
    catalog.on("GET", "/api/admin/libraries",
        Reply::json(200,
            R"({"libraries":[{"id":"films","name":"Films HD","folders":[{"id":"f1","path":"/mnt/nas/Films"}],)"
            R"("_count":{"items":12}}]})"));
    view->click(item(QStringLiteral("renameButton")));
    WAIT_EQ(count(catalog, "PATCH", "/api/admin/libraries/films"), 1);
    // Waiting for the second read puts the next checks after the reload, which is the moment when
    // a sheet tied to the old record could close.
    WAIT_EQ(count(catalog, "GET", "/api/admin/libraries"), 2);
    view->settle(300);
    EXPECT_TRUE(shown(QStringLiteral("librarySheet"))) << "after a rename";
    EXPECT_EQ(
        item(QStringLiteral("sheetNameField"))->property("text").toString(), QStringLiteral("Films HD"));

    view->click(item(QStringLiteral("refreshLibraryButton")));
    WAIT_EQ(count(catalog, "POST", "/api/admin/libraries/films/refresh"), 1);
    // A refused refresh reads the libraries as well, hence a third read. The sheet has to stay
    // through that one too.
    WAIT_EQ(count(catalog, "GET", "/api/admin/libraries"), 3);
    view->settle(300);
    EXPECT_TRUE(shown(QStringLiteral("librarySheet"))) << "after a failed refresh";
    view->screenshot(QStringLiteral("actions_library_sheet_after_refresh"));
}

} // namespace
