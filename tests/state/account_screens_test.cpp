// The account menu's entries, the invoice labels, the account page and the
// invoices page against the scripted portal, with a stand-in save dialog and
// file opener, and the shared sign-out.
#include "memory_key_store.h"
#include "platform/file_services.h"
#include "run_task.h"
#include "screens/account/account_menu.h"
#include "screens/account/account_screen.h"
#include "screens/account/invoices_screen.h"
#include "scripted_server.h"
#include "snack_bars.h"
#include "state/account_session.h"
#include "state/app_state.h"
#include "state/navigation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Compares whole lists, so order counts too. A master profile adds manage_profiles, account and
// invoices; the role adds admin, with or without a master profile. Only the exact "ADMIN" does so:
// "admin" in lower case gives the same menu as no role.
TEST(AccountMenuEntries, FollowMasterProfileAndExactAdminRole)
{
    const struct {
        bool master;
        std::optional<QString> role;
        QStringList values;
    } cases[] = {
        {true, "ADMIN",
            {"switch_profile", "manage_profiles", "request", "account", "invoices", "admin", "logout"}},
        {true, "admin", {"switch_profile", "manage_profiles", "request", "account", "invoices", "logout"}},
        {true, std::nullopt,
            {"switch_profile", "manage_profiles", "request", "account", "invoices", "logout"}},
        {true, "SUPPORT", {"switch_profile", "manage_profiles", "request", "account", "invoices", "logout"}},
        {false, "ADMIN", {"switch_profile", "request", "admin", "logout"}},
        {false, "admin", {"switch_profile", "request", "logout"}},
        {false, std::nullopt, {"switch_profile", "request", "logout"}},
        {false, "SUPPORT", {"switch_profile", "request", "logout"}},
    };
    for (const auto& c : cases) {
        QStringList values;
        for (const AccountMenuEntry& entry : accountMenuEntries(c.master, c.role))
            values << entry.value;
        EXPECT_EQ(values, c.values) << c.master << " " << c.role.value_or("none").toStdString();
    }
    const auto entries = accountMenuEntries(true, QStringLiteral("ADMIN"));
    EXPECT_EQ(entries.back().label, QStringLiteral("Déconnexion"));
    EXPECT_TRUE(entries.back().dividerBefore);
    // Index 5 of the full seven-entry menu is admin, just before logout.
    EXPECT_EQ(entries.at(5).tone, AccountMenuEntry::Tone::Gold);
}

TEST(InvoiceLabels, NumbersAmountsDatesAndFileNames)
{
    // Numbers are filled with zeros to six digits and longer ones are not cut. Cents become two
    // decimals after a point: 999 gives 9.99. The case of -5 matters because its whole part is 0,
    // and a sign taken from that part would be lost.
    const struct {
        qint64 number;
        qint64 cents;
        QString label;
        QString amount;
    } cases[] = {
        {42, 999, "FA-000042", "9.99 EUR"},
        {1234567, 100000, "FA-1234567", "1000.00 EUR"},
        {7, -5, "FA-000007", "-0.05 EUR"},
        {0, -1999, "FA-000000", "-19.99 EUR"},
    };
    for (const auto& c : cases) {
        InvoiceInfo invoice;
        invoice.invoiceNumber = c.number;
        invoice.amountCents = c.cents;
        invoice.currency = QStringLiteral("EUR");
        EXPECT_EQ(invoice.label(), c.label);
        EXPECT_EQ(invoice.amountLabel(), c.amount);
    }
    // The date of the time's own zone, never the local one (the tests run in Paris).
    EXPECT_EQ(accountDateLabel(QDateTime::fromString("2025-12-31T23:59:00Z", Qt::ISODate)), "31/12/2025");
    // This moment is 22:30 on 31 December in UTC and 23:30 in Paris, so converting it to either
    // would show the day before.
    EXPECT_EQ(
        accountDateLabel(QDateTime::fromString("2026-01-01T00:30:00+02:00", Qt::ISODate)), "01/01/2026");
    EXPECT_EQ(invoiceSubtitle("Premium", QDateTime::fromString("2026-03-05T10:00:00Z", Qt::ISODate)),
        QStringLiteral("Premium · 05/03/2026"));

    // The ending is added unless the name already has it, in upper or lower case. Only the very
    // end counts, so "facture.pdf.txt" gets another ".pdf".
    const struct {
        QString chosen;
        QString saved;
    } names[] = {{"/d/FA-000042.pdf", "/d/FA-000042.pdf"}, {"/d/facture", "/d/facture.pdf"},
        {"/d/FACTURE.PDF", "/d/FACTURE.PDF"}, {"/d/facture.pdf.txt", "/d/facture.pdf.txt.pdf"}};
    for (const auto& n : names)
        EXPECT_EQ(invoicePdfPath(n.chosen), n.saved);
    EXPECT_TRUE(looksLikePdf("%PDF-1.7\n"));
    // The mark must stand at the very start; found later in the bytes it does not count.
    EXPECT_FALSE(looksLikePdf("<html>%PDF-"));
    EXPECT_FALSE(looksLikePdf(""));
}

// Plays the user in the save dialog: notes the question, runs whileOpen, then throws or returns
// the answer. An answer left empty stands for a cancelled dialog.
class FakeDialog final : public platform::SaveFileDialog {
public:
    std::optional<QString> answer;
    bool fail = false;
    QStringList asked; // "title|name|extension"
    std::function<void()> whileOpen; // runs as the modal dialog's nested loop would
    std::optional<QString> askSavePath(const QString& title, const QString& name, const QString& ext) override
    {
        // Noted before whileOpen runs, so a test that closes the page from there can still see
        // that the dialog was shown.
        asked << title + '|' + name + '|' + ext;
        if (whileOpen)
            whileOpen();
        if (fail)
            throw platform::PlatformError(QStringLiteral("pas de bureau"));
        return answer;
    }
};

// Notes the path only when opening succeeds, so an empty list means that nothing was opened,
// whether open() was not called or failed.
class FakeOpener final : public platform::FileOpener {
public:
    bool fail = false;
    QStringList opened;
    void open(const QString& path) override
    {
        if (fail)
            throw platform::PlatformError(QStringLiteral("aucune visionneuse"));
        opened << path;
    }
};

// Writes each call down as a verb and a location, and reports success without going anywhere. The
// extra argument of a route is not recorded.
class RecordedNavigation final : public Navigation {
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

// The space in "inv 1" makes the download path need escaping. The second invoice has a seven-digit
// number, a negative amount and a time with an offset, and is newer than the first although it
// comes after it.
const std::string invoicesJson =
    R"({"invoices":[)"
    R"({"id":"inv 1","invoiceNumber":42,"planName":"Premium","amountCents":999,)"
    R"("currency":"EUR","issuedAt":"2025-12-31T23:59:00Z"},)"
    R"({"id":"inv2","invoiceNumber":1234567,"planName":"Essentiel","amountCents":-5,)"
    R"("currency":"EUR","issuedAt":"2026-01-15T08:00:00+01:00"}]})";

// Gives each test a container whose key store, server addresses and navigation are replaced, with
// a signed-in user already in the store. The save dialog and the file opener are set for the whole
// process instead, so the destructor has to take them back.
class AccountPages : public ::testing::Test {
protected:
    AccountPages()
    {
        overrideKeyStore(container, store);
        // The catalog gets another address than the scripted portal, so a request meant for it
        // cannot be counted among the portal's.
        overrideServerAddresses(container, QStringLiteral("http://127.0.0.1:9"), portal.baseUrl());
        store->entries["account_portal_auth_token"] = "p0rtal";
        store->entries["media_catalog_auth_token"] = "c4talog";
        store->entries["remembered_email"] = "lea@example.fr";
        store->entries["remembered_password"] = "secret";
        container.set(navigationProvider, navigation);
        // The services get plain pointers to members of this fixture, which are valid only as long
        // as it lives.
        platform::SaveFileDialog::setInstance(&dialog);
        platform::FileOpener::setInstance(&opener);
    }
    ~AccountPages() override
    {
        // Runs before the members are destroyed, so no pointer to a dead dialog or opener is left
        // for the next test.
        platform::SaveFileDialog::setInstance(nullptr);
        platform::FileOpener::setInstance(nullptr);
    }

    template <class F>
    bool until(F condition)
    {
        // Keeps handling events while it waits, which the replies need to arrive. Returns as soon
        // as the condition holds, or false after 15 seconds.
        return QTest::qWaitFor(condition, 15000);
    }

    // A started invoices page with its list loaded.
    std::unique_ptr<InvoicesState> invoicesPage()
    {
        portal.on("GET", "/api/mobile/invoices", Reply::json(200, invoicesJson));
        auto page = std::make_unique<InvoicesState>();
        page->start(container);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return the page.
        EXPECT_TRUE(until([&] { return !page->invoices()->loading(); }));
        EXPECT_EQ(page->invoices()->count(), 2);
        return page;
    }
    // Runs one download of the first invoice with the given bytes and returns the messages shown
    // meanwhile; an empty list means that the page said nothing. The dialog and the opener must be
    // set up before the call.
    QStringList downloadOnce(InvoicesState& page, const std::string& bytes)
    {
        portal.on("GET", "/api/mobile/invoices/inv%201/pdf", Reply::bytes(200, bytes, "application/pdf"));
        test::SnackBars bars;
        bars.adopt(&page);
        page.download(0);
        // The id is set before download() returns and cleared at the end of the whole flow, dialog
        // and writing included. Waiting for it to be empty is therefore enough before looking at
        // files and messages.
        EXPECT_EQ(page.downloadingId(), QStringLiteral("inv 1"));
        EXPECT_TRUE(until([&] { return page.downloadingId().isEmpty(); }));
        return bars.texts;
    }

    test::ScriptedServer portal;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    std::shared_ptr<RecordedNavigation> navigation = std::make_shared<RecordedNavigation>();
    ProviderContainer container;
    FakeDialog dialog;
    FakeOpener opener;
    QTemporaryDir folder;
};

TEST_F(AccountPages, AccountLoadsAfterTheStoredTokenIsRead)
{
    store->hold(); // the token is still being read when the page opens
    portal.on(
        "GET", "/api/mobile/account", Reply::json(200, R"({"email":"lea@example.fr","role":"CLIENT"})"));
    AccountState page;
    page.start(container);
    // Gives queued work a chance to run, so a request sent too early would show up in the next
    // checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.account()->loading());
    EXPECT_TRUE(portal.requests().empty());
    store->release();
    ASSERT_TRUE(until([&] { return !page.account()->loading(); }));
    EXPECT_EQ(page.email(), QStringLiteral("lea@example.fr"));
    EXPECT_TRUE(page.hasAccount());
    EXPECT_TRUE(page.account()->errorText().isEmpty());
    ASSERT_EQ(portal.requests().size(), 1u);
    // The value is the store's portal token, not the catalog's, so the request did wait for the
    // store and picked the right entry.
    EXPECT_EQ(portal.requests().at(0).header("Authorization"), "Bearer p0rtal");
}

TEST_F(AccountPages, APageClosedDuringTheTokenWaitLoadsNothing)
{
    store->hold();
    portal.on("GET", "/api/mobile/invoices", Reply::json(200, invoicesJson));
    auto page = std::make_unique<InvoicesState>();
    page->start(container);
    QCoreApplication::processEvents();
    // Must come before release(): the page has to be gone when the token arrives.
    page.reset();
    store->release();
    // Without this wait the count below would be 0 simply because the token had not come yet. The
    // extra round of events then lets whatever waits for the token run.
    ASSERT_TRUE(until([&] { return !container.read(portalTokenProvider).isLoading(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(portal.requestCount(), 0u);
}

TEST_F(AccountPages, AccountFailuresShowOneSentence)
{
    // A server error, a success whose body cannot be parsed, a refused token and a dropped
    // connection: four different causes, one text.
    const Reply replies[] = {Reply::html(500, "<html><body>Erreur</body></html>"),
        Reply::text(200, "pas du JSON"), Reply::json(401, R"({"error":"expired"})"),
        Reply::closeConnection()};
    for (const Reply& reply : replies) {
        portal.on("GET", "/api/mobile/account", reply);
        // A new page for each round, so no error text is left from the previous one.
        AccountState page;
        page.start(container);
        ASSERT_TRUE(until([&] { return !page.account()->loading(); }));
        EXPECT_FALSE(page.hasAccount());
        EXPECT_EQ(page.account()->errorText(), QStringLiteral("Impossible de charger ton compte."));
    }
}

TEST_F(AccountPages, SignOutKeepsTheRememberedPairAndGoesToLogin)
{
    store->entries["email_history"] = R"(["lea@example.fr"])";
    Profile master;
    master.id = "p1";
    master.isMaster = true;
    // Selected beforehand, so that the later check for no profile proves that signing out cleared
    // it.
    container.set(selectedProfileProvider, master);
    AccountState page;
    page.start(container);
    page.logout();
    // The checks after this one do not wait, so the profile and the tokens must already be cleared
    // when the navigation happens.
    ASSERT_TRUE(until([&] { return !navigation->calls.isEmpty(); }));
    EXPECT_EQ(navigation->calls, QStringList{"go /login"});
    EXPECT_FALSE(container.read(selectedProfileProvider));
    // Both tokens go, while the remembered address and password and the address history stay for
    // the next sign-in.
    EXPECT_FALSE(store->entries.contains("account_portal_auth_token"));
    EXPECT_FALSE(store->entries.contains("media_catalog_auth_token"));
    EXPECT_EQ(store->entries.value("remembered_email"), "lea@example.fr");
    EXPECT_EQ(store->entries.value("remembered_password"), "secret");
    EXPECT_TRUE(store->entries.contains("email_history"));
}

TEST_F(AccountPages, SignOutFromAClosedMenuSkipsTheNavigation)
{
    auto menu = std::make_unique<AccountMenuState>();
    menu->start(container);
    store->hold(); // the key store answers after the menu has gone
    menu->choose("logout");
    menu.reset();
    store->release();
    // The token's removal shows that the sign-out went on to clear the store without its menu;
    // only the navigation is left out.
    ASSERT_TRUE(until([&] { return !store->entries.contains("media_catalog_auth_token"); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(navigation->calls.isEmpty());
}

TEST_F(AccountPages, MenuEntriesOpenTheirPages)
{
    AccountMenuState menu;
    menu.start(container);
    // Seven choices but six calls: "unknown" does nothing. Switching profile uses go, the others
    // push.
    for (const char* value :
        {"manage_profiles", "request", "account", "invoices", "admin", "unknown", "switch_profile"})
        menu.choose(value);
    EXPECT_EQ(navigation->calls,
        (QStringList{"push /profiles?manage=1", "push /content-request", "push /account", "push /invoices",
            "push /admin", "go /profiles"}));
}

TEST_F(AccountPages, InvoicesKeepTheOrderAndTheirLabels)
{
    auto page = invoicesPage();
    // The older invoice stays first, as the portal sent it; sorting by date would swap the two.
    EXPECT_EQ(page->invoices()->get(0).value<InvoiceInfo>().label(), "FA-000042");
    EXPECT_EQ(page->subtitle(0), QStringLiteral("Premium · 31/12/2025"));
    EXPECT_EQ(page->invoices()->get(1).value<InvoiceInfo>().amountLabel(), "-0.05 EUR");
    EXPECT_EQ(page->subtitle(1), QStringLiteral("Essentiel · 15/01/2026"));
}

TEST_F(AccountPages, InvoicesFailureShowsTheSnackBarAndTheEmptyText)
{
    for (const Reply& reply : {Reply::html(500, "<html>oops</html>"), Reply::text(200, "{not json")}) {
        portal.on("GET", "/api/mobile/invoices", reply);
        test::SnackBars bars;
        InvoicesState page;
        // Connected before start(), so that a message shown while loading is not missed.
        bars.adopt(&page);
        page.start(container);
        ASSERT_TRUE(until([&] { return !page.invoices()->loading(); }));
        // A failed load leaves an empty list that is no longer loading, not one that waits
        // forever.
        EXPECT_TRUE(page.invoices()->empty());
        ASSERT_EQ(bars.texts.size(), 1);
        EXPECT_EQ(bars.texts.at(0), QStringLiteral("Impossible de charger les factures."));
    }
}

TEST_F(AccountPages, DownloadFlows)
{
    // Only the first bytes look like a PDF, which is all that looksLikePdf() needs. The steps
    // below share the page, the dialog and the opener, so each one sets or resets what it depends
    // on.
    const std::string pdf = "%PDF-1.4\n1 0 obj\n";
    const QString saveError = QStringLiteral("Fichier téléchargé mais échec de l'écriture/ouverture : ");
    auto page = invoicesPage();
    const QString dir = folder.path();

    // Saved and opened; the name typed without ".pdf" gets it.
    dialog.answer = dir + "/ma facture";
    EXPECT_TRUE(downloadOnce(*page, pdf).isEmpty());
    // The suggested name is the invoice's label with the ending added.
    EXPECT_EQ(dialog.asked.value(0), QStringLiteral("Enregistrer la facture|FA-000042.pdf|pdf"));
    EXPECT_EQ(opener.opened, QStringList{dir + "/ma facture.pdf"});
    QFile saved(dir + "/ma facture.pdf");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), pdf);

    // Bytes that are not a PDF: saved, never opened.
    opener.opened.clear();
    dialog.answer = dir + "/autre.pdf";
    // value(0) gives an empty text when no message came, so the check fails instead of reading
    // past the end of the list.
    EXPECT_EQ(downloadOnce(*page, "<html>not a pdf</html>").value(0),
        saveError + "le fichier reçu n'est pas un document PDF, il n'a pas été ouvert.");
    EXPECT_TRUE(QFile::exists(dir + "/autre.pdf"));
    EXPECT_TRUE(opener.opened.isEmpty());

    // Cancelled: no file, no message.
    dialog.answer.reset();
    // Only compared with the count afterwards, so the files left by the steps above do not matter.
    const int before = QDir(dir).count();
    EXPECT_TRUE(downloadOnce(*page, pdf).isEmpty());
    EXPECT_EQ(QDir(dir).count(), before);

    // The dialog cannot be shown.
    dialog.fail = true;
    EXPECT_EQ(downloadOnce(*page, pdf),
        QStringList{QStringLiteral("Échec de l'ouverture de la fenêtre d'enregistrement : pas de bureau")});
    // Reset at once, or the following steps would fail at the dialog too.
    dialog.fail = false;

    // The file cannot be written (its folder does not exist).
    dialog.answer = dir + "/absent/facture.pdf";
    const QStringList writeBars = downloadOnce(*page, pdf);
    ASSERT_EQ(writeBars.size(), 1);
    EXPECT_TRUE(writeBars.at(0).startsWith(saveError));
    // The reason comes from the system and its wording may vary, so only the fixed start is
    // compared, plus the fact that something follows it.
    EXPECT_GT(writeBars.at(0).size(), saveError.size());
    EXPECT_TRUE(opener.opened.isEmpty());

    // Written, but no application opens it.
    opener.fail = true;
    dialog.answer = dir + "/ouvrir.pdf";
    EXPECT_EQ(downloadOnce(*page, pdf), QStringList{saveError + "aucune visionneuse"});
    // The file stays on disk even though it could not be opened.
    EXPECT_TRUE(QFile::exists(dir + "/ouvrir.pdf"));
}

// A sign-out during the dialog's nested loop closes the page: the failed
// write then tells nobody, and nothing touches the page that went.
TEST_F(AccountPages, APageClosedWhileTheSaveDialogIsOpenIsLeftAlone)
{
    auto page = invoicesPage();
    portal.on("GET", "/api/mobile/invoices/inv%201/pdf", Reply::bytes(200, "%PDF-1.4\n", "application/pdf"));
    test::SnackBars bars;
    bars.adopt(page.get());
    dialog.answer = folder.path() + "/absent/facture.pdf"; // cannot be written
    // Destroys the page while its own download is waiting for the dialog's answer, so the code
    // that resumes must not touch its members. The folder in the answer does not exist: a page
    // still alive would show a write error, which gives the empty message list below its meaning.
    dialog.whileOpen = [&] { page.reset(); };
    page->download(0);
    ASSERT_TRUE(until([&] { return page == nullptr; }));
    // Leaves time for a late message before checking that there is none.
    QTest::qWait(100);
    EXPECT_TRUE(bars.texts.isEmpty());
    // Proves that the flow got as far as the dialog; otherwise the silence would show nothing.
    EXPECT_EQ(dialog.asked.size(), 1);
}

TEST_F(AccountPages, ServerFailureOfADownloadWritesNothing)
{
    auto page = invoicesPage();
    dialog.answer = folder.path() + "/x.pdf";
    portal.on("GET", "/api/mobile/invoices/inv%201/pdf", Reply::html(500, "<html>oops</html>"));
    test::SnackBars bars;
    bars.adopt(page.get());
    page->download(0);
    ASSERT_TRUE(until([&] { return page->downloadingId().isEmpty(); }));
    ASSERT_EQ(bars.texts.size(), 1);
    EXPECT_TRUE(bars.texts.at(0).startsWith(QStringLiteral("Échec du téléchargement depuis le serveur : ")));
    // The dialog comes only after the bytes have arrived, so a failed download does not ask for a
    // path.
    EXPECT_TRUE(dialog.asked.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.path() + "/x.pdf"));
}

} // namespace
