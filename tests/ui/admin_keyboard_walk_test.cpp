// Every section of the administration console walked with the keyboard
// alone, as an administrator would: the sidebar entry chosen with the
// arrows and Enter, the panel entered with the arrows, its stops walked with
// Tab, an action started, a confirmation cancelled and another confirmed,
// and the way back to the sidebar. A screenshot of each section.
#include "fake_clock.h"
#include "held_answer.h"
#include "memory_key_store.h"
#include "platform/file_services.h"
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "signed_in_view.h"
#include "state/app_state.h"
#include "theme/app_theme.h"
#include "wait_until.h"
#include "x_pointer.h"
#include "widgets/focus/focus_region.h"
#include "widgets/snack_bar_service.h"

#include <QFile>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using test::Reply;

namespace {

const char* const kChannels =
    R"({"channels":[{"id":"arte","name":"Arte 4K","sourceType":"HLS",)"
    R"("sourceUrl":"https://arte.example/live.m3u8","rightsNote":"Accord","isActive":false},)"
    R"({"id":"f24","name":"France 24","sourceType":"OFFICIAL","sourceUrl":"https://f24.example/live",)"
    R"("isActive":true},)"
    R"({"id":"tv5","name":"TV5 Monde","sourceType":"OFFICIAL","sourceUrl":"https://tv5.example/live",)"
    R"("isActive":true}]})";
const char* const kUpcoming =
    R"({"autoPublishNewMedia":false,"items":[{"id":"u1","type":"MOVIE","title":"Dune","status":"PENDING"},)"
    R"({"id":"u2","type":"MOVIE","title":"Heat","status":"PENDING"},)"
    R"({"id":"u3","type":"MOVIE","title":"Ran","status":"PENDING"}]})";

class KeyboardWalk : public ::testing::Test {
protected:
    KeyboardWalk()
    {
        overrideKeyStore(container, store);
        overrideServerAddresses(container, catalog.baseUrl(), portal.baseUrl());
        store->entries["account_portal_auth_token"] = "p0rtal";
        store->entries["media_catalog_auth_token"] =
            test::unsignedToken(R"({"email":"lea@example.fr","role":"ADMIN"})");
        test::runTask(container.future(authTokenProvider));
        ProviderContainer::setInstance(&container);
        catalog.on("GET", "/api/admin/libraries",
            Reply::json(200,
                R"({"libraries":[{"id":"films","name":"Films","folders":[{"id":"f1","path":"/mnt/nas/Films"}],)"
                R"("_count":{"items":12}}]})"));
        catalog.on("GET", "/api/scan", Reply::json(200, R"({"scanLog":null})"));
        catalog.on("GET", "/api/stats", Reply::json(200, R"({"movieCount":42,"seriesCount":7})"));
        catalog.on("GET", "/api/library",
            Reply::json(200,
                R"({"items":[{"id":"i2","type":"SERIES","title":"Dark","matchStatus":"UNMATCHED"},)"
                R"({"id":"i3","type":"MOVIE","title":"Heat","matchStatus":"UNMATCHED"},)"
                R"({"id":"i4","type":"MOVIE","title":"Ran","matchStatus":"UNMATCHED"}]})"));
        catalog.on("GET", "/api/admin/reports",
            Reply::json(200,
                R"({"reports":[{"id":"r1","mediaItemId":"m1","itemTitle":"Dune","itemType":"MOVIE",)"
                R"("profileName":"Léa","reason":"AUDIO_ISSUE","createdAt":"2026-03-05T21:07:00Z"},)"
                R"({"id":"r2","mediaItemId":"m2","itemTitle":"Heat","itemType":"MOVIE",)"
                R"("profileName":"Marc","reason":"VIDEO_ISSUE","createdAt":"2026-03-06T10:00:00Z"},)"
                R"({"id":"r3","mediaItemId":"s1","itemTitle":"Dark","itemType":"SERIES",)"
                R"("profileName":"Léa","reason":"OTHER","createdAt":"2026-03-07T08:30:00Z"}]})"));
        catalog.on(
            "GET", "/api/admin/tracked-series", Reply::json(200, R"({"series":[],"pendingRefresh":0})"));
        catalog.on("GET", "/api/admin/system/status",
            Reply::json(200,
                R"({"services":[{"name":"media-catalog","status":"online","uptimeMs":3600000,"restarts":1,"memoryMb":120},)"
                R"({"name":"account-portal","status":"online","uptimeMs":7200000,"restarts":0,"memoryMb":80},)"
                R"({"name":"worker","status":"online","uptimeMs":60000,"restarts":2,"memoryMb":40}]})"));
        catalog.on("GET", "/api/admin/announcements",
            Reply::json(200,
                R"({"announcements":[{"id":"a1","title":"Brouillon du jour","body":"Texte"},)"
                R"({"id":"a2","title":"Deuxième brouillon","body":"Texte"},)"
                R"({"id":"a3","title":"Troisième brouillon","body":"Texte"}]})"));
        catalog.on("GET", "/api/announcements", Reply::json(200, R"({"announcements":[],"unreadCount":0})"));
        catalog.on("GET", "/api/admin/tv/channels", Reply::json(200, kChannels));
        catalog.on("GET", "/api/admin/upcoming", Reply::json(200, kUpcoming));
        portal.on("GET", "/api/admin/users",
            Reply::json(200,
                R"({"users":[{"id":"u2","email":"marc@example.fr","role":"USER"},)"
                R"({"id":"u3","email":"lea@example.fr","role":"ADMIN"},)"
                R"({"id":"u4","email":"paul@example.fr","role":"USER"}]})"));
        portal.on("GET", "/api/admin/requests",
            Reply::json(200,
                R"({"requests":[{"id":"q1","title":"Arcane","type":"SERIES","status":"PENDING",)"
                R"("createdAt":"2026-02-01T23:30:00Z","updatedAt":"2026-02-01T23:30:00Z"},)"
                R"({"id":"q2","title":"Dune","type":"MOVIE","status":"PENDING",)"
                R"("createdAt":"2026-02-02T10:00:00Z","updatedAt":"2026-02-02T10:00:00Z"},)"
                R"({"id":"q3","title":"Heat","type":"MOVIE","status":"PENDING",)"
                R"("createdAt":"2026-02-03T10:00:00Z","updatedAt":"2026-02-03T10:00:00Z"}]})"));
        portal.on("GET", "/api/admin/invoices/search", Reply::json(200, R"({"invoices":[]})"));
    }
    ~KeyboardWalk() override
    {
        view.reset();
        ProviderContainer::setInstance(nullptr);
    }

    void open()
    {
        view = std::make_unique<test::QmlView>(
            QStringLiteral("screens/admin/AdminScreen.qml"), QVariantMap{}, QSize(1280, 800));
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
        WAIT_UNTIL(find("sidebarItem0"));
    }
    QQuickItem* find(const QString& name) { return view->find(name); }
    // From the back button (down) or the panel (left), along the sidebar to
    // the section, and Enter.
    void chooseSection(int index)
    {
        for (int i = 0; i < 20 && !view->focusedName().startsWith("sidebarItem"); ++i)
            view->key(find("panelArea")->isAncestorOf(view->focused()) ? Qt::Key_Left : Qt::Key_Down);
        const auto at = [&] { return view->focusedName().mid(QStringLiteral("sidebarItem").size()).toInt(); };
        for (int i = 0; i < 20 && at() < index; ++i)
            view->key(Qt::Key_Down);
        for (int i = 0; i < 20 && at() > index; ++i)
            view->key(Qt::Key_Up);
        ASSERT_EQ(view->focusedName(), QStringLiteral("sidebarItem%1").arg(index));
        view->key(Qt::Key_Return);
        view->settle(500);
    }
    // The section's panel entered with the right arrow: the stop reached.
    QString enter(int section)
    {
        chooseSection(section);
        view->key(Qt::Key_Right);
        return view->focusedName();
    }
    // Tab along the focus chain until the named stop has the focus.
    bool tabTo(const QString& name)
    {
        for (int i = 0; i < 40 && view->focusedName() != name; ++i)
            view->key(Qt::Key_Tab);
        return view->focusedName() == name;
    }
    bool inSidebar() const { return view->focusedName().startsWith(QStringLiteral("sidebarItem")); }
    // Left from the panel's stop next to the sidebar goes back to it.
    bool backToSidebar()
    {
        view->key(Qt::Key_Left);
        return inSidebar();
    }
    // Out of a text field, whose arrows move its caret: Tab along the chain.
    bool tabToSidebar()
    {
        for (int i = 0; i < 40 && !inSidebar(); ++i)
            view->key(Qt::Key_Tab);
        return inSidebar();
    }
    int count(const std::string& method, const std::string& path) const
    {
        int n = 0;
        for (const auto& request : catalog.requests())
            n += request.method == method && request.path == path;
        return n;
    }
    bool popupOpen(const QString& name) const
    {
        QObject* popup = view->popup(name);
        return popup && popup->property("opened").toBool();
    }

    test::ScriptedServer catalog;
    test::ScriptedServer portal;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<test::QmlView> view;
};

struct SectionStops {
    int section;
    const char* label;
    QString entered; // the stop the right arrow reaches from the sidebar
    QStringList actions; // stops Tab must reach, in chain order
    bool textField = false; // the entered stop takes the arrows itself: Tab leaves
};

// Every section: entered from the sidebar with the arrow, each of its
// actions reached with Tab, and back to the sidebar with the arrow.
TEST_F(KeyboardWalk, EverySectionIsReachedWalkedAndLeft)
{
    const SectionStops sections[] = {
        {0, "libraries", "addLibraryButton", {"scanButton", "libraryCard0"}},
        {1, "enrich", "enrichButton", {}},
        {2, "users", "userSearchField", {"userMenuButton0"}, true},
        {3, "unmatched", "refreshButton0", {"identifyButton0"}},
        {4, "email", "audienceSingle",
            {"recipientField", "subjectField", "messageField", "sendEmailButton", "audienceAll"}},
        {5, "reports", "openReportItem0", {"resolveReport0"}},
        {6, "invoices", "invoiceEmailField", {"invoiceSearchButton"}, true},
        {7, "requests", "requestFilter0", {"requestFilter4", "requestMenuButton0"}},
        {8, "tracked", "ignoredButton", {}},
        {9, "server", "serviceMenuButton0", {"rebootButton"}},
        {10, "announcements", "announcementsTabSend",
            {"notificationSearchField", "notificationSendButton", "announcementsTabHistory",
                "notificationTitleField", "notificationBodyField", "notificationImageField"}},
        {11, "tv", "addChannelButton",
            {"channelSearch", "qualityFilter", "frenchChip", "channelSwitch0", "editChannel0",
                "deleteChannel0", "importButton", "reloadButton", "loadReportButton", "strictSwitch"}},
        {12, "upcoming", "upcomingRefresh",
            {"autoSwitch", "scheduleButton0", "publishButton0", "hideButton0"}},
    };
    open();
    for (const SectionStops& s : sections) {
        SCOPED_TRACE(s.label);
        EXPECT_EQ(enter(s.section), s.entered);
        view->screenshot(QStringLiteral("admin_keyboard_%1").arg(QString::fromLatin1(s.label)));
        for (const QString& stop : s.actions)
            EXPECT_TRUE(tabTo(stop)) << stop.toStdString();
        ASSERT_TRUE(tabTo(s.entered));
        if (s.textField)
            EXPECT_TRUE(tabToSidebar()) << view->focusedName().toStdString();
        else
            EXPECT_TRUE(backToSidebar()) << view->focusedName().toStdString();
        ASSERT_TRUE(inSidebar());
    }
}

// The sidebar and the panel are lanes of their own, in every section: the
// arrow from the sidebar enters the panel at its first control, with the
// panel's top in view; up and down stay in the panel at its ends; left comes
// back to the open section's entry, from any level; a panel control that
// hides hands the focus on inside the panel (the open section's entry when
// it was the panel's only one).
TEST_F(KeyboardWalk, TheSidebarAndThePanelAreLanesOfTheirOwn)
{
    const struct {
        int section;
        const char* label;
        const char* first; // the stop the right arrow reaches from the sidebar
        const char* left; // a stop low in the panel, left of which lies the sidebar
        bool alone = false; // the panel's only stop
    } sections[] = {
        {0, "libraries", "addLibraryButton", "libraryCard0"},
        {1, "enrich", "enrichButton", "enrichButton", true},
        {2, "users", "userSearchField", "userMenuButton2"},
        {3, "unmatched", "refreshButton0", "refreshButton2"},
        {4, "email", "audienceSingle", "sendEmailButton"},
        {5, "reports", "openReportItem0", "openReportItem2"},
        {6, "invoices", "invoiceEmailField", nullptr}, // a text field and its button: left stays in the field
        {7, "requests", "requestFilter0", "requestMenuButton2"},
        {8, "tracked", "ignoredButton", "ignoredButton", true},
        {9, "server", "serviceMenuButton0", "rebootButton"},
        {10, "announcements", "announcementsTabSend", "notificationSendButton"},
        {11, "tv", "addChannelButton", "channelSwitch0"},
        {12, "upcoming", "upcomingRefresh", "hideButton0"},
    };
    const auto inPanel = [&] { return find("panelArea")->isAncestorOf(view->focused()); };
    // Every view scrolling the focused stop shows its top: the panel's heading.
    const auto topShown = [&] {
        for (QQuickItem* p = view->focused(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            const double top = p->property("originY").toDouble() - p->property("topMargin").toDouble();
            if (p->property("contentY").toDouble() > top + 0.5)
                return false;
        }
        return true;
    };
    open();
    for (const auto& s : sections) {
        SCOPED_TRACE(s.label);
        const QString entry = QStringLiteral("sidebarItem%1").arg(s.section);
        chooseSection(s.section);
        view->key(Qt::Key_Right);
        EXPECT_EQ(view->focusedName(), s.first);
        QQuickItem* const first = view->focused();
        view->key(Qt::Key_Up);
        EXPECT_EQ(view->focused(), first) << view->focusedName().toStdString();
        // Down until the focus stays (a text area keeps it), then once more:
        // never out of the panel.
        for (int i = 0; i < 40 && inPanel(); ++i) {
            QQuickItem* const before = view->focused();
            view->key(Qt::Key_Down);
            if (view->focused() == before)
                break;
        }
        ASSERT_TRUE(inPanel()) << view->focusedName().toStdString();
        QQuickItem* const last = view->focused();
        view->key(Qt::Key_Down);
        EXPECT_EQ(view->focused(), last) << view->focusedName().toStdString();
        // Left, from low in the panel: the open section's entry.
        if (s.left) {
            find(s.left)->forceActiveFocus(Qt::TabFocusReason);
            view->key(Qt::Key_Left);
            EXPECT_EQ(view->focusedName(), entry);
        } else {
            for (int i = 0; i < 40 && !inSidebar(); ++i)
                view->key(Qt::Key_Tab);
        }
        // Back in, at the first control, the panel scrolled back to its top.
        view->key(Qt::Key_Right);
        EXPECT_EQ(view->focusedName(), s.first);
        WAIT_UNTIL(topShown());
        // The focused control hidden: another of the panel, never the sidebar.
        find(s.first)->setVisible(false);
        WAIT_UNTIL(view->focusedName() != s.first && !view->focusedName().isEmpty());
        if (s.alone)
            EXPECT_EQ(view->focusedName(), entry);
        else
            EXPECT_TRUE(inPanel()) << view->focusedName().toStdString();
        view->settle(100);
        // Back to the sidebar for the next section.
        for (int i = 0; i < 40 && !inSidebar(); ++i)
            view->key(Qt::Key_Tab);
        ASSERT_TRUE(inSidebar());
    }
}

// The users' row menus, each reached with the arrows from the search field
// above them, and opened with Enter; the title bar's back button reached
// from the sidebar's first entry.
TEST_F(KeyboardWalk, TheUsersRowMenusAndTheBackButtonAreReachedWithTheArrows)
{
    open();
    // The console opens on its open section's entry; up reaches the back button.
    WAIT_UNTIL(view->focusedName() == "sidebarItem0");
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "backButton");
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "sidebarItem0");
    chooseSection(2);
    WAIT_UNTIL(find("userMenuButton2"));
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "userSearchField");
    const struct {
        int key;
        const char* reached;
    } steps[] = {
        {Qt::Key_Down, "userMenuButton0"},
        {Qt::Key_Down, "userMenuButton1"},
        {Qt::Key_Down, "userMenuButton2"},
        {Qt::Key_Down, "userMenuButton2"},
        {Qt::Key_Up, "userMenuButton1"},
    };
    for (const auto& s : steps) {
        view->key(s.key);
        EXPECT_EQ(view->focusedName(), s.reached) << "key " << s.key;
    }
    // Held, with repeats the X server left unmarked: the panel's ends hold.
    view->holdKey(Qt::Key_Down, 6, false);
    EXPECT_EQ(view->focusedName(), "userMenuButton2");
    view->holdKey(Qt::Key_Up, 6, false);
    EXPECT_EQ(view->focusedName(), "userSearchField");
    view->keys({Qt::Key_Down, Qt::Key_Down});
    ASSERT_EQ(view->focusedName(), "userMenuButton1");
    view->key(Qt::Key_Return);
    WAIT_UNTIL(view->focusedName() == "userReset");
    view->screenshot("admin_keyboard_user_menu");
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(view->focusedName() == "userMenuButton1");
    view->key(Qt::Key_Left);
    EXPECT_EQ(view->focusedName(), "sidebarItem2");
}

// Open, cancel and leave: a library's sheet, a channel's deletion and a
// content request's menu, with the keyboard alone; nothing is sent.
TEST_F(KeyboardWalk, SheetsDialogsAndMenusOpenAndCancel)
{
    catalog.on("DELETE", "/api/admin/tv/channels", Reply::json(200, "{}"));
    open();
    enter(0);
    ASSERT_TRUE(tabTo("libraryCard0"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(popupOpen("librarySheet"));
    view->settle(300);
    view->screenshot("admin_keyboard_library_sheet");
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!popupOpen("librarySheet"));
    WAIT_UNTIL(view->focusedName() == "libraryCard0");
    EXPECT_TRUE(backToSidebar());

    enter(11);
    ASSERT_TRUE(tabTo("deleteChannel0"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(popupOpen("deleteDialog"));
    WAIT_UNTIL(view->focusedName() == "dialogCancel");
    view->screenshot("admin_keyboard_channel_delete");
    view->key(Qt::Key_Return);
    WAIT_UNTIL(!popupOpen("deleteDialog"));
    WAIT_UNTIL(view->focusedName() == "deleteChannel0");
    EXPECT_EQ(count("DELETE", "/api/admin/tv/channels"), 0);

    enter(7);
    ASSERT_TRUE(tabTo("requestMenuButton0"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(view->focusedName().startsWith("requestStatus"));
    view->screenshot("admin_keyboard_request_menu");
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(view->focusedName() == "requestMenuButton0");
    EXPECT_TRUE(portal.requests().size() > 0);
    for (const auto& request : portal.requests())
        EXPECT_NE(request.method, "POST") << request.path;

    // A typed channel left with "Annuler", the reboot's word with Escape: nothing sent.
    ASSERT_TRUE(tabToSidebar());
    enter(11);
    ASSERT_TRUE(tabTo("addChannelButton"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(popupOpen("channelEditor"));
    WAIT_EQ(view->focusedName(), QStringLiteral("editorName"));
    view->typeText(QStringLiteral("France 2"));
    ASSERT_TRUE(tabTo("editorCancel"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(!popupOpen("channelEditor"));
    WAIT_EQ(view->focusedName(), QStringLiteral("addChannelButton"));
    ASSERT_TRUE(tabToSidebar());
    enter(9);
    ASSERT_TRUE(tabTo("rebootButton"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(popupOpen("rebootDialog"));
    WAIT_EQ(view->focusedName(), QStringLiteral("rebootWordField"));
    view->typeText(QStringLiteral("SLFMOFVOYH"));
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!popupOpen("rebootDialog"));
    WAIT_EQ(view->focusedName(), QStringLiteral("rebootButton"));
    for (const auto& request : catalog.requests())
        EXPECT_EQ(request.method, "GET") << request.path;
}

// The chosen filter chip has the fill; the focused one, chosen or not, the gold ring.
TEST_F(KeyboardWalk, AFocusedFilterChipHasTheRingAndTheChosenOneTheFill)
{
    open();
    ASSERT_EQ(enter(7), QStringLiteral("requestFilter0"));
    const auto ringOn = [&](int chip) {
        QQuickItem* ring =
            test::findIn(find(QStringLiteral("requestFilter%1").arg(chip)), "requestFilterRing");
        return ring && ring->isVisible();
    };
    WAIT_UNTIL(ringOn(0));
    EXPECT_FALSE(ringOn(1));
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), QStringLiteral("requestFilter1"));
    WAIT_UNTIL(ringOn(1));
    EXPECT_FALSE(ringOn(0)) << "the chosen chip keeps its fill, not the ring";
    EXPECT_FALSE(ringOn(2));
    const auto fill = [&](int chip) {
        auto* background =
            find(QStringLiteral("requestFilter%1").arg(chip))->property("background").value<QQuickItem*>();
        return background->property("color").value<QColor>();
    };
    EXPECT_NE(fill(0), fill(1));
    EXPECT_EQ(fill(1), fill(2));
    view->screenshot("admin_keyboard_filter_chips");
}

// A section chosen with the pointer while the keyboard focus is on a
// record's action in the panel is entered at its first control, as by the
// arrow from the sidebar: never at the new panel's middle, on a record.
TEST_F(KeyboardWalk, ASectionChosenByThePointerIsEnteredAtItsFirstControl)
{
    struct Choice {
        int from;
        const char* focused;
        int to;
        const char* entered;
    };
    const Choice choices[] = {
        {12, "publishButton2", 5, "openReportItem0"},
        {5, "resolveReport2", 12, "upcomingRefresh"},
        {3, "refreshButton2", 11, "addChannelButton"},
    };
    open();
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.focused);
        enter(c.from);
        ASSERT_TRUE(tabTo(QString::fromLatin1(c.focused)));
        view->settle(300);
        view->click(find(QStringLiteral("sidebarItem%1").arg(c.to)));
        WAIT_EQ(view->focusedName(), QString::fromLatin1(c.entered));
        view->settle(300);
        EXPECT_EQ(view->focusedName(), QString::fromLatin1(c.entered));
        view->screenshot(QStringLiteral("admin_section_chosen_by_the_pointer_%1").arg(c.to));
    }
}

// The automatic publication switch, reached by the keyboard, shows the gold
// ring around it; the pointer's focus on it shows none.
TEST_F(KeyboardWalk, TheAutomaticPublicationSwitchShowsTheGoldRingWhenTabbedTo)
{
    open();
    enter(12);
    ASSERT_TRUE(tabTo(QStringLiteral("autoSwitch")));
    QQuickItem* toggle = find(QStringLiteral("autoSwitch"));
    QQuickItem* ring = test::findIn(toggle, "autoSwitchRing");
    ASSERT_TRUE(ring);
    WAIT_UNTIL(ring->property("border").value<QObject*>()->property("width").toReal() > 0);
    view->settle(100);
    const QImage shot = view->window()->grabWindow();
    const QRect area = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height())).toAlignedRect();
    EXPECT_GT(test::pixelsNear(shot, area.adjusted(-2, -2, 2, 2), QColor::fromRgb(palette::gold), 30), 40);
    view->screenshot("admin_upcoming_switch_focused");
}

// Act and confirm: a draft published after its confirmation, and a pending
// release published at once, with the keyboard alone.
TEST_F(KeyboardWalk, ActionsConfirmedWithTheKeyboard)
{
    catalog.on("PATCH", "/api/admin/announcements", Reply::json(200, "{}"));
    for (const char* id : {"u1", "u2", "u3"})
        catalog.on("PATCH", std::string("/api/admin/upcoming/") + id, Reply::empty(204));
    const auto published = [&] {
        return count("PATCH", "/api/admin/upcoming/u1") + count("PATCH", "/api/admin/upcoming/u2") +
            count("PATCH", "/api/admin/upcoming/u3");
    };
    open();
    enter(10);
    ASSERT_TRUE(tabTo("announcementsTabHistory"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(find("publish0"));
    ASSERT_TRUE(tabTo("publish0"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(popupOpen("announcementConfirm"));
    // It opens on "Annuler": nothing sent; then "Confirmer".
    WAIT_EQ(view->focusedName(), QStringLiteral("dialogCancel"));
    view->settle(300);
    EXPECT_EQ(view->focusedName(), QStringLiteral("dialogCancel"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(!popupOpen("announcementConfirm"));
    EXPECT_EQ(count("PATCH", "/api/admin/announcements"), 0);
    WAIT_UNTIL(view->focusedName() == "publish0");
    // Closed by its answer: the opener takes a press once the person can
    // have seen it has the focus again.
    view->settle(FocusNavigator::kSettleMs + 100);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(popupOpen("announcementConfirm"));
    view->screenshot("admin_keyboard_publish_confirm");
    WAIT_EQ(view->focusedName(), QStringLiteral("dialogCancel"));
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "dialogAccept");
    view->key(Qt::Key_Return);
    WAIT_UNTIL(count("PATCH", "/api/admin/announcements") == 1);
    // The button that acted has the focus back once its action ended; Tab
    // leads from it to the sidebar.
    WAIT_UNTIL(view->focusedName() == "publish0") << view->focusedName().toStdString();
    ASSERT_TRUE(tabToSidebar());

    enter(12);
    ASSERT_TRUE(tabTo("publishButton0"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(published() == 1);
    WAIT_UNTIL(count("GET", "/api/admin/upcoming") == 2);
    view->settle(300);
    EXPECT_EQ(published(), 1);
}

// A failed channel load leaves only its line and "Réessayer", the stop the
// arrow reaches from the sidebar; Enter loads again and the channels take
// its place.
TEST_F(KeyboardWalk, AFailedChannelLoadIsRetriedWithTheKeyboard)
{
    catalog.on("GET", "/api/admin/tv/channels", Reply::json(500, R"({"error":"boom"})"));
    open();
    chooseSection(11);
    WAIT_UNTIL(find("channelsRetry") && find("channelsRetry")->isVisible());
    EXPECT_TRUE(find("channelsErrorText")
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("Chargement impossible : ")));
    EXPECT_FALSE(find("addChannelButton")->isVisible());
    view->screenshot("admin_keyboard_tv_failed");

    catalog.on("GET", "/api/admin/tv/channels",
        Reply::json(200,
            R"({"channels":[{"id":"arte","name":"Arte 4K","sourceType":"HLS",)"
            R"("sourceUrl":"https://arte.example/live.m3u8","rightsNote":"Accord","isActive":false}]})"));
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), QStringLiteral("channelsRetry"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(find("channelCard0") && find("channelCard0")->isVisible());
    EXPECT_FALSE(find("channelsError")->isVisible());
    EXPECT_FALSE(find("channelsLoading")->isVisible());
    EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("0 actives / 1 chaînes")));
    EXPECT_EQ(count("GET", "/api/admin/tv/channels"), 2);
    // The focus left with the button goes to a stop of the panel, and the
    // walk goes on from there.
    WAIT_UNTIL(!view->focusedName().isEmpty() && !inSidebar()) << view->focusedName().toStdString();
    EXPECT_TRUE(tabTo("deleteChannel0"));
}

// ---- An opener pressed again after its answer

// The playlist the import stand-in chooses: three French HD streams.
class ChosenPlaylist final : public platform::OpenFileDialog {
public:
    ChosenPlaylist()
    {
        QFile file(folder.filePath(QStringLiteral("chaines.m3u")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#EXTM3U\n"
                       "#EXTINF:-1 tvg-language=\"fr\" group-title=\"Sport\",Sport FR 1080p\n"
                       "https://sport.example/live.m3u8\n"
                       "#EXTINF:-1 tvg-language=\"fr\" group-title=\"Films\",Cinema FR 1080p\n"
                       "https://cinema.example/live.m3u8\n"
                       "#EXTINF:-1 tvg-language=\"fr\" group-title=\"Series\",Series FR 720p\n"
                       "https://series.example/live.m3u8\n");
            path = file.fileName();
        }
    }
    std::optional<QString> askOpenPath(const QString&, const QStringList&) override
    {
        ++asked;
        return path;
    }
    QTemporaryDir folder;
    QString path;
    int asked = 0;
};

// The console on a clock the test steps, with a playlist to import.
class KeyboardWalkOnAClock : public KeyboardWalk {
public:
    KeyboardWalkOnAClock() { platform::OpenFileDialog::setInstance(&files); }
    ~KeyboardWalkOnAClock() override
    {
        view.reset();
        platform::OpenFileDialog::setInstance(nullptr);
    }
    // The section's panel entered from the sidebar, past any settling.
    QString enterSection(int section)
    {
        clock.advance(1000);
        return enter(section);
    }

    // Opens the focused stop's menu or dialog and waits for its first stop.
    void openOn(const QString& first)
    {
        view->key(Qt::Key_Return);
        WAIT_UNTIL(view->focusedName().startsWith(first)) << view->focusedName().toStdString();
        view->settle(200);
    }
    // Down the open menu to the entry.
    void downTo(const QString& entry)
    {
        for (int i = 0; i < 8 && view->focusedName() != entry; ++i)
            view->key(Qt::Key_Down);
        ASSERT_EQ(view->focusedName(), entry);
    }
    void typeInto(const QString& field, const QString& text)
    {
        ASSERT_TRUE(tabTo(field));
        view->typeText(text);
    }
    // The console open on the section, the stop reached, its Enter sent:
    // the request waits for the held answer.
    void sendHeld(test::HeldAnswer& held, const char* method, const char* path, int section,
        const std::function<void(KeyboardWalkOnAClock&)>& reach)
    {
        catalog.on(method, path, held.handler());
        open();
        enterSection(section);
        reach(*this);
        ASSERT_FALSE(HasFatalFailure());
        view->key(Qt::Key_Return);
        WAIT_EQ(held.waiting(), 1);
    }

    using KeyboardWalk::catalog;
    using KeyboardWalk::count;
    using KeyboardWalk::find;
    using KeyboardWalk::popupOpen;
    using KeyboardWalk::tabTo;
    using KeyboardWalk::view;
    test::FakeClock clock;
    ChosenPlaylist files;
};

struct Reopener {
    const char* name;
    int section;
    const char* opener; // the stop that opens the pop-up
    const char* popup;
    const char* method;
    const char* path;
    int requests; // sent by one answered action
    // From the opened pop-up to the stop whose Enter sends, by the keyboard.
    std::function<void(KeyboardWalkOnAClock&)> reachSubmit;
};

void PrintTo(const Reopener& c, std::ostream* out)
{
    *out << c.name;
}

class OpenerAfterItsAnswer : public KeyboardWalkOnAClock, public ::testing::WithParamInterface<Reopener> { };

// Enter on the pop-up's action, once more while the answer is awaited, then
// 50 and 300 ms after the answer (the focus back on the opener): the pop-up
// does not open again and nothing more is sent; 700 ms after, a deliberate
// Enter opens it.
TEST_P(OpenerAfterItsAnswer, AnOpenerPressedAgainAfterItsAnswerOpensNothing)
{
    const Reopener& c = GetParam();
    test::HeldAnswer held(Reply::json(200, "{}"));
    if (c.method)
        catalog.on(c.method, c.path, held.handler());
    open();
    enterSection(c.section);
    ASSERT_TRUE(tabTo(c.opener)) << view->focusedName().toStdString();
    view->key(Qt::Key_Return);
    WAIT_UNTIL(popupOpen(c.popup));
    view->settle(300);
    c.reachSubmit(*this);
    ASSERT_FALSE(HasFatalFailure());
    view->key(Qt::Key_Return);
    if (c.method) {
        WAIT_EQ(held.waiting(), 1);
        view->key(Qt::Key_Return);
        view->settle(100);
        EXPECT_EQ(count(c.method, c.path), 1) << "while the answer is awaited";
        held.release();
        WAIT_EQ(count(c.method, c.path), c.requests);
    }
    WAIT_UNTIL(!popupOpen(c.popup));
    WAIT_EQ(view->focusedName(), QString::fromLatin1(c.opener));
    for (const int ms : {50, 250}) {
        clock.advance(ms);
        view->key(Qt::Key_Return);
        view->settle(200);
        EXPECT_FALSE(popupOpen(c.popup)) << "opened again by a press " << ms << " ms after the answer";
    }
    if (c.method) {
        EXPECT_EQ(count(c.method, c.path), c.requests);
    }
    EXPECT_EQ(files.asked, std::string(c.name) == "PlaylistImport" ? 1 : 0) << "file dialogs asked";
    EXPECT_EQ(view->focusedName(), QString::fromLatin1(c.opener));
    clock.advance(400);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(popupOpen(c.popup)) << "the deliberate press opens it";
}

INSTANTIATE_TEST_SUITE_P(KeyboardWalk, OpenerAfterItsAnswer,
    ::testing::Values(
        // "Nouvelle médiathèque" closes on the server's answer.
        Reopener{"NewLibrary", 0, "addLibraryButton", "createLibraryDialog", "POST", "/api/admin/libraries",
            1,
            [](KeyboardWalkOnAClock& t) {
                WAIT_EQ(t.view->focusedName(), QStringLiteral("libraryNameField"));
                t.view->typeText(QStringLiteral("Jeunesse"));
                t.view->key(Qt::Key_Tab);
                ASSERT_EQ(t.view->focusedName(), QStringLiteral("libraryPathField0"));
                t.view->typeText(QStringLiteral("/mnt/nas/Enfants"));
                ASSERT_TRUE(t.tabTo(QStringLiteral("dialogAccept")));
            }},
        // A library's sheet closes when its refresh was taken.
        Reopener{"LibrarySheet", 0, "libraryCard0", "librarySheet", "POST",
            "/api/admin/libraries/films/refresh", 1,
            [](KeyboardWalkOnAClock& t) { ASSERT_TRUE(t.tabTo(QStringLiteral("refreshLibraryButton"))); }},
        // "Annuler" closes it too: the Enter meant for it opens nothing.
        Reopener{"NewLibraryCancelled", 0, "addLibraryButton", "createLibraryDialog", nullptr, nullptr, 0,
            [](KeyboardWalkOnAClock& t) {
                WAIT_EQ(t.view->focusedName(), QStringLiteral("libraryNameField"));
                t.view->typeText(QStringLiteral("Jeunesse"));
                ASSERT_TRUE(t.tabTo(QStringLiteral("dialogCancel")));
            }},
        // The channel editor closes on the saved answer.
        Reopener{"ChannelEditor", 11, "editChannel0", "channelEditor", "PATCH", "/api/admin/tv/channels", 1,
            [](KeyboardWalkOnAClock& t) { ASSERT_TRUE(t.tabTo(QStringLiteral("editorSave"))); }},
        // The reboot's dialog closes once the reboot was sent.
        Reopener{"Reboot", 9, "rebootButton", "rebootDialog", "POST", "/api/admin/system/action", 1,
            [](KeyboardWalkOnAClock& t) {
                WAIT_EQ(t.view->focusedName(), QStringLiteral("rebootWordField"));
                t.view->typeText(QStringLiteral("SLFMOFVOYH"));
                ASSERT_TRUE(t.tabTo(QStringLiteral("dialogAccept")));
            }},
        // The import's dialog closes on the press; the import runs on.
        Reopener{"PlaylistImport", 11, "importButton", "importDialog", "POST", "/api/admin/tv/channels", 3,
            [](KeyboardWalkOnAClock& t) {
                WAIT_EQ(t.view->focusedName(), QStringLiteral("rightsField"));
                t.view->typeText(QStringLiteral("Accord du diffuseur"));
                ASSERT_TRUE(t.tabTo(QStringLiteral("dialogAccept")));
            }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Enter twice on every action, after its answer

struct SectionAction {
    const char* name;
    int section;
    bool onPortal; // the action's request goes to the portal, else to the catalog
    const char* method;
    const char* path;
    Reply reply;
    // From the stop the section is entered at to the one whose Enter sends
    // (in a dialog or a menu where the action asks first).
    std::function<void(KeyboardWalkOnAClock&)> reach;
    // Where the focus is once the action answered, the second Enter's stop
    // (none: the action's own stop disabled while the scan it started runs).
    const char* after;
};

void PrintTo(const SectionAction& c, std::ostream* out)
{
    *out << c.name;
}

// The focused stop opens a confirmation: its "Confirmer" chosen with the arrow.
void acceptIn(KeyboardWalkOnAClock& t)
{
    t.openOn(QStringLiteral("dialog"));
    if (t.view->focusedName() == QStringLiteral("dialogCancel"))
        t.view->key(Qt::Key_Right);
    ASSERT_EQ(t.view->focusedName(), QStringLiteral("dialogAccept"));
}

class EnterTwiceOnEveryAction : public KeyboardWalkOnAClock,
                                public ::testing::WithParamInterface<SectionAction> {
public:
    int sent(const SectionAction& c) const
    {
        int n = 0;
        for (const auto& request : (c.onPortal ? portal : catalog).requests())
            n += request.method == c.method && request.path == c.path;
        return n;
    }
    // What the console changed on either server (reads left out).
    int changes() const
    {
        int n = 0;
        for (const auto* server : {&catalog, &portal})
            for (const auto& request : server->requests())
                n += request.method != "GET";
        return n;
    }
};

// The action's Enter, its answer, then Enter again 300 ms later: one
// request, no neighbour's action, the section and the focus where they were.
TEST_P(EnterTwiceOnEveryAction, SendsOneRequestAndStaysPut)
{
    const SectionAction& c = GetParam();
    (c.onPortal ? portal : catalog).on(c.method, c.path, c.reply);
    open();
    enterSection(c.section);
    c.reach(*this);
    ASSERT_FALSE(HasFatalFailure());
    const int before = sent(c);
    view->key(Qt::Key_Return);
    WAIT_EQ(sent(c), before + 1);
    if (c.after) {
        // Through a pause the panel takes after the answer (a restart's),
        // stepping only until the focus is back: its settle starts there.
        for (int i = 0; i < 20 && view->focusedName() != QString::fromLatin1(c.after); ++i) {
            view->settle(100);
            if (view->focusedName() != QString::fromLatin1(c.after))
                clock.advance(500);
        }
        WAIT_EQ(view->focusedName(), QString::fromLatin1(c.after));
    }
    view->settle(300);
    const int changed = changes();
    const QString focused = view->focusedName();
    clock.advance(300);
    view->key(Qt::Key_Return);
    view->settle(300);
    EXPECT_EQ(sent(c), before + 1) << "the second Enter sent again";
    EXPECT_EQ(changes(), changed) << "the second Enter started another action";
    EXPECT_EQ(view->focusedName(), focused) << "the second Enter opened or moved something";
    EXPECT_TRUE(find(QStringLiteral("sidebarItem%1").arg(c.section))->property("selectedEntry").toBool());
}

INSTANTIATE_TEST_SUITE_P(KeyboardWalk, EnterTwiceOnEveryAction,
    ::testing::Values(SectionAction{"Scan", 0, false, "POST", "/api/scan", Reply::json(200, "{}"),
                          [](KeyboardWalkOnAClock& t) {
                              // Once started, the server says the scan runs.
                              t.catalog.on("GET", "/api/scan",
                                  Reply::json(200, R"({"scanLog":{"status":"running"}})"));
                              ASSERT_TRUE(t.tabTo(QStringLiteral("scanButton")));
                          },
                          nullptr},
        SectionAction{"Email", 4, true, "POST", "/api/admin/broadcast",
            Reply::json(200, R"({"recipientCount":1})"),
            [](KeyboardWalkOnAClock& t) {
                t.typeInto(QStringLiteral("recipientField"), QStringLiteral("lea@example.fr"));
                t.typeInto(QStringLiteral("subjectField"), QStringLiteral("Bienvenue"));
                t.typeInto(QStringLiteral("messageField"), QStringLiteral("Bonjour"));
                ASSERT_TRUE(t.tabTo(QStringLiteral("sendEmailButton")));
            },
            "sendEmailButton"},
        SectionAction{"ResolveReport", 5, false, "DELETE", "/api/admin/reports/r1", Reply::empty(204),
            [](KeyboardWalkOnAClock& t) { ASSERT_TRUE(t.tabTo(QStringLiteral("resolveReport0"))); },
            "resolveReport0"},
        SectionAction{"RequestStatus", 7, true, "POST", "/api/admin/requests/q1/status",
            Reply::json(200, "{}"),
            [](KeyboardWalkOnAClock& t) {
                ASSERT_TRUE(t.tabTo(QStringLiteral("requestMenuButton0")));
                t.openOn(QStringLiteral("requestStatus"));
                t.downTo(QStringLiteral("requestStatusAPPROVED"));
            },
            "requestMenuButton0"},
        SectionAction{"Notification", 10, false, "POST", "/api/admin/notifications/send",
            Reply::json(200, R"({"sent":3,"failed":0})"),
            [](KeyboardWalkOnAClock& t) {
                t.typeInto(QStringLiteral("notificationTitleField"), QStringLiteral("Sorties du jour"));
                t.typeInto(QStringLiteral("notificationBodyField"), QStringLiteral("Trois films arrivent."));
                ASSERT_TRUE(t.tabTo(QStringLiteral("notificationSendButton")));
            },
            "notificationSendButton"},
        SectionAction{"Enrich", 1, false, "POST", "/api/admin/enrich", Reply::json(200, "{}"),
            [](KeyboardWalkOnAClock&) {}, "enrichButton"},
        SectionAction{"ServiceRestart", 9, false, "POST", "/api/admin/system/action", Reply::json(200, "{}"),
            [](KeyboardWalkOnAClock& t) {
                t.openOn(QStringLiteral("serviceRestart"));
                t.downTo(QStringLiteral("serviceRestart"));
            },
            "serviceMenuButton0"},
        SectionAction{"AutoPublish", 12, false, "PATCH", "/api/admin/upcoming", Reply::empty(204),
            [](KeyboardWalkOnAClock& t) { ASSERT_TRUE(t.tabTo(QStringLiteral("autoSwitch"))); },
            "autoSwitch"},
        SectionAction{"UpcomingPublish", 12, false, "PATCH", "/api/admin/upcoming/u1", Reply::empty(204),
            [](KeyboardWalkOnAClock& t) { ASSERT_TRUE(t.tabTo(QStringLiteral("publishButton0"))); },
            "publishButton0"},
        SectionAction{"UpcomingHide", 12, false, "PATCH", "/api/admin/upcoming/u1", Reply::empty(204),
            [](KeyboardWalkOnAClock& t) { ASSERT_TRUE(t.tabTo(QStringLiteral("hideButton0"))); },
            "hideButton0"},
        SectionAction{"UpcomingRefresh", 12, false, "GET", "/api/admin/upcoming", Reply::json(200, kUpcoming),
            [](KeyboardWalkOnAClock&) {}, "upcomingRefresh"},
        SectionAction{"PasswordReset", 2, true, "POST", "/api/admin/users/u2/reset-password",
            Reply::json(200, "{}"),
            [](KeyboardWalkOnAClock& t) {
                ASSERT_TRUE(t.tabTo(QStringLiteral("userMenuButton0")));
                t.openOn(QStringLiteral("userR"));
                t.downTo(QStringLiteral("userReset"));
            },
            "userMenuButton0"},
        SectionAction{"RoleChange", 2, true, "PATCH", "/api/admin/users/u2/role", Reply::json(200, "{}"),
            [](KeyboardWalkOnAClock& t) {
                ASSERT_TRUE(t.tabTo(QStringLiteral("userMenuButton0")));
                t.openOn(QStringLiteral("userR"));
                t.downTo(QStringLiteral("userRoleChange"));
                t.openOn(QStringLiteral("roleOption"));
                t.downTo(QStringLiteral("roleOptionSUPPORT"));
            },
            "userMenuButton0"},
        SectionAction{"UnmatchedRefresh", 3, false, "POST", "/api/items/i2/refresh", Reply::json(200, "{}"),
            [](KeyboardWalkOnAClock&) {}, "refreshButton0"},
        SectionAction{"InvoiceSearch", 6, true, "GET", "/api/admin/invoices/search",
            Reply::json(200, R"({"invoices":[]})"),
            [](KeyboardWalkOnAClock& t) {
                t.view->typeText(QStringLiteral("marc@example.fr"));
                ASSERT_TRUE(t.tabTo(QStringLiteral("invoiceSearchButton")));
            },
            "invoiceSearchButton"},
        SectionAction{"PublishDraft", 10, false, "PATCH", "/api/admin/announcements", Reply::empty(204),
            [](KeyboardWalkOnAClock& t) {
                ASSERT_TRUE(t.tabTo(QStringLiteral("announcementsTabHistory")));
                t.view->key(Qt::Key_Return);
                WAIT_UNTIL(t.find(QStringLiteral("publish0")));
                ASSERT_TRUE(t.tabTo(QStringLiteral("publish0")));
                acceptIn(t);
            },
            "publish0"},
        SectionAction{"ChannelSwitch", 11, false, "PATCH", "/api/admin/tv/channels", Reply::empty(204),
            [](KeyboardWalkOnAClock& t) { ASSERT_TRUE(t.tabTo(QStringLiteral("channelSwitch0"))); },
            "channelSwitch0"},
        SectionAction{"ChannelDelete", 11, false, "DELETE", "/api/admin/tv/channels", Reply::empty(204),
            [](KeyboardWalkOnAClock& t) {
                ASSERT_TRUE(t.tabTo(QStringLiteral("deleteChannel0")));
                acceptIn(t);
            },
            "deleteChannel0"},
        SectionAction{"ChannelReload", 11, false, "GET", "/api/admin/tv/channels", Reply::json(200, kChannels),
            [](KeyboardWalkOnAClock& t) { ASSERT_TRUE(t.tabTo(QStringLiteral("reloadButton"))); },
            "reloadButton"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Dialogs that send: Enter twice while the answer is awaited

class EnterTwiceWhileAwaited : public EnterTwiceOnEveryAction { };

// The dialog's Enter, and Enter again before the answer: one request; the
// answer closes the dialog and gives the focus back to its opener.
TEST_P(EnterTwiceWhileAwaited, SendsOneRequestAndClosesOnTheAnswer)
{
    const SectionAction& c = GetParam();
    test::HeldAnswer held(c.reply);
    ASSERT_NO_FATAL_FAILURE(sendHeld(held, c.method, c.path, c.section, c.reach));
    view->key(Qt::Key_Return);
    view->key(Qt::Key_Enter, Qt::KeypadModifier);
    view->settle(200);
    EXPECT_EQ(sent(c), 1) << "while the answer is awaited";
    held.release();
    WAIT_EQ(view->focusedName(), QString::fromLatin1(c.after));
    EXPECT_EQ(sent(c), 1);
    EXPECT_EQ(changes(), 1);
}

INSTANTIATE_TEST_SUITE_P(KeyboardWalk, EnterTwiceWhileAwaited,
    ::testing::Values(
        SectionAction{"ChannelCreate", 11, false, "POST", "/api/admin/tv/channels", Reply::json(200, "{}"),
            [](KeyboardWalkOnAClock& t) {
                ASSERT_TRUE(t.tabTo(QStringLiteral("addChannelButton")));
                t.openOn(QStringLiteral("editorName"));
                t.view->typeText(QStringLiteral("France 2"));
                t.typeInto(QStringLiteral("editorUrl"), QStringLiteral("https://f2.example/live"));
                ASSERT_TRUE(t.tabTo(QStringLiteral("editorSave")));
            },
            "addChannelButton"},
        SectionAction{"ChannelEdit", 11, false, "PATCH", "/api/admin/tv/channels", Reply::json(200, "{}"),
            [](KeyboardWalkOnAClock& t) {
                ASSERT_TRUE(t.tabTo(QStringLiteral("editChannel1")));
                t.openOn(QStringLiteral("editorName"));
                t.view->typeText(QStringLiteral(" HD"));
                ASSERT_TRUE(t.tabTo(QStringLiteral("editorSave")));
            },
            "editChannel1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A late answer: the section left before it comes

struct LeftBefore {
    const char* name;
    int section;
    const char* method;
    const char* path;
    Reply reply;
    // From the stop the section is entered at to the one whose Enter sends.
    std::function<void(KeyboardWalkOnAClock&)> reach;
};

void PrintTo(const LeftBefore& c, std::ostream* out)
{
    *out << c.name;
}

class LateAnswerAfterLeaving : public KeyboardWalkOnAClock,
                               public ::testing::WithParamInterface<LeftBefore> { };

// The action sent, the administrator gone to the libraries before its answer:
// the answer shows nothing there and moves no focus.
TEST_P(LateAnswerAfterLeaving, ShowsNothingWhereTheAdministratorWent)
{
    const LeftBefore& c = GetParam();
    test::HeldAnswer held(c.reply);
    ASSERT_NO_FATAL_FAILURE(sendHeld(held, c.method, c.path, c.section, c.reach));
    clock.advance(1000);
    ASSERT_TRUE(tabToSidebar());
    enterSection(0);
    WAIT_UNTIL(find(QStringLiteral("sidebarItem0"))->property("selectedEntry").toBool());
    ASSERT_TRUE(tabTo(QStringLiteral("libraryCard0")));
    SnackBarService* snackBars = SnackBarService::of(&view->engine());
    snackBars->clear();
    held.release();
    WAIT_EQ(held.waiting(), 0);
    view->settle(500);
    EXPECT_FALSE(snackBars->showing()) << snackBars->text().toStdString();
    EXPECT_EQ(view->focusedName(), QStringLiteral("libraryCard0"));
    EXPECT_EQ(count(c.method, c.path), 1);
}

INSTANTIATE_TEST_SUITE_P(KeyboardWalk, LateAnswerAfterLeaving,
    ::testing::Values(
        LeftBefore{"RefusedChannelSwitch", 11, "PATCH", "/api/admin/tv/channels",
            Reply::json(404, R"({"error":"Chaîne introuvable."})"),
            [](KeyboardWalkOnAClock& t) { ASSERT_TRUE(t.tabTo(QStringLiteral("channelSwitch2"))); }},
        LeftBefore{"Reboot", 9, "POST", "/api/admin/system/action", Reply::json(200, "{}"),
            [](KeyboardWalkOnAClock& t) {
                ASSERT_TRUE(t.tabTo(QStringLiteral("rebootButton")));
                t.openOn(QStringLiteral("rebootWordField"));
                t.view->typeText(QStringLiteral("SLFMOFVOYH"));
                ASSERT_TRUE(t.tabTo(QStringLiteral("dialogAccept")));
            }},
        LeftBefore{"RefusedUpcomingHide", 12, "PATCH", "/api/admin/upcoming/u2",
            Reply::json(404, R"({"error":"Sortie introuvable."})"),
            [](KeyboardWalkOnAClock& t) { ASSERT_TRUE(t.tabTo(QStringLiteral("hideButton1"))); }}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer that takes the record away moves the focus by itself onto
// another record's button at the same place: Enter there acts nowhere,
// however long after, until the person moves.
struct OtherRecord {
    const char* name;
    const char* list; // the panel's list first
    const char* reloaded; // and once the action answered
    const char* path;
    std::function<void(KeyboardWalkOnAClock&)> act; // from the panel's entry to the request
    int waitMs;
};

void PrintTo(const OtherRecord& c, std::ostream* out)
{
    *out << c.name;
}

class OtherRecordAfterTheAnswer : public KeyboardWalkOnAClock,
                                  public ::testing::WithParamInterface<OtherRecord> { };

TEST_P(OtherRecordAfterTheAnswer, TakesNoEnterUntilThePersonMoves)
{
    const OtherRecord& c = GetParam();
    catalog.on("GET", "/api/admin/upcoming", Reply::json(200, c.list));
    for (const char* id : {"u1", "u2", "u3"})
        catalog.on("PATCH", std::string("/api/admin/upcoming/") + id, Reply::empty(204));
    open();
    enterSection(12);
    catalog.on("GET", "/api/admin/upcoming", Reply::json(200, c.reloaded));
    const int loads = count("GET", "/api/admin/upcoming");
    c.act(*this);
    ASSERT_FALSE(HasFatalFailure());
    WAIT_EQ(count("PATCH", c.path), 1);
    WAIT_UNTIL(count("GET", "/api/admin/upcoming") > loads);
    view->settle(300);
    const QString landed = view->focusedName();
    const auto patches = [&] {
        int n = 0;
        for (const auto& request : catalog.requests())
            n += request.method == "PATCH";
        return n;
    };
    const int before = patches();
    for (const int ms : {c.waitMs, 60000}) {
        clock.advance(ms);
        view->key(Qt::Key_Return);
        view->settle(300);
        EXPECT_EQ(patches(), before) << "Enter " << ms << " ms later acted on " << landed.toStdString();
        EXPECT_EQ(view->focusedName(), landed) << "Enter " << ms << " ms later opened something";
    }
}

const char* const kThreeScheduled =
    R"({"autoPublishNewMedia":false,"items":[)"
    R"({"id":"u1","type":"MOVIE","title":"Dune","status":"UPCOMING","availableAt":"2030-01-10T10:00:00.000Z"},)"
    R"({"id":"u2","type":"MOVIE","title":"Heat","status":"UPCOMING","availableAt":"2030-01-11T10:00:00.000Z"},)"
    R"({"id":"u3","type":"MOVIE","title":"Ran","status":"UPCOMING","availableAt":"2030-01-12T10:00:00.000Z"}]})";
const char* const kTwoScheduled =
    R"({"autoPublishNewMedia":false,"items":[)"
    R"({"id":"u2","type":"MOVIE","title":"Heat","status":"UPCOMING","availableAt":"2030-01-11T10:00:00.000Z"},)"
    R"({"id":"u3","type":"MOVIE","title":"Ran","status":"UPCOMING","availableAt":"2030-01-12T10:00:00.000Z"}]})";
const char* const kFirstScheduled =
    R"({"autoPublishNewMedia":false,"items":[)"
    R"({"id":"u1","type":"MOVIE","title":"Dune","status":"UPCOMING","availableAt":"2030-01-10T10:00:00.000Z"},)"
    R"({"id":"u2","type":"MOVIE","title":"Heat","status":"PENDING"},)"
    R"({"id":"u3","type":"MOVIE","title":"Ran","status":"PENDING"}]})";

INSTANTIATE_TEST_SUITE_P(UpcomingPanel, OtherRecordAfterTheAnswer,
    ::testing::Values(
        OtherRecord{"PublishAScheduledRelease", kThreeScheduled, kTwoScheduled, "/api/admin/upcoming/u1",
            [](KeyboardWalkOnAClock& t) {
                ASSERT_TRUE(t.tabTo(QStringLiteral("publishButtonScheduled0")));
                t.view->key(Qt::Key_Return);
            },
            1000},
        OtherRecord{"ScheduleAPendingRelease", kUpcoming, kFirstScheduled, "/api/admin/upcoming/u1",
            [](KeyboardWalkOnAClock& t) {
                ASSERT_TRUE(t.tabTo(QStringLiteral("scheduleButton0")));
                t.view->key(Qt::Key_Return);
                WAIT_UNTIL(t.popupOpen(QStringLiteral("datePicker")));
                WAIT_EQ(t.view->focusedName(), QStringLiteral("dialogCancel"));
                t.view->key(Qt::Key_Up);
                ASSERT_TRUE(t.view->focusedName().startsWith(QStringLiteral("day")));
                t.clock.advance(1000);
                t.view->key(Qt::Key_Return);
                WAIT_UNTIL(t.popupOpen(QStringLiteral("timePicker")));
                ASSERT_TRUE(t.tabTo(QStringLiteral("dialogAccept")));
                t.clock.advance(1000);
                t.view->key(Qt::Key_Return);
            },
            550}),
    [](const ::testing::TestParamInfo<OtherRecord>& info) { return std::string(info.param.name); });

// ---- The pointer and the back key on the console's records

struct ConsoleDoubleClick {
    const char* name;
    int section;
    const char* target;
    const char* method;
    const char* path;
};

void PrintTo(const ConsoleDoubleClick& c, std::ostream* out)
{
    *out << c.name;
}

class ConsoleDoubleClickOnARecord : public KeyboardWalk,
                                    public ::testing::WithParamInterface<ConsoleDoubleClick> {
protected:
    int changes() const
    {
        int n = 0;
        for (const auto& request : catalog.requests())
            n += request.method != "GET";
        return n;
    }
};

// A double click on a record's action, the pointer still: the action once;
// the next record that slid under the pointer is left alone.
TEST_P(ConsoleDoubleClickOnARecord, ActsOnceAndNeverOnTheNextRecord)
{
    if (!test::xPointerAvailable())
        GTEST_SKIP() << "needs the X display's pointer (xdotool under Xvfb)";
    const ConsoleDoubleClick& c = GetParam();
    catalog.on(c.method, c.path, Reply::empty(204));
    open();
    enter(c.section);
    view->window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    QQuickItem* target = find(QString::fromLatin1(c.target));
    ASSERT_TRUE(target);
    (void)QQuickTest::qWaitForPolish(view->window(), 1000);
    ASSERT_TRUE(test::xMovePointer(test::screenCentreOf(target)));
    view->settle(150);
    ASSERT_TRUE(test::xDoubleClick());
    WAIT_EQ(count(c.method, c.path), 1);
    ASSERT_TRUE(test::xMovePointer(view->window()->screen()->geometry().bottomRight()));
    view->settle(300);
    EXPECT_EQ(count(c.method, c.path), 1);
    EXPECT_EQ(changes(), 1) << "the second click acted on another record";
}

INSTANTIATE_TEST_SUITE_P(Console, ConsoleDoubleClickOnARecord,
    ::testing::Values(
        ConsoleDoubleClick{"ResolveAReport", 5, "resolveReport0", "DELETE", "/api/admin/reports/r1"},
        ConsoleDoubleClick{"RefreshAnUnmatchedItem", 3, "refreshButton0", "POST", "/api/items/i2/refresh"}),
    [](const ::testing::TestParamInfo<ConsoleDoubleClick>& info) { return std::string(info.param.name); });

// Escape twice 300 ms apart over a confirmation: the first closes it, the
// second is the same press again, and the console with the draft being
// typed stays.
TEST_F(KeyboardWalkOnAClock, EscapeTwiceOverADialogKeepsTheConsoleAndItsDraft)
{
    // The application's root takes the back requests no page takes: it leaves the console.
    view = test::QmlView::fromSource("import QtQuick\nimport Velmora\n"
                                     "FocusRegion {\n"
                                     "  property int leaves: 0\n"
                                     "  handlesBack: true\n"
                                     "  onBack: leaves++\n"
                                     "  AdminScreen { anchors.fill: parent; focus: true }\n"
                                     "}\n");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->window()->resize(1280, 800);
    view->root()->setSize(QSizeF(1280, 800));
    WAIT_UNTIL(find("sidebarItem0"));
    const auto leaves = [&] { return view->root()->property("leaves").toInt(); };
    enterSection(10);
    ASSERT_TRUE(tabTo(QStringLiteral("announcementsTabHistory")));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(find(QStringLiteral("publish0")));
    typeInto(QStringLiteral("announcementTitle"), QStringLiteral("Sorties de mars"));
    ASSERT_TRUE(tabTo(QStringLiteral("publish0")));
    clock.advance(1000);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(popupOpen(QStringLiteral("announcementConfirm")));
    view->settle(300);
    view->key(Qt::Key_Escape);
    clock.advance(300);
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!popupOpen(QStringLiteral("announcementConfirm")));
    view->settle(200);
    EXPECT_EQ(leaves(), 0) << "the second Escape left the console";
    EXPECT_EQ(find(QStringLiteral("announcementTitle"))->property("text").toString(),
        QStringLiteral("Sorties de mars"));
    clock.advance(1000);
    view->key(Qt::Key_Escape);
    EXPECT_EQ(leaves(), 1) << "a back of its own leaves";
}

} // namespace
