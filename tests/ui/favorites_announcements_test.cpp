// The favorites and announcements pages in a real window against the
// scripted catalog server, driven with the keyboard and the mouse.
#include "shell/router_args.h"
#include "signed_in_view.h"
#include "state/announcements.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "widgets/focus/focus_mark.h"
#include "widgets/focus/focus_region.h"
#include "x_pointer.h"

#include <QImage>
#include <QQuickItem>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// The server's answer: the list at `items`.
const char* favoritesJson = R"({"items":[
  {"kind":"ITEM","id":"m1","type":"MOVIE","title":"Heat"},
  {"kind":"ITEM","id":"m2","type":"MOVIE","title":"Ronin"},
  {"kind":"EPISODE","id":"e1","mediaItemId":"s1","seriesTitle":"Dark","seasonNumber":1,
   "episodeNumber":2,"episodeName":"Mensonges","streamUrl":"/stream/e1"}
]})";

class CatalogPages : public test::SignedInView {
protected:
    CatalogPages() { signIn(); }

    void open(const QString& path) { SignedInView::open(path); }
    // Moves the focus with Right until the named stop holds it.
    bool focusByRight(const QString& name, int tries = 12)
    {
        for (int i = 0; i < tries && view->focusedName() != name; ++i)
            view->key(Qt::Key_Right);
        return view->focusedName() == name;
    }
    std::size_t countOf(const std::string& method, const std::string& path)
    {
        return std::size_t(count(method, path));
    }
};

TEST_F(CatalogPages, AFavoriteCardOpensWithEnterAndARefusedRemovalComesBack)
{
    server.on("GET", "/api/profiles/p1/favorites", Reply::json(200, favoritesJson));
    // Refused a moment later, so that the card is seen gone before it comes back.
    server.on("DELETE", "/api/profiles/p1/favorites",
        Reply::json(500, R"({"error":"non"})").after(std::chrono::milliseconds(300)));
    router->push(QStringLiteral("/favorites"));
    open(QStringLiteral("screens/catalog/FavoritesScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("favoriteFilm1") != nullptr; }));
    const QStringList texts = view->visibleTexts();
    for (const char* text : {"Mes favoris", "Films", "Épisodes", "Heat", "Dark", "1 épisode favori"})
        EXPECT_TRUE(texts.contains(text)) << text;
    view->screenshot(QStringLiteral("favorites"));

    view->root()->forceActiveFocus();
    // The page gives its first card the focus by itself, before any key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "favoriteFilm0"; }));
    view->key(Qt::Key_Return);
    EXPECT_EQ(router->location(), "/item/m1");
    router->pop();

    // The remove button is a stop of its own; the card goes at once, then
    // comes back in its place with the snack bar.
    view->click(view->find("favoriteFilm0Remove"));
    EXPECT_FALSE(view->visibleTexts().contains("Heat"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->visibleTexts().contains("Heat"); }));
    EXPECT_EQ(countOf("DELETE", "/api/profiles/p1/favorites"), 1u);
    EXPECT_EQ(view->find("favoriteFilm0")->property("titleText").toString(), "Heat");

    // The series card opens its episodes; Enter plays the episode.
    view->click(view->find("favoriteGroup0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("favoriteEpisode0") != nullptr; }));
    EXPECT_TRUE(view->visibleTexts().contains("S01E02"));
    view->screenshot(QStringLiteral("favorite_episodes"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "favoriteEpisode0"; }));
    view->key(Qt::Key_Return);
    EXPECT_EQ(router->location(), "/player");
    const auto request = router->pages().last().extra.value<PlayerRouteArgs>();
    EXPECT_EQ(request.title, "Dark — S01E02 Mensonges");
    EXPECT_EQ(request.episodeId, "e1");
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

// The favourites while the 20-second refresh reloads them: the sideways
// arrows at the ends of a row keep the focus in it (never to another row or
// the top bar), and a row the refresh adds above leaves what the person saw
// in place, no row cut under the top bar.
TEST_F(CatalogPages, TheFavoritesRowsKeepTheFocusedCardInSightAndTheSidewaysArrowsInTheRow)
{
    std::string favorites = R"({"items":[
      {"kind":"ITEM","id":"s1","type":"SERIES","title":"Dark"},
      {"kind":"EPISODE","id":"e1","mediaItemId":"s2","seriesTitle":"Lost","seasonNumber":1,
       "episodeNumber":2,"episodeName":"Deux","streamUrl":"/stream/e1"},
      {"kind":"EPISODE","id":"e2","mediaItemId":"s3","seriesTitle":"Fargo","seasonNumber":1,
       "episodeNumber":1,"episodeName":"Un","streamUrl":"/stream/e2"}
    ]})";
    server.on("GET", "/api/profiles/p1/favorites",
        [&favorites](const test::RecordedRequest&) { return Reply::json(200, favorites); });
    router->push(QStringLiteral("/favorites"));
    open(QStringLiteral("screens/catalog/FavoritesScreen.qml"));
    view->root()->forceActiveFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "favoriteSeries0"; }))
        << view->focusedName().toStdString();
    // The only card of its row: neither arrow leaves it.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
        view->key(key);
        EXPECT_EQ(view->focusedName(), "favoriteSeries0") << "after " << key;
    }
    view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "favoriteGroup0");
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "favoriteGroup1");
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "favoriteGroup1") << "the row's last card keeps the focus";
    // Up reaches the remove button lying over the series' card, down its card.
    view->key(Qt::Key_Up);
    ASSERT_EQ(view->focusedName(), "favoriteSeries0Remove");
    view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "favoriteSeries0");

    QQuickItem* list = view->find("favoritesList");
    const auto sceneOf = [](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const auto inSight = [&](QQuickItem* item) {
        return sceneOf(list).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneOf(item));
    };
    view->settle(300);
    ASSERT_TRUE(inSight(view->find("favoriteSeriesRow")));
    const QRectF before = sceneOf(view->focused());

    // Three films come in above: what the person saw stays where it was,
    // the series' row whole under the top bar.
    favorites.insert(favorites.find('[') + 1,
        R"({"kind":"ITEM","id":"m1","type":"MOVIE","title":"Heat"},)"
        R"({"kind":"ITEM","id":"m2","type":"MOVIE","title":"Ronin"},)"
        R"({"kind":"ITEM","id":"m3","type":"MOVIE","title":"Collateral"},)");
    container.invalidate(favoritesProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("favoriteFilm2") != nullptr; }));
    EXPECT_EQ(view->focusedName(), "favoriteSeries0");
    view->settle(300);
    EXPECT_LE(std::abs(sceneOf(view->focused()).top() - before.top()), 1.0)
        << "the card moved from " << before.top() << " to " << sceneOf(view->focused()).top();
    EXPECT_TRUE(inSight(view->focused()));
    EXPECT_TRUE(inSight(view->find("favoriteSeriesRow")))
        << "the row above cut at " << sceneOf(view->find("favoriteSeriesRow")).top() << ", the list from "
        << sceneOf(list).top();
    view->screenshot(QStringLiteral("favorites_row_added_above"));
}

// Back from the title page of a search result, the page the search covered
// has the focus where the person left its content (the card they were on
// before going to the search field), with its gold mark; the arrows go on
// from there. The way to the field: the mouse, or the keyboard alone.
TEST_F(CatalogPages, BackFromASearchResultsPageTheFocusIsWhereThePageWasLeft)
{
    server.on("GET", "/api/profiles/p1/favorites", Reply::json(200, favoritesJson));
    // The search's titles; home's rows below stay empty.
    server.on("GET", "/api/library", [](const test::RecordedRequest& request) {
        if (request.query.find("q=") == std::string::npos)
            return Reply::json(200, R"({"items":[]})");
        return Reply::json(200, R"({"items":[
        {"id":"m7","type":"MOVIE","matchStatus":"MATCHED","title":"Heathers"},
        {"id":"m8","type":"MOVIE","matchStatus":"MATCHED","title":"Heat 2"},
        {"id":"s7","type":"SERIES","matchStatus":"MATCHED","title":"Hereafter"}]})");
    });
    view = std::make_unique<test::QmlView>(QStringLiteral("widgets/RouterStack.qml"),
        QVariantMap{{"router", QVariant::fromValue(router.get())}});
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    router->push(QStringLiteral("/favorites"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "favoriteFilm0"; }, 10000))
        << view->focusedName().toStdString();
    view->settle(500); // the page's entrance

    // A card or its own button, not the bar's "Favoris".
    const auto onContent = [&] {
        const QString name = view->focusedName();
        return name.startsWith(QStringLiteral("favorite")) && !name.startsWith(QStringLiteral("favorites"));
    };
    for (const bool byMouse : {true, false}) {
        SCOPED_TRACE(byMouse ? "the mouse to the field" : "the keyboard to the field");
        ASSERT_TRUE(focusByRight(QStringLiteral("favoriteFilm1")));
        QQuickItem* left = view->focused();
        if (byMouse) {
            // The favorites page's own field (home below has one too).
            view->click(
                test::findIn(view->find(QStringLiteral("favoritesScreen")), QStringLiteral("searchField")));
        } else {
            // Back along the chain, past the first card, to the bar's field.
            for (int i = 0; i < 20 && view->focusedName() != "searchField"; ++i) {
                if (onContent())
                    left = view->focused();
                view->key(Qt::Key_Tab, Qt::ShiftModifier);
            }
        }
        ASSERT_EQ(view->focusedName(), "searchField");
        view->typeText(QStringLiteral("he"));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view->find(QStringLiteral("searchResult_m8")) != nullptr; }));
        view->key(Qt::Key_Down);
        view->key(Qt::Key_Right);
        ASSERT_EQ(view->focusedName(), "searchResult_m8");
        view->key(Qt::Key_Return);
        ASSERT_EQ(router->location(), "/item/m8");
        view->settle(400); // the page's entrance

        ASSERT_TRUE(router->pop()); // back, however it is asked
        ASSERT_EQ(router->location(), "/favorites");
        view->settle(400);
        EXPECT_EQ(view->focused(), left) << view->focusedName().toStdString();
        EXPECT_TRUE(FocusMark::shownOn(view->focused(), left));
        view->screenshot(byMouse ? QStringLiteral("favorites_back_from_search_mouse")
                                 : QStringLiteral("favorites_back_from_search_keys"));
        view->key(Qt::Key_Right);
        EXPECT_TRUE(onContent()) << view->focusedName().toStdString();
        view->key(Qt::Key_Left);
    }
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

std::string pageJson(bool read, int unread, const char* next = "null")
{
    // Appended piece by piece: GCC 12 warns wrongly on a long chain of string additions.
    std::string json =
        R"({"announcements":[{"id":"a1","title":"Nouveautés de décembre","body":"Trois films ajoutés.",)";
    json += R"("important":true,"read":)";
    json += read ? "true" : "false";
    json += R"(}],"unreadCount":)";
    json += std::to_string(unread);
    json += R"(,"nextOffset":)";
    json += next;
    json += "}";
    return json;
}

TEST_F(CatalogPages, ADoubleClickOnRetourLeavesOnePage)
{
    server.on("GET", "/api/profiles/p1/favorites", Reply::json(200, favoritesJson));
    router->push(QStringLiteral("/tv/libraries"));
    router->push(QStringLiteral("/favorites"));
    open(QStringLiteral("screens/catalog/FavoritesScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("favoriteFilm1") != nullptr; }));
    QQuickItem* back = view->find(QStringLiteral("backButton"));
    ASSERT_TRUE(back && back->isVisible());
    view->settle(300);
    const int depth = router->depth();
    QTest::mouseDClick(
        view->window(), Qt::LeftButton, {}, back->mapToScene(back->boundingRect().center()).toPoint());
    view->settle(300);
    EXPECT_EQ(router->location(), "/tv/libraries");
    EXPECT_EQ(router->depth(), depth - 1);
}

// A double click on a card's ×, the pointer still: one film removed; the
// card that slid under the pointer stays.
TEST_F(CatalogPages, ADoubleClickOnACardsRemoveButtonRemovesThatFilmAlone)
{
    if (!test::xPointerAvailable())
        GTEST_SKIP() << "needs the X display's pointer (xdotool under Xvfb)";
    server.on("GET", "/api/profiles/p1/favorites",
        Reply::json(200,
            R"({"items":[{"kind":"ITEM","id":"m1","type":"MOVIE","title":"Heat"},)"
            R"({"kind":"ITEM","id":"m2","type":"MOVIE","title":"Ronin"},)"
            R"({"kind":"ITEM","id":"m3","type":"MOVIE","title":"Alien"},)"
            R"({"kind":"ITEM","id":"m4","type":"MOVIE","title":"Dune"}]})"));
    server.on("DELETE", "/api/profiles/p1/favorites", Reply::empty(204));
    router->push(QStringLiteral("/favorites"));
    open(QStringLiteral("screens/catalog/FavoritesScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("favoriteFilm3") != nullptr; }));
    view->window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    view->settle(300);
    QQuickItem* remove = view->find(QStringLiteral("favoriteFilm1Remove"));
    ASSERT_TRUE(remove);
    ASSERT_TRUE(test::xMovePointer(test::screenCentreOf(remove)));
    view->settle(200);
    ASSERT_TRUE(test::xDoubleClick());
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf("DELETE", "/api/profiles/p1/favorites") >= 1; }));
    ASSERT_TRUE(test::xMovePointer(view->window()->screen()->geometry().bottomRight()));
    view->settle(300);
    EXPECT_EQ(countOf("DELETE", "/api/profiles/p1/favorites"), 1u);
    for (const auto& request : server.requests()) {
        if (request.method == "DELETE") {
            EXPECT_NE((request.target + request.body).find("m2"), std::string::npos) << request.target;
        }
    }
}

TEST_F(CatalogPages, TheBellOpensThePageAndReadingMarksTheEntryRead)
{
    server.on("GET", "/api/announcements", [](const test::RecordedRequest& r) {
        if (r.query == "offset=20")
            return Reply::json(200,
                R"({"announcements":[{"id":"a1","title":"Nouveautés de décembre","body":"x"},)"
                R"({"id":"a2","title":"Maintenance","body":"y","read":true}],"unreadCount":1,"nextOffset":null})");
        return Reply::json(200, pageJson(false, 1, "20"));
    });
    server.on("POST", "/api/announcements/a1/read", Reply::empty(204));
    view = test::QmlView::fromSource("import QtQuick\nimport Velmora\n"
                                     "FocusRegion { focus: true\n"
                                     "  AnnouncementsBell { x: 20; y: 20 } }\n",
        {200, 100});
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    ASSERT_NE(view->find("announcementsBell"), nullptr);
    view->click(view->find("announcementsBell"));
    EXPECT_EQ(router->location(), "/announcements");

    open(QStringLiteral("screens/home/AnnouncementsScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("announcement0") != nullptr; }));
    EXPECT_TRUE(view->visibleTexts().contains("1 annonce(s) non lue(s)"));
    EXPECT_TRUE(view->visibleTexts().contains("Non lue"));

    // The older page: the repeated id once, then the paging button goes.
    view->click(view->find("announcementsMore"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->find("announcement1") != nullptr; }));
    EXPECT_EQ(view->findAll("announcement0").size(), 1);
    EXPECT_EQ(view->find("announcement2"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->find("announcementsMore")->isVisible(); }));
    view->screenshot(QStringLiteral("announcements"));

    // The paging button went: the focus moved by itself onto an announcement,
    // and Enter waits for the person to move there, however long after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "announcement0"; }));
    clock.advance(FocusNavigator::kSettleMs);
    view->key(Qt::Key_Return);
    view->settle(100);
    ASSERT_EQ(view->focusedName(), "announcement0") << "an unmoved Enter opened it";
    view->key(Qt::Key_Tab);
    view->key(Qt::Key_Backtab);
    ASSERT_EQ(view->focusedName(), "announcement0");
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "announcementBody"; }))
        << view->focusedName().toStdString();
    // The body fits: no scroll bar, its text clear of the focus ring, and
    // Down is not consumed and moves on to the buttons.
    EXPECT_FALSE(view->find("announcementScrollBar")->isVisible());
    {
        QQuickItem* text = view->find("announcementBodyText");
        QQuickItem* ring = view->find("announcementBodyRing");
        const QRectF t = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
        const QRectF r = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
        EXPECT_GE(t.left() - r.left(), 12.0);
        EXPECT_GE(t.top() - r.top(), 12.0);
    }
    view->key(Qt::Key_Down);
    EXPECT_NE(view->focusedName(), "announcementBody");
    view->screenshot(QStringLiteral("announcement_detail"));
    server.on("GET", "/api/announcements", Reply::json(200, pageJson(true, 0)));
    ASSERT_TRUE(focusByRight("announcementRead"));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->visibleTexts().contains("Lue"); }));
    EXPECT_EQ(countOf("POST", "/api/announcements/a1/read"), 1u);
    EXPECT_TRUE(view->visibleTexts().contains("0 annonce(s) non lue(s)"));
    EXPECT_EQ(view->find("announcement1"), nullptr); // back to the first page
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

// The first page failing shows one text button in the list's place; Enter on
// it and a click reload. A reload over a shown page keeps it until the answer,
// but a failed one takes its place again.
TEST_F(CatalogPages, AFailedPageShowsTheRetryTextButtonThatReloadsByKeyAndByClick)
{
    const auto failing = Reply::json(500, R"({"error":"boom"})");
    server.on("GET", "/api/announcements", failing);
    router->push(QStringLiteral("/announcements"));
    open(QStringLiteral("screens/home/AnnouncementsScreen.qml"));
    const auto retry = [&] { return view->find("announcementsRetry"); };
    const auto listShown = [&] { return view->find("announcementsList")->isVisible(); };
    const auto failedShown = [&] { return retry()->isVisible() && !listShown(); };
    ASSERT_TRUE(QTest::qWaitFor(failedShown));
    EXPECT_EQ(retry()->property("text").toString(), "Annonces indisponibles. Réessayer");
    // One text button, nothing above it.
    EXPECT_FALSE(shown("announcementsErrorText"));
    EXPECT_FALSE(shown("announcementsLoading"));
    EXPECT_EQ(view->visibleTexts().filter("Réessayer"), QStringList({"Annonces indisponibles. Réessayer"}));
    view->screenshot(QStringLiteral("announcements_failed"));

    // The keyboard: from the page's first stop down to the button, then Enter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->focusedName().isEmpty(); }));
    for (int i = 0; i < 3 && view->focusedName() != "announcementsRetry"; ++i)
        view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "announcementsRetry");
    server.on("GET", "/api/announcements", Reply::json(200, pageJson(false, 1)));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown() && view->find("announcement0"); }));
    EXPECT_FALSE(retry()->isVisible());
    EXPECT_TRUE(view->visibleTexts().contains("Nouveautés de décembre"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "announcement0"; }));

    // A reload keeps the page shown, no spinner over it, until its answer.
    server.on("GET", "/api/announcements",
        Reply::json(200, pageJson(false, 1)).after(std::chrono::milliseconds(300)));
    const std::size_t asked = countOf("GET", "/api/announcements");
    container.invalidate(announcementsProvider);
    ASSERT_TRUE(QTest::qWaitFor([&] { return countOf("GET", "/api/announcements") > asked; }));
    EXPECT_TRUE(listShown());
    EXPECT_FALSE(shown("announcementsLoading"));

    // A later reload fails: the button again, in the list's place.
    server.on("GET", "/api/announcements", failing);
    container.invalidate(announcementsProvider);
    ASSERT_TRUE(QTest::qWaitFor(failedShown));
    EXPECT_FALSE(view->visibleTexts().contains("Nouveautés de décembre"));
    EXPECT_FALSE(view->find("announcementsMore")->isVisible());
    view->screenshot(QStringLiteral("announcements_failed_again"));

    // The mouse.
    server.on("GET", "/api/announcements", Reply::json(200, pageJson(true, 0)));
    view->click(retry());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listShown() && view->visibleTexts().contains("Lue"); }));
    EXPECT_FALSE(retry()->isVisible());
    EXPECT_TRUE(view->visibleTexts().contains("0 annonce(s) non lue(s)"));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

// The gold frame marks where Enter goes: the pointer over another card draws
// no second one, and moves neither the focus nor the list.
TEST_F(CatalogPages, ThePointerOverAnAnnouncementDrawsNoSecondGoldFrame)
{
    server.on("GET", "/api/announcements",
        Reply::json(200,
            R"({"announcements":[{"id":"a1","title":"Nouveautés","body":"x","read":true},)"
            R"({"id":"a2","title":"Maintenance","body":"y","read":true}],"unreadCount":0,"nextOffset":null})"));
    router->push(QStringLiteral("/announcements"));
    open(QStringLiteral("screens/home/AnnouncementsScreen.qml"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "announcement0"; }));
    // The focus moved by the keyboard, as the mark shows it.
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Up);
    ASSERT_EQ(view->focusedName(), "announcement0");
    QQuickItem* hovered = view->find("announcement1");
    ASSERT_TRUE(hovered);
    const double contentY = view->find("announcementsList")->property("contentY").toDouble();
    view->hover(hovered);
    view->settle(200);
    ASSERT_TRUE(hovered->property("hovered").toBool());
    EXPECT_EQ(view->focusedName(), "announcement0");
    EXPECT_DOUBLE_EQ(view->find("announcementsList")->property("contentY").toDouble(), contentY);

    const auto faceOf = [](QQuickItem* card) { return test::findIn(card, "announcementFace"); };
    QQuickItem* focusedFace = faceOf(view->find("announcement0"));
    ASSERT_TRUE(focusedFace && faceOf(hovered));
    const QColor gold = focusedFace->property("border").value<QObject*>()->property("color").value<QColor>();
    EXPECT_EQ(gold.alpha(), 255);
    // In pixels, along each card's top edge, where the frame runs.
    const QImage shot = view->window()->grabWindow();
    const auto goldPixels = [&](QQuickItem* face) {
        return test::pixelsNear(
            shot, face->mapRectToScene(QRectF(8, 0, face->width() - 16, 3)).toRect(), gold);
    };
    EXPECT_GT(goldPixels(focusedFace), int(focusedFace->width()));
    EXPECT_EQ(goldPixels(faceOf(hovered)), 0);
    view->screenshot(QStringLiteral("announcements_focused_and_hovered"));
    view->hoverAway();
}

} // namespace
