// The top bar on a small host page in a real window, against the scripted
// catalog server: typing keeps the focus in the field, the keyboard path into
// the results and back, opening a result, going home, a resize, and a slow
// earlier search that must not replace the newer one.
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "signed_in_view.h"
#include "shell/app_session.h"
#include "shell/router.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

using namespace velmora;
using test::Reply;

namespace {

// The root is a FocusRegion holding the bar and one page button, so open() can give the focus to
// the page before a test moves it to the bar.
const QByteArray kHostPage = R"(
import QtQuick
import Velmora

FocusRegion {
    focus: true
    Rectangle { anchors.fill: parent; color: Theme.background }
    AppTopBar {
        id: bar
        objectName: "topBar"
        width: parent.width
        title: "Mes favoris et tout ce que je regarde en ce moment"
    }
    AppButton {
        objectName: "pageButton"
        x: 40
        y: 120
        text: "Contenu de la page"
    }
}
)";

// The series stands between the two films on purpose of the checks below: grouped by type, the
// results read "Films (2)" with f1 and f2 side by side, then "Séries (1)" with s1.
const std::string kMaJson = R"({"items":[
    {"id":"f1","type":"MOVIE","matchStatus":"MATCHED","title":"Matrix"},
    {"id":"s1","type":"SERIES","matchStatus":"MATCHED","title":"Mad Men"},
    {"id":"f2","type":"MOVIE","matchStatus":"MATCHED","title":"Mamma Mia!"}]})";

// Signs in and sets the route before any QML exists. Each test scripts "/api/library" first, then
// calls open(), then drives the bar through the view. The server, router, container and view come
// from SignedInView.
class AppTopBarView : public test::SignedInView {
protected:
    AppTopBarView()
    {
        signIn();
        // Puts a page above the home one, giving a depth of 2. The depths expected later count
        // from there: 3 after opening a result, 1 after going home.
        router->push(QStringLiteral("/favorites"));
    }

    // Has to run before the other helpers, which all use the view. An ASSERT that fails in here
    // leaves this function only, not the test that called it.
    void open(QSize size = {1280, 720})
    {
        view = test::QmlView::fromSource(kHostPage, size);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
        // The page starts with the focus, so a test that finds it in the search field knows that
        // its own click or key moved it there.
        view->root()->forceActiveFocus();
        view->settle();
    }
    QQuickItem* field() { return view->find(QStringLiteral("searchField")); }
    QQuickItem* layer() { return view->find(QStringLiteral("searchResultsLayer")); }
    // Covers both ways of being closed, a layer that doesn't exist and one that exists but is
    // hidden. field() has no such guard in fieldText(), which needs the field to be present.
    bool layerShown() { return layer() && layer()->isVisible(); }
    QString fieldText() { return field()->property("text").toString(); }
    // Types into the field one character at a time, checking the focus stays.
    void typeSlowly(const QString& text)
    {
        // The pause after each character lets the results react before the focus is read, so a
        // rebuild that takes the focus away is caught at the character that caused it.
        for (const QChar c : text) {
            view->typeText(QString(c));
            view->settle(30);
            ASSERT_EQ(view->focusedName(), "searchField") << "after " << QString(c).toStdString();
        }
    }
    // Lists the query strings of the library requests in the order the server recorded them. Its
    // size is how the tests tell a new request from a list that was reused.
    QStringList searchQueries() const
    {
        QStringList queries;
        for (const auto& request : server.requests())
            if (request.path == "/api/library")
                queries << QString::fromStdString(request.query);
        return queries;
    }
    void screenshot(const QString& name)
    {
        QTest::qWait(300); // animations settle
        view->screenshot(name);
    }
};

TEST_F(AppTopBarView, TypingKeepsTheFocusAndTheKeyboardReachesAndOpensAResult)
{
    server.on("GET", "/api/library", Reply::json(200, kMaJson));
    open();
    EXPECT_TRUE(view->find(QStringLiteral("backButton"))->isVisible()); // a page lies below
    view->click(field());
    ASSERT_EQ(view->focusedName(), "searchField");

    typeSlowly(QStringLiteral("m"));
    EXPECT_FALSE(layerShown()); // one character: no results
    typeSlowly(QStringLiteral("a"));
    EXPECT_TRUE(layerShown());
    // The results come from the server, so the heading is waited for. On a timeout the message
    // prints the QML warnings and the texts on show.
    WAIT_UNTIL(view->visibleTexts().contains("Films (2)"))
        << view->warnings().join('\n').toStdString() << view->visibleTexts().join('|').toStdString();
    EXPECT_TRUE(view->visibleTexts().contains("Séries (1)"));
    EXPECT_EQ(view->focusedName(), "searchField");
    // Exactly one request after typing "m" then "a": the single character sent nothing, and the
    // query sent is the two-character one.
    ASSERT_EQ(searchQueries().size(), 1);
    EXPECT_TRUE(searchQueries().first().contains("q=ma")) << searchQueries().first().toStdString();
    screenshot(QStringLiteral("app_top_bar_wide_results"));

    // Down to the first film, right along the row, down to the series, and
    // up twice back into the field.
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "searchResult_f1");
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "searchResult_f2");
    // From the second film, Down goes to the only series, though no tile of that row lies in the
    // second place.
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "searchResult_s1");
    // The focused tile's ring goes round its poster, whose corners stay
    // inside it; the title lies below it, on the page's own background.
    {
        QQuickItem* tile = view->find(QStringLiteral("searchResult_s1"));
        QQuickItem* ring = nullptr;
        QQuickItem* poster = nullptr;
        QQuickItem* title = nullptr;
        for (QQuickItem* item : test::allItems(tile)) {
            if (item->objectName() == "tileRing")
                ring = item;
            else if (item->objectName() == "resultPoster")
                poster = item;
            else if (item->objectName() == "resultTitle")
                title = item;
        }
        ASSERT_TRUE(ring && poster && title);
        // Ring, poster and title each have their own local coordinates. Mapped to the scene, their
        // boxes can be compared directly.
        const auto sceneOf = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        // Measures the text itself rather than its item, which may be wider or taller than what it
        // draws. The width is capped at the item's: a contentWidth of 180 in an item 150 wide
        // counts as 150.
        const auto glyphs = [&] {
            const double width = std::min(title->property("contentWidth").toDouble(), title->width());
            return title->mapRectToScene(QRectF(0, 0, width, title->property("contentHeight").toDouble()));
        };
        // Gives the tile time to come to rest after taking the focus; measured earlier, the boxes
        // could be those of a movement in progress.
        view->settle(400);
        // The ring's box is grown by half a pixel on each side, so that fractional positions don't
        // fail a poster that exactly fills it.
        EXPECT_TRUE(sceneOf(ring).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneOf(poster)))
            << "poster " << sceneOf(poster).width() << " wide in a ring " << sceneOf(ring).width() << " wide";
        EXPECT_GE(glyphs().top(), sceneOf(ring).bottom())
            << "title at " << glyphs().top() << " over the ring ending at " << sceneOf(ring).bottom();
    }
    screenshot(QStringLiteral("app_top_bar_wide_focused_result"));
    // The way up from s1 leads to f1, not back to f2 from which Down arrived. The second Up then
    // leaves the results for the field, with the query untouched.
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "searchResult_f1");
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "searchField");
    EXPECT_EQ(fieldText(), "ma");

    // Deleting back to one character removes the results.
    view->key(Qt::Key_Backspace);
    EXPECT_FALSE(layerShown());
    typeSlowly(QStringLiteral("a"));
    // The tiles went away with the layer, so the card is waited for again even though its data
    // needs no request.
    WAIT_UNTIL(view->find(QStringLiteral("searchResult_f1")));
    EXPECT_EQ(searchQueries().size(), 1); // "ma" again: the kept list, no new request

    // Down moves from the field to the first film and Return opens it. Opening also empties the
    // field and closes the layer, which the checks below confirm.
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Return);
    EXPECT_EQ(router->location(), "/item/f1");
    EXPECT_EQ(router->depth(), 3); // over the page
    EXPECT_EQ(fieldText(), "");
    EXPECT_FALSE(layerShown());
    EXPECT_NE(view->focusedName(), "searchField");
}

TEST_F(AppTopBarView, HomeClearsTheSearchAndNothingFoundOrAFailureIsSaid)
{
    // One handler serves the whole test and picks its answer from the query: "zz" gets an empty
    // list, "xx" an error 500, and everything else the three titles.
    server.on("GET", "/api/library", [](const test::RecordedRequest& request) {
        if (request.query.find("q=zz") != std::string::npos)
            return Reply::json(200, R"({"items":[]})");
        if (request.query.find("q=xx") != std::string::npos)
            return Reply::json(500, R"({"error":"boom"})");
        return Reply::json(200, kMaJson);
    });
    open();
    view->click(field());
    view->typeText(QStringLiteral("zz"));
    WAIT_UNTIL(view->visibleTexts().contains("Aucun résultat pour \"zz\"."));
    // Setting the property swaps the whole text at once. Typed keys would add to "zz" and search
    // for "zzx" on the way.
    field()->setProperty("text", QStringLiteral("xx"));
    WAIT_UNTIL(view->find(QStringLiteral("searchErrorText"))->isVisible());
    const QString failure = view->find(QStringLiteral("searchErrorText"))->property("text").toString();
    EXPECT_FALSE(failure.isEmpty());
    // A failed search must not read as an empty one: the error text has to be there and must not
    // be the "no result" sentence.
    EXPECT_FALSE(failure.contains("Aucun résultat"));

    field()->setProperty("text", QStringLiteral("ma"));
    WAIT_UNTIL(view->find(QStringLiteral("searchResult_f1")));
    view->click(view->find(QStringLiteral("homeButton")));
    EXPECT_EQ(router->location(), "/");
    // Home doesn't stack a page on top: the depth falls from 2 to 1, so the favorites page is gone
    // too.
    EXPECT_EQ(router->depth(), 1);
    EXPECT_EQ(fieldText(), "");
    EXPECT_FALSE(layerShown());
}

TEST_F(AppTopBarView, AResizeKeepsTheQueryAndTheNarrowFieldOpens)
{
    server.on("GET", "/api/library", Reply::json(200, kMaJson));
    open();
    screenshot(QStringLiteral("app_top_bar_wide_idle"));
    view->click(field());
    view->typeText(QStringLiteral("ma"));
    WAIT_UNTIL(view->find(QStringLiteral("searchResult_f1")));

    // The window and the root item are resized one after the other, and the wait below lets the
    // narrow layout take over before anything is checked.
    view->window()->resize(900, 560);
    view->root()->setSize({900, 560});
    WAIT_UNTIL(view->find(QStringLiteral("closeSearchButton"))->isVisible());
    EXPECT_EQ(fieldText(), "ma");
    EXPECT_TRUE(layerShown());
    EXPECT_FALSE(view->find(QStringLiteral("barTitle"))->isVisible());
    WAIT_UNTIL(view->visibleTexts().contains("Films (2)"));
    // Two columns.
    QQuickItem* first = view->find(QStringLiteral("searchResult_f1"));
    QQuickItem* second = view->find(QStringLiteral("searchResult_f2"));
    // Equal heights in the scene mean that both films share a row.
    EXPECT_EQ(first->mapToScene({0, 0}).y(), second->mapToScene({0, 0}).y());
    // Each tile gets half of what is left of the 900-pixel width: (900 - 32 - 14) / 2 = 427.
    EXPECT_DOUBLE_EQ(first->width(), (900 - 32 - 14) / 2.0);
    screenshot(QStringLiteral("app_top_bar_narrow_results"));

    // The clear icon empties the field and keeps it open; the back arrow
    // brings the title bar back.
    view->click(view->find(QStringLiteral("clearSearch")));
    EXPECT_EQ(fieldText(), "");
    EXPECT_FALSE(layerShown());
    EXPECT_TRUE(field()->isVisible());
    view->click(view->find(QStringLiteral("closeSearchButton")));
    EXPECT_FALSE(field()->isVisible());
    EXPECT_TRUE(view->find(QStringLiteral("barTitle"))->isVisible());
    EXPECT_TRUE(view->find(QStringLiteral("searchButton"))->isVisible());
    EXPECT_FALSE(view->find(QStringLiteral("homeButton"))->isVisible()); // "Retour" stands in its place
    screenshot(QStringLiteral("app_top_bar_narrow_idle"));

    // One click on the icon both brings the field back and gives it the focus. The focus may come
    // a little later, hence the wait.
    view->click(view->find(QStringLiteral("searchButton")));
    WAIT_UNTIL(view->focusedName() == "searchField");
}

TEST_F(AppTopBarView, ASlowEarlierSearchDoesNotReplaceTheNewerOne)
{
    // The query "mat" is answered at once, the shorter "ma" only after 800 ms and with a film of
    // its own. The answers thus arrive in the reverse order of the requests. "q=ma" doesn't
    // contain "q=mat", so the two can't be mixed up.
    server.on("GET", "/api/library", [](const test::RecordedRequest& request) {
        if (request.query.find("q=mat") != std::string::npos)
            return Reply::json(
                200, R"({"items":[{"id":"f1","type":"MOVIE","matchStatus":"MATCHED","title":"Matrix"}]})");
        return Reply::json(200,
            R"({"items":[{"id":"old","type":"MOVIE","matchStatus":"MATCHED","title":"Ancien résultat"}]})")
            .after(std::chrono::milliseconds(800));
    });
    open();
    view->click(field());
    view->typeText(QStringLiteral("ma"));
    view->typeText(QStringLiteral("t"));
    // Both answers hold one film, so this heading fits either of them; the id waited for next
    // tells which one is on show.
    WAIT_UNTIL(view->visibleTexts().contains("Films (1)"));
    // The count can show a frame before its result's card is made.
    WAIT_UNTIL(view->find(QStringLiteral("searchResult_f1")));
    // Long enough for the first answer to arrive.
    WAIT_UNTIL(searchQueries().size() == 2);
    // Counted from when both requests have been recorded, 1200 ms leaves the 800 ms answer about
    // 400 ms to arrive and be handled. Without this wait the checks below would pass simply
    // because it was still on its way.
    QTest::qWait(1200);
    EXPECT_FALSE(view->find(QStringLiteral("searchResult_old")));
    EXPECT_FALSE(view->visibleTexts().contains("Ancien résultat"));
    EXPECT_TRUE(view->find(QStringLiteral("searchResult_f1")));
}

// The periodic refresh of the lists reaches the results while they show: a
// title added shows, a title removed goes, the focused tile keeps the focus;
// and the title says what covers the page.
TEST_F(AppTopBarView, TheResultsFollowARefreshInPlaceAndTheTitleNamesTheSearch)
{
    // Set by the test and read in the server's handler; being atomic, it can be shared even if the
    // two run on different threads.
    std::atomic<int> round{0};
    server.on("GET", "/api/library", [&round](const test::RecordedRequest&) {
        if (round == 0)
            return Reply::json(200, kMaJson);
        // The second list drops f1, adds f3 and keeps f2 and s1. There are still two films, so the
        // heading alone can't show that the refresh came through.
        return Reply::json(200, R"({"items":[
            {"id":"f2","type":"MOVIE","matchStatus":"MATCHED","title":"Mamma Mia!"},
            {"id":"f3","type":"MOVIE","matchStatus":"MATCHED","title":"Matilda"},
            {"id":"s1","type":"SERIES","matchStatus":"MATCHED","title":"Mad Men"}]})");
    });
    open();
    QQuickItem* title = view->find(QStringLiteral("barTitle"));
    // Read before the search starts, for the last check to compare with.
    const QString pageTitle = title->property("text").toString();
    view->click(field());
    view->typeText(QStringLiteral("ma"));
    WAIT_UNTIL(view->find(QStringLiteral("searchResult_f2")));
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Résultats pour \"ma\""));
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "searchResult_f2");
    // The item itself is kept, not just its name: a tile rebuilt under the same name would pass a
    // comparison of names but not one of pointers.
    QQuickItem* focused = view->focused();

    // Has to change before the invalidation, or the refresh could still be answered with the first
    // list.
    round = 1;
    // Makes the provider load again, as a refresh would, without touching the field. This accounts
    // for the second of the two requests counted below.
    container.invalidate(libraryProvider);
    // Waits for the new film to come and the old one to go. Only then do the checks on the heading
    // and the focus describe the refreshed list.
    WAIT_UNTIL(view->find(QStringLiteral("searchResult_f3")));
    WAIT_UNTIL(!view->find(QStringLiteral("searchResult_f1")));
    EXPECT_TRUE(view->visibleTexts().contains("Films (2)"));
    EXPECT_EQ(view->focused(), focused);
    EXPECT_EQ(view->focusedName(), "searchResult_f2");
    EXPECT_EQ(searchQueries().size(), 2);
    screenshot(QStringLiteral("app_top_bar_results_refreshed"));

    // Closed, the page's own title is back.
    view->key(Qt::Key_Escape);
    EXPECT_FALSE(layerShown());
    EXPECT_EQ(title->property("text").toString(), pageTitle);
}

} // namespace
