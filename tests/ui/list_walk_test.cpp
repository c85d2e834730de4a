// Every list page walked with the arrows as a person does: from the first
// row's stop three rows on and back, then on again to the third and Enter on
// it. Each list has three rows or more, so a lost focus cannot hide behind a
// neighbour.
#include "platform/file_services.h"
#include "signed_in_view.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Runs a single keyboard-walk test over a table of list pages. Each table entry registers its own
// server answers, opens its page, names three focus stops and an arrow, and says how to tell that
// Enter worked. The fixture hands the entries' callbacks the signed-in view, server and router.
// The test signs in first, shows the page, waits for the third stop, walks forward and back, then
// presses Enter and polls the entry's check. A stub takes the place of the platform's save dialog,
// so a download shows up as the file name it proposed.
class StubSaveDialog final : public platform::SaveFileDialog {
public:
    QString proposed;
    std::optional<QString> askSavePath(const QString&, const QString& name, const QString&) override
    {
        proposed = name;
        return std::nullopt;
    }
};

// Declared ahead because the callbacks in ListCase take a ListWalk&; the lambdas that use its
// members come after the full class.
class ListWalk;

struct ListCase {
    const char* name;
    // Must register the server's answers before it opens the page, and runs after signIn.
    std::function<void(ListWalk&)> show;
    const char* stops[3];
    int key; // the arrow that walks on; its opposite walks back
    // What Enter on the third row did.
    std::function<bool(ListWalk&)> entered;
};

const std::string kInvoices =
    R"({"invoices":[{"id":"inv1","invoiceNumber":1,"planName":"Premium","amountCents":999,"currency":"EUR","issuedAt":"2025-10-31T23:59:00Z"},)"
    R"({"id":"inv2","invoiceNumber":2,"planName":"Premium","amountCents":999,"currency":"EUR","issuedAt":"2025-11-30T23:59:00Z"},)"
    R"({"id":"inv3","invoiceNumber":3,"planName":"Premium","amountCents":999,"currency":"EUR","issuedAt":"2025-12-31T23:59:00Z"}]})";

// The values are pasted in without JSON escaping, so id and title must hold no quotes or
// backslashes. ("r1", "Dune") gives an object starting {"id":"r1","title":"Dune".
std::string requestJson(const char* id, const char* title)
{
    return std::string(R"({"id":")") + id + R"(","title":")" + title +
        R"(","type":"MOVIE","year":2021,"status":"PENDING","createdAt":"2025-12-31T23:30:00Z","updatedAt":"2025-12-31T23:30:00Z"})";
}

const std::string kFavorites = R"({"items":[{"kind":"ITEM","id":"m1","type":"MOVIE","title":"Le Film"},)"
                               R"({"kind":"ITEM","id":"m2","type":"MOVIE","title":"L'Autre"},)"
                               R"({"kind":"ITEM","id":"m3","type":"MOVIE","title":"Le Troisième"}]})";

const std::string kAnnouncements =
    R"({"announcements":[{"id":"a1","title":"Un","body":"Premier."},{"id":"a2","title":"Deux","body":"Deuxième."},)"
    R"({"id":"a3","title":"Trois","body":"Troisième."}],"unreadCount":0,"nextOffset":null})";

const char* kSeries =
    R"({"id":"s1","type":"SERIES","title":"Dark","originalTitle":"Dark","matchStatus":"MATCHED","seasons":[
 {"seasonNumber":1,"episodes":[
  {"id":"e1","seasonNumber":1,"episodeNumber":1,"streamUrl":"/stream/e1","name":"Un"},
  {"id":"e2","seasonNumber":1,"episodeNumber":2,"streamUrl":"/stream/e2","name":"Deux"},
  {"id":"e3","seasonNumber":1,"episodeNumber":3,"streamUrl":"/stream/e3","name":"Trois"}]}]})";

// The parameter is an index into kLists, which can only be defined once this class is complete.
// The using declarations make the base's members public here, since the table's lambdas stand
// outside the class.
class ListWalk : public test::SignedInView, public ::testing::WithParamInterface<int> {
public:
    ListWalk()
    {
        store->entries[QStringLiteral("account_portal_auth_token")] = QStringLiteral("p0rtal");
        platform::SaveFileDialog::setInstance(&saveDialog);
    }
    // The dialog is registered by address, so it is unregistered here, before the saveDialog
    // member is destroyed.
    ~ListWalk() override { platform::SaveFileDialog::setInstance(nullptr); }

    using SignedInView::open;
    using SignedInView::router;
    using SignedInView::server;
    using SignedInView::shown;
    using SignedInView::view;

    StubSaveDialog saveDialog;
};

const ListCase kLists[] = {
    {"invoices",
        [](ListWalk& t) {
            t.server.on("GET", "/api/mobile/account",
                Reply::json(200, R"({"email":"lea@example.fr","role":"CLIENT"})"));
            t.server.on("GET", "/api/mobile/invoices", Reply::json(200, kInvoices));
            // Only the third invoice has a PDF answer, because Enter is pressed on that row. The
            // expected name, FA-000003.pdf, carries its invoiceNumber 3 padded to six digits.
            t.server.on(
                "GET", "/api/mobile/invoices/inv3/pdf", Reply::bytes(200, "%PDF-1.4\n", "application/pdf"));
            t.open(QStringLiteral("screens/account/InvoicesScreen.qml"));
        },
        {"invoiceDownload0", "invoiceDownload1", "invoiceDownload2"}, Qt::Key_Down,
        [](ListWalk& t) { return t.saveDialog.proposed == QStringLiteral("FA-000003.pdf"); }},
    {"myRequests",
        [](ListWalk& t) {
            t.server.on("GET", "/api/mobile/requests/mine",
                Reply::json(200,
                    "{\"requests\":[" + requestJson("r1", "Dune") + "," + requestJson("r2", "Arcane") + "," +
                        requestJson("r3", "Heat") + "]}"));
            t.open(QStringLiteral("screens/account/MyContentRequestsScreen.qml"));
        },
        {"myRequest0", "myRequest1", "myRequest2"}, Qt::Key_Down,
        [](ListWalk& t) { return t.view->focusedName() == QStringLiteral("myRequest2"); }},
    {"favorites",
        [](ListWalk& t) {
            t.server.on("GET", "/api/profiles/p1/favorites", Reply::json(200, kFavorites));
            t.open(QStringLiteral("screens/catalog/FavoritesScreen.qml"));
        },
        {"favoriteFilm0", "favoriteFilm1", "favoriteFilm2"}, Qt::Key_Right,
        [](ListWalk& t) { return t.router->location() == QStringLiteral("/item/m3"); }},
    {"announcements",
        [](ListWalk& t) {
            t.server.on("GET", "/api/announcements", Reply::json(200, kAnnouncements));
            // Only a3 needs this answer, as the walk presses Enter on the third announcement; the
            // check then looks for that announcement's body among the visible texts.
            t.server.on("POST", "/api/announcements/a3/read", Reply::empty(204));
            t.open(QStringLiteral("screens/home/AnnouncementsScreen.qml"));
        },
        {"announcement0", "announcement1", "announcement2"}, Qt::Key_Down,
        [](ListWalk& t) { return t.view->visibleTexts().contains(QStringLiteral("Troisième.")); }},
    {"season",
        [](ListWalk& t) {
            t.server.on("GET", "/api/library/s1", Reply::json(200, kSeries));
            t.server.on("GET", "/api/profiles/p1/continue-watching", Reply::json(200, R"({"items":[]})"));
            // The same arguments go to the route and to the page's seasonArgs property, so both
            // describe one season.
            const SeasonRouteArgs args = test::firstSeasonArgs(QStringLiteral("s1"), QStringLiteral("Dark"));
            t.router->push(QStringLiteral("/season"), QVariant::fromValue(args));
            t.open(QStringLiteral("screens/catalog/SeasonDetailScreen.qml"),
                {{QStringLiteral("seasonArgs"), QVariant::fromValue(args)}});
        },
        {"episodeStop0", "episodeStop1", "episodeStop2"}, Qt::Key_Down,
        [](ListWalk& t) {
            // The location is compared first, so the last page's extra is read only on the player
            // route. An extra of another type would convert to default arguments and not match e3.
            return t.router->location() == QStringLiteral("/player") &&
                t.router->pages().last().extra.value<PlayerRouteArgs>().episodeId == QStringLiteral("e3");
        }},
};

// Meant for arrow keys only: whatever is not Down, Up or Right falls through to Right.
int opposite(int key)
{
    return key == Qt::Key_Down ? Qt::Key_Up
        : key == Qt::Key_Up    ? Qt::Key_Down
        : key == Qt::Key_Right ? Qt::Key_Left
                               : Qt::Key_Right;
}

TEST_P(ListWalk, ThreeRowsOnAndBackThenEnterOnTheThird)
{
    const ListCase& c = kLists[GetParam()];
    signIn(QStringLiteral("ADMIN"));
    c.show(*this);
    // A fatal assertion inside a helper returns from that helper only, so the test has to stop
    // itself here.
    if (HasFatalFailure())
        return;
    const QString first = QString::fromLatin1(c.stops[0]);
    WAIT_UNTIL(shown(QString::fromLatin1(c.stops[2])));
    // The page's own first focus, else the first row's stop as the arrows would reach it.
    if (view->focusedName() != first) {
        view->find(first)->forceActiveFocus(Qt::TabFocusReason);
    }
    view->settle(100);
    ASSERT_EQ(view->focusedName().toStdString(), first.toStdString());
    // For invoices, two Downs must give invoiceDownload1, then invoiceDownload2.
    for (int i = 1; i < 3; ++i) {
        view->key(c.key);
        view->settle(50);
        EXPECT_EQ(view->focusedName().toStdString(), c.stops[i]) << "on, row " << i;
    }
    view->screenshot(QStringLiteral("list_walk_%1").arg(QString::fromLatin1(c.name)));
    // Starts at 1 because the focus is on stop 2: the steps back reach stop 1, then stop 0.
    for (int i = 1; i >= 0; --i) {
        view->key(opposite(c.key));
        view->settle(50);
        EXPECT_EQ(view->focusedName().toStdString(), c.stops[i]) << "back, row " << i;
    }
    // The walk back ended on the first row, so two presses reach the third again.
    view->key(c.key);
    view->key(c.key);
    view->settle(50);
    // Fatal, unlike the checks in the loops: Enter on another row would make the final check
    // meaningless.
    ASSERT_EQ(view->focusedName().toStdString(), c.stops[2]);
    // Either property will do; one the item lacks reads as an invalid QVariant, which converts to
    // false.
    EXPECT_TRUE(view->find(QString::fromLatin1(c.stops[2]))->property("focusMark").toBool() ||
        view->find(QString::fromLatin1(c.stops[2]))->property("focused").toBool())
        << "the third row shows the mark";
    view->key(Qt::Key_Return);
    WAIT_UNTIL(c.entered(*this));
}

// The range's end is excluded, so five entries give indices 0 to 4 and a new entry is picked up by
// itself. Each entry's name becomes the test's suffix, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryList, ListWalk, ::testing::Range(0, int(std::size(kLists))),
    [](const auto& info) { return std::string(kLists[info.param].name); });

} // namespace
