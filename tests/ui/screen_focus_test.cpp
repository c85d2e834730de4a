// The focus on real pages, driven by keyboard as a person does: a removal
// made with Enter leaves the focus on the nearest card or button (and a
// refused one brings it back), the live-TV page opens on "En direct", and
// the focused cast card's ring is drawn whole.
#include "signed_in_view.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 8000);
}

const char* kFavorites = R"({"items":[
  {"kind":"ITEM","id":"m1","type":"MOVIE","title":"Heat"},
  {"kind":"ITEM","id":"m2","type":"MOVIE","title":"Ronin"},
  {"kind":"ITEM","id":"m3","type":"MOVIE","title":"Collateral"}
]})";

const std::string kFilm =
    R"({"id":"m1","type":"MOVIE","title":"Le Grand Voyage","originalTitle":"Le Grand Voyage","matchStatus":"MATCHED","year":2021,
"contentRating":"12+","overview":"Deux amis traversent l'Europe en train.","streamUrl":"/stream/m1",
"runtimeMinutes":105,"genres":["Drame","Aventure"],"tagline":"Un aller simple","voteAverage":7.44,
"cast":[{"name":"Ana Ruiz","character":"Léa"},{"name":"Marc Dupont"},{"name":"Iris Vega"}],
"suggestions":[{"id":"m2","title":"Autre film","year":2019}],
"isFavorite":false,"isLocked":false})";

class ScreenFocus : public test::SignedInView {
protected:
    ScreenFocus() { signIn(); }
    QString focusedName() const { return view->focusedName(); }
    bool markShown() const
    {
        QQuickItem* item = view->focused();
        for (const char* name : {"focusMark", "focused"}) {
            const QVariant v = item ? item->property(name) : QVariant();
            if (v.isValid())
                return v.toBool();
        }
        return false;
    }
};

TEST_F(ScreenFocus, AFavoriteRemovedWithTheKeyboardHandsTheFocusOnAndARefusalBringsItBack)
{
    server.on("GET", "/api/profiles/p1/favorites", Reply::json(200, kFavorites));
    server.on("DELETE", "/api/profiles/p1/favorites",
        Reply::json(500, R"({"error":"non"})").after(std::chrono::milliseconds(400)));
    router->push(QStringLiteral("/favorites"));
    open(QStringLiteral("screens/catalog/FavoritesScreen.qml"));
    // The page opens on its first card.
    ASSERT_TRUE(waitFor([&] { return focusedName() == "favoriteFilm0"; })) << focusedName().toStdString();
    view->key(Qt::Key_Right);
    ASSERT_EQ(focusedName(), "favoriteFilm1");
    // The card's remove button lies above it.
    view->key(Qt::Key_Up);
    ASSERT_EQ(focusedName(), "favoriteFilm1Remove");
    view->key(Qt::Key_Return);
    // Ronin goes: the next card (now second) holds the focus and the gold mark.
    ASSERT_TRUE(waitFor([&] { return !view->visibleTexts().contains("Ronin"); }));
    ASSERT_TRUE(waitFor([&] {
        return view->focused() && view->focused()->property("titleText").toString() == "Collateral";
    })) << focusedName().toStdString();
    EXPECT_TRUE(markShown());
    view->screenshot("favorites_after_keyboard_removal");
    // Refused: Ronin is back, and so is the focus.
    ASSERT_TRUE(waitFor([&] { return view->visibleTexts().contains("Ronin"); }));
    EXPECT_TRUE(waitFor([&] {
        return view->focused() && view->focused()->property("titleText").toString() == "Ronin";
    })) << focusedName().toStdString();
    EXPECT_TRUE(markShown());
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focused()->property("titleText").toString(), "Collateral");
}

class ItemPageFocus : public ScreenFocus {
protected:
    ItemPageFocus()
    {
        router->push(QStringLiteral("/item/m1"));
        server.on("GET", "/api/library/m1", Reply::json(200, kFilm));
        server.on("GET", "/api/library/m1/trailer",
            Reply::json(200, R"({"url":"https://www.youtube.com/watch?v=abcdefghijk"})"));
        server.on("GET", "/api/profiles/p1/continue-watching",
            Reply::json(200,
                R"({"items":[{"id":"m1","type":"MOVIE","title":"Le Grand Voyage","positionSeconds":600}]})"));
        server.on("DELETE", "/api/profiles/p1/progress", Reply::empty(204));
    }
    void openPage(QSize size = {1280, 720})
    {
        open(QStringLiteral("screens/catalog/ItemDetailScreen.qml"),
            QVariantMap{{QStringLiteral("itemId"), QStringLiteral("m1")}}, size);
    }
};

TEST_F(ItemPageFocus, RemovingFromContinueWatchingWithEnterLeavesTheFocusOnTheNextButton)
{
    openPage();
    ASSERT_TRUE(waitFor([&] { return shown("removeContinueButton") && shown("trailerButton"); }));
    ASSERT_TRUE(waitFor([&] { return focusedName() == "playButton"; })) << focusedName().toStdString();
    QQuickItem* remove = view->find("removeContinueButton");
    QQuickItem* play = view->find("playButton");
    ASSERT_TRUE(waitFor([&] {
        return !remove->mapRectToScene(remove->boundingRect())
                    .intersects(play->mapRectToScene(play->boundingRect()));
    }));
    server.on("GET", "/api/profiles/p1/continue-watching", Reply::json(200, R"({"items":[]})"));
    view->key(Qt::Key_Right);
    ASSERT_EQ(focusedName(), "removeContinueButton");
    view->key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !shown("removeContinueButton"); }));
    EXPECT_TRUE(waitFor([&] { return focusedName() == "trailerButton"; })) << focusedName().toStdString();
    EXPECT_TRUE(markShown());
    view->screenshot("item_after_continue_removal");
    // The next arrow goes on from there, not to the top of the page.
    view->key(Qt::Key_Left);
    EXPECT_EQ(focusedName(), "playButton");
}

TEST_F(ItemPageFocus, TheFocusedCastCardsRingIsDrawnWhole)
{
    // The cast is the page's last row: the page scrolls it to the window's bottom edge.
    std::string film = kFilm;
    const auto at = film.find(R"("suggestions")");
    film.erase(at, film.find("],", at) + 2 - at);
    server.on("GET", "/api/library/m1", Reply::json(200, film));
    openPage({1280, 540});
    ASSERT_TRUE(waitFor([&] { return view->find("castCard1") != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return focusedName() == "playButton"; })) << focusedName().toStdString();
    for (int i = 0; i < 12 && !focusedName().startsWith("castCard"); ++i)
        view->key(Qt::Key_Down);
    ASSERT_TRUE(focusedName().startsWith("castCard")) << focusedName().toStdString();
    view->key(Qt::Key_Right);
    QQuickItem* card = view->focused();
    QTest::qWait(500); // the scroll and the focus scale settle
    // The ring with its outer glow (13 px) and the scale: inside every clip above it and the window.
    const double grow = card->height() * (1.035 - 1) / 2 + 13;
    const QRectF ring =
        card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).adjusted(-grow, -grow, grow, grow);
    const QRectF window(QPointF(0, 0), QSizeF(view->window()->size()));
    EXPECT_TRUE(window.contains(ring)) << ring.bottom() << " " << window.bottom();
    for (QQuickItem* p = card->parentItem(); p; p = p->parentItem()) {
        if (!p->clip())
            continue;
        const QRectF clip = p->mapRectToScene(QRectF(0, 0, p->width(), p->height()));
        EXPECT_TRUE(clip.contains(ring)) << p->objectName().toStdString() << " clip " << clip.top() << ".."
                                         << clip.bottom() << " ring " << ring.top() << ".." << ring.bottom();
    }
    view->screenshot("item_cast_focused");
}

class LiveTvFocus : public ScreenFocus {
protected:
    LiveTvFocus()
    {
        server.on("GET", "/api/tv/guide",
            Reply::json(200,
                R"({"channels":[{"name":"Velmora Info","category":"Actualités","sourceType":"HLS",)"
                R"("sourceUrl":"https://live.example.fr/info/index.m3u8","programs":[]}]})"));
        router->push(QStringLiteral("/live-tv"));
    }
};

TEST_F(LiveTvFocus, ThePageOpensOnEnDirectAndRightReachesProgrammeTv)
{
    open(QStringLiteral("screens/livetv/LiveTvScreen.qml"));
    ASSERT_TRUE(waitFor([&] { return focusedName() == "liveViewTile"; })) << focusedName().toStdString();
    ASSERT_TRUE(waitFor([&] { return view->find("channelTile0") != nullptr; }));
    QTest::qWait(300);
    view->screenshot("live_tv_opened");
    // The focused tile keeps its own fill (the glow behind it does not show
    // through), and the pointer over the other tile draws no second ring.
    const auto ringOf = [&](const char* tile) -> QQuickItem* {
        for (QQuickItem* item : test::allItems(view->find(tile)))
            if (item->objectName() == "tileRing")
                return item;
        return nullptr;
    };
    for (QQuickItem* item : test::allItems(view->find("liveViewTile"))) {
        if (item->inherits("QQuickRectangle") && item->objectName().isEmpty() && item->width() >= 200) {
            EXPECT_EQ(item->property("color").value<QColor>().alpha(), 255) << "a see-through fill";
            break;
        }
    }
    view->hover(view->find("guideViewTile"));
    QQuickItem* guideRing = ringOf("guideViewTile");
    ASSERT_TRUE(guideRing);
    EXPECT_FALSE(guideRing->isVisible() &&
        guideRing->property("border").value<QObject*>()->property("width").toDouble() > 2)
        << "a ring on the hovered tile";
    view->screenshot("live_tv_focused_and_hovered");
    view->hoverAway();
    view->key(Qt::Key_Right);
    EXPECT_EQ(focusedName(), "guideViewTile");
    view->key(Qt::Key_Left);
    EXPECT_EQ(focusedName(), "liveViewTile");
}

} // namespace
