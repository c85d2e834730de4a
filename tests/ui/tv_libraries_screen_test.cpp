// The libraries page in a real window against the scripted catalog server:
// the grid, a refresh that keeps the focused tile, the failed and empty texts,
// opening a library, and the way down from the back button.
#include "fake_clock.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "run_task.h"
#include "screens/home/tv_libraries_screen.h"
#include "scripted_server.h"
#include "signed_in_view.h"
#include "shell/app_session.h"
#include "shell/router.h"
#include "shell/router_args.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "wait_until.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Builds a reply that always holds four libraries; moviesCount is the item count of the first one,
// not the number of libraries. The others have 1, 0 and 2 items, which covers singular and plural
// labels, and one id contains a slash to exercise route encoding.
std::string librariesJson(int moviesCount, const QString& cover = {})
{
    // The field brings its own trailing comma, so the JSON stays valid both with a cover and when
    // the key is left out.
    const std::string coverField = cover.isEmpty() ? "" : R"("coverUrl":")" + cover.toStdString() + R"(",)";
    return R"({"libraries":[)"
           R"({"id":"films","name":"Films",)" +
        coverField + R"("itemCount":)" + std::to_string(moviesCount) +
        R"(,"movieCount":0,"seriesCount":0},)"
        R"({"id":"series","name":"Séries","itemCount":1,"movieCount":0,"seriesCount":1},)"
        R"({"id":"docs/2","name":"Documentaires","itemCount":0,"movieCount":0,"seriesCount":0},)"
        R"({"id":"kids","name":"Jeunesse et animation pour toute la famille","itemCount":2,"movieCount":2,"seriesCount":0}]})";
}

// Signs in and puts the libraries route on the router before the page is loaded. The page is
// loaded straight from its QML file, not by the router, so it stays on screen when a test changes
// the location. Tests script the server's reply first and then call open(), because the page asks
// for its libraries once it is up.
class TvLibrariesScreen : public test::SignedInView {
protected:
    TvLibrariesScreen()
    {
        signIn();
        router->push(QStringLiteral("/tv/libraries"));
    }

    void open(QSize size = {1280, 720})
    {
        view = std::make_unique<test::QmlView>(
            QStringLiteral("screens/home/TvLibrariesScreen.qml"), QVariantMap{}, size);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
    }
    QQuickItem* focused() { return view->window()->activeFocusItem(); }
    // Walks up from the focused item to the nearest one with an object name, so focus on an
    // unnamed inner item still reports its tile or button. Gives an empty string when nothing has
    // the focus or no ancestor is named.
    QString focusedName()
    {
        for (QQuickItem* item = focused(); item; item = item->parentItem()) {
            if (!item->objectName().isEmpty())
                return item->objectName();
        }
        return {};
    }
    // The grid fills only after the reply arrives, so tests wait on the last index, tile(3),
    // before touching the others.
    QQuickItem* tile(int index) { return view->find(QStringLiteral("libraryTile%1").arg(index)); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view->window(), k, modifiers);
    }
    // The text shown by the named item inside a tile.
    static QQuickItem* itemIn(QQuickItem* tile, const QString& name)
    {
        for (QQuickItem* item : test::allItems(tile)) {
            if (item->objectName() == name)
                return item;
        }
        return nullptr;
    }
    // A missing item reads as empty text, so a comparison fails with a message instead of
    // dereferencing null.
    static QString textIn(QQuickItem* tile, const QString& name)
    {
        QQuickItem* item = itemIn(tile, name);
        return item ? item->property("text").toString() : QString();
    }
    void screenshot(const QString& name)
    {
        QTest::qWait(300); // animations settle
        view->screenshot(name);
    }
};

TEST_F(TvLibrariesScreen, ShowsTheGridAndKeepsTheFocusedTileThroughARefresh)
{
    // The cover is encoded in memory and served by the scripted server, so the tile loads it by
    // URL like a real one.
    QImage cover(64, 36, QImage::Format_RGB32);
    cover.fill(QColor(200, 60, 40));
    QByteArray png;
    QBuffer buffer(&png);
    cover.save(&buffer, "PNG");
    server.on("GET", "/covers/films.png", Reply::bytes(200, png.toStdString(), "image/png"));
    server.on(
        "GET", "/api/libraries", Reply::json(200, librariesJson(12, server.baseUrl() + "/covers/films.png")));
    open();
    WAIT_UNTIL(tile(3));
    // A cover dimmed to 32 %; without one, the grey diagonal gradient.
    QQuickItem* coverImage = itemIn(tile(0), "libraryCover");
    WAIT_EQ(coverImage->property("status").toInt(), 1); // Image.Ready
    EXPECT_TRUE(coverImage->isVisible());
    EXPECT_DOUBLE_EQ(coverImage->opacity(), 0.32);
    EXPECT_FALSE(itemIn(tile(0), "libraryGradient")->isVisible());
    EXPECT_FALSE(itemIn(tile(1), "libraryCover")->isVisible());
    EXPECT_TRUE(itemIn(tile(1), "libraryGradient")->isVisible());
    EXPECT_EQ(textIn(tile(0), "libraryName"), "Films");
    // Wide: four columns sharing the width, 168 high.
    EXPECT_EQ(tile(0)->height(), 168.0);
    EXPECT_EQ(tile(3)->mapToScene({0, 0}).y(), tile(0)->mapToScene({0, 0}).y());
    // 12 takes the plural, while 1 and 0 both take the singular, as French does.
    EXPECT_EQ(textIn(tile(0), "libraryCount"), "12 contenus");
    EXPECT_EQ(textIn(tile(1), "libraryCount"), "1 contenu");
    EXPECT_EQ(textIn(tile(2), "libraryCount"), "0 contenu");
    // Cover requests are in the list too, so only the libraries path is checked for the profile.
    for (const auto& request : server.requests()) {
        if (request.path == "/api/libraries") {
            EXPECT_EQ(request.query, "profileId=p1");
        }
    }

    // The first library holds the first focus (Enter opens it, where on the
    // back button it would leave the page); Up reaches the back button.
    WAIT_EQ(focusedName(), "libraryTile0");
    key(Qt::Key_Up);
    EXPECT_EQ(focusedName(), "backButton");
    key(Qt::Key_Down);
    EXPECT_EQ(focusedName(), "libraryTile0");
    WAIT_EQ(tile(0)->scale(), 1.045); // grows over 130 ms
    key(Qt::Key_Right);
    EXPECT_EQ(focusedName(), "libraryTile1");
    // Kept to compare after the refresh: the same pointer shows that the tile was updated in
    // place, not rebuilt, which is what lets it hold the focus.
    QQuickItem* focusedTile = tile(1);
    screenshot(QStringLiteral("tv_libraries_wide"));

    // The periodic refresh: one count changes, the focus stays where it was.
    server.on(
        "GET", "/api/libraries", Reply::json(200, librariesJson(13, server.baseUrl() + "/covers/films.png")));
    // The new reply is registered before this, since invalidating the provider is what leads to
    // the second request. The count going from 12 to 13 shows that the fresh data has arrived.
    container.invalidate(librarySummariesProvider);
    WAIT_EQ(textIn(tile(0), "libraryCount"), "13 contenus");
    EXPECT_EQ(tile(1), focusedTile);
    EXPECT_EQ(focusedName(), "libraryTile1");

    // Up from the first row goes back to the back button.
    key(Qt::Key_Up);
    EXPECT_EQ(focusedName(), "backButton");
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

TEST_F(TvLibrariesScreen, EnterOpensTheLibraryWithItsNameAndBackReturns)
{
    server.on("GET", "/api/libraries", Reply::json(200, librariesJson(12)));
    open();
    WAIT_UNTIL(tile(3));
    // All four tiles share one row at this width, so after Down two steps right reach index 2, the
    // library whose id is "docs/2".
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    ASSERT_EQ(focusedName(), "libraryTile2");
    key(Qt::Key_Space); // not an opening key
    EXPECT_EQ(router->location(), "/tv/libraries");

    // The numpad Enter key carries the keypad modifier, and it must open a tile as well.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    // The slash in the id is escaped to %2F so that it stays within one path segment; the route
    // parameter below gives it back decoded.
    ASSERT_EQ(router->location(), "/library/docs%2F2");
    // The page is read in full before the pop below takes it off the router.
    const RoutePage& page = router->pages().last();
    EXPECT_EQ(page.params.value("libraryId"), "docs/2"); // the id, unchanged
    const auto args = page.extra.value<LibraryRouteArgs>();
    EXPECT_EQ(args.name, "Documentaires");
    EXPECT_EQ(args.type, std::nullopt);
    // The name must also survive the conversion to a variant map, the form in which QML can read
    // it.
    EXPECT_EQ(page.toVariant().value("args").toMap().value("name"), "Documentaires");

    ASSERT_TRUE(router->pop());
    ASSERT_EQ(router->location(), "/tv/libraries");
    QQuickItem* back = view->find(QStringLiteral("backButton"));
    ASSERT_TRUE(back);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, test::QmlView::centreOf(back));
    EXPECT_EQ(router->location(), "/"); // the home screen below
}

TEST_F(TvLibrariesScreen, AFailedRequestShowsTheFailedText)
{
    server.on("GET", "/api/libraries", Reply::json(500, R"({"error":"boom"})"));
    open();
    WAIT_UNTIL(view->visibleTexts().contains("Impossible de charger les médiathèques."));
    EXPECT_FALSE(view->find(QStringLiteral("librariesGrid"))->isVisible());
    // With no tile to take it, the focus rests on the back button, so the page can still be left
    // by keyboard.
    EXPECT_EQ(focusedName(), "backButton");
}

TEST_F(TvLibrariesScreen, AnEmptyListShowsTheEmptyTextInACompactBody)
{
    server.on("GET", "/api/libraries", Reply::json(200, R"({"libraries":[]})"));
    // A smaller window than the default, to get the compact layout once the grid appears.
    open({1000, 560});
    WAIT_UNTIL(view->visibleTexts().contains("Aucune médiathèque disponible."));
    EXPECT_FALSE(view->find(QStringLiteral("librariesGrid"))->isVisible());

    // The same open page goes from the empty text to the grid. The 3 is the first library's item
    // count; four tiles still come.
    server.on("GET", "/api/libraries", Reply::json(200, librariesJson(3)));
    container.invalidate(librarySummariesProvider);
    WAIT_UNTIL(tile(3));
    EXPECT_TRUE(view->find(QStringLiteral("librariesGrid"))->isVisible());
    WAIT_EQ(tile(0)->height(), 112.0); // the body is under 520 high
    // Four tiles over three columns: indexes 0 to 2 share the first row and index 3 wraps below
    // it.
    EXPECT_EQ(tile(2)->mapToScene({0, 0}).y(), tile(0)->mapToScene({0, 0}).y()); // three columns
    EXPECT_GT(tile(3)->mapToScene({0, 0}).y(), tile(0)->mapToScene({0, 0}).y());
    screenshot(QStringLiteral("tv_libraries_compact"));
}

} // namespace
