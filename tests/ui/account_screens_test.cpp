// The account and invoices pages in a real window against the scripted
// portal: the address and sign-out, the account menu, and an invoice saved
// with the keyboard alone through a stand-in save dialog.
#include "memory_key_store.h"
#include "platform/file_services.h"
#include "theme/app_theme.h"
#include "qml_view.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "state/navigation.h"
#include "wait_until.h"
#include "signed_in_view.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWindow>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

// Exported by Qt Gui and declared here by hand, so the signature must match Qt's exactly. It feeds
// a key to a window as the platform would, with the repeat flag chosen by the caller.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
    Qt::KeyboardModifiers modifiers, const QString& text, bool autorep, ushort count);

namespace {

// Answers at once with the prepared path and notes the proposed name. The title and the suffix are
// ignored, so a .pdf missing from the answer has to be added by the code under test. An empty
// answer is still a value, not the nullopt of a cancelled dialog.
class StubDialog final : public platform::SaveFileDialog {
public:
    QString answer;
    QString proposed;
    int asked = 0;
    std::optional<QString> askSavePath(const QString&, const QString& name, const QString&) override
    {
        proposed = name;
        ++asked;
        return answer;
    }
};

class StubOpener final : public platform::FileOpener {
public:
    QStringList opened;
    void open(const QString& path) override { opened << path; }
};

// Writes each move as its verb and location, such as push /invoices, and reports success. The
// extra argument is dropped, so tests cannot check it here.
class StubNavigation final : public Navigation {
public:
    QStringList calls;
    bool push(const QString& l, const QVariant&) override { return note("push " + l); }
    bool go(const QString& l, const QVariant&) override { return note("go " + l); }
    bool replace(const QString& l, const QVariant&) override { return note("replace " + l); }
    bool pop() override { return note("pop"); }

private:
    bool note(const QString& call)
    {
        calls << call;
        return true;
    }
};

using test::unsignedToken;

// A session of a master profile with the administrator's role, in which only the portal is
// scripted. The constructor installs stubs and replies before a page exists; a test may set
// another reply or the dialog's answer, then calls open(). Keys and clicks go to the view, and
// their effects are read from navigation, store, dialog and opener.
class AccountScreens : public ::testing::Test {
protected:
    AccountScreens()
    {
        overrideKeyStore(container, store);
        overrideServerAddresses(container, QStringLiteral("http://127.0.0.1:9"), portal.baseUrl());
        store->entries["account_portal_auth_token"] = "p0rtal";
        store->entries["media_catalog_auth_token"] =
            unsignedToken(R"({"email":"lea@example.fr","role":"ADMIN"})");
        Profile master;
        master.id = "p1";
        master.name = "Léa";
        master.isMaster = true;
        container.set(selectedProfileProvider, master);
        container.set(navigationProvider, navigation);
        // The stubs are members passed by address, so the destructor has to take them out before
        // the members go.
        platform::SaveFileDialog::setInstance(&dialog);
        platform::FileOpener::setInstance(&opener);
        ProviderContainer::setInstance(&container);
        portal.on(
            "GET", "/api/mobile/account", Reply::json(200, R"({"email":"lea@example.fr","role":"CLIENT"})"));
        // Values at the edges of the formats: 42 is padded to FA-000042, 1234567 is longer than
        // six digits and stays whole, and -5 cents must read -0.05. The first is issued a minute
        // before midnight UTC, when a zone one hour east already has 01/01/2026.
        portal.on("GET", "/api/mobile/invoices",
            Reply::json(200,
                R"({"invoices":[{"id":"inv 1","invoiceNumber":42,"planName":"Premium","amountCents":999,)"
                R"("currency":"EUR","issuedAt":"2025-12-31T23:59:00Z"},)"
                R"({"id":"inv2","invoiceNumber":1234567,"planName":"Essentiel","amountCents":-5,)"
                R"("currency":"EUR","issuedAt":"2026-01-15T08:00:00+01:00"}]})"));
        // The id holds a space, so the request must percent-encode it to meet this reply.
        portal.on(
            "GET", "/api/mobile/invoices/inv%201/pdf", Reply::bytes(200, "%PDF-1.4\n", "application/pdf"));
    }
    ~AccountScreens() override
    {
        // The view goes first, while the container and the stubs are still in place for it.
        view.reset();
        ProviderContainer::setInstance(nullptr);
        platform::SaveFileDialog::setInstance(nullptr);
        platform::FileOpener::setInstance(nullptr);
    }

    void open(const QString& file, QSize size = {1280, 720})
    {
        view = std::make_unique<test::QmlView>(file, QVariantMap{}, size);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
    }
    bool visible(const QString& name) const
    {
        const QQuickItem* item = view->find(name);
        // An item not created yet counts as not visible, so this can be polled while the page
        // loads.
        return item && item->isVisible();
    }
    // Tab until the named item holds the focus (at most ten presses).
    bool tabTo(const QString& name)
    {
        // No key is pressed when the item holds the focus already.
        for (int i = 0; i < 10 && view->focusedName() != name; ++i)
            view->key(Qt::Key_Tab);
        return view->focusedName() == name;
    }

    test::ScriptedServer portal;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    std::shared_ptr<StubNavigation> navigation = std::make_shared<StubNavigation>();
    ProviderContainer container;
    StubDialog dialog;
    StubOpener opener;
    std::unique_ptr<test::QmlView> view;
};

TEST_F(AccountScreens, AccountPageShowsTheAddressAndItsMenu)
{
    open(QStringLiteral("screens/account/AccountScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("accountEmail"); }, 15000));
    EXPECT_EQ(view->find("accountEmail")->property("text").toString(), QStringLiteral("lea@example.fr"));
    EXPECT_TRUE(visible("logoutButton"));
    // The page's first focus is the way back: a stray Enter goes back and
    // never signs out.
    WAIT_EQ(view->focusedName(), QStringLiteral("appBarBack"));
    view->screenshot(QStringLiteral("account_page"));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !navigation->calls.isEmpty(); }, 5000));
    EXPECT_EQ(navigation->calls, QStringList{"pop"});
    EXPECT_TRUE(store->entries.contains("media_catalog_auth_token"));
    EXPECT_TRUE(store->entries.contains("account_portal_auth_token"));
    // Emptied, or the wait for the next move would end at once on this pop.
    navigation->calls.clear();

    // The account menu from the keyboard: the address, then the master's and the administrator's entries.
    ASSERT_TRUE(tabTo("accountPanelButton"));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("accountMenu_switch_profile"); }, 5000));
    EXPECT_EQ(view->find("accountMenuEmail")->property("text").toString(), QStringLiteral("lea@example.fr"));
    EXPECT_TRUE(visible("accountMenu_admin"));
    EXPECT_TRUE(visible("accountMenu_invoices"));
    EXPECT_EQ(view->focusedName(), QStringLiteral("accountMenu_switch_profile"));
    view->screenshot(QStringLiteral("account_menu"));
    // Four steps from the first entry to the invoices: an entry added or removed between them
    // changes this count.
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), QStringLiteral("accountMenu_invoices"));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !navigation->calls.isEmpty(); }, 5000));
    EXPECT_EQ(navigation->calls.value(0), QStringLiteral("push /invoices"));
}

TEST_F(AccountScreens, AccountPageFailureKeepsTheTopBarSignOut)
{
    // Set before the page opens, for the same address as the fixture's good reply.
    portal.on("GET", "/api/mobile/account", Reply::html(500, "<html>oops</html>"));
    open(QStringLiteral("screens/account/AccountScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("accountError"); }, 15000));
    // The page's own button is not shown on failure, which leaves the one in the top bar to sign
    // out with.
    EXPECT_FALSE(visible("logoutButton"));
    view->screenshot(QStringLiteral("account_page_failed"));
    view->click(view->find("topLogoutButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !navigation->calls.isEmpty(); }, 5000));
    EXPECT_EQ(navigation->calls, QStringList{"go /login"});
    // Read without another wait: the token has to be gone by the time the move to /login is noted.
    EXPECT_FALSE(store->entries.contains("media_catalog_auth_token"));
}

TEST_F(AccountScreens, InvoiceDownloadedWithTheKeyboard)
{
    QTemporaryDir folder;
    // Given without a suffix, so that facture.pdf below shows it was added.
    dialog.answer = folder.filePath("facture");
    open(QStringLiteral("screens/account/InvoicesScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("invoiceLabel"); }, 15000));
    view->settle();
    QStringList texts = view->visibleTexts();
    EXPECT_TRUE(texts.contains("FA-000042"));
    EXPECT_TRUE(texts.contains("FA-1234567"));
    EXPECT_TRUE(texts.contains("-0.05 EUR"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Premium · 31/12/2025")));
    view->screenshot(QStringLiteral("invoices_page"));

    // The keyboard starts on the first invoice's download button.
    EXPECT_EQ(view->focusedName(), QStringLiteral("invoiceDownload0"));
    ASSERT_TRUE(tabTo("invoiceDownload0"));
    view->key(Qt::Key_Return);
    // The file is checked without another wait, so it must be written before it is opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, 15000));
    EXPECT_EQ(dialog.proposed, QStringLiteral("FA-000042.pdf"));
    EXPECT_EQ(opener.opened, QStringList{folder.filePath("facture.pdf")});
    EXPECT_TRUE(QFile::exists(folder.filePath("facture.pdf")));
    EXPECT_EQ(view->focusedName(), QStringLiteral("invoiceDownload0"));
}

// Return held on "Télécharger en PDF", its repeats unmarked as X sends
// most: one save asked, one file written and opened.
TEST_F(AccountScreens, AHeldEnterOnTheInvoiceDownloadAsksOnce)
{
    QTemporaryDir folder;
    dialog.answer = folder.filePath("facture");
    open(QStringLiteral("screens/account/InvoicesScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "invoiceDownload0"; }, 15000));
    view->holdKey(Qt::Key_Return, 8, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, 15000));
    // Time for a second save to show itself; counts read right after the first opening could miss
    // a later one.
    view->settle(300);
    EXPECT_EQ(dialog.asked, 1);
    EXPECT_EQ(opener.opened.size(), 1);
}

TEST_F(AccountScreens, NoInvoiceShowsTheEmptyText)
{
    portal.on("GET", "/api/mobile/invoices", Reply::json(200, R"({"invoices":[]})"));
    open(QStringLiteral("screens/account/InvoicesScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("invoicesEmpty"); }, 15000));
    // On the back arrow, not on the account button, whose Enter opens its menu.
    EXPECT_EQ(view->focusedName(), QStringLiteral("appBarBack"));
    view->screenshot(QStringLiteral("invoices_empty"));
}

// The real save dialog: it opens in the documents folder (the home folder
// when there is none, never the working directory), in the program's colours.
TEST(SaveDialog, StartsInTheDocumentsFolderInTheDarkLook)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    // Built from the home folder, so it is asked for after HOME points to the temporary one.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    platform::setFileDialogLook(fileDialogPalette()); // as the program's start does
    // The case without the folder comes first, because the second makes it on disk and it stays.
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "with a documents folder" : "without one");
        if (made) {
            ASSERT_TRUE(QDir().mkpath(documents));
        }
        QString shownFolder;
        QColor window;
        QTimer look;
        look.setInterval(20);
        // askSavePath() blocks until the dialog closes, but its event loop still runs timers. A
        // tick that finds the modal dialog notes its folder and colour and rejects it, which lets
        // the call return.
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shownFolder = dialog->directory().absolutePath();
            window = dialog->palette().color(QPalette::Window);
            dialog->reject();
        });
        look.start();
        const auto chosen = platform::SaveFileDialog::instance().askSavePath(
            QStringLiteral("Enregistrer la facture"), QStringLiteral("FA-000042.pdf"), QStringLiteral("pdf"));
        look.stop();
        EXPECT_FALSE(chosen.has_value());
        EXPECT_EQ(shownFolder, made ? QDir(documents).absolutePath() : QDir(home.path()).absolutePath());
        EXPECT_EQ(window, QColor::fromRgba(palette::background));
    }
    qputenv("HOME", previousHome);
}

// Return held on "Télécharger en PDF" opens the save dialog while it is down:
// its repeats (unmarked, as X sends most) and its release answer nothing
// there; a fresh Return once it was let go saves where the dialog shows.
TEST(SaveDialog, AKeyAlreadyDownWhenItOpensNeverAnswersIt)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    // The timer moves through these one tick at a time, inside the dialog's own event loop:
    // Waiting until the window is exposed and the held key is played, Held for a pause after its
    // release, LetGo for the fresh press, then Done.
    enum { Waiting, Held, LetGo, Done } step = Waiting;
    bool answeredWhileHeld = false;
    // A key that answers the dialog may destroy it; this pointer then turns null instead of
    // dangling.
    QPointer<QFileDialog> shown;
    QTimer drive;
    drive.setInterval(20);
    const auto send = [&](QEvent::Type type) {
        // Not marked as a repeat, so the flag cannot tell these presses from fresh ones.
        qt_handleKeyEvent(shown->windowHandle(), type, Qt::Key_Return, Qt::NoModifier, "\r", false, 1);
        QCoreApplication::processEvents();
    };
    QObject::connect(&drive, &QTimer::timeout, [&] {
        if (step == Waiting) {
            shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!shown || !shown->windowHandle() || !shown->windowHandle()->isExposed())
                return;
            // Six release and press pairs stand for the repeats of one held key and end with the
            // key down; the release after the loop lets it go. The loop ends early if a key closes
            // the dialog.
            for (int i = 0; i < 6 && shown && shown->isVisible(); ++i) {
                send(QEvent::KeyRelease);
                send(QEvent::KeyPress);
            }
            // Noted before the final release: a dialog gone or hidden by now was answered by a
            // repeat.
            answeredWhileHeld = !shown || !shown->isVisible();
            if (shown)
                send(QEvent::KeyRelease);
            step = Held;
        } else if (step == Held) {
            // With ticks 100 ms apart, the fresh press comes about 200 ms after the release.
            step = LetGo; // the release settles: the next press is the person's own
        } else if (step == LetGo) {
            if (shown && shown->isVisible()) {
                send(QEvent::KeyPress);
                // The press may have closed and destroyed the dialog, which then takes no release.
                if (shown)
                    send(QEvent::KeyRelease);
            }
            step = Done;
            drive.stop();
        }
    });
    drive.setInterval(100);
    drive.start();
    const auto chosen = platform::SaveFileDialog::instance().askSavePath(
        QStringLiteral("Enregistrer la facture"), QStringLiteral("FA-000042.pdf"), QStringLiteral("pdf"));
    drive.stop();
    qputenv("HOME", previousHome);
    EXPECT_FALSE(answeredWhileHeld) << "the held key answered the dialog";
    EXPECT_EQ(step, Done);
    ASSERT_TRUE(chosen.has_value()) << "the fresh press did not save";
    // Only the name is compared, as the folder is wherever the dialog opened.
    EXPECT_EQ(QFileInfo(*chosen).fileName(), "FA-000042.pdf");
}

} // namespace
