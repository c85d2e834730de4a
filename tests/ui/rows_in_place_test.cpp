// Rows refreshed in place: for each kind of row a person walks, a refresh
// that inserts, moves or changes rows while one of its cards has the focus
// keeps that card (the same item, at its record's new place) and its focus.
#include "platform/file_services.h"
#include "run_task.h"
#include "screens/admin/admin_announcements_panel.h"
#include "screens/admin/admin_tv_panel.h"
#include "screens/admin/admin_upcoming_panel.h"
#include "screens/livetv/live_tv_screen.h"
#include "signed_in_view.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "wait_until.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>

#include <functional>
#include <string>

using namespace velmora;
using test::Reply;

namespace {

// Takes the place of the system's file dialog and answers at once with the path a case has set,
// whatever title or filters are asked for.
class ReportFile final : public platform::OpenFileDialog {
public:
    std::optional<QString> askOpenPath(const QString&, const QStringList&) override { return path; }
    QString path;
};

// The table rows drive the fixture from outside: its pieces are public.
class Rows : public test::SignedInView {
public:
    using SignedInView::container;
    using SignedInView::open;
    using SignedInView::server;
    using SignedInView::signIn;
    using SignedInView::store;
    using SignedInView::view;

    // Unregisters the dialog before the report member it may point to is destroyed. It runs after
    // each case, also those that registered none.
    ~Rows() override { platform::OpenFileDialog::setInstance(nullptr); }

    // Null while no such item exists, which the cases use to wait for rows to appear or go.
    QQuickItem* item(const QString& name) const { return view->find(name); }
    // The panel or screen state inside the shown page, found by type. Null until that page has
    // made it, so a refresh may only run once its page is open.
    template <class State>
    State* stateOfView() const
    {
        return view->root()->findChild<State*>();
    }

    // The item page of m1, its detail served as `detail`.
    void openItemPage(const std::string& detail)
    {
        // The replies are registered before the page opens, since opening it is what requests
        // them.
        server.on("GET", "/api/library/m1", Reply::json(200, detail));
        server.on("GET", "/api/profiles/p1/continue-watching", Reply::json(200, R"({"items":[]})"));
        server.on("GET", "/api/library/m1/trailer", Reply::json(200, R"({})"));
        signIn(QStringLiteral("ADMIN"));
        open(QStringLiteral("screens/catalog/ItemDetailScreen.qml"), {{QStringLiteral("itemId"), "m1"}});
    }
    // The new reply goes in before the provider is invalidated; the other way round, the fetch
    // could still get the old detail.
    void refreshItemPage(const std::string& detail)
    {
        server.on("GET", "/api/library/m1", Reply::json(200, detail));
        container.invalidate(itemDetailProvider(QStringLiteral("m1")));
    }
    // The administration console at a sidebar section.
    void openConsole(int section)
    {
        // Serves only what the console itself needs. A case registers the reply for its own
        // section before calling this, because the click below opens that section.
        server.on("GET", "/api/admin/libraries", Reply::json(200, R"({"libraries":[]})"));
        server.on("GET", "/api/scan", Reply::json(200, R"({"scanLog":null})"));
        server.on("GET", "/api/stats", Reply::json(200, R"({"movieCount":1,"seriesCount":1})"));
        signIn(QStringLiteral("ADMIN"));
        open(QStringLiteral("screens/admin/AdminScreen.qml"), {}, {1280, 900});
        // The sidebar item must exist before it is clicked; section 12, for instance, is the item
        // named sidebarItem12.
        WAIT_UNTIL(item("sidebarItem" + QString::number(section)) != nullptr);
        view->click(item("sidebarItem" + QString::number(section)));
    }

    ReportFile report;
    QTemporaryDir folder;
};

// Climbs the chain of meta-objects, because a QML type built on TvFocusable has it as a
// superclass. The engine ends the generated name with a number that can vary, so only the prefix
// is compared.
bool isTile(const QQuickItem* item)
{
    for (const QMetaObject* type = item->metaObject(); type; type = type->superClass()) {
        if (QLatin1String(type->className()).startsWith(QLatin1String("TvFocusable_QMLTYPE")))
            return true;
    }
    return false;
}

// The first visible stop in a card, the card itself included. A tile is a
// stop even while Tab passes it by (the season tiles let Tab in at one).
QQuickItem* firstStopIn(QQuickItem* card)
{
    // A hidden or disabled item rules out its whole subtree. Null is accepted too, so a wait can
    // pass the result of item() before the card exists.
    if (!card || !card->isVisible() || !card->isEnabled())
        return nullptr;
    // Checked before the children: a card that is itself a stop wins over a button inside it.
    if (card->activeFocusOnTab() || isTile(card))
        return card;
    // Depth first, in the order of the child items, which need not be their order on screen.
    for (QQuickItem* child : card->childItems()) {
        if (QQuickItem* stop = firstStopIn(child))
            return stop;
    }
    return nullptr;
}

// One kind of row, as data for the test below, which calls show, then refresh, then polls
// refreshed. The last must be false before the refresh, or the wait would end on the old rows.
struct RowCase {
    const char* name;
    // Shows the page with the rows.
    std::function<void(Rows&)> show;
    // The delegate whose first stop takes the focus, before and after the refresh.
    QString card;
    // Object names carry the row's index, so a card whose record moved is expected under another
    // name: castCard1 becomes castCard2 when a row goes in ahead of it. The two are equal when the
    // row stays in place.
    QString cardAfter;
    // Serves the changed rows and refreshes.
    std::function<void(Rows&)> refresh;
    // True once the refreshed rows are shown.
    std::function<bool(Rows&)> refreshed;
};

// Each argument is the inside of a JSON array: objects joined by commas, without brackets. A
// refresh changes one of them and passes the other two as they were, so a single row differs.
std::string film(const std::string& cast, const std::string& suggestions, const std::string& saga)
{
    return R"({"id":"m1","type":"MOVIE","title":"Le Grand Voyage","originalTitle":"Le Grand Voyage",)"
           R"("matchStatus":"MATCHED","year":2021,)"
           R"("streamUrl":"/stream/m1","genres":["Drame"],"cast":[)" +
        cast + R"(],"suggestions":[)" + suggestions + R"(],"saga":{"name":"La saga du voyage","movies":[)" +
        saga + "]}}";
}
// Index 1, the card that takes the focus, is Marc Dupont here, m3 in the suggestions and "Le
// Retour" in the saga.
const std::string kCast = R"({"name":"Ana Ruiz","character":"Léa"},{"name":"Marc Dupont"})";
const std::string kSuggestions = R"({"id":"m2","title":"Autre film"},{"id":"m3","title":"Troisième film"})";
const std::string kSaga = R"({"title":"Le Grand Voyage","tmdbId":11,"localId":"m1","isCurrent":true},)"
                          R"({"title":"Le Retour","tmdbId":12,"localId":"m4"})";

// Each character is one season with a single episode, so only one-digit numbers work. "12" gives
// seasons 1 and 2 with episodes e1 and e2; "012" puts a season 0 ahead of them, which moves season
// 2 from index 1 to 2.
std::string series(const std::string& seasonNumbers)
{
    std::string seasons;
    for (const char number : seasonNumbers) {
        // The leading std::string makes the rest string concatenation, so the number is appended
        // as a character. The comma is left out before the first season only.
        seasons += std::string(seasons.empty() ? "" : ",") + R"({"seasonNumber":)" + number +
            R"(,"episodes":[{"id":"e)" + number + R"(","seasonNumber":)" + number +
            R"(,"episodeNumber":1,"streamUrl":"/s/e)" + number + R"("}]})";
    }
    return R"({"id":"m1","type":"SERIES","title":"Les Voisins","originalTitle":"Les Voisins",)"
           R"("matchStatus":"MATCHED","seasons":[)" +
        seasons + "]}";
}

std::string upcoming(const std::string& items)
{
    return R"({"autoPublishNewMedia":false,"items":[)" + items + "]}";
}
// The status decides the section of the console: PENDING gives a pendingCard, UPCOMING a
// scheduledCard and HIDDEN a hiddenCard. The dates are the same for each release, so rows differ
// only by id, order and status.
std::string release(const std::string& id, const std::string& status)
{
    return R"({"id":")" + id + R"(","type":"MOVIE","title":"Film )" + id + R"(","status":")" + status +
        R"(","availableAt":"2030-01-10T10:00:00Z","detectedAt":"2026-01-10T08:05:00Z"})";
}
// The title and season are fixed, so any number of these episodes belong to one season and share
// one card.
std::string episode(int number)
{
    return R"({"id":"e)" + std::to_string(number) +
        R"(","type":"EPISODE","title":"Lupin","seasonNumber":2,)" + R"("episodeNumber":)" +
        std::to_string(number) + R"(,"status":"PENDING"})";
}
// Serves the new list first, then makes the open panel load it. The panel must already be shown,
// as its state is looked up in the page.
void refreshUpcoming(Rows& t, const std::string& items)
{
    t.server.on("GET", "/api/admin/upcoming", Reply::json(200, upcoming(items)));
    t.stateOfView<UpcomingAdminPanelState>()->load();
}

// The ids give both the records and their order, so {"a0", "a1", "a2"} is the list {"a1", "a2"}
// with one row put in front.
std::string announcements(const std::vector<std::string>& ids)
{
    std::string list;
    for (const std::string& id : ids)
        list += std::string(list.empty() ? "" : ",") + R"({"id":")" + id + R"(","title":"Annonce )" + id +
            R"(","body":"Texte"})";
    return R"({"announcements":[)" + list + "]}";
}

// Everything but the id and what is built from it is the same for each channel, so two lists
// differ only in which channels they hold and in what order.
std::string channels(const std::vector<std::string>& ids)
{
    std::string list;
    for (const std::string& id : ids)
        list += std::string(list.empty() ? "" : ",") + R"({"id":")" + id + R"(","name":"Chaîne )" + id +
            R"(","sourceType":"HLS","sourceUrl":"https://)" + id +
            R"(.example/live.m3u8","rightsNote":"Accord","isActive":false})";
    return R"({"channels":[)" + list + "]}";
}
// As for the upcoming list: the reply is changed first, then the open panel reloads.
void refreshChannels(Rows& t, const std::vector<std::string>& ids)
{
    t.server.on("GET", "/api/admin/tv/channels", Reply::json(200, channels(ids)));
    t.stateOfView<TvPanelState>()->reload();
}

// The viewer's guide, unlike the administrator's list above. No channel has programmes, so the
// rows differ by their channel alone.
std::string guide(const std::vector<std::string>& ids)
{
    std::string list;
    for (const std::string& id : ids)
        list += std::string(list.empty() ? "" : ",") + R"({"id":")" + id + R"(","name":"Chaîne )" + id +
            R"(","category":"Sport","sourceType":"HLS","sourceUrl":"https://)" + id +
            R"(.example/live.m3u8","programs":[]})";
    return R"({"channels":[)" + list + "]}";
}

// Empty for an item that does not exist yet, so a wait can compare the text without checking for
// the row first.
QString textOf(Rows& t, const QString& name)
{
    QQuickItem* found = t.item(name);
    return found ? found->property("text").toString() : QString();
}

// GoogleTest finds this by the argument's type and prints the case's name; otherwise it would dump
// the bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* out)
{
    *out << c.name;
}

// Rows already brings the GoogleTest fixture base, so only the parameter interface is added;
// TestWithParam would bring in a second base of the same kind.
class RowsInPlace : public Rows, public ::testing::WithParamInterface<RowCase> { };

// Gives the focus to a stop inside one card, refreshes the rows, and then requires the same two
// objects to be alive, the card to carry its record's new index and the stop to hold the focus
// still.
TEST_P(RowsInPlace, TheFocusedCardKeepsItsFocusThroughARefreshThatChangesTheRows)
{
    const RowCase& c = GetParam();
    c.show(*this);
    // Waits for something that can take the focus, not just for the card, which may exist before
    // it is visible or enabled.
    WAIT_UNTIL(firstStopIn(item(c.card)) != nullptr);
    view->settle(100); // the page's own first focus goes first
    // A QPointer turns null when its item is destroyed. After the refresh that shows a card made
    // anew, where a plain pointer would dangle.
    const QPointer<QQuickItem> card = item(c.card);
    const QPointer<QQuickItem> stop = firstStopIn(card);
    stop->forceActiveFocus(Qt::TabFocusReason);
    // Without this a stop that refused the focus would look, further down, like one that lost it
    // in the refresh.
    ASSERT_TRUE(stop->hasActiveFocus());

    c.refresh(*this);
    WAIT_UNTIL(c.refreshed(*this));
    // Leaves time for late focus changes and warnings that come after the rows are already shown.
    view->settle(100);
    ASSERT_TRUE(card) << "the focused card was made again, not kept";
    EXPECT_EQ(card->objectName(), c.cardAfter) << "the card is at its record's new row";
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->hasActiveFocus()) << "now on " << view->focusedName().toStdString();
    // hasActiveFocus is also true for a focus scope around the focused item, so this makes sure
    // the stop itself has it and not something inside it.
    EXPECT_EQ(view->window()->activeFocusItem(), stop.data());
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rows, RowsInPlace,
    ::testing::Values(
        RowCase{"ItemPageCast", [](Rows& t) { t.openItemPage(film(kCast, kSuggestions, kSaga)); },
            QStringLiteral("castCard1"), QStringLiteral("castCard2"),
            [](Rows& t) {
                // Zoé Martin goes in front, so Marc Dupont moves from index 1 to 2. With two
                // people there was no castCard2 before, so its presence proves the refresh.
                t.refreshItemPage(film(R"({"name":"Zoé Martin"},)" + kCast, kSuggestions, kSaga));
            },
            [](Rows& t) { return t.item(QStringLiteral("castCard2")) != nullptr; }},
        RowCase{"ItemPageSeasons", [](Rows& t) { t.openItemPage(series("12")); },
            QStringLiteral("seasonTile1"), QStringLiteral("seasonTile2"),
            [](Rows& t) { t.refreshItemPage(series("012")); },
            [](Rows& t) { return t.item(QStringLiteral("seasonTile2")) != nullptr; }},
        RowCase{"ItemPageSuggestions", [](Rows& t) { t.openItemPage(film(kCast, kSuggestions, kSaga)); },
            QStringLiteral("suggestionCard1"), QStringLiteral("suggestionCard0"),
            [](Rows& t) { t.refreshItemPage(film(kCast, R"({"id":"m3","title":"Troisième film"})", kSaga)); },
            [](Rows& t) { return t.item(QStringLiteral("suggestionCard1")) == nullptr; }},
        RowCase{"ItemPageSaga", [](Rows& t) { t.openItemPage(film(kCast, kSuggestions, kSaga)); },
            QStringLiteral("sagaMovie1"), QStringLiteral("sagaMovie2"),
            [](Rows& t) {
                // "Le Départ" goes in front, so "Le Retour" moves from 1 to 2, an index the first
                // list did not have.
                t.refreshItemPage(film(
                    kCast, kSuggestions, R"({"title":"Le Départ","tmdbId":10,"localId":"m0"},)" + kSaga));
            },
            [](Rows& t) { return t.item(QStringLiteral("sagaMovie2")) != nullptr; }},
        RowCase{"ConsolePendingUpcoming",
            [](Rows& t) {
                // The focus is on u2, at index 1. The refresh lists u2 first and turns u1 into a
                // scheduled release, so u2 becomes pendingCard0 and the first scheduledCard0
                // appears.
                t.server.on("GET", "/api/admin/upcoming",
                    Reply::json(200, upcoming(release("u1", "PENDING") + "," + release("u2", "PENDING"))));
                t.openConsole(12);
            },
            QStringLiteral("pendingCard1"), QStringLiteral("pendingCard0"),
            [](Rows& t) { refreshUpcoming(t, release("u2", "PENDING") + "," + release("u1", "UPCOMING")); },
            [](Rows& t) { return t.item(QStringLiteral("scheduledCard0")) != nullptr; }},
        // A new episode joins the season's card, which stays where the focus is.
        RowCase{"ConsolePendingEpisodeGroup",
            [](Rows& t) {
                // Three records but two cards, as both episodes share one. Ungrouped, they would
                // make a pendingCard2 before the refresh already.
                t.server.on("GET", "/api/admin/upcoming",
                    Reply::json(
                        200, upcoming(episode(1) + "," + episode(2) + "," + release("u1", "PENDING"))));
                t.openConsole(12);
            },
            QStringLiteral("pendingCard1"), QStringLiteral("pendingCard2"),
            [](Rows& t) {
                // Five records make three cards: u0, the season with its three episodes, and u1.
                // Only u0 adds a card, so the focused one moves by one place, from 1 to 2.
                refreshUpcoming(t,
                    release("u0", "PENDING") + "," + episode(3) + "," + episode(1) + "," + episode(2) + "," +
                        release("u1", "PENDING"));
            },
            [](Rows& t) { return t.item(QStringLiteral("pendingCard2")) != nullptr; }},
        RowCase{"ConsoleScheduledUpcoming",
            [](Rows& t) {
                t.server.on("GET", "/api/admin/upcoming",
                    Reply::json(200, upcoming(release("u1", "UPCOMING") + "," + release("u2", "UPCOMING"))));
                t.openConsole(12);
            },
            QStringLiteral("scheduledCard0"), QStringLiteral("scheduledCard1"),
            [](Rows& t) {
                // u3 goes in ahead of u1, which moves from 0 to 1, while u2 leaves for the hidden
                // section. There are two scheduled cards before and after, so the wait looks for
                // hiddenCard0 instead.
                refreshUpcoming(t,
                    release("u3", "UPCOMING") + "," + release("u1", "UPCOMING") + "," +
                        release("u2", "HIDDEN"));
            },
            [](Rows& t) { return t.item(QStringLiteral("hiddenCard0")) != nullptr; }},
        RowCase{"ConsoleHiddenUpcoming",
            [](Rows& t) {
                // u2 has the focus at index 1 and moves to 0 when the refresh makes u1 pending;
                // pendingCard0 did not exist until then.
                t.server.on("GET", "/api/admin/upcoming",
                    Reply::json(200, upcoming(release("u1", "HIDDEN") + "," + release("u2", "HIDDEN"))));
                t.openConsole(12);
            },
            QStringLiteral("hiddenCard1"), QStringLiteral("hiddenCard0"),
            [](Rows& t) { refreshUpcoming(t, release("u2", "HIDDEN") + "," + release("u1", "PENDING")); },
            [](Rows& t) { return t.item(QStringLiteral("pendingCard0")) != nullptr; }},
        RowCase{"ConsoleAnnouncements",
            [](Rows& t) {
                t.server.on("GET", "/api/admin/announcements", Reply::json(200, announcements({"a1", "a2"})));
                t.openConsole(10);
                // The cards are on the history tab, which has to be there before it can be
                // clicked.
                WAIT_UNTIL(t.item(QStringLiteral("announcementsTabHistory")) != nullptr);
                t.view->click(t.item(QStringLiteral("announcementsTabHistory")));
            },
            QStringLiteral("announcementCard1"), QStringLiteral("announcementCard2"),
            [](Rows& t) {
                // a0 goes in front, so the focused a2 moves from index 1 to 2.
                t.server.on(
                    "GET", "/api/admin/announcements", Reply::json(200, announcements({"a0", "a1", "a2"})));
                refreshAdminAnnouncements(t.container);
            },
            [](Rows& t) { return t.item(QStringLiteral("announcementCard2")) != nullptr; }},
        RowCase{"ConsoleTvChannels",
            [](Rows& t) {
                t.server.on("GET", "/api/admin/tv/channels", Reply::json(200, channels({"a", "b"})));
                t.openConsole(11);
            },
            QStringLiteral("channelCard1"), QStringLiteral("channelCard0"),
            [](Rows& t) {
                // A move and an insertion in one refresh: b goes from 1 to 0, the new c takes 1
                // and a ends at 2, an index the first list did not have.
                refreshChannels(t, {"b", "c", "a"});
            },
            [](Rows& t) { return t.item(QStringLiteral("channelCard2")) != nullptr; }},
        RowCase{"ConsoleTvReview",
            [](Rows& t) {
                // The report names channels a and b while the server knows only b, so the two
                // review rows start with different actions: the wait below expects "Classer" on
                // row 1, and row 0 gets it only after the refresh.
                t.report.path = t.folder.filePath(QStringLiteral("hd.json"));
                QFile file(t.report.path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(
                    R"({"channels":[{"id":"a","name":"Chaîne a","categorySuggestion":"Autres","height":1080},)"
                    R"({"id":"b","name":"Chaîne b","categorySuggestion":"Autres","height":1080}]})");
                // Closing writes the buffered text to disk, so the file is complete before the
                // click below makes the panel read it.
                file.close();
                // Registered before the click, which asks the current dialog for a path.
                platform::OpenFileDialog::setInstance(&t.report);
                t.server.on("GET", "/api/admin/tv/channels", Reply::json(200, channels({"b"})));
                t.openConsole(11);
                WAIT_UNTIL(t.item(QStringLiteral("loadReportButton")) != nullptr);
                t.view->click(t.item(QStringLiteral("loadReportButton")));
                // The button is the focus target, so the report must be read and matched before
                // the test looks for it.
                WAIT_UNTIL(textOf(t, QStringLiteral("reviewAction1")) == QStringLiteral("Classer"));
            },
            QStringLiteral("reviewAction1"), QStringLiteral("reviewAction1"),
            // Chaîne a now exists: its entry changes in place, next to the focused one.
            [](Rows& t) {
                // Both rows keep their index and only row 0 changes its action, so the focused
                // button keeps its name and must survive a change right beside it.
                refreshChannels(t, {"a", "b"});
            },
            [](Rows& t) { return textOf(t, QStringLiteral("reviewAction0")) == QStringLiteral("Classer"); }},
        RowCase{"LiveTvGuideChannels",
            [](Rows& t) {
                t.server.on("GET", "/api/tv/guide", Reply::json(200, guide({"a", "b"})));
                t.signIn();
                t.open(QStringLiteral("screens/livetv/LiveTvScreen.qml"), {}, {1280, 800});
                // The state is null until the screen has made it, hence the test before the call.
                // The view is switched only once the channels are loaded.
                WAIT_UNTIL(t.stateOfView<LiveTvState>() &&
                    t.stateOfView<LiveTvState>()->channels()->status().loaded);
                t.stateOfView<LiveTvState>()->setSelectedView(1);
            },
            QStringLiteral("guideChannel1"), QStringLiteral("guideChannel2"),
            [](Rows& t) {
                // c goes in front, so the focused b moves from index 1 to 2.
                t.server.on("GET", "/api/tv/guide", Reply::json(200, guide({"c", "a", "b"})));
                t.stateOfView<LiveTvState>()->reload();
            },
            [](Rows& t) { return t.item(QStringLiteral("guideChannel2")) != nullptr; }},
        RowCase{"AccountMenuEntries",
            [](Rows& t) {
                t.signIn(QStringLiteral("USER"));
                // The button has no screen of its own to open, so a small inline scene replaces
                // the fixture's view after signing in.
                t.view = test::QmlView::fromSource("import QtQuick\nimport Velmora\n"
                                                   "Item { AccountPanelButton { x: 900; y: 20 } }\n");
                ASSERT_TRUE(t.view->ok()) << t.view->errors().toStdString();
                WAIT_UNTIL(t.item(QStringLiteral("accountPanelButton")) != nullptr);
                // The menu stays open from here on; its entries are the rows being refreshed.
                t.view->click(t.item(QStringLiteral("accountPanelButton")));
            },
            QStringLiteral("accountMenu_logout"), QStringLiteral("accountMenu_logout"),
            // The token is renewed with the administrator's role.
            [](Rows& t) {
                // The stored token is replaced before the provider is invalidated, so that reading
                // it again finds the new role. The administrator's entry then joins the menu;
                // entries are named by what they do and not by index, so the focused logout keeps
                // its name.
                t.store->entries[QStringLiteral("media_catalog_auth_token")] =
                    test::unsignedToken(R"({"email":"lea@example.fr","role":"ADMIN"})");
                t.container.invalidate(authTokenProvider);
            },
            [](Rows& t) { return t.item(QStringLiteral("accountMenu_admin")) != nullptr; }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
