// The item page in a real window against the scripted catalog server: the
// wide and narrow headers, the trailer asked once while the window resizes,
// the error view, Enter on "Regarder", and the favorite and report actions.
#include "screens/catalog/item_detail_actions.h"
#include "shell/router_args.h"
#include "signed_in_view.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "theme/app_theme.h"
#include "widgets/focus/focus_region.h"
#include "x_pointer.h"

#include <QImage>
#include <QQuickItem>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace velmora;
using test::Reply;

namespace {

// Film detail body that the tests serve for item m1, with values the assertions depend on:
// voteAverage 7.44 is shown as "7.4", contentRating "12+" as "-12", and the two cast entries reach
// the player. The second saga movie has no localId. Keep "isFavorite":false spelled exactly so,
// without spaces, because one test finds that text and replaces it.
const std::string kFilm =
    R"({"id":"m1","type":"MOVIE","title":"Le Grand Voyage","originalTitle":"Le Grand Voyage","matchStatus":"MATCHED","year":2021,
"contentRating":"12+","overview":"Deux amis traversent l'Europe en train.","streamUrl":"/stream/m1",
"runtimeMinutes":105,"genres":["Drame","Aventure"],"tagline":"Un aller simple","voteAverage":7.44,
"cast":[{"name":"Ana Ruiz","character":"Léa"},{"name":"Marc Dupont"}],
"suggestions":[{"id":"m2","title":"Autre film","year":2019}],
"saga":{"name":"La saga du voyage","movies":[{"title":"Le Grand Voyage","year":2021,"tmdbId":11,"localId":"m1","isCurrent":true},
{"title":"Le Retour","year":2024,"tmdbId":12}]},
"isFavorite":false,"isLocked":false})";

// Qt's event loop runs during the wait, so server replies and QML updates are handled between
// checks. After 8000 ms it gives up and returns false, which is why callers assert on the result.
bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 8000);
}

// The constructor signs in and registers default replies before a window exists. A test then
// registers its own reply for the item and calls open(). A later server.on() for the same method
// and path takes the place of the earlier one, so defaults can be overridden per test. The tests
// of the action states alone never call open().
class ItemDetailScreen : public test::SignedInView {
protected:
    ItemDetailScreen()
    {
        signIn();
        // open() loads the screen straight from its QML file, so the item's route has to be pushed
        // by hand. Tests then read what a key press put on top of it through
        // router->pages().last().
        router->push(QStringLiteral("/item/m1"));
        // An empty list is the default, so the main button reads "Regarder" and no remove button
        // appears unless a test lists m1 here.
        server.on("GET", "/api/profiles/p1/continue-watching", Reply::json(200, R"({"items":[]})"));
        server.on("GET", "/api/library/m1/trailer",
            Reply::json(200, R"({"url":"https://www.youtube.com/watch?v=abcdefghijk"})"));
    }

    // The default width of 1280 lies well above the limit of 600 between the narrow and wide
    // headers, so tests that pass no size get the wide one.
    void open(QSize size = {1280, 720})
    {
        SignedInView::open(QStringLiteral("screens/catalog/ItemDetailScreen.qml"),
            QVariantMap{{QStringLiteral("itemId"), QStringLiteral("m1")}}, size);
    }
    QString focusedName() { return view->focusedName(); }
    void screenshot(const QString& name)
    {
        QTest::qWait(300); // animations settle
        view->screenshot(name);
    }
};

// Opens at exactly 600, the smallest wide width, shrinks to 599, the largest narrow one, and
// counts trailer requests across the whole way.
TEST_F(ItemDetailScreen, WideFromSixHundredAndTheTrailerAskedOnceWhileResizing)
{
    server.on("GET", "/api/library/m1", Reply::json(200, kFilm));
    open({600, 720});
    ASSERT_TRUE(waitFor([&] { return shown("trailerButton"); }));
    for (const auto& request : server.requests()) {
        // Other recorded requests are passed over: only the detail and its trailer are required
        // here to carry the profile.
        if (request.path == "/api/library/m1/trailer" || request.path == "/api/library/m1") {
            EXPECT_EQ(request.query, "profileId=p1");
        }
    }

    // 600 is wide: the overview beside the poster, the poster 160 wide.
    EXPECT_TRUE(shown("wideOverview"));
    EXPECT_FALSE(shown("narrowOverview"));
    EXPECT_EQ(view->find("itemPoster")->width(), 160.0);
    // A positive x puts the text column to the right of the poster. In the narrow header the same
    // item is expected at x 0.
    EXPECT_GT(view->find("itemInfo")->x(), 0.0);
    EXPECT_EQ(view->find("contentRatingLabel")->property("text").toString(), "-12");
    EXPECT_EQ(view->find("voteLabel")->property("text").toString(), "7.4");
    // Tiles are numbered from zero, so this is "Le Retour", the saga movie without a localId: it
    // has to be shown as well.
    EXPECT_TRUE(shown("sagaMovie1"));
    screenshot(QStringLiteral("item_detail_wide"));

    // 599 is narrow: the poster centred above, the overview below the header.
    for (int width = 700; width >= 599; width -= 7) {
        resize(width);
        // Handles events between two widths, so each step can be laid out and a request tied to a
        // redraw would have its chance to go out.
        QTest::qWait(5);
    }
    // The loop steps by 7 from 700 and ends at 602, so it never reaches 599 itself. This call
    // crosses the limit.
    resize(599);
    ASSERT_TRUE(waitFor([&] { return shown("narrowOverview"); }));
    EXPECT_FALSE(shown("wideOverview"));
    EXPECT_EQ(view->find("itemPoster")->width(), 140.0);
    EXPECT_EQ(view->find("itemInfo")->x(), 0.0);
    EXPECT_TRUE(shown("trailerButton"));
    screenshot(QStringLiteral("item_detail_narrow"));
    QTest::qWait(200); // a request per redraw would have gone out by now
    EXPECT_EQ(count("GET", "/api/library/m1/trailer"), 1);

    // A new load of the detail asks again.
    container.invalidate(itemDetailProvider(QStringLiteral("m1")));
    // The count runs from the start of the test and is never cleared here, so 2 means the first
    // request plus one for the reload.
    ASSERT_TRUE(waitFor([&] { return count("GET", "/api/library/m1/trailer") == 2; }));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

// A favourite's button shows a filled gold heart, also while the focus is
// elsewhere (on "Regarder"): read from the window's pixels over the button.
TEST_F(ItemDetailScreen, AFavouritesHeartIsGold)
{
    // Works on a copy, as kFilm is shared by the other tests.
    std::string film = kFilm;
    const std::string notFavourite = R"("isFavorite":false)";
    // If the text were not found, find() would give npos and replace() would throw
    // std::out_of_range, so a reformatted kFilm stops the test here instead of passing unnoticed.
    film.replace(film.find(notFavourite), notFavourite.size(), R"("isFavorite":true)");
    server.on("GET", "/api/library/m1", Reply::json(200, film));
    open();
    ASSERT_TRUE(waitFor([&] { return focusedName() == "playButton"; }));
    QQuickItem* button = view->find(QStringLiteral("favoriteButton"));
    // Waits for the button to take on the favourite state before the pixels are read; a grab taken
    // earlier could show the heart as it was before.
    ASSERT_TRUE(waitFor([&] { return button->property("iconName").toString() == "favorite"; }));
    screenshot(QStringLiteral("item_detail_favourite_heart"));
    const QImage shot = view->window()->grabWindow();
    const QRectF area = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    EXPECT_GT(test::pixelsNear(shot, area.toRect(), QColor::fromRgb(palette::gold), 40), 30)
        << "a gold heart";
}

TEST_F(ItemDetailScreen, EnterOnWatchOpensThePlayerWithTheFilm)
{
    server.on("GET", "/api/library/m1", Reply::json(200, kFilm));
    open();
    ASSERT_TRUE(waitFor([&] { return shown("playButton"); }));
    ASSERT_TRUE(waitFor([&] { return focusedName() == "playButton"; }));
    EXPECT_EQ(view->find("playButton")->property("text").toString(), "Regarder");
    EXPECT_FALSE(shown("removeContinueButton"));

    QTest::keyClick(view->window(), Qt::Key_Return);
    // Asserted before the arguments are read: value<PlayerRouteArgs>() on another page's extra
    // would just give a default-made object and confusing failures below.
    ASSERT_EQ(router->location(), "/player");
    const auto args = router->pages().last().extra.value<PlayerRouteArgs>();
    EXPECT_EQ(args.title, "Le Grand Voyage");
    EXPECT_EQ(args.streamUrl, "/stream/m1");
    EXPECT_EQ(args.mediaItemId, "m1");
    // The cast is optional, so it must be known to be set before it is dereferenced on the next
    // line.
    ASSERT_TRUE(args.cast);
    EXPECT_EQ(args.cast->size(), 2);
    // No start position, since the continue-watching list is empty, and no episode, since this is
    // a film.
    EXPECT_FALSE(args.startPositionSeconds);
    EXPECT_FALSE(args.episodeId);
}

TEST_F(ItemDetailScreen, ResumeAndRemoveFromContinueWatching)
{
    server.on("GET", "/api/library/m1", Reply::json(200, kFilm));
    // Replaces the constructor's empty list, and has to do so before open(). The saved position of
    // 600 seconds turns "Regarder" into "Reprendre la lecture".
    server.on("GET", "/api/profiles/p1/continue-watching",
        Reply::json(200,
            R"({"items":[{"id":"m1","type":"MOVIE","title":"Le Grand Voyage","positionSeconds":600}]})"));
    server.on("DELETE", "/api/profiles/p1/progress", Reply::empty(204));
    open();
    ASSERT_TRUE(waitFor([&] { return shown("removeContinueButton"); }));
    EXPECT_EQ(view->find("playButton")->property("text").toString(), "Reprendre la lecture");

    // Swapped only once the page has shown the resume state, and before the click: a list loaded
    // again after the removal must no longer contain the film, or the button would come back.
    server.on("GET", "/api/profiles/p1/continue-watching", Reply::json(200, R"({"items":[]})"));
    // The action row lays the new button out on its next polish: click it
    // where it is drawn, not where it was made.
    QQuickItem* remove = view->find("removeContinueButton");
    QQuickItem* play = view->find("playButton");
    ASSERT_TRUE(waitFor([&] {
        return !remove->mapRectToScene(remove->boundingRect())
                    .intersects(play->mapRectToScene(play->boundingRect()));
    }));
    view->click(remove);
    ASSERT_TRUE(waitFor([&] { return !shown("removeContinueButton"); }));
    EXPECT_EQ(view->find("playButton")->property("text").toString(), "Regarder");
    for (const auto& request : server.requests()) {
        if (request.method == "DELETE") {
            // The item to remove is named in the query of the DELETE, not in its path.
            EXPECT_EQ(request.query, "mediaItemId=m1");
        }
    }
}

// Walks the error view by keyboard from Back to Home to Retry, then retries against a server that
// has recovered.
TEST_F(ItemDetailScreen, ErrorViewHoldsTheFocusOnBackAndRetries)
{
    server.on("GET", "/api/library/m1", Reply::json(500, R"({"error":"boom"})"));
    open();
    ASSERT_TRUE(waitFor([&] { return shown("errorBackButton"); }));
    ASSERT_TRUE(waitFor([&] { return focusedName() == "errorBackButton"; }));
    EXPECT_FALSE(view->find("itemErrorMessage")->property("text").toString().isEmpty());
    QTest::keyClick(view->window(), Qt::Key_Right);
    EXPECT_EQ(focusedName(), "errorHomeButton");
    QTest::keyClick(view->window(), Qt::Key_Right);
    EXPECT_EQ(focusedName(), "errorRetryButton");
    screenshot(QStringLiteral("item_detail_error"));

    // The good reply must be in place before Enter is pressed, because the retry sends its request
    // from that key press.
    server.on("GET", "/api/library/m1", Reply::json(200, kFilm));
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return shown("playButton"); }));
    EXPECT_FALSE(shown("errorBackButton"));
}

// Serves m1 as a series of two seasons and walks the page by keyboard, from the action row to the
// season tiles, to the cast and back, before opening the second season.
TEST_F(ItemDetailScreen, SeriesShowsSeasonTilesAndOpensTheSeason)
{
    server.on("GET", "/api/library/m1",
        Reply::json(200,
            R"({"id":"m1","type":"SERIES","title":"La Série","originalTitle":"La Série","matchStatus":"MATCHED","seasons":[
{"seasonNumber":1,"episodes":[{"id":"e1","seasonNumber":1,"episodeNumber":1,"streamUrl":"/s/e1"},
{"id":"e2","seasonNumber":1,"episodeNumber":2,"streamUrl":"/s/e2"}]},
{"seasonNumber":2,"episodes":[{"id":"e3","seasonNumber":2,"episodeNumber":1,"streamUrl":"/s/e3"}]}],
"cast":[{"name":"Ana Ruiz"}]})"));
    // An answer without a url means there is no trailer, so the trailer button must stay away.
    server.on("GET", "/api/library/m1/trailer", Reply::json(200, R"({})"));
    open();
    ASSERT_TRUE(waitFor([&] { return shown("seasonTile1"); }));
    EXPECT_FALSE(shown("playButton")); // a series starts from its season page
    EXPECT_FALSE(shown("trailerButton"));
    // Without "Regarder" the page opens on its first action, never on home.
    ASSERT_TRUE(waitFor([&] { return focusedName() == "favoriteButton"; }));
    // Every tile is a stop: the action row, then the seasons.
    for (int i = 0; i < 4 && focusedName() != "seasonTile0"; ++i)
        QTest::keyClick(view->window(), Qt::Key_Down);
    // The loop above stops after four presses at the latest, so a tile that cannot be reached
    // fails here instead of looping forever.
    EXPECT_EQ(focusedName(), "seasonTile0");
    // The focused tile's captions lie on the page's background as the other
    // tile's do: its ring and glow go round the poster alone.
    screenshot(QStringLiteral("item_detail_season_focused"));
    const QImage shot = view->window()->grabWindow();
    const auto besideCaption = [&](const char* name) {
        QQuickItem* tile = view->find(QString::fromLatin1(name));
        // Samples a point 12 in from the tile's right edge and 8 up from its bottom. The scene
        // position is used directly as an image position, which fits as long as the window's
        // device pixel ratio is 1.
        return shot.pixelColor(tile->mapToScene({tile->width() - 12, tile->height() - 8}).toPoint());
    };
    const QColor focusedTile = besideCaption("seasonTile0");
    const QColor otherTile = besideCaption("seasonTile1");
    // Adds up the differences of the three colour channels. A shift of 7 in each gives 21 and
    // passes; 8 in each gives 24 and fails.
    EXPECT_LT(std::abs(focusedTile.red() - otherTile.red()) +
            std::abs(focusedTile.green() - otherTile.green()) +
            std::abs(focusedTile.blue() - otherTile.blue()),
        24)
        << focusedTile.name().toStdString() << " beside the focused caption, "
        << otherTile.name().toStdString() << " beside the other";
    QTest::keyClick(view->window(), Qt::Key_Right);
    EXPECT_EQ(focusedName(), "seasonTile1");
    QTest::keyClick(view->window(), Qt::Key_Down);
    EXPECT_EQ(focusedName(), "castCard0");
    // Up from the first cast card must return to seasonTile1, the tile the focus came from, and
    // not to the first one. The season number 2 checked below proves it.
    QTest::keyClick(view->window(), Qt::Key_Up);
    QTest::keyClick(view->window(), Qt::Key_Return);
    ASSERT_EQ(router->location(), "/season");
    const auto args = router->pages().last().extra.value<SeasonRouteArgs>();
    EXPECT_EQ(args.mediaItemId, "m1");
    // Tiles count from zero and seasons from one here: seasonTile1 opens season 2.
    EXPECT_EQ(args.season.seasonNumber, 2);
    EXPECT_EQ(args.allSeasons.size(), 2);
    EXPECT_EQ(args.seriesTitle, "La Série");
}

// The actions' states alone against the server.
TEST_F(ItemDetailScreen, FavoriteFlipsOnlyAfterSuccessAndNeedsAProfile)
{
    // The delay of 300 ms keeps the first request under way while toggle() is called again and the
    // busy state is checked.
    server.on("POST", "/api/profiles/p1/favorites", Reply::empty(204).after(std::chrono::milliseconds(300)));
    FavoriteButtonState favorite;
    favorite.setItemId("m1");
    favorite.start(container);
    favorite.toggle();
    favorite.toggle(); // busy: no second request
    EXPECT_TRUE(favorite.busy());
    // The flag is not turned ahead of the answer: while the POST is under way it still reads
    // false.
    EXPECT_FALSE(favorite.favorite());
    ASSERT_TRUE(waitFor([&] { return !favorite.busy(); }));
    EXPECT_TRUE(favorite.favorite());
    EXPECT_EQ(favorite.text(), "Dans mes favoris");
    EXPECT_EQ(count("POST", "/api/profiles/p1/favorites"), 1);

    // A failure leaves the flag as it was.
    server.on("DELETE", "/api/profiles/p1/favorites", Reply::json(500, "{}"));
    // The title is a favourite by now, so this toggle sends a DELETE.
    favorite.toggle();
    ASSERT_TRUE(waitFor([&] { return !favorite.busy(); }));
    EXPECT_TRUE(favorite.favorite());

    container.set(selectedProfileProvider, std::optional<Profile>());
    // The failed DELETE above is still on record and would make the count at the end 1 instead of
    // 0.
    server.clearRequests();
    favorite.toggle();
    EXPECT_FALSE(favorite.busy());
    // Leaves time for a request to arrive, since a count of 0 taken at once would prove nothing.
    QTest::qWait(100);
    EXPECT_EQ(count("DELETE", "/api/profiles/p1/favorites"), 0);
}

// A double click on "Ajouter aux favoris", the pointer still: the first
// click's answer turned the button, the second acts nowhere: one POST.
TEST_F(ItemDetailScreen, ADoubleClickOnTheFavouriteButtonAddsTheTitleOnce)
{
    if (!test::xPointerAvailable())
        GTEST_SKIP() << "needs the X display's pointer (xdotool under Xvfb)";
    server.on("GET", "/api/library/m1", Reply::json(200, kFilm));
    server.on("POST", "/api/profiles/p1/favorites", Reply::empty(204));
    // Answered with success, so that a second click which did undo the first would show up as a
    // counted DELETE.
    server.on("DELETE", "/api/profiles/p1/favorites", Reply::empty(204));
    open();
    ASSERT_TRUE(waitFor([&] { return focusedName() == "playButton"; }));
    view->window()->requestActivate();
    // Activation is only requested by the call above and happens later, so the test has to wait
    // for it before using the real pointer.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    view->settle(300);
    QQuickItem* favourite = view->find(QStringLiteral("favoriteButton"));
    ASSERT_TRUE(test::xMovePointer(test::screenCentreOf(favourite)));
    view->settle(200);
    ASSERT_TRUE(test::xDoubleClick());
    ASSERT_TRUE(waitFor([&] { return count("POST", "/api/profiles/p1/favorites") == 1; }));
    ASSERT_TRUE(test::xMovePointer(view->window()->screen()->geometry().bottomRight()));
    // The wait for the POST ends as soon as the first one is counted. This pause gives a request
    // from the second click time to show up before the final counts.
    view->settle(300);
    EXPECT_EQ(count("POST", "/api/profiles/p1/favorites"), 1);
    EXPECT_EQ(count("DELETE", "/api/profiles/p1/favorites"), 0) << "the second click took it back";
}

// "Envoyer" sends the report and the dialog closes on its answer: an Enter
// 50 or 250 ms after on "Signaler un problème" opens no second report.
TEST_F(ItemDetailScreen, AnEnterRightAfterTheSentReportOpensItNoMore)
{
    server.on("GET", "/api/library/m1", Reply::json(200, kFilm));
    server.on("POST", "/api/items/m1/report", Reply::empty(204));
    open();
    ASSERT_TRUE(waitFor([&] { return focusedName() == "playButton"; }));
    QQuickItem* opener = view->find(QStringLiteral("reportButton"));
    ASSERT_TRUE(opener);
    // Puts the focus on the button directly instead of walking to it, with the reason a Tab press
    // would give.
    opener->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return focusedName() == "reportReason0"; }));
    view->settle(300);
    for (int i = 0; i < 12 && focusedName() != "reportSend"; ++i)
        view->key(Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "reportSend");
    view->key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return count("POST", "/api/items/m1/report") == 1; }));
    // Made for each opening, gone once answered.
    const auto reportOpen = [&] {
        // Looked up anew on each call, since a dialog pointer kept from earlier could dangle. No
        // dialog at all counts as closed.
        QObject* dialog = view->popup(QStringLiteral("reportDialog"));
        return dialog && dialog->property("visible").toBool();
    };
    ASSERT_TRUE(waitFor([&] { return !reportOpen(); }));
    ASSERT_TRUE(waitFor([&] { return focusedName() == "reportButton"; }));
    for (const int ms : {50, 200}) {
        // The steps add up: 50 ms, then 200 more, puts the second press 250 ms after the close.
        clock.advance(ms);
        view->key(Qt::Key_Return);
        view->settle(200);
        EXPECT_FALSE(reportOpen()) << "opened again " << ms << " ms after";
    }
    // Moves on by the full settling time after the last ignored press, to show that the button is
    // only held back for a while and not for good.
    clock.advance(FocusNavigator::kSettleMs);
    view->key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return reportOpen(); })) << "a deliberate press opens it";
}

// The gold ring and its glow go round the picture of the suggestion, saga
// and cast cards; their captions stay on the page's background.
TEST_F(ItemDetailScreen, CardRingsGoRoundThePictureNotTheCaptions)
{
    server.on("GET", "/api/library/m1", Reply::json(200, kFilm));
    open();
    ASSERT_TRUE(waitFor([&] { return view->find("castCard1") && view->find("suggestionCard0"); }));
    ASSERT_TRUE(waitFor([&] { return view->findAll("sagaCard").size() == 2; }));
    QList<QQuickItem*> cards = view->findAll("sagaCard");
    for (const char* name : {"suggestionCard0", "castCard0", "castCard1"})
        cards << view->find(name);
    // Counts the captions really checked, so the test cannot pass by finding no text at all.
    int captions = 0;
    for (QQuickItem* card : cards) {
        SCOPED_TRACE(card->objectName().toStdString());
        // The ring must be shorter than the card, to leave room for captions, and taller than 80,
        // so that a collapsed ring does not pass.
        const double ring = card->property("ringHeight").toDouble();
        EXPECT_LT(ring, card->height());
        EXPECT_GT(ring, 80.0);
        for (QQuickItem* item : test::allItems(card)) {
            if (!item->inherits("QQuickText") || !item->isVisible() ||
                item->property("text").toString().isEmpty())
                continue;
            // Texts may be nested at different depths, so positions are mapped to the card before
            // they are compared with the ring.
            const double top = item->mapToItem(card, QPointF(0, 0)).y();
            const double bottom = top + item->height();
            // With a ring of 200, a text from 170 to 190 is skipped as part of the picture, one
            // from 190 to 210 fails because it crosses the edge, and one starting at 205 passes.
            if (bottom <= ring)
                continue; // a label drawn on the picture itself
            ++captions;
            EXPECT_GE(top, ring) << "under the ring's edge: "
                                 << item->property("text").toString().toStdString();
        }
    }
    // There are five cards, two from the saga and three found by name, so this asks for one
    // caption per card on average.
    EXPECT_GE(captions, 5) << "titles, names and roles below the pictures";

    // Focused by the keyboard, the cast card still shows its name and role off the ring.
    view->find("castCard0")->forceActiveFocus(Qt::TabFocusReason);
    screenshot(QStringLiteral("item_detail_cast_focused"));
}

// Drives ReportDialogState without a window: a failed send with a blank comment, a successful one
// with a padded comment, then one without a profile.
TEST_F(ItemDetailScreen, ReportLeavesABlankCommentOutAndKeepsTheDialogOnFailure)
{
    server.on("POST", "/api/items/m1/report", Reply::json(500, "{}"));
    ReportDialogState report;
    report.setItemId("m1");
    report.setTitle("Le Grand Voyage");
    report.start(container);
    EXPECT_EQ(report.heading(), "Signaler \"Le Grand Voyage\"");
    EXPECT_EQ(report.reasonLabels().size(), 5);
    EXPECT_EQ(report.reasonLabels().first(), "Mauvaise reconnaissance (mauvais film/série)");
    // Reasons are numbered from zero, so this picks the fourth of the five, which is sent as
    // AUDIO_ISSUE.
    report.setReasonIndex(3);
    bool sent = false;
    QObject::connect(&report, &ReportDialogState::sent, [&] { sent = true; });

    // Only spaces, so the body must have no comment field at all, not an empty one.
    report.send("   ");
    report.send("again"); // busy
    ASSERT_TRUE(waitFor([&] { return !report.busy(); }));
    EXPECT_EQ(report.errorText(), "Échec de l'envoi. Réessaie.");
    EXPECT_FALSE(sent);
    // Stops the test if the count is wrong: back() below needs a recorded request, and it must be
    // the first one, not "again".
    ASSERT_EQ(count("POST", "/api/items/m1/report"), 1);
    const std::string body = server.requests().back().body;
    EXPECT_EQ(body.find("comment"), std::string::npos) << body;
    EXPECT_NE(body.find("AUDIO_ISSUE"), std::string::npos) << body;
    EXPECT_NE(body.find("p1"), std::string::npos) << body;

    server.on("POST", "/api/items/m1/report", Reply::empty(204));
    report.send("  Pas de son  ");
    ASSERT_TRUE(waitFor([&] { return sent; }));
    EXPECT_TRUE(report.errorText().isEmpty());
    // The quotes are part of the searched text, so it matches only if the spaces around the
    // comment were trimmed.
    EXPECT_NE(server.requests().back().body.find("\"Pas de son\""), std::string::npos);

    container.set(selectedProfileProvider, std::optional<Profile>());
    server.clearRequests();
    // With no profile selected, send() returns without becoming busy.
    report.send("x");
    EXPECT_FALSE(report.busy());
}

} // namespace
