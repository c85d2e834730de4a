// The administrator tools in a real window against the scripted catalog
// server, walked with the keyboard alone: the actions sheet, the identify
// dialog applying a candidate, the metadata editor saving only the edited
// title, and the ways out that return nothing.
#include "fake_clock.h"
#include "held_answer.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "wait_until.h"
#include "widgets/focus/focus_region.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// GoogleTest looks for PrintTo in the namespace of the printed type, so this one has to stand
// where QString does, which these macros ensure even when Qt is built inside a namespace of its
// own. Failures then show the text itself.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace velmora;

// A condition that must come true soon; a gtest failure otherwise.
using test::RecordedRequest;
using test::Reply;

namespace {

// A page hosting the three tools as the catalog pages will.
const QByteArray kPage = R"(
import QtQuick
import Velmora
FocusRegion {
    id: page
    Rectangle { anchors.fill: parent; color: Theme.background }
    property var identifyResult: "none yet"
    property var editResult: "none yet"
    function openIdentify() {
        const dialog = identifyComponent.createObject(page, { itemId: "i1", itemTitle: "Dune" })
        dialog.finished.connect((candidate) => { identifyResult = candidate; dialog.destroy() })
        dialog.open()
    }
    function openEdit() {
        const dialog = editComponent.createObject(page, {
            itemId: "i1", itemTitle: "Dune", year: 2021, genres: ["SF"] })
        dialog.finished.connect((result) => { editResult = result; dialog.destroy() })
        dialog.open()
    }
    Component { id: identifyComponent; IdentifyDialog { } }
    Component { id: editComponent; EditMetadataDialog { } }
    Text {
        objectName: "pageTitle"
        x: 40; y: 44
        text: "Dune"
        color: Theme.text
        font: Theme.headlineSmall
    }
    AdminActionsButton {
        id: actions
        x: 160; y: 40
        itemId: "i1"
        itemTitle: "Dune"
        color: "#F5F3EC"
    }
    SnackBarHost { anchors.fill: parent }
}
)";

// The answer is the same whatever id is asked for, so the id sent back when applying can be told
// apart from the one typed. The null poster leads to the placeholder. The two raw literals are
// joined by the compiler.
std::string candidateJson()
{
    return R"({"result":{"tmdbId":438631,"title":"Dune","year":2021,"posterUrl":null,)"
           R"("overview":"Paul Atreides, un jeune homme aussi doué que brillant, est voué à connaître un destin hors du commun qui le dépasse totalement."}})";
}

// Each test gets the page above already loaded, with a signed-in catalog and scripted answers for
// item i1. The tools are reached either through the actions button, as a person would, or through
// the page's openIdentify() and openEdit(), which keep the dialog's result in a property the test
// can read.
class AdminToolsView : public ::testing::Test {
protected:
    AdminToolsView()
    {
        // Only the catalog is scripted here; the second address has no server of this fixture
        // behind it, as these tests make no use of the portal.
        overrideServerAddresses(container, server.baseUrl(), QStringLiteral("http://127.0.0.1:9"));
        overrideKeyStore(container, store);
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        // Read before the view is built, so the tools' first requests can already carry the token.
        test::runTask(container.future(authTokenProvider));
        server.on("GET", "/api/items/i1/path",
            Reply::json(200, R"({"filePath":"/srv/media/Films/Dune (2021)/Dune.mkv"})"));
        server.on("GET", "/api/items/i1/identify", Reply::json(200, candidateJson()));
        server.on("POST", "/api/items/i1/rematch", Reply::empty(204));
        server.on("PATCH", "/api/items/i1", Reply::empty(204));
        server.on("GET", "/api/library/i1",
            Reply::json(200,
                R"({"id":"i1","type":"MOVIE","title":"Dune","originalTitle":"Dune","matchStatus":"MATCHED"})"));
        ProviderContainer::setInstance(&container);
        // Built last, once the container is published. A constructor cannot use ASSERT, so each
        // test begins by checking view->ok() itself.
        view = test::QmlView::fromSource(kPage);
    }
    ~AdminToolsView() override
    {
        // The same order as in setup, reversed: the QML objects go while the container is still
        // published, and the pointer is cleared before the container dies.
        view.reset();
        ProviderContainer::setInstance(nullptr);
    }

    // Returns copies in the order of arrival, so .at(1) is the second matching request. The query
    // is not part of the path and is checked on its own.
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : server.requests()) {
            if (request.method == method && request.path == path)
                found.push_back(request);
        }
        return found;
    }
    QString textOf(const QString& name) const
    {
        QQuickItem* item = view->find(name);
        return item ? item->property("text").toString() : QString();
    }
    bool shown(const QString& name) const
    {
        QQuickItem* item = view->find(name);
        return item && item->isVisible();
    }
    // Tab until the named stop holds the focus (the dialog's stops are few).
    bool tabTo(const QString& name)
    {
        // Twelve presses bound the loop, so a stop that cannot be reached gives false and not an
        // endless walk. If the focus is already there, no key is pressed.
        for (int i = 0; i < 12 && view->focusedName() != name; ++i)
            view->key(Qt::Key_Tab);
        return view->focusedName() == name;
    }
    // Opens the sheet from its button and walks down to the given row. It serves tests with a fake
    // clock and tests on real time: the first kind moves the clock past the settling time, the
    // second kind waits it out. The button must exist and the page must be free of dialogs.
    void openSheetOn(const QString& row)
    {
        // The person's pause after the last answer: the opener takes a press again.
        if (auto* fake = dynamic_cast<test::FakeClock*>(&platform::Clock::instance()))
            fake->advance(FocusNavigator::kSettleMs);
        else
            view->settle(FocusNavigator::kSettleMs);
        view->find(QStringLiteral("adminActionsButton"))->forceActiveFocus(Qt::TabFocusReason);
        view->key(Qt::Key_Return);
        // The sheet is reached through the button's property and its opened flag is awaited, which
        // turns true only when the opening is complete.
        QObject* sheet =
            view->find(QStringLiteral("adminActionsButton"))->property("sheet").value<QObject*>();
        WAIT_UNTIL(sheet->property("opened").toBool());
        // The sheet puts the focus on its first row by itself. Pressing Down before that would
        // lose steps and end on the wrong row.
        WAIT_UNTIL(view->focusedName() == QStringLiteral("adminRefresh"));
        for (int i = 0; i < 6 && view->focusedName() != row; ++i)
            view->key(Qt::Key_Down);
        // Six presses are the limit above, so a missing or unreachable row fails here. The ASSERT
        // ends this helper only; the test goes on.
        ASSERT_EQ(view->focusedName(), row);
    }
    void shot(const QString& name)
    {
        // Real time, even in a test with a fake clock, because the animations are drawn by the
        // event loop.
        QTest::qWait(300); // animations settle
        view->screenshot(name);
    }

    // The server is declared before the container and the view and so outlives both.
    test::ScriptedServer server;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<test::QmlView> view;
};

TEST_F(AdminToolsView, IdentifyFromTheSheetWithTheKeyboard)
{
    // Created after the view and gone before the fixture is torn down. openSheetOn() notices it
    // and advances it instead of waiting.
    test::FakeClock clock;
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    openSheetOn(QStringLiteral("adminLock"));
    // An unlocked item offers to lock, with a subtitle saying what that brings. The end of the
    // test compares both with the locked state.
    EXPECT_EQ(textOf("adminLock"), QStringLiteral("Verrouiller les métadonnées"));
    EXPECT_TRUE(
        view->visibleTexts().contains(QStringLiteral("Ignoré par les prochains scans (gain de temps)")));
    shot("admin_actions_sheet");
    // The back request closes the sheet; it opens again on its first row.
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(view->focusedName() == QStringLiteral("adminActionsButton"));
    openSheetOn(QStringLiteral("adminIdentify"));
    view->key(Qt::Key_Return);

    WAIT_UNTIL(view->focusedName() == QStringLiteral("identifyIdField"));
    // The path is fetched by its own request and arrives after the dialog is on screen, so its box
    // has to be awaited separately from the focus.
    WAIT_UNTIL(shown("identifyPathBox"));
    EXPECT_EQ(textOf("identifyPath"), QStringLiteral("/srv/media/Films/Dune (2021)/Dune.mkv"));
    // The path came after the dialog opened: the dialog grew to it and its
    // body, which fits, is not left scrolled over the title.
    shot("identify_path");
    EXPECT_EQ(view->find(QStringLiteral("dialogScroll"))->property("contentY").toDouble(), 0.0);
    const auto* title =
        view->popup(QStringLiteral("identifyDialog"))->property("header").value<QQuickItem*>();
    ASSERT_NE(title, nullptr);
    // Both points are turned into scene coordinates, since the box and the title have different
    // parents: the top of the box must not lie above the bottom of the title.
    EXPECT_GE(view->find(QStringLiteral("identifyPathBox"))->mapToScene({0, 0}).y(),
        title->mapToScene({0, title->height()}).y());
    auto* accept = view->find(QStringLiteral("dialogAccept"));
    // Nothing can be applied before a candidate has been found.
    EXPECT_FALSE(accept->isEnabled());

    view->typeText(QStringLiteral("12x"));
    view->key(Qt::Key_Return);
    EXPECT_EQ(textOf("identifyError"), QStringLiteral("Identifiant invalide (nombre attendu)"));
    shot("identify_invalid");
    // Backspace takes the x off "12x" and the 3 makes it "123", the id expected in the query
    // below.
    view->key(Qt::Key_Backspace);
    view->typeText(QStringLiteral("3"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("identifyCandidate"));
    // The first recorded lookup is already the valid one, which shows that "12x" was refused in
    // the dialog without a request.
    EXPECT_EQ(requestsTo("GET", "/api/items/i1/identify").at(0).query, "tmdbId=123");
    EXPECT_EQ(textOf("identifyCandidateTitle"), QStringLiteral("Dune (2021)"));
    EXPECT_TRUE(shown("identifyNoPoster"));
    EXPECT_FALSE(shown("identifyError"));
    EXPECT_TRUE(accept->isEnabled());
    shot("identify_candidate");

    ASSERT_TRUE(tabTo(QStringLiteral("dialogAccept")));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(requestsTo("POST", "/api/items/i1/rematch").size() == std::size_t(1));
    // The body repeats the candidate, id 438631 and not the typed 123, without its year and with
    // the null poster kept. The std::string in the middle is needed because two plain literals
    // cannot be added.
    EXPECT_EQ(requestsTo("POST", "/api/items/i1/rematch")[0].body,
        R"({"tmdbId":438631,"title":"Dune","posterUrl":null,"overview":")" +
            std::string("Paul Atreides, un jeune homme aussi doué que brillant, est voué à connaître un "
                        "destin hors du "
                        "commun qui le dépasse totalement.") +
            R"("})");
    WAIT_UNTIL(view->visibleTexts().contains(QStringLiteral("\"Dune\" mis à jour.")));
    QQuickItem* button = view->find(QStringLiteral("adminActionsButton"));
    // The message may appear while the button is still busy, so the end of the work is awaited
    // before the lock is read. Applying an identification locks the item.
    WAIT_UNTIL(!button->property("busy").toBool());
    EXPECT_TRUE(button->property("locked").toBool());
    shot("identify_applied");

    // After the identification the fourth row offers to unlock, without a subtitle.
    // The button took the focus back from its own action: the next press is a
    // deliberate one once it settled.
    WAIT_UNTIL(view->focusedName() == QStringLiteral("adminActionsButton"));
    // A press that follows too soon on the returned focus would not count as deliberate, so the
    // clock has to move before the sheet is opened again.
    clock.advance(FocusNavigator::kSettleMs);
    openSheetOn(QStringLiteral("adminLock"));
    EXPECT_EQ(textOf("adminLock"), QStringLiteral("Déverrouiller les métadonnées"));
    EXPECT_FALSE(
        view->visibleTexts().contains(QStringLiteral("Ignoré par les prochains scans (gain de temps)")));
}

// Enter twice on the same id looks it up once, while its answer is awaited
// and once it is shown; another id is looked up at once.
TEST_F(AdminToolsView, EnterTwiceOnTheSameIdLooksItUpOnce)
{
    test::FakeClock clock;
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    // Holds the reply back until release(), which keeps the lookup pending for as long as the test
    // needs to press Enter again.
    test::HeldAnswer held(Reply::json(200, candidateJson()));
    server.on("GET", "/api/items/i1/identify", held.handler());
    openSheetOn(QStringLiteral("adminIdentify"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(view->focusedName() == QStringLiteral("identifyIdField"));
    view->typeText(QStringLiteral("123"));
    view->key(Qt::Key_Return);
    // The request has reached the server and is being held; only from here on are the next presses
    // repeats of a lookup under way.
    WAIT_EQ(held.waiting(), 1);
    view->key(Qt::Key_Return);
    // The keypad's Enter is a different key from Return and must be held back in the same way.
    view->key(Qt::Key_Enter, Qt::KeypadModifier);
    view->settle(200);
    EXPECT_EQ(requestsTo("GET", "/api/items/i1/identify").size(), std::size_t(1)) << "while awaited";
    held.release();
    WAIT_UNTIL(shown("identifyCandidate"));
    view->key(Qt::Key_Return);
    // Gives a second request time to show up before the count is taken.
    view->settle(200);
    EXPECT_EQ(requestsTo("GET", "/api/items/i1/identify").size(), std::size_t(1)) << "once shown";
    EXPECT_TRUE(shown("identifyCandidate"));
    // The digit is added to the id still in the field, making 1234, a new id that must be looked
    // up although a candidate is on screen.
    view->typeText(QStringLiteral("4"));
    view->key(Qt::Key_Return);
    WAIT_EQ(requestsTo("GET", "/api/items/i1/identify").size(), std::size_t(2));
    EXPECT_EQ(requestsTo("GET", "/api/items/i1/identify").at(1).query, "tmdbId=1234");
}

TEST_F(AdminToolsView, EditFromTheSheetSendsOnlyTheEditedTitle)
{
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    // No fake clock in this test, so the helper waits in real time.
    openSheetOn(QStringLiteral("adminEdit"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(view->focusedName() == QStringLiteral("editTitleField"));
    EXPECT_EQ(textOf("editTitleField"), QStringLiteral("Dune"));
    EXPECT_EQ(textOf("editYearField"), QString()); // the button was given no year

    // An empty title is refused before anything is sent.
    view->key(Qt::Key_A, Qt::ControlModifier);
    view->key(Qt::Key_Delete);
    ASSERT_TRUE(tabTo(QStringLiteral("editSave")));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(textOf("editError") == QStringLiteral("Le titre ne peut pas être vide."));
    shot("edit_metadata_error");
    // The error comes from the editor itself: the server has seen no PATCH.
    EXPECT_TRUE(requestsTo("PATCH", "/api/items/i1").empty());

    ASSERT_TRUE(tabTo(QStringLiteral("editTitleField")));
    // The field was emptied above, so what is typed is the whole new title.
    view->typeText(QStringLiteral("Dune : Partie un"));
    ASSERT_TRUE(tabTo(QStringLiteral("editSave")));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(requestsTo("PATCH", "/api/items/i1").size() == std::size_t(1));
    // The exact comparison matters: year, genres and the other fields were left alone and must be
    // missing from the body, not sent as empty values that would overwrite the stored ones.
    EXPECT_EQ(requestsTo("PATCH", "/api/items/i1")[0].body, R"({"title":"Dune : Partie un"})");
    // The message still names the item by the title the button was given, not by the new one.
    WAIT_UNTIL(view->visibleTexts().contains(QStringLiteral("\"Dune\" mis à jour.")));
    WAIT_UNTIL(!view->find(QStringLiteral("editMetadataDialog")));
    EXPECT_TRUE(view->find(QStringLiteral("adminActionsButton"))->property("locked").toBool());
}

// A stray click beside the editor keeps what was typed, also while its save
// runs; a save answered after the editor was closed is still reported, with
// the lock it brings, and a late failure says so.
TEST_F(AdminToolsView, EditorKeepsTypedFieldsAndReportsALateSave)
{
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    // released is set by the test and read by the server's handler, patches the other way round.
    // The handler sleeps while the test goes on clicking, so the two run on different threads and
    // the counters are atomic.
    std::atomic<int> released{0};
    std::atomic<int> patches{0};
    server.on("PATCH", "/api/items/i1", [&](const RecordedRequest&) {
        // Each save takes its number on arrival and waits until released reaches it. With released
        // at 1 the first save is answered and the second is still held, so one variable controls
        // both rounds.
        const int mine = ++patches;
        for (int i = 0; i < 2000 && released < mine; ++i) // at most 10 s, should the test stop early
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return mine == 1 ? Reply::empty(204) : Reply::json(500, R"({"error":"boom"})");
    });
    QObject* page = view->root();
    // The page's title lies beside the dialog, so a click on it counts as a click outside.
    QQuickItem* outside = view->find(QStringLiteral("pageTitle"));
    const auto dialogOpen = [&] {
        QObject* dialog = view->popup(QStringLiteral("editMetadataDialog"));
        return dialog && dialog->property("opened").toBool();
    };

    // Nothing typed: a click outside closes it, with no result.
    QMetaObject::invokeMethod(page, "openEdit");
    WAIT_UNTIL(view->focusedName() == QStringLiteral("editTitleField"));
    view->click(outside);
    // A dismissed editor finishes with undefined, which reaches C++ as an invalid QVariant. The
    // property starts as a string, so this cannot be true before the dialog has answered.
    WAIT_UNTIL(!page->property("editResult").isValid());

    // Typed: the click and Escape leave the dialog and its text; "Annuler" closes it.
    page->setProperty("editResult", QStringLiteral("none yet"));
    QMetaObject::invokeMethod(page, "openEdit");
    WAIT_UNTIL(view->focusedName() == QStringLiteral("editTitleField"));
    view->key(Qt::Key_End);
    view->typeText(QStringLiteral(" II"));
    view->click(outside);
    view->settle(300);
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(textOf("editTitleField"), QStringLiteral("Dune II"));
    // The placeholder is still there, so the editor has not finished in any way, not even with an
    // empty result.
    EXPECT_EQ(page->property("editResult"), QVariant(QStringLiteral("none yet")));
    shot("edit_metadata_kept");
    view->key(Qt::Key_Escape);
    view->settle(300);
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(textOf("editTitleField"), QStringLiteral("Dune II"));
    EXPECT_EQ(page->property("editResult"), QVariant(QStringLiteral("none yet")));
    ASSERT_TRUE(tabTo(QStringLiteral("editCancel")));
    view->key(Qt::Key_Return);
    // The cancel button answers false, which sets it apart from a dismissal, whose result is
    // undefined.
    WAIT_UNTIL(page->property("editResult") == QVariant(false));
    EXPECT_TRUE(requestsTo("PATCH", "/api/items/i1").empty());

    // From the button: a click outside while saving changes nothing; Escape
    // closes, and the answer that comes afterwards is reported.
    const auto saveThenLeave = [&](int round) {
        openSheetOn(QStringLiteral("adminEdit"));
        view->key(Qt::Key_Return);
        WAIT_UNTIL(view->focusedName() == QStringLiteral("editTitleField"));
        view->key(Qt::Key_End);
        view->typeText(QStringLiteral(" II"));
        ASSERT_TRUE(tabTo(QStringLiteral("editSave")));
        view->key(Qt::Key_Return);
        // The save has arrived and is waiting at the server, so the editor is certain to be in its
        // saving state for the checks below.
        WAIT_UNTIL(patches == round);
        view->click(outside);
        view->settle(300);
        EXPECT_TRUE(dialogOpen());
        EXPECT_TRUE(shown("editSaving"));
        view->key(Qt::Key_Escape);
        WAIT_UNTIL(!dialogOpen());
        // Released only after the dialog has closed, which makes the answer late by construction
        // and not by chance of timing.
        released = round;
    };
    saveThenLeave(1);
    WAIT_UNTIL(view->visibleTexts().contains(QStringLiteral("\"Dune\" mis à jour.")));
    EXPECT_TRUE(view->find(QStringLiteral("adminActionsButton"))->property("locked").toBool());
    // The first editor has to be gone before the next round, or a lookup by name could find the
    // old dialog instead of the new one.
    WAIT_UNTIL(!view->find(QStringLiteral("editMetadataDialog")));

    saveThenLeave(2);
    const auto failureShown = [&] {
        // Kept in a local so that begin() and end() belong to the same list; two calls of
        // visibleTexts() would give iterators of two different ones. Only the start of the message
        // is compared, as the reason after it may vary.
        const QStringList texts = view->visibleTexts();
        return std::any_of(texts.begin(), texts.end(), [](const QString& text) {
            return text.startsWith(QStringLiteral("Échec de l'enregistrement : "));
        });
    };
    WAIT_UNTIL(failureShown());
    WAIT_UNTIL(!view->find(QStringLiteral("editMetadataDialog")));
    shot("edit_metadata_late_failure");
}

TEST_F(AdminToolsView, WaysOutReturnNothing)
{
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QObject* page = view->root();

    // Identify: Escape returns no candidate, even with one shown.
    QMetaObject::invokeMethod(page, "openIdentify");
    WAIT_UNTIL(view->focusedName() == QStringLiteral("identifyIdField"));
    view->typeText(QStringLiteral("438631"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("identifyCandidate"));
    view->key(Qt::Key_Escape);
    // A JavaScript null arrives as a null QVariant, while the property's starting text is not
    // null, so the dialog must really have answered.
    WAIT_UNTIL(page->property("identifyResult").isNull());
    // "Annuler" likewise.
    QMetaObject::invokeMethod(page, "openIdentify");
    WAIT_UNTIL(view->focusedName() == QStringLiteral("identifyIdField"));
    // The earlier Escape left null here. Without putting the text back, the wait below would pass
    // before the cancel button had done anything.
    page->setProperty("identifyResult", QStringLiteral("none yet"));
    ASSERT_TRUE(tabTo(QStringLiteral("dialogCancel")));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(page->property("identifyResult").isNull());
    EXPECT_TRUE(requestsTo("POST", "/api/items/i1/rematch").empty());

    // Edit: "Annuler" answers false, Escape nothing; neither sends.
    QMetaObject::invokeMethod(page, "openEdit");
    WAIT_UNTIL(view->focusedName() == QStringLiteral("editTitleField"));
    // openEdit() hands over the year and the genres, so both fields are filled, unlike when the
    // editor is opened from the actions button.
    EXPECT_EQ(textOf("editYearField"), QStringLiteral("2021"));
    EXPECT_EQ(textOf("editGenresField"), QStringLiteral("SF"));
    shot("edit_metadata");
    ASSERT_TRUE(tabTo(QStringLiteral("editCancel")));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(page->property("editResult") == QVariant(false));
    QMetaObject::invokeMethod(page, "openEdit");
    WAIT_UNTIL(view->focusedName() == QStringLiteral("editTitleField"));
    view->key(Qt::Key_Escape);
    // The previous round left false, which is a valid value, so an invalid one can only come from
    // this Escape.
    WAIT_UNTIL(!page->property("editResult").isValid());
    EXPECT_TRUE(requestsTo("PATCH", "/api/items/i1").empty());
}

} // namespace

TEST_F(AdminToolsView, LockWithTheMouseReportsAFailure)
{
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QQuickItem* button = view->find(QStringLiteral("adminActionsButton"));
    view->click(button);
    // Opened by a click, so openSheetOn() is not used: the sheet is awaited through the button's
    // property before a row is clicked.
    QObject* sheet = button->property("sheet").value<QObject*>();
    WAIT_UNTIL(sheet->property("opened").toBool());
    view->click(view->find(QStringLiteral("adminLock")));
    // The lock route is not scripted: the server refuses it.
    WAIT_UNTIL(requestsTo("POST", "/api/items/i1/lock").size() == std::size_t(1));
    WAIT_UNTIL(view->visibleTexts().contains(QStringLiteral("Échec du verrouillage.")));
    WAIT_UNTIL(!button->property("busy").toBool());
    // The lock is shown only when the server has agreed, so after a refusal the button keeps its
    // former state. Waiting for busy to end first makes sure that this is the final value.
    EXPECT_FALSE(button->property("locked").toBool());
    shot("admin_lock_failed");
}
