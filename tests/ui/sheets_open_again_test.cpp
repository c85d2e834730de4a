// Every bottom sheet of the console and the catalog pages opened, closed and
// opened again, with the keyboard and with the mouse: each time it rises
// whole, its surface, its heading and its first row read from the window's
// pixels.
#include "sheet_look.h"
#include "signed_in_view.h"
#include "wait_until.h"
#include "widgets/focus/focus_region.h"

#include <QQuickItem>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Declared ahead because the case's functions take the fixture by reference, while the table that
// fills them needs the complete class.
class SheetsOpenAgain;

// One row of the table. The test calls show once, then for each opening one of the two openers,
// then parts once the sheet is open. The name also becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
struct SheetCase {
    const char* name;
    const char* sheet;
    std::function<void(SheetsOpenAgain&)> show;
    // Opens the sheet: with the keyboard alone, or with the mouse.
    std::function<void(SheetsOpenAgain&)> byKeyboard;
    std::function<void(SheetsOpenAgain&)> byMouse;
    // Its heading and its first row.
    std::function<QList<QQuickItem*>(SheetsOpenAgain&)> parts;
};

// The first library has three folders, so the sheet opened from the first card has a folder row to
// read.
const std::string kLibraries =
    R"({"libraries":[{"id":"films","name":"Films","folders":[{"id":"f1","path":"/mnt/nas/Films"},)"
    R"({"id":"f2","path":"/mnt/nas/Films2"},{"id":"f3","path":"/mnt/usb/Films"}],"_count":{"items":12}},)"
    R"({"id":"kids","name":"Jeunesse","folders":[],"_count":{"items":1}},)"
    R"({"id":"docs","name":"Docs","folders":[],"_count":{"items":0}}]})";

// Lupin's count matches its list: two episodes of season 2 and one of season 3 make the 3 in the
// sheet's heading. It comes first, so the first card is the one with something missing.
const std::string kTracked = R"({"series":[)"
                             R"({"id":"s1","title":"Lupin","missingEpisodesCount":3,"missingEpisodes":[)"
                             R"({"seasonNumber":2,"episodeNumber":1,"airDate":"2026-01-01T00:00:00.000Z"},)"
                             R"({"seasonNumber":2,"episodeNumber":2,"airDate":"2026-01-08T00:00:00.000Z"},)"
                             R"({"seasonNumber":3,"episodeNumber":1,"airDate":"2026-02-01T00:00:00.000Z"}]},)"
                             R"({"id":"s2","title":"Dark","missingEpisodesCount":0,"missingEpisodes":[]},)"
                             R"({"id":"s3","title":"Ozark","missingEpisodesCount":0,"missingEpisodes":[]}]})";

const std::string kIgnoredSeasons =
    R"({"ignoredSeasons":[{"id":"x1","mediaItemId":"s1","seriesTitle":"Lupin","seasonNumber":1,"stillMissingCount":2},)"
    R"({"id":"x2","mediaItemId":"s2","seriesTitle":"Dark","seasonNumber":2,"stillMissingCount":1},)"
    R"({"id":"x3","mediaItemId":"s3","seriesTitle":"Ozark","seasonNumber":3,"stillMissingCount":4}]})";

// The browse case waits for exactly three cards, so that number must change with this list.
const std::string kItems = R"({"items":[)"
                           R"({"id":"m1","type":"MOVIE","title":"Le Film","matchStatus":"MATCHED"},)"
                           R"({"id":"m2","type":"MOVIE","title":"Le Deuxième","matchStatus":"MATCHED"},)"
                           R"({"id":"s1","type":"SERIES","title":"La Série","matchStatus":"MATCHED"}]})";

// The snack bar host is declared last, so it is drawn over the console.
const QByteArray kConsole = "import QtQuick\nimport Velmora\n"
                            "Item {\n"
                            "  AdminScreen { anchors.fill: parent; focus: true }\n"
                            "  SnackBarHost { anchors.fill: parent }\n"
                            "}\n";

// The title page's administrator button, as the title page places it.
const QByteArray kTitleActions = R"(
import QtQuick
import Velmora
FocusRegion {
    Rectangle { anchors.fill: parent; color: Theme.background }
    AdminActionsButton { x: 160; y: 40; itemId: "i1"; itemTitle: "Dune"; color: "#F5F3EC" }
    SnackBarHost { anchors.fill: parent }
}
)";

// The parameter pairs an index into kCases with true for the keyboard, false for the mouse. The
// using lines make the base's members public, because the table's lambdas are not members and
// could not reach protected ones.
class SheetsOpenAgain : public test::SignedInView,
                        public ::testing::WithParamInterface<std::tuple<int, bool>> {
public:
    using SignedInView::open;
    using SignedInView::server;
    using SignedInView::shown;
    using SignedInView::view;
    QQuickItem* find(const QString& name) { return view->find(name); }
    // Loads a page from QML text in place of the current view. A failed assertion leaves only this
    // helper, so the test checks HasFatalFailure after the setup. The root takes the focus so that
    // keys have somewhere to go.
    void showInline(const QByteArray& qml)
    {
        view = test::QmlView::fromSource(qml);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
    }
    // Opens the administrator console and clicks the sidebar entry with this index. Replies are
    // scripted before the page is built, since it may ask for them as soon as it loads.
    void console(int section)
    {
        server.on("GET", "/api/scan", Reply::json(200, R"({"scanLog":null})"));
        server.on("GET", "/api/stats", Reply::json(200, R"({"movieCount":42,"seriesCount":7})"));
        // With section 0 the caller has already scripted the libraries, and this empty list would
        // take their place.
        if (section != 0)
            server.on("GET", "/api/admin/libraries", Reply::json(200, R"({"libraries":[]})"));
        showInline(kConsole);
        WAIT_UNTIL(shown("sidebarItem0"));
        view->click(find("sidebarItem" + QString::number(section)));
        view->settle(200);
    }
    // Keyboard focus on a stop, as the arrows would give it, then Enter.
    void enterOn(const QString& name)
    {
        // The wait comes first because the next line dereferences the item.
        WAIT_UNTIL(shown(name));
        find(name)->forceActiveFocus(Qt::TabFocusReason);
        view->key(Qt::Key_Return);
    }
    void clickOn(const QString& name)
    {
        WAIT_UNTIL(shown(name));
        view->click(find(name));
    }
    // Finds an item by the text it shows, for headings the table does not look up by object name.
    // The literal is read as UTF-8 because of its accents.
    QQuickItem* text(const char* shown) { return test::textItem(*view, QString::fromUtf8(shown)); }
};

// The order matters only in that the parameter is an index here. A new case is picked up by the
// instantiation below without further change.
const SheetCase kCases[] = {
    {"library", "librarySheet",
        [](SheetsOpenAgain& t) {
            t.server.on("GET", "/api/admin/libraries", Reply::json(200, kLibraries));
            t.console(0);
        },
        [](SheetsOpenAgain& t) { t.enterOn("libraryCard0"); },
        [](SheetsOpenAgain& t) { t.clickOn("libraryCard0"); },
        [](SheetsOpenAgain& t) {
            // This sheet's heading is an editable name, so it is found by object name rather than
            // by its text.
            return QList<QQuickItem*>{t.find("sheetNameField"), t.find("folderPath0")};
        }},
    {"ignored", "ignoredSheet",
        [](SheetsOpenAgain& t) {
            t.server.on("GET", "/api/admin/tracked-series", Reply::json(200, kTracked));
            t.server.on(
                "GET", "/api/admin/tracked-series/ignored-seasons", Reply::json(200, kIgnoredSeasons));
            // With no ignored episodes, the first row of the sheet is a season.
            t.server.on(
                "GET", "/api/admin/tracked-series/ignored", Reply::json(200, R"({"ignoredEpisodes":[]})"));
            t.console(8);
        },
        [](SheetsOpenAgain& t) { t.enterOn("ignoredButton"); },
        [](SheetsOpenAgain& t) { t.clickOn("ignoredButton"); },
        [](SheetsOpenAgain& t) {
            return QList<QQuickItem*>{t.text("Éléments ignorés"), t.find("ignoredSeason0")};
        }},
    {"missing", "missingSheet",
        [](SheetsOpenAgain& t) {
            t.server.on("GET", "/api/admin/tracked-series", Reply::json(200, kTracked));
            t.console(8);
        },
        [](SheetsOpenAgain& t) { t.enterOn("seriesCard0"); },
        [](SheetsOpenAgain& t) { t.clickOn("seriesCard0"); },
        [](SheetsOpenAgain& t) {
            // The heading is built from the count in kTracked, so the two must change together.
            return QList<QQuickItem*>{t.text("3 épisodes manquants"), t.find("missingRow0")};
        }},
    {"titleActions", "adminActionsSheet",
        [](SheetsOpenAgain& t) {
            // The id in the route must match the itemId given to the button in kTitleActions.
            t.server.on("GET", "/api/library/i1",
                Reply::json(200, R"({"id":"i1","type":"MOVIE","title":"Dune","matchStatus":"MATCHED"})"));
            t.showInline(kTitleActions);
        },
        [](SheetsOpenAgain& t) { t.enterOn("adminActionsButton"); },
        [](SheetsOpenAgain& t) { t.clickOn("adminActionsButton"); },
        [](SheetsOpenAgain& t) {
            return QList<QQuickItem*>{t.text("Actualiser les métadonnées"), t.find("adminRefresh")};
        }},
    {"posterCard", "mediaCardSheet",
        [](SheetsOpenAgain& t) {
            t.server.on("GET", "/api/libraries",
                Reply::json(200, R"({"libraries":[{"id":"lib1","name":"Mixte","itemCount":3}]})"));
            t.server.on("GET", "/api/genres", Reply::json(200, R"({"genres":[]})"));
            t.server.on("GET", "/api/library", Reply::json(200, kItems));
            t.open(QStringLiteral("screens/catalog/LibraryBrowseScreen.qml"),
                {{"libraryId", "lib1"}, {"name", "Mixte"}});
            // Both openers take the first card of the list, which must therefore not be empty.
            WAIT_UNTIL(t.view->findAll(QStringLiteral("mediaCard")).size() == 3);
        },
        [](SheetsOpenAgain& t) {
            // The card is looked up again for each opening, so no pointer is kept from one to the
            // next. The Menu key opens this sheet, where the other cases use Enter.
            QQuickItem* card = t.view->findAll(QStringLiteral("mediaCard")).first();
            card->forceActiveFocus(Qt::TabFocusReason);
            t.view->key(Qt::Key_Menu);
        },
        [](SheetsOpenAgain& t) {
            QQuickItem* card = t.view->findAll(QStringLiteral("mediaCard")).first();
            // The administrator button is waited for after the hover, before it is clicked. The
            // previous round's closing click left the pointer elsewhere, so each opening hovers
            // again.
            t.view->hover(card);
            WAIT_UNTIL(t.view->find("mediaCardAdminButton")->isVisible());
            t.view->click(t.view->find("mediaCardAdminButton"));
        },
        [](SheetsOpenAgain& t) {
            return QList<QQuickItem*>{t.text("Actualiser les métadonnées"), t.find("cardRefresh")};
        }},
};

TEST_P(SheetsOpenAgain, RisesWholeEachTime)
{
    const SheetCase& c = kCases[std::get<0>(GetParam())];
    const bool keyboard = std::get<1>(GetParam());
    signIn(QStringLiteral("ADMIN"));
    c.show(*this);
    // A fatal failure inside the setup returns only from the function it happened in. Without this
    // check the test would go on with a page that is not ready.
    if (HasFatalFailure())
        return;
    const QString sheet = QString::fromLatin1(c.sheet);
    // The second round opens the sheet with whatever state the first closing left behind.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(
            testing::Message() << c.name << (keyboard ? " keyboard" : " mouse") << ", opening " << opening);
        keyboard ? c.byKeyboard(*this) : c.byMouse(*this);
        if (HasFatalFailure())
            return;
        // A popup's opened property turns true only once its enter transition has finished, so the
        // pixels are not read while the sheet is still rising. The null test covers a sheet that
        // does not exist yet.
        WAIT_UNTIL(view->popup(sheet) && view->popup(sheet)->property("opened").toBool());
        // An empty string means no fault was found. The parts are fetched anew because the sheet's
        // items may have been rebuilt since the last opening.
        EXPECT_EQ(test::sheetLookFault(*view, sheet, c.parts(*this)), "");
        view->screenshot(QStringLiteral("sheet_%1_%2_%3")
                             .arg(QString::fromLatin1(c.name), keyboard ? "keys" : "mouse")
                             .arg(opening));
        // The focus is in the sheet.
        EXPECT_TRUE(FocusNavigator::regionOf(view->focused()) &&
            FocusNavigator::regionOf(view->focused())->objectName() == "sheetRegion")
            << view->focusedName().toStdString();
        // Each run closes the sheet with the device that opened it. The mouse clicks 20 px in from
        // the top right corner, which must stay clear of the sheet.
        if (keyboard) {
            view->key(Qt::Key_Escape);
        } else {
            // A click outside it, on the dimmed page.
            QTest::mouseClick(view->window(), Qt::LeftButton, {}, QPoint(view->window()->width() - 20, 20));
        }
        // A closed sheet may be gone or merely hidden, and both count. Since visible stays true
        // during the exit transition, the next opening cannot start on a sheet that is still going
        // down.
        WAIT_UNTIL(!view->popup(sheet) || !view->popup(sheet)->property("visible").toBool());
        view->settle(100);
    }
    // Checked after both rounds, so a QML warning raised while closing or reopening fails the test
    // too.
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

// Five sheets by two devices gives ten tests. The range follows the table's size.
INSTANTIATE_TEST_SUITE_P(EverySheet, SheetsOpenAgain,
    ::testing::Combine(::testing::Range(0, int(std::size(kCases))), ::testing::Bool()), [](const auto& info) {
        // Gives names such as libraryKeyboard and posterCardMouse.
        return std::string(kCases[std::get<0>(info.param)].name) +
            (std::get<1>(info.param) ? "Keyboard" : "Mouse");
    });

} // namespace
