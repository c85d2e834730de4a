// The console's problem reports, invoice search, content requests and
// notification panels in a real window against scripted catalog and portal
// servers, driven with the keyboard and the mouse.
#include "fake_clock.h"
#include "held_answer.h"
#include "models/content_request_models.h"
#include "models/media_models_lists.h"
#include "memory_key_store.h"
#include "platform/file_services.h"
#include "qml_view.h"
#include "run_task.h"
#include "screens/admin/admin_requests_panel.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "state/navigation.h"
#include "wait_until.h"
#include "widgets/snack_bar_service.h"
#include "signed_in_view.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace velmora;
using test::Reply;

namespace {

// These numbers are the suffixes of the sidebar entries' object names: openSection turns 5 into
// "sidebarItem5". NoReportsAndALoadFailure spells two of those names out itself, so a renumbering
// has to reach it too.
constexpr int reportsSection = 5;
constexpr int invoicesSection = 6;
constexpr int requestsSection = 7;
constexpr int announcementsSection = 10;

using test::unsignedToken;

// Answers at once with a path set beforehand, so no real dialog stops a test. It keeps the last
// proposed name and counts the questions, which lets a test tell one save from two.
class StubDialog final : public platform::SaveFileDialog {
public:
    // Unset means the person cancelled. That is also the starting state, so a test that expects a
    // file must set a path before it starts the download.
    std::optional<QString> answer;
    QString proposed;
    int asked = 0;
    std::optional<QString> askSavePath(const QString&, const QString& name, const QString&) override
    {
        proposed = name;
        ++asked;
        return answer;
    }
};

// Keeps the paths in the order they were handed over and starts no program. An empty list is how a
// test knows that a saved file was not opened.
class StubOpener final : public platform::FileOpener {
public:
    QStringList opened;
    void open(const QString& path) override { opened << path; }
};

// Writes each call down as its verb and location, such as "push /item/m%201", and goes nowhere.
// The extra QVariant is dropped, so a test cannot check it through this class.
class StubNavigation final : public Navigation {
public:
    QStringList calls;
    bool push(const QString& l, const QVariant&) override { return note("push " + l); }
    bool go(const QString& l, const QVariant&) override { return note("go " + l); }
    bool replace(const QString& l, const QVariant&) override { return note("replace " + l); }
    bool pop() override { return note("pop"); }

private:
    // Reports success for each call, so the caller carries on as if the page had changed.
    bool note(const QString& call)
    {
        calls << call;
        return true;
    }
};

// Googletest builds a new fixture for each test, so servers, clock, key store and recorded calls
// start afresh. A test scripts its answers first, then calls openSection, which creates the
// window.
class AdminPanels : public ::testing::Test {
protected:
    AdminPanels()
    {
        // The overrides and the two stored tokens come before authTokenProvider is run below, so
        // that sign-in meets the in-memory store and the scripted servers.
        overrideKeyStore(container, store);
        overrideServerAddresses(container, catalog.baseUrl(), portal.baseUrl());
        store->entries["account_portal_auth_token"] = "p0rtal";
        // The role in this token's payload is ADMIN, as the tests go straight to the console's
        // sections.
        store->entries["media_catalog_auth_token"] =
            unsignedToken(R"({"email":"lea@example.fr","role":"ADMIN"})");
        test::runTask(container.future(authTokenProvider));
        container.set(navigationProvider, navigation);
        // These three instances are plain pointers to members of the fixture. The destructor has
        // to take them back before the members go.
        platform::SaveFileDialog::setInstance(&dialog);
        platform::FileOpener::setInstance(&opener);
        ProviderContainer::setInstance(&container);
        // Common answers for tests that are not about libraries, scans or statistics. Anything a
        // section itself loads is scripted by the test, before the section opens.
        catalog.on("GET", "/api/admin/libraries", Reply::json(200, R"({"libraries":[]})"));
        catalog.on("GET", "/api/scan", Reply::json(200, R"({"scanLog":null})"));
        catalog.on("GET", "/api/stats", Reply::json(200, R"({"movieCount":1,"seriesCount":1})"));
    }
    ~AdminPanels() override
    {
        // The window goes first, while the container and the stubs are still installed, so that
        // QML objects being destroyed can still reach them. Only then are the global pointers
        // cleared.
        view.reset();
        ProviderContainer::setInstance(nullptr);
        platform::SaveFileDialog::setInstance(nullptr);
        platform::FileOpener::setInstance(nullptr);
    }

    // Below 600 pixels the entry is reached through the drawer, otherwise directly in the sidebar.
    // An ASSERT that fails in here leaves only this helper, not the test that called it. The
    // function returns after the click, so callers wait for an item of the section themselves.
    void openSection(int section, int width = 1280)
    {
        // A second call replaces the window: the new view is built first, then the assignment
        // destroys the old one. Item pointers found before such a call must not be used after it.
        view = std::make_unique<test::QmlView>(
            QStringLiteral("screens/admin/AdminScreen.qml"), QVariantMap{}, QSize(width, 720));
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
        SnackBarService* service = SnackBarService::of(&view->engine());
        // The service is also the context object, so the connection ends with it. Messages pile up
        // in snackBars for the whole test, since a snack bar may be gone before the test looks;
        // changes to an empty text are left out.
        QObject::connect(service, &SnackBarService::currentChanged, service, [this, service] {
            if (!service->text().isEmpty())
                snackBars << service->text();
        });
        const QString entry = QStringLiteral("sidebarItem%1").arg(section);
        if (width < 600) { // the sections sit in a drawer
            WAIT_UNTIL(shown("drawerButton"));
            view->click(find("drawerButton"));
            // Click once the drawer has slid in, not on an entry still moving.
            WAIT_UNTIL(
                view->popup("sectionsDrawer") && view->popup("sectionsDrawer")->property("opened").toBool());
            // More than one item may carry the entry's name. The loop ends on the last one found,
            // and that is the one clicked.
            QQuickItem* last = nullptr;
            for (QQuickItem* item : view->findAll(entry))
                last = item;
            ASSERT_TRUE(last);
            view->click(last);
            return;
        }
        WAIT_UNTIL(shown(entry));
        view->click(find(entry));
    }
    // Inside the window's width, as a narrow window must keep it.
    bool fitsTheWindow(const QString& name)
    {
        // A missing item counts as not fitting, so a misspelt name fails the test instead of
        // passing it.
        QQuickItem* item = find(name);
        if (!item)
            return false;
        // The box is taken in scene coordinates, so the offsets of all parents count and it can be
        // compared with the window's width.
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Half a pixel is allowed for fractional layouts: in a window 420 wide a right edge at
        // 420.4 passes and one at 421 does not. An item of no width fails, as it would fit
        // anywhere. Height is not looked at.
        return item->width() > 0 && box.left() >= 0 && box.right() <= view->window()->width() + 0.5;
    }
    QQuickItem* find(const QString& name) { return view->find(name); }
    bool shown(const QString& name)
    {
        // False both for an item that does not exist and for one that is hidden, itself or through
        // a parent. Tests that need the item to be absent use find instead. An item scrolled out
        // of view still counts as visible.
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    QString text(const QString& name)
    {
        // A missing item reads as an empty string, so waits can poll a label that has yet to be
        // created. An expected empty text therefore does not prove that the item is there.
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    // The whole text of an item has to match, not a part of it. That is what lets a test prove
    // that a detail line has no extra pieces.
    bool showsText(const QString& wanted) { return view->visibleTexts().contains(wanted); }
    // The send button may sit below the fold: the keyboard brings it into view, then a click.
    void sendNotification()
    {
        // The notifications panel must already be showing, as the button is used without a check.
        QQuickItem* button = find("notificationSendButton");
        button->forceActiveFocus(Qt::TabFocusReason);
        // Time for the scrolling started by the focus to end, so that the click lands where the
        // button has come to rest.
        view->settle(400);
        view->click(button);
    }
    // Gives copies of the matching requests in the order the server lists them, as they stand at
    // the time of the call; a wait has to call it again on each try. The path is compared without
    // the query, which is kept in a field of its own.
    std::vector<test::RecordedRequest> requestsTo(
        const test::ScriptedServer& server, const std::string& method, const std::string& path)
    {
        std::vector<test::RecordedRequest> found;
        for (const auto& request : server.requests()) {
            if (request.method == method && request.path == path)
                found.push_back(request);
        }
        return found;
    }
    void screenshot(const QString& name)
    {
        // Lets running animations end, so the picture shows the panel at rest.
        view->settle(300);
        view->screenshot(name);
    }

    // Members are destroyed from the last to the first: the view, then the stubs, then the
    // container, and only then the key store and the servers it was pointed at. Keep this order
    // when adding members.
    test::FakeClock clock;
    test::ScriptedServer catalog;
    test::ScriptedServer portal;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::shared_ptr<StubNavigation> navigation = std::make_shared<StubNavigation>();
    StubDialog dialog;
    StubOpener opener;
    // Filled by the connection made in openSection. A test that goes through several steps clears
    // it when a later step has to prove that nothing was said.
    QStringList snackBars;
    std::unique_ptr<test::QmlView> view;
};

// Each odd value serves a check: the space in "m 1" must be escaped in the page's address, the
// markup must stay plain text, the second reason is one the console does not know, and its comment
// is empty.
const std::string reportsJson =
    R"({"reports":[)"
    R"({"id":"r1","mediaItemId":"m 1","itemTitle":"Dune","itemType":"MOVIE","profileName":"Léa",)"
    R"("reason":"AUDIO_ISSUE","comment":"<b>x</b>","createdAt":"2026-03-05T21:07:00Z"},)"
    R"({"id":"r2","mediaItemId":"s2","itemTitle":"Dark","itemType":"SERIES","profileName":"Marc",)"
    R"("reason":"SOMETHING_NEW","comment":"","createdAt":"2026-03-05T22:07:00+02:00"}]})";

TEST_F(AdminPanels, ReportsShowTheirLinesAndAFailedResolveComesBackOnTop)
{
    catalog.on("GET", "/api/admin/reports", Reply::json(200, reportsJson));
    // Only the second report's deletion fails, so one test sees both a report that comes back and
    // one that leaves for good.
    catalog.on("DELETE", "/api/admin/reports/r2", Reply::json(500, R"({"error":"down"})"));
    catalog.on("DELETE", "/api/admin/reports/r1", Reply::json(200, "{}"));
    openSection(reportsSection);
    WAIT_UNTIL(shown("reportCard1"));
    EXPECT_EQ(text("reportsCount"), "2 signalements en attente");
    // Dates on the viewer's clock (Paris), from "Z" and from "+02:00"; an unknown reason reads as "OTHER".
    ASSERT_TRUE(showsText("Dune")) << view->visibleTexts().join("|").toStdString();
    // The expected hours are the ones written in the JSON: 21:07 gives "21h07" and, in the next
    // line, 22:07 gives "22h07".
    EXPECT_TRUE(showsText("Problème de son · signalé par Léa · 05/03/2026 à 21h07"));
    EXPECT_TRUE(showsText("Autre problème · signalé par Marc · 05/03/2026 à 22h07"));
    // The comment's markup is shown as typed; an empty comment adds no line.
    EXPECT_TRUE(showsText("<b>x</b>"));
    // Hidden comment items may exist, so visible ones are counted: of the two reports only the
    // first has a comment.
    int commentLines = 0;
    for (QQuickItem* comment : view->findAll("reportComment"))
        commentLines += comment->isVisible();
    EXPECT_EQ(commentLines, 1);
    screenshot("admin_reports");

    // The mouse opens the title's page.
    view->click(find("openReportItem0"));
    // The id "m 1" becomes "m%201", as a raw space cannot stand in the location.
    EXPECT_EQ(navigation->calls, QStringList{"push /item/m%201"});

    // The keyboard resolves "Dark" on an unreachable server: it leaves, then comes back first.
    find("resolveReport1")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    // The request is waited for before the message, so a failure here tells a key press that did
    // nothing from an answer that was not handled.
    WAIT_UNTIL(requestsTo(catalog, "DELETE", "/api/admin/reports/r2").size() == 1);
    WAIT_UNTIL(snackBars.contains("Échec de la suppression."));
    WAIT_UNTIL(text("reportsCount") == "2 signalements en attente");
    ASSERT_TRUE(find("reportCard0"));
    // "Dark" was at index 1 and is now at 0, so "Dune" has moved to 1. That is why the next click,
    // meant for "Dune", goes to resolveReport1.
    EXPECT_EQ(find("reportCard0")->property("record").value<ReportEntry>().id, "r2");

    // "Dune" goes for good, and nothing is reloaded.
    view->click(find("resolveReport1"));
    WAIT_UNTIL(requestsTo(catalog, "DELETE", "/api/admin/reports/r1").size() == 1);
    view->settle(200);
    EXPECT_EQ(text("reportsCount"), "1 signalement en attente");
    // Still the one load made on opening: the list was changed in place after both the failed and
    // the successful deletion.
    EXPECT_EQ(requestsTo(catalog, "GET", "/api/admin/reports").size(), 1u);
}

// Enter on "Marquer comme traité": the report goes when the answer comes,
// and the focus moves by itself to the next report. A second Enter 50 or
// 300 ms after the answer acts nowhere, nor one 700 ms after: that is
// another report; once the person moved (Tab and back), Enter acts there.
TEST_F(AdminPanels, AnEnterJustAfterAResolvedReportLeftActsNowhere)
{
    catalog.on("GET", "/api/admin/reports",
        Reply::json(200,
            R"({"reports":[)"
            R"({"id":"r1","mediaItemId":"m1","itemTitle":"Dune","itemType":"MOVIE","profileName":"Léa",)"
            R"("reason":"AUDIO_ISSUE","comment":"","createdAt":"2026-03-05T21:07:00Z"},)"
            R"({"id":"r2","mediaItemId":"m2","itemTitle":"Dark","itemType":"SERIES","profileName":"Marc",)"
            R"("reason":"AUDIO_ISSUE","comment":"","createdAt":"2026-03-05T21:08:00Z"},)"
            R"({"id":"r3","mediaItemId":"m3","itemTitle":"Heat","itemType":"MOVIE","profileName":"Zoé",)"
            R"("reason":"AUDIO_ISSUE","comment":"","createdAt":"2026-03-05T21:09:00Z"}]})"));
    // The answer to the first deletion is held back, so the test decides when the report leaves
    // and can measure its presses from that moment.
    test::HeldAnswer held(Reply::json(200, "{}"));
    catalog.on("DELETE", "/api/admin/reports/r1", held.handler());
    catalog.on("DELETE", "/api/admin/reports/r2", Reply::json(200, "{}"));
    catalog.on("DELETE", "/api/admin/reports/r3", Reply::json(200, "{}"));
    openSection(reportsSection);
    WAIT_UNTIL(shown("reportCard2"));
    find("resolveReport0")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    // The deletion must have reached the server before it is released; the clock has not moved
    // until then.
    WAIT_EQ(held.waiting(), 1);
    held.release();
    WAIT_UNTIL(text("reportsCount") == "2 signalements en attente");
    // The names follow the rows, not the reports: resolveReport0 was the button of "Dune" and is
    // now that of "Dark". A press that got through would delete r2.
    WAIT_UNTIL(view->focusedName() == "resolveReport0") << view->focusedName().toStdString();
    // Adds up whatever a stray Enter could set off: the deletion of either remaining report, or a
    // page opened from the list. It reads the servers again each time it is called.
    const auto acted = [&] {
        return requestsTo(catalog, "DELETE", "/api/admin/reports/r2").size() +
            requestsTo(catalog, "DELETE", "/api/admin/reports/r3").size() + navigation->calls.size();
    };
    // The steps add up: the first press comes 50 ms after the answer, the second at 50 + 250 = 300
    // ms.
    for (const int ms : {50, 250}) {
        clock.advance(ms);
        view->key(Qt::Key_Return);
        view->settle(100);
        EXPECT_EQ(acted(), 0u) << "a press " << ms << " ms after the answer acted";
    }
    // 300 + 400 = 700 ms after the answer. By now time alone does not explain why the press is
    // ignored: the focus has come to this button without the person moving it.
    clock.advance(400);
    view->key(Qt::Key_Return);
    view->settle(100);
    EXPECT_EQ(acted(), 0u) << "a press on the next report, unmoved, acted";
    // Ends on the same button as before, yet by the person's own keys. The same Enter now has to
    // work, so the rule depends on how the focus got there, not on which button has it.
    view->key(Qt::Key_Tab);
    view->key(Qt::Key_Backtab);
    ASSERT_EQ(view->focusedName(), "resolveReport0");
    view->key(Qt::Key_Return);
    WAIT_UNTIL(requestsTo(catalog, "DELETE", "/api/admin/reports/r2").size() == 1);
    view->settle(100);
    // Exactly one action in all: the earlier ignored presses were not kept and played back later.
    EXPECT_EQ(acted(), 1u);
}

TEST_F(AdminPanels, NoReportsAndALoadFailure)
{
    catalog.on("GET", "/api/admin/reports", Reply::json(200, R"({"reports":[]})"));
    openSection(reportsSection);
    WAIT_UNTIL(shown("noReports"));
    // French uses the singular for zero as for one; the plural "signalements" starts at two.
    EXPECT_EQ(text("reportsCount"), "0 signalement en attente");
    EXPECT_EQ(text("noReports"), "Aucun signalement en attente.");

    // Scripting the same route again replaces its answer. Leaving for the invoices and coming back
    // makes the panel load again, which now fails.
    catalog.on("GET", "/api/admin/reports", Reply::json(500, "{}"));
    view->click(find("sidebarItem6"));
    view->click(find("sidebarItem5"));
    WAIT_UNTIL(snackBars.contains("Impossible de charger les signalements."));
}

// One invoice of Léa's, FA-000042.
const char* const kOneInvoice = R"({"invoices":[{"id":"inv1","invoiceNumber":42,"planName":"Premium",)"
                                R"("amountCents":1999,"currency":"EUR","issuedAt":"2026-01-15T23:30:00Z"}]})";

TEST_F(AdminPanels, InvoiceSearchSendsThePlusEscapedAndANonPdfIsSavedNotOpened)
{
    // 1999 cents have to read "19.99 EUR" and number 42 "FA-000042", filled up with zeros to six
    // digits.
    portal.on("GET", "/api/admin/invoices/search", Reply::json(200, kOneInvoice));
    portal.on("GET", "/api/mobile/invoices/inv1/pdf", Reply::bytes(200, "<html>oops</html>", "text/html"));
    openSection(invoicesSection);
    WAIT_UNTIL(shown("invoiceEmailField"));
    // A blank address sends nothing.
    find("invoiceEmailField")->setProperty("text", QStringLiteral("   "));
    view->click(find("invoiceSearchButton"));
    // A request that must not happen cannot be waited for, so the test gives it a fixed 200 ms to
    // show up.
    view->settle(200);
    EXPECT_TRUE(requestsTo(portal, "GET", "/api/admin/invoices/search").empty());

    find("invoiceEmailField")->forceActiveFocus();
    // Removes the three blanks of the step before, so the field holds just what is typed next.
    find("invoiceEmailField")->setProperty("text", QString());
    view->typeText(QStringLiteral(" lea+tv@example.fr "));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("invoiceCard0"));
    const auto searches = requestsTo(portal, "GET", "/api/admin/invoices/search");
    // Stops here if the count is wrong, as the next line reads the first entry.
    ASSERT_EQ(searches.size(), 1u);
    // The blanks typed around the address are gone. The plus goes out as %2B because a bare plus
    // in a query is commonly read as a space, which would search for another address.
    EXPECT_EQ(searches[0].query, "email=lea%2Btv%40example.fr");
    EXPECT_TRUE(showsText("FA-000042"));
    EXPECT_TRUE(showsText("19.99 EUR"));
    EXPECT_TRUE(showsText("Premium · 15/01/2026"));
    screenshot("admin_invoices");

    QTemporaryDir dir;
    // The chosen path has no extension, and the file is looked for below as "facture.pdf": the
    // ending is added on saving.
    dialog.answer = dir.filePath(QStringLiteral("facture"));
    view->click(find("invoiceDownload0"));
    WAIT_UNTIL(!snackBars.isEmpty());
    EXPECT_EQ(dialog.proposed, "FA-000042.pdf");
    // Only the fixed beginning is compared; the reason after the colon is not part of this check.
    EXPECT_TRUE(snackBars.first().startsWith("Échec du téléchargement : "))
        << snackBars.first().toStdString();
    QFile saved(dir.filePath(QStringLiteral("facture.pdf")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The bytes are kept as received although they are no PDF. What the wrong content changes is
    // that the person gets a message and the opener is not called.
    EXPECT_EQ(saved.readAll(), "<html>oops</html>");
    EXPECT_TRUE(opener.opened.isEmpty());
    // The first download must be over before the next press on the same button, which would
    // otherwise meet one still running.
    WAIT_UNTIL(!shown("invoiceDownloading0"));

    // A cancelled dialog writes nothing and says nothing; a real PDF opens.
    portal.on("GET", "/api/mobile/invoices/inv1/pdf", Reply::bytes(200, "%PDF-1.4\n", "application/pdf"));
    snackBars.clear();
    // No path from here on, which stands for a cancelled dialog.
    dialog.answer.reset();
    find("invoiceDownload0")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    // The count goes from one to two although the dialog is cancelled, so the request is proof
    // that the press was taken. Without it, the silence checked next would also fit a press that
    // did nothing.
    WAIT_UNTIL(requestsTo(portal, "GET", "/api/mobile/invoices/inv1/pdf").size() == 2);
    view->settle(300);
    EXPECT_TRUE(snackBars.isEmpty());
    dialog.answer = dir.filePath(QStringLiteral("bonne.pdf"));
    // The focus has stayed on the download button through the cancelled round, so Enter works
    // again without finding it anew.
    view->key(Qt::Key_Return);
    WAIT_UNTIL(opener.opened.size() == 1);
    // A path that already ends in ".pdf" is used as it is, with no second ending.
    EXPECT_EQ(opener.opened.first(), dir.filePath(QStringLiteral("bonne.pdf")));

    // No invoices, then a failed search keeps the list shown before.
    portal.on("GET", "/api/admin/invoices/search", Reply::json(200, R"({"invoices":[]})"));
    view->click(find("invoiceSearchButton"));
    WAIT_UNTIL(shown("noInvoices"));
    EXPECT_EQ(text("noInvoices"), "Aucune facture pour ce client.");
    portal.on("GET", "/api/admin/invoices/search", Reply::json(500, R"({"error":"boom"})"));
    view->click(find("invoiceSearchButton"));
    WAIT_UNTIL(shown("invoiceSearchError"));
    // The list shown before was the empty one, so its notice has to stay next to the error.
    EXPECT_TRUE(shown("noInvoices"));
}

// Return held on an invoice's download, its repeats unmarked as X sends
// most: one save asked, one file written and opened.
TEST_F(AdminPanels, AHeldEnterOnAnInvoiceDownloadAsksOnce)
{
    portal.on("GET", "/api/admin/invoices/search", Reply::json(200, kOneInvoice));
    portal.on("GET", "/api/mobile/invoices/inv1/pdf", Reply::bytes(200, "%PDF-1.4\n", "application/pdf"));
    openSection(invoicesSection);
    WAIT_UNTIL(shown("invoiceEmailField"));
    find("invoiceEmailField")->forceActiveFocus();
    view->typeText(QStringLiteral("lea@example.fr"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("invoiceCard0"));
    QTemporaryDir dir;
    dialog.answer = dir.filePath(QStringLiteral("facture"));
    find("invoiceDownload0")->forceActiveFocus(Qt::TabFocusReason);
    // With the last argument false the repeats do not carry the auto-repeat flag, so ignoring
    // flagged events would not be enough to pass this test.
    view->holdKey(Qt::Key_Return, 8, false);
    WAIT_UNTIL(opener.opened.size() == 1);
    // Leaves time for a second save to appear before the counts are checked.
    view->settle(300);
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(requestsTo(portal, "GET", "/api/mobile/invoices/inv1/pdf").size(), 1u);
}

// The first request has all the optional details, the second has no notes, address or year. Its
// line must leave them out with their separators: "Autre · 03/02/2026".
const std::string pendingJson =
    R"({"requests":[{"id":"q1","title":"Arcane","type":"SERIES","status":"PENDING","notes":"<i>vite</i>",)"
    R"("userEmail":"lea@example.fr","year":2021,"createdAt":"2026-02-01T23:30:00Z","updatedAt":"2026-02-01T23:30:00Z"},)"
    R"({"id":"q2","title":"Inconnu","type":"OTHER","status":"PENDING","createdAt":"2026-02-03T10:00:00Z","updatedAt":"2026-02-03T10:00:00Z"}]})";
// The list under "Toutes" mixes a pending request with a fulfilled one, so two cards offer
// different status menus.
const std::string allJson =
    R"({"requests":[{"id":"q1","title":"Arcane","type":"SERIES","status":"PENDING",)"
    R"("createdAt":"2026-02-01T00:30:00+01:00","updatedAt":"2026-02-01T00:30:00+01:00"},)"
    R"({"id":"q3","title":"Heat","type":"MOVIE","status":"FULFILLED","createdAt":"2026-02-04T10:00:00Z","updatedAt":"2026-02-04T10:00:00Z"}]})";

TEST_F(AdminPanels, RequestsFilterAndStatusChanges)
{
    portal.on("GET", "/api/admin/requests", [&](const test::RecordedRequest& r) {
        // The answer follows the filter in the query. Any other query, the empty one of "Toutes"
        // included, falls through to the full list.
        if (r.query == "status=PENDING")
            return Reply::json(200, pendingJson);
        // Empty and 600 ms late, so that it arrives after the answer to a filter chosen later and
        // would be easy to spot if it were shown.
        if (r.query == "status=APPROVED")
            return Reply::json(200, R"({"requests":[]})").after(std::chrono::milliseconds(600));
        return Reply::json(200, allJson);
    });
    portal.on("POST", "/api/admin/requests/q1/status", Reply::json(200, "{}"));
    portal.on("POST", "/api/admin/requests/q3/status", Reply::json(500, "{}"));
    openSection(requestsSection);
    WAIT_UNTIL(shown("requestCard1"));
    // The panel opens on the pending requests without a click on a filter.
    EXPECT_EQ(requestsTo(portal, "GET", "/api/admin/requests").at(0).query, "status=PENDING");
    EXPECT_TRUE(showsText("Série · 2021 · lea@example.fr · 01/02/2026"));
    EXPECT_TRUE(showsText("Autre · 03/02/2026"));
    EXPECT_TRUE(showsText("<i>vite</i>"));
    screenshot("admin_requests");

    // The pending request's menu leaves out its own status; accepting it under "En attente" removes it.
    view->click(find("requestMenuButton0"));
    WAIT_UNTIL(shown("requestStatusAPPROVED"));
    EXPECT_TRUE(shown("requestStatusREJECTED"));
    EXPECT_TRUE(shown("requestStatusFULFILLED"));
    // The entry must not exist at all, which is stricter than being hidden.
    EXPECT_FALSE(find("requestStatusPENDING"));
    screenshot("admin_requests_menu");
    view->key(Qt::Key_Return); // the menu opens on "Accepter"
    // Card names are row numbers: once one of two requests has left, row 1 is gone whichever it
    // was. The check on "Inconnu" below shows that the right one stayed.
    WAIT_UNTIL(!find("requestCard1"));
    EXPECT_EQ(
        requestsTo(portal, "POST", "/api/admin/requests/q1/status").at(0).body, R"({"status":"APPROVED"})");
    EXPECT_TRUE(showsText("Inconnu"));

    // A slow "Acceptées" answering after "Toutes" was chosen leaves the newer list.
    view->click(find("requestFilter2"));
    // Clicked straight after the other filter, while its answer is still being held for 600 ms.
    view->click(find("requestFilter1"));
    WAIT_UNTIL(shown("requestCard1"));
    EXPECT_EQ(requestsTo(portal, "GET", "/api/admin/requests").back().query, "");
    // Longer than the 600 ms delay, so the late answer has arrived by now. Had it been used, its
    // empty list would have removed the cards and shown the "noRequests" notice.
    QTest::qWait(900);
    EXPECT_TRUE(shown("requestCard1"));
    EXPECT_FALSE(shown("noRequests"));

    // Under "Toutes" an accepted request stays with its new chip; a failed change keeps the old one.
    view->click(find("requestMenuButton0"));
    WAIT_UNTIL(shown("requestStatusAPPROVED"));
    view->click(find("requestStatusAPPROVED"));
    // The second one, as the acceptance under "En attente" was already sent to the same address.
    WAIT_UNTIL(requestsTo(portal, "POST", "/api/admin/requests/q1/status").size() == 2);
    WAIT_UNTIL(find("requestCard0")->property("record").value<ContentRequestItem>().status == "APPROVED");
    view->click(find("requestMenuButton1"));
    WAIT_UNTIL(shown("requestStatusPENDING"));
    EXPECT_FALSE(find("requestStatusFULFILLED"));
    view->click(find("requestStatusPENDING"));
    WAIT_UNTIL(snackBars.contains("Échec de la mise à jour du statut."));
    // The server refused the change to PENDING, so the card must hold the status it had before.
    EXPECT_EQ(find("requestCard1")->property("record").value<ContentRequestItem>().status, "FULFILLED");
}

TEST_F(AdminPanels, ARefreshShowsNewNotesOnTheFocusedCard)
{
    // The same requests, the first one with other notes, year and type.
    const std::string refreshedJson =
        R"({"requests":[{"id":"q1","title":"Arcane","type":"MOVIE","status":"PENDING","notes":"Pour Noël",)"
        R"("userEmail":"lea@example.fr","year":2022,"createdAt":"2026-02-01T23:30:00Z","updatedAt":"2026-02-01T23:30:00Z"},)"
        R"({"id":"q2","title":"Inconnu","type":"OTHER","status":"PENDING","createdAt":"2026-02-03T10:00:00Z","updatedAt":"2026-02-03T10:00:00Z"}]})";
    // Counted in the server's handler and read in the test's own waits; being atomic, it can be
    // shared even if the two run on different threads.
    std::atomic<int> answers = 0;
    portal.on("GET", "/api/admin/requests", [&](const test::RecordedRequest&) {
        // The counter is compared before it goes up: the first load sees 0 and gets the old list,
        // each later one gets the new list.
        return Reply::json(200, answers++ == 0 ? pendingJson : refreshedJson);
    });
    openSection(requestsSection);
    WAIT_UNTIL(shown("requestCard1"));
    EXPECT_EQ(text("requestNotes0"), "<i>vite</i>");
    // The pointer is kept to be compared after the refresh. The same object under the same name
    // means the card was updated, not built again.
    QQuickItem* menuButton = find("requestMenuButton0");
    menuButton->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(menuButton->hasActiveFocus());

    // Dragged down past its top, the list loads again.
    QQuickItem* flick = find("requestsFlick");
    // The drag starts in the middle of the list, 40 pixels below its top edge, in window
    // coordinates as the mouse events need them.
    const QPoint start = flick->mapToScene(QPointF(flick->width() / 2, 40)).toPoint();
    QTest::mousePress(view->window(), Qt::LeftButton, {}, start);
    // Twelve moves of 15 pixels, 16 ms apart, make 180 pixels, the point where the button is
    // released. Small steps let the list follow a drag instead of seeing one jump.
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(view->window(), start + QPoint(0, step * 15), 16);
    QTest::mouseRelease(view->window(), Qt::LeftButton, {}, start + QPoint(0, 180), 16);
    WAIT_UNTIL(answers == 2);
    WAIT_UNTIL(text("requestNotes0") == "Pour Noël");
    EXPECT_EQ(text("requestDetail0"), "Film · 2022 · lea@example.fr · 01/02/2026");
    // A card built anew would take the keyboard focus away from the person using it, so both the
    // object and its focus have to survive the reload.
    EXPECT_EQ(find("requestMenuButton0"), menuButton);
    EXPECT_TRUE(menuButton->hasActiveFocus());
}

// The status menu acts on the request it was opened for, though the list
// reloads in another order while it is open.
TEST_F(AdminPanels, TheStatusMenuChangesTheRequestItWasOpenedForAfterAReload)
{
    const std::string reversedJson =
        R"({"requests":[{"id":"q2","title":"Inconnu","type":"OTHER","status":"PENDING","createdAt":"2026-02-03T10:00:00Z","updatedAt":"2026-02-03T10:00:00Z"},)"
        R"({"id":"q1","title":"Arcane","type":"SERIES","status":"PENDING","userEmail":"lea@example.fr","year":2021,"createdAt":"2026-02-01T23:30:00Z","updatedAt":"2026-02-01T23:30:00Z"}]})";
    // The first load gives Arcane then Inconnu, later ones the reverse, so row 0 changes hands
    // while the menu is open.
    std::atomic<int> answers = 0;
    portal.on("GET", "/api/admin/requests", [&](const test::RecordedRequest&) {
        return Reply::json(200, answers++ == 0 ? pendingJson : reversedJson);
    });
    portal.on("POST", "/api/admin/requests/q1/status", Reply::json(200, "{}"));
    portal.on("POST", "/api/admin/requests/q2/status", Reply::json(200, "{}"));
    openSection(requestsSection);
    WAIT_UNTIL(shown("requestCard1"));
    view->click(find("requestMenuButton0")); // Arcane's
    WAIT_UNTIL(shown("requestStatusREJECTED"));

    // The state object is looked for by its type below the root item, to start a reload without
    // touching the open menu.
    auto* panel = view->root()->findChild<ContentRequestsPanelState*>();
    ASSERT_TRUE(panel);
    // Called by name through the meta-object, so "reload" has to stay a slot or an invokable
    // method. If the call failed, the wait for the second answer would show it.
    QMetaObject::invokeMethod(panel, "reload");
    WAIT_UNTIL(answers == 2);
    // The new order must be on screen before the choice is made. From here on, a menu that
    // remembered row 0 would change q2 instead of q1.
    WAIT_UNTIL(find("requestCard0")->property("record").value<ContentRequestItem>().id == "q2");
    view->click(find("requestStatusREJECTED"));
    WAIT_UNTIL(requestsTo(portal, "POST", "/api/admin/requests/q1/status").size() == 1);
    EXPECT_EQ(
        requestsTo(portal, "POST", "/api/admin/requests/q1/status").at(0).body, R"({"status":"REJECTED"})");
    // The other half of the proof: nothing was sent for the request that has taken the first row.
    EXPECT_TRUE(requestsTo(portal, "POST", "/api/admin/requests/q2/status").empty());
}

TEST_F(AdminPanels, NotificationSearchDebounceAndRequestIds)
{
    std::atomic<int> sends{0};
    // Nine matches, one more than the panel shows, to check that the list stops at eight.
    catalog.on("GET", "/api/library",
        Reply::json(200,
            R"({"items":[)"
            R"({"id":"a1","type":"SERIES","matchStatus":"MATCHED","title":"Abyss 1"},{"id":"a2","type":"MOVIE","matchStatus":"MATCHED","title":"Abyss 2"},)"
            R"({"id":"a3","type":"MOVIE","matchStatus":"MATCHED","title":"Abyss 3"},{"id":"a4","type":"MOVIE","matchStatus":"MATCHED","title":"Abyss 4"},)"
            R"({"id":"a5","type":"MOVIE","matchStatus":"MATCHED","title":"Abyss 5"},{"id":"a6","type":"MOVIE","matchStatus":"MATCHED","title":"Abyss 6"},)"
            R"({"id":"a7","type":"MOVIE","matchStatus":"MATCHED","title":"Abyss 7"},{"id":"a8","type":"MOVIE","matchStatus":"MATCHED","title":"Abyss 8"},)"
            R"({"id":"a9","type":"MOVIE","matchStatus":"MATCHED","title":"Abyss 9"}]})"));
    catalog.on("POST", "/api/admin/notifications/send", [&](const test::RecordedRequest&) {
        // The first send is refused and the later ones succeed, so one test covers a failure, its
        // retry and a fresh announcement.
        return ++sends == 1 ? Reply::json(503, R"({"error":"busy"})")
                            : Reply::json(200, R"({"sent":3,"failed":2})");
    });
    catalog.on("GET", "/api/announcements", Reply::json(200, R"({"items":[],"unreadCount":0})"));
    openSection(announcementsSection);
    WAIT_UNTIL(shown("notificationSearchField"));

    // One character, then blanks: nothing asked even after the delay.
    find("notificationSearchField")->forceActiveFocus();
    view->typeText(QStringLiteral("a"));
    // More than the 350 ms delay, so it is the length of the text and not the time that keeps the
    // request back.
    clock.advance(400);
    find("notificationSearchField")->setProperty("text", QStringLiteral("   "));
    clock.advance(400);
    view->settle(100);
    EXPECT_TRUE(requestsTo(catalog, "GET", "/api/library").empty());
    // "ab" waits 350 ms on the clock.
    find("notificationSearchField")->setProperty("text", QStringLiteral(" ab"));
    // One millisecond short of the delay, then the last one below: 349 + 1 = 350. The fake clock
    // makes this exact, while settle gives real time for a request sent too early to arrive.
    clock.advance(349);
    view->settle(100);
    EXPECT_TRUE(requestsTo(catalog, "GET", "/api/library").empty());
    clock.advance(1);
    WAIT_UNTIL(shown("notificationResult7"));
    // Results count from 0, so number 7 is the eighth and number 8 would be the ninth.
    EXPECT_FALSE(find("notificationResult8"));
    // The blank typed before "ab" is not sent.
    EXPECT_EQ(requestsTo(catalog, "GET", "/api/library").at(0).query, "q=ab");

    // An empty title sends nothing.
    sendNotification();
    WAIT_UNTIL(text("notificationMessage") == "Renseigne un titre et un texte pour la notification.");
    EXPECT_TRUE(requestsTo(catalog, "POST", "/api/admin/notifications/send").empty());

    find("notificationResult0")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("notificationSelection"));
    EXPECT_EQ(text("notificationSelectedTitle"), "Abyss 1");
    find("notificationTitleField")->setProperty("text", QStringLiteral(" Nouveau "));
    find("notificationBodyField")->setProperty("text", QStringLiteral("Arrive ce soir"));
    screenshot("admin_notifications");

    // A failure, a retry with the same id, then a new id after the success.
    sendNotification();
    WAIT_UNTIL(text("notificationMessage").startsWith("Échec de l'envoi : "));
    // After a failure the field keeps what was typed, blanks included, ready for another try. The
    // request itself carries the trimmed title, as checked further down.
    EXPECT_EQ(text("notificationTitleField"), " Nouveau ");
    // Five seconds between the two attempts, to show that the id does not change with time.
    clock.advance(5000);
    sendNotification();
    WAIT_UNTIL(text("notificationMessage") ==
        "Annonce enregistrée dans la cloche. Notification envoyée à 3 appareils (2 notification(s) non "
        "envoyée(s)).");
    // Success empties the form and drops the selection, so the next announcement starts from
    // nothing.
    EXPECT_EQ(text("notificationTitleField"), "");
    EXPECT_FALSE(shown("notificationSelection"));
    find("notificationTitleField")->setProperty("text", QStringLiteral("Autre"));
    find("notificationBodyField")->setProperty("text", QStringLiteral("Texte"));
    sendNotification();
    WAIT_UNTIL(requestsTo(catalog, "POST", "/api/admin/notifications/send").size() == 3);
    // Its answer in before the test ends: it refreshes the bell of a container that goes with the test.
    WAIT_UNTIL(!text("notificationMessage").isEmpty());
    const auto sent = requestsTo(catalog, "POST", "/api/admin/notifications/send");
    // A missing id, or a body that is not JSON, gives an empty string instead of an error.
    const auto idOf = [](const test::RecordedRequest& r) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(r.body))
            .object()
            .value("requestId")
            .toString();
    };
    // Checked first, since two missing ids would also be equal in the next line.
    EXPECT_FALSE(idOf(sent[0]).isEmpty());
    EXPECT_EQ(idOf(sent[0]), idOf(sent[1]));
    EXPECT_NE(idOf(sent[2]), idOf(sent[1]));
    EXPECT_NE(sent[0].body.find(R"("title":"Nouveau")"), std::string::npos) << sent[0].body;
    EXPECT_NE(sent[0].body.find(R"("mediaItemId":"a1")"), std::string::npos) << sent[0].body;
    // With no image given the key is left out, not sent empty.
    EXPECT_EQ(sent[0].body.find("imageUrl"), std::string::npos) << sent[0].body;
    // The selection went with the successful send, so the third announcement is tied to no title.
    EXPECT_EQ(sent[2].body.find("mediaItemId"), std::string::npos) << sent[2].body;
}

// A send that failed keeps its id only for the very same announcement: a
// corrected title, text, image or selection goes out under a new one, so a
// server that drops repeated ids cannot keep the earlier text.
TEST_F(AdminPanels, ACorrectedNotificationGetsANewRequestId)
{
    catalog.on("GET", "/api/library",
        Reply::json(
            200, R"({"items":[{"id":"a1","type":"MOVIE","matchStatus":"MATCHED","title":"Abyss"}]})"));
    // No send succeeds here, so the form is not emptied: each step changes one thing and the other
    // fields carry over to the next attempt.
    catalog.on("POST", "/api/admin/notifications/send", Reply::json(503, R"({"error":"busy"})"));
    openSection(announcementsSection);
    WAIT_UNTIL(shown("notificationSearchField"));
    // The values are read as UTF-8, which the accent in "Nouveauté" needs.
    const auto set = [&](const char* field, const char* value) {
        find(field)->setProperty("text", QString::fromUtf8(value));
    };
    int attempts = 0;
    // Sends once more and returns the id of that request. The number of requests is compared with
    // the attempts, so the id cannot be that of an earlier send.
    const auto idOfNextSend = [&]() -> QString {
        sendNotification();
        ++attempts;
        // An ASSERT returns without a value, which a lambda giving a QString does not allow. The
        // wait is therefore done by hand, with an EXPECT on its result.
        const bool answered = QTest::qWaitFor(
            [&] {
                return requestsTo(catalog, "POST", "/api/admin/notifications/send").size() ==
                    std::size_t(attempts) &&
                    text("notificationMessage").startsWith("Échec de l'envoi : ");
            },
            5000);
        EXPECT_TRUE(answered) << "attempt " << attempts;
        const auto sent = requestsTo(catalog, "POST", "/api/admin/notifications/send");
        // Without the expected request there may be no last entry to read, so an empty id is
        // returned.
        if (sent.size() != std::size_t(attempts))
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(sent.back().body))
            .object()
            .value("requestId")
            .toString();
    };
    set("notificationTitleField", "Nouveau");
    set("notificationBodyField", "Arrive ce soir");
    const QString first = idOfNextSend();
    ASSERT_FALSE(first.isEmpty());
    // Only blanks around the same words: the same announcement, the same id.
    set("notificationTitleField", " Nouveau ");
    EXPECT_EQ(idOfNextSend(), first);

    set("notificationTitleField", "Nouveauté");
    const QString corrected = idOfNextSend();
    EXPECT_NE(corrected, first);
    // Sent again unchanged, the corrected announcement keeps its new id: the id changes with the
    // content, not with each try.
    EXPECT_EQ(idOfNextSend(), corrected);

    set("notificationBodyField", "Arrive demain");
    const QString newText = idOfNextSend();
    EXPECT_NE(newText, corrected);

    set("notificationImageField", "https://img.example/a.jpg");
    const QString withImage = idOfNextSend();
    EXPECT_NE(withImage, newText);

    find("notificationSearchField")->setProperty("text", QStringLiteral("ab"));
    // Exactly the search delay, so the request goes out without any real waiting.
    clock.advance(350);
    WAIT_UNTIL(shown("notificationResult0"));
    find("notificationResult0")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("notificationSelection"));
    const QString withSelection = idOfNextSend();
    EXPECT_NE(withSelection, withImage);
    // The selected title counts as part of the announcement too: the same one sent twice keeps its
    // id.
    EXPECT_EQ(idOfNextSend(), withSelection);
}

TEST_F(AdminPanels, PanelsKeepInsideAPhoneWideWindow)
{
    // All the answers are scripted up front, as the four sections are opened one after the other
    // against the same servers.
    catalog.on("GET", "/api/admin/reports", Reply::json(200, reportsJson));
    portal.on("GET", "/api/admin/requests", Reply::json(200, pendingJson));
    portal.on("GET", "/api/admin/invoices/search",
        Reply::json(200,
            R"({"invoices":[{"id":"inv1","invoiceNumber":42,"planName":"Premium","amountCents":1999,)"
            R"("currency":"EUR","issuedAt":"2026-01-15T10:00:00Z"}]})"));
    catalog.on("GET", "/api/announcements", Reply::json(200, R"({"items":[],"unreadCount":0})"));

    // 420 is below the 600 pixel limit, so each openSection goes through the drawer, in a new
    // window that replaces the one before.
    openSection(reportsSection, 420);
    WAIT_UNTIL(shown("reportCard1"));
    EXPECT_TRUE(fitsTheWindow("reportCard0"));
    screenshot("admin_reports_narrow");

    openSection(requestsSection, 420);
    WAIT_UNTIL(shown("requestCard1"));
    EXPECT_TRUE(fitsTheWindow("requestCard0"));
    screenshot("admin_requests_narrow");

    openSection(invoicesSection, 420);
    WAIT_UNTIL(shown("invoiceEmailField"));
    find("invoiceEmailField")->forceActiveFocus();
    view->typeText(QStringLiteral("lea@example.fr"));
    // The invoice card exists only after a search, so the narrow layout needs one before it can be
    // measured.
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("invoiceCard0"));
    EXPECT_TRUE(fitsTheWindow("invoiceCard0"));
    screenshot("admin_invoices_narrow");

    openSection(announcementsSection, 420);
    WAIT_UNTIL(shown("notificationSendButton"));
    EXPECT_TRUE(fitsTheWindow("notificationTitleField"));
    screenshot("admin_notifications_narrow");
}

} // namespace
