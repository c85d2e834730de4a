// The home screen in a real window against the scripted catalog server: the
// first focus, the arrows between rows, a refresh that keeps the focused
// card, opening an item, the hero's backdrop and text, the rail's "Accueil",
// and the search layer: a chosen result, what shows behind it, closing it.
#include "fake_clock.h"
#include "fake_video_engine.h"
#include "held_answer.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "signed_in_view.h"
#include "shell/app_session.h"
#include "shell/router.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "wait_until.h"
#include "widgets/focus/focus_mark.h"
#include "widgets/focus/focus_region.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QQuickItemGrabResult>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

using namespace velmora;
using test::Reply;

namespace {

std::string itemJson(const std::string& id, const std::string& title, const std::string& type = "MOVIE")
{
    return R"({"id":")" + id + R"(","type":")" + type + R"(","title":")" + title +
        R"(","matchStatus":"MATCHED","year":2020,"runtimeMinutes":95,"voteAverage":7.44})";
}

std::string itemsJson(const std::vector<std::string>& items)
{
    std::string body = R"({"items":[)";
    for (std::size_t i = 0; i < items.size(); ++i)
        body += (i ? "," : "") + items[i];
    return body + "]}";
}

std::string jpegOf(QColor colour)
{
    QImage image(300, 450, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes.toStdString();
}

// The most green of any pixel of the window's frame inside rect: white
// letters have it, the red backdrop and the red glow do not.
int brightest(const QImage& frame, const QRect& rect)
{
    int most = 0;
    const QRect inside = rect & frame.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            most = std::max(most, qGreen(frame.pixel(x, y)));
    return most;
}

// Three titles to resume, for the answers a test holds.
const char* const kThreeToResume =
    R"({"items":[{"id":"c1","type":"MOVIE","title":"Matrix","positionSeconds":600,"durationSeconds":1200},)"
    R"({"id":"c2","type":"MOVIE","title":"Amélie","positionSeconds":10},)"
    R"({"id":"c3","type":"MOVIE","title":"Heat","positionSeconds":20}]})";

class HomeScreen : public test::SignedInView {
protected:
    HomeScreen()
    {
        // The first title to resume has a plain red poster, which the hero shows.
        QImage poster(300, 450, QImage::Format_RGB32);
        poster.fill(QColor(200, 0, 0));
        poster.save(images.filePath(QStringLiteral("red.jpg")), "JPEG", 95);
        server.mount("/img", images.path().toStdString());
        server.on("GET", "/api/profiles/p1/continue-watching",
            Reply::json(200,
                R"({"items":[{"id":"c1","type":"MOVIE","title":"Matrix","positionSeconds":600,)"
                R"("durationSeconds":1200,"posterUrl":")" +
                    server.baseUrl().toStdString() +
                    R"(/img/red.jpg"},{"id":"c2","type":"MOVIE","title":"Amélie",)"
                    R"("positionSeconds":10}]})"));
        server.on("GET", "/api/profiles/p1/next-up", Reply::json(200, R"({"items":[]})"));
        server.on("GET", "/api/upcoming", Reply::json(200, R"({"items":[]})"));
        server.on("GET", "/api/genres", Reply::json(200, R"({"genres":[]})"));
        server.on("GET", "/api/library", [this](const test::RecordedRequest& request) {
            if (request.query.find("q=ma") != std::string::npos)
                return Reply::json(200,
                    itemsJson({itemJson("m1", "Matrix"), itemJson("m2", "Mad Max"),
                        itemJson("s1", "Mad Men", "SERIES")}));
            if (request.query.find("genre=") != std::string::npos)
                return Reply::json(200, itemsJson({}));
            // The first focus goes to whichever eligible row shows first: the
            // titles to resume come before the new ones, as they do for a viewer.
            return Reply::json(200, itemsJson(recent)).after(std::chrono::milliseconds(400));
        });
        signIn();
    }

    // Upcoming releases and a genre with titles, so that "Bientôt disponible"
    // and the genre row show too.
    // With `heldRecent`, the new titles come only when it is released.
    void serveUpcomingAndGenres(test::HeldAnswer* heldRecent = nullptr)
    {
        std::string upcoming = R"({"items":[)";
        std::vector<std::string> drama;
        for (int i = 0; i < 12; ++i) {
            const std::string n = std::to_string(i);
            upcoming += (i ? "," : "") + std::string(R"({"id":"u)") + n +
                R"(","type":"MOVIE","title":"Bientôt )" + n + R"(","availableAt":"2030-01-0)" +
                std::to_string(1 + i % 9) + R"(T20:00:00Z"})";
            drama.push_back(itemJson("d" + n, "Drame " + n));
        }
        server.on("GET", "/api/upcoming", Reply::json(200, upcoming + "]}"));
        server.on("GET", "/api/genres", Reply::json(200, R"({"genres":[{"name":"Drame"}]})"));
        const auto held = heldRecent ? heldRecent->handler() : test::ScriptedServer::Handler{};
        server.on("GET", "/api/library", [this, drama, held](const test::RecordedRequest& request) {
            if (request.query.find("genre=") != std::string::npos)
                return Reply::json(200, itemsJson(drama));
            if (held)
                return held(request);
            return Reply::json(200, itemsJson(recent)).after(std::chrono::milliseconds(400));
        });
    }

    // The focused card comes to lie wholly inside its row, the page and the
    // window.
    bool settlesInView(QQuickItem* row)
    {
        QQuickItem* catalog = view->find(QStringLiteral("catalog"));
        const QRectF window(QPointF(0, 0), QSizeF(view->window()->size()));
        return QTest::qWaitFor(
            [&] {
                QQuickItem* card = view->focused();
                const QRectF r = sceneRect(card);
                return window.contains(r) && sceneRect(row).adjusted(-1, -1, 1, 1).contains(r) &&
                    sceneRect(catalog).adjusted(-1, -1, 1, 1).contains(r);
            },
            3000);
    }

    void open(QSize size = {1920, 1080})
    {
        view = std::make_unique<test::QmlView>(
            QStringLiteral("screens/home/HomeScreen.qml"), QVariantMap{}, size);
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
    }
    // Home as the application shows it, under its router.
    void openInApp()
    {
        view = std::make_unique<test::QmlView>(QStringLiteral("AppRoot.qml"),
            QVariantMap{{QStringLiteral("router"), QVariant::fromValue(router.get())}}, QSize(1280, 720));
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    }
    // The titles to resume as `resumed` holds them at each request, and the
    // page of one of them, a film.
    void serveResumed(const std::string& resumed, const std::string& id, const std::string& title)
    {
        server.on("GET", "/api/profiles/p1/continue-watching",
            [&resumed](const test::RecordedRequest&) { return Reply::json(200, resumed); });
        server.on("GET", "/api/library/" + id,
            Reply::json(200,
                R"({"id":")" + id + R"(","type":"MOVIE","title":")" + title + R"(","originalTitle":")" +
                    title +
                    R"(","matchStatus":"MATCHED","year":1995,"overview":"Un film.","streamUrl":"/stream/)" +
                    id +
                    R"(","runtimeMinutes":120,"genres":["Policier"],"cast":[{"name":"Ana Ruiz"}],)"
                    R"("isFavorite":false,"isLocked":false})"));
        server.on("GET", "/api/library/" + id + "/trailer", Reply::json(200, "{}"));
    }
    // The three rows that may hold the first card, each answering once released.
    struct HeldFirstRows {
        HeldFirstRows(Reply resumed, Reply added)
            : resume(std::move(resumed))
            , recentlyAdded(std::move(added))
        { }
        test::HeldAnswer resume;
        test::HeldAnswer nextUp{Reply::json(200, R"({"items":[]})")};
        test::HeldAnswer recentlyAdded;
    };
    std::unique_ptr<HeldFirstRows> holdTheFirstRows()
    {
        auto rows = std::make_unique<HeldFirstRows>(
            Reply::json(200, kThreeToResume), Reply::json(200, itemsJson(recent)));
        server.on("GET", "/api/profiles/p1/continue-watching", rows->resume.handler());
        server.on("GET", "/api/profiles/p1/next-up", rows->nextUp.handler());
        serveUpcomingAndGenres(&rows->recentlyAdded);
        return rows;
    }
    // The application's window on home, the second title to resume ("Amélie",
    // c2) with its page served.
    void openAppWithAmelie()
    {
        server.on("GET", "/api/library/c2",
            Reply::json(200,
                R"({"id":"c2","type":"MOVIE","title":"Amélie","originalTitle":"Amélie","matchStatus":"MATCHED",)"
                R"("year":2001,"overview":"Une serveuse à Montmartre.","streamUrl":"/stream/c2","runtimeMinutes":120,)"
                R"("genres":["Comédie"],"cast":[{"name":"Ana Ruiz"}],"isFavorite":false,"isLocked":false})"));
        server.on("GET", "/api/library/c2/trailer", Reply::json(200, "{}"));
        ASSERT_NO_FATAL_FAILURE(openInApp());
        WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    }
    void screenshot(const QString& name)
    {
        QTest::qWait(300);
        view->screenshot(name);
    }

    QRectF sceneRect(const QQuickItem* item) const
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    // The search layer opened with the mouse, showing the results for "ma".
    void searchMa()
    {
        view->click(view->find(QStringLiteral("railSearch")));
        WAIT_EQ(view->focusedName(), QStringLiteral("searchField"));
        view->typeText(QStringLiteral("ma"));
        WAIT_UNTIL(view->find(QStringLiteral("result_series_0")));
        WAIT_UNTIL(view->find(QStringLiteral("result_films_1")));
    }
    bool searchShown() const { return view->find(QStringLiteral("homeSearchLayer"))->isVisible(); }

    QTemporaryDir images;
    std::vector<std::string> recent{
        itemJson("r1", "Nouveau 1"), itemJson("r2", "Nouveau 2"), itemJson("r3", "Nouveau 3")};
};

TEST_F(HomeScreen, ArrowsWalkTheRowsAndTheFocusSurvivesARefresh)
{
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    WAIT_UNTIL(view->visibleTexts().contains("Nouveautés"));
    EXPECT_TRUE(view->visibleTexts().contains("Léa"));
    EXPECT_TRUE(view->visibleTexts().contains("Matrix"));
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "card_continue_1");
    view->key(Qt::Key_Down);
    EXPECT_TRUE(view->focusedName().startsWith("card_recent_")) << view->focusedName().toStdString();
    view->key(Qt::Key_Right);
    const QString focusedCard = view->focusedName();
    QQuickItem* card = view->focused();
    EXPECT_TRUE(view->visibleTexts().contains("★ 7.4"));
    screenshot(QStringLiteral("home_wide"));

    // The focused card grows; its title stays inside its row's clip.
    QQuickItem* row = view->find(QStringLiteral("row_recent"));
    ASSERT_NE(row, nullptr);
    WAIT_EQ(card->scale(), 1.075);
    const QRectF grown = card->mapRectToItem(row, QRectF(0, 0, card->width(), card->height()));
    EXPECT_GE(grown.top(), 0);
    EXPECT_LE(grown.bottom(), row->height());

    // The periodic refresh puts a title before it: the same card keeps the focus.
    recent.insert(recent.begin(), itemJson("r0", "Nouveau 0"));
    container.invalidate(tvRecentItemsProvider);
    WAIT_UNTIL(view->visibleTexts().contains("Nouveau 0"));
    EXPECT_EQ(view->focused(), card);
    EXPECT_NE(view->focusedName(), focusedCard); // its index moved by one

    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

// The home page, as a chosen profile opens it: the first card takes the
// first focus, once, and nothing before it (the rail's "Accueil" neither
// holds the focus nor the mark meanwhile); the rows do not move under it.
TEST_F(HomeScreen, TheFirstCardTakesTheFirstFocusAloneAndTheRowsStayPut)
{
    // The rows come while the test watches: the titles to resume held a moment.
    test::HeldAnswer held(Reply::json(200, kThreeToResume));
    server.on("GET", "/api/profiles/p1/continue-watching", held.handler());
    open();
    QStringList stops;
    QQuickItem* catalog = view->find(QStringLiteral("catalog"));
    QList<qreal> offsets;
    QObject watch;
    QObject::connect(view->window(), &QQuickWindow::activeFocusItemChanged, &watch, [&] {
        const QString name = view->focusedName();
        if (!name.isEmpty() && name != QStringLiteral("homeScreen") &&
            (stops.isEmpty() || stops.last() != name))
            stops << name;
    });
    view->settle(300);
    held.release();
    WAIT_UNTIL(view->focusedName().startsWith(QStringLiteral("card_")));
    const QString first = view->focusedName();
    offsets << catalog->property("contentY").toReal();
    view->settle(800);
    offsets << catalog->property("contentY").toReal();
    screenshot(QStringLiteral("home_first_focus"));
    EXPECT_EQ(stops.join(' ').toStdString(), first.toStdString()) << "no stop before the first card";
    EXPECT_EQ(offsets.first(), offsets.last()) << "the rows stay where they were";
    EXPECT_EQ(view->focusedName(), first);
}

// Home as a chosen profile opens it over the network, in the program's
// window size: while the answers of the rows that may hold the first card
// are on their way, no stop holds the focus (the rail's "Accueil" neither
// holds it nor shows the mark); then the first card takes it, once, and the
// rows stay where they showed.
TEST_F(HomeScreen, WhileTheRowsLoadNoStopHasTheFocusThenTheFirstCardTakesItAndNothingMoves)
{
    const auto held = holdTheFirstRows();
    open({1280, 720});
    auto* page = qobject_cast<FocusRegion*>(view->root());
    ASSERT_NE(page, nullptr);
    QStringList stops;
    QObject watch;
    QObject::connect(view->window(), &QQuickWindow::activeFocusItemChanged, &watch, [&] {
        if (QQuickItem* stop = page->heldStop())
            if (stops.isEmpty() || stops.last() != stop->objectName())
                stops << stop->objectName();
    });
    const auto railMarked = [&] {
        QStringList marked;
        for (QQuickItem* item : test::allItems(view->find(QStringLiteral("homeRail"))))
            if (item->property("focused").toBool() || item->hasActiveFocus())
                marked << item->objectName();
        return marked.join(' ');
    };
    // The other rows come; the three that may hold the first card wait.
    WAIT_UNTIL(held->resume.waiting() > 0 && held->nextUp.waiting() > 0 && held->recentlyAdded.waiting() > 0);
    WAIT_UNTIL(view->visibleTexts().contains("Bientôt disponible"));
    view->settle(300);
    EXPECT_EQ(page->heldStop(), nullptr) << view->focusedName().toStdString();
    EXPECT_EQ(railMarked(), "");
    screenshot(QStringLiteral("home_rows_loading"));

    // The new titles and the (empty) next episodes answer first: the new
    // titles wait for the titles to resume above them.
    QQuickItem* catalog = view->find(QStringLiteral("catalog"));
    held->nextUp.release();
    held->recentlyAdded.release();
    WAIT_UNTIL(view->visibleTexts().contains("Nouveautés"));
    WAIT_UNTIL(view->find(QStringLiteral("card_recent_0")));
    view->settle(300);
    EXPECT_EQ(page->heldStop(), nullptr) << view->focusedName().toStdString();
    held->resume.release();
    WAIT_UNTIL(view->focusedName() == QStringLiteral("card_continue_0"));
    const qreal placed = catalog->property("contentY").toReal();
    view->settle(800);
    screenshot(QStringLiteral("home_first_focus_after_loading"));
    EXPECT_EQ(stops.join(' '), QStringLiteral("card_continue_0"));
    EXPECT_EQ(catalog->property("contentY").toReal(), placed) << "the rows stay where they were";
    EXPECT_EQ(catalog->property("contentY").toReal(), 0.0);
    EXPECT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    EXPECT_TRUE(FocusMark::shownOn(view->focused(), view->find(QStringLiteral("card_continue_0"))));
    EXPECT_EQ(railMarked(), "");
}

// While the titles to resume are awaited the arrows act: the first one
// enters the page, and the stop it reached keeps the focus when they come.
TEST_F(HomeScreen, TheArrowsActWhileTheRowsAreAwaited)
{
    test::HeldAnswer heldContinue(Reply::json(200, kThreeToResume));
    server.on("GET", "/api/profiles/p1/continue-watching", heldContinue.handler());
    serveUpcomingAndGenres();
    open({1280, 720});
    auto* page = qobject_cast<FocusRegion*>(view->root());
    ASSERT_NE(page, nullptr);
    WAIT_UNTIL(heldContinue.waiting() > 0);
    WAIT_UNTIL(view->find(QStringLiteral("card_recent_0")));
    view->settle(300);
    ASSERT_EQ(page->heldStop(), nullptr);
    view->key(Qt::Key_Down);
    QQuickItem* reached = page->heldStop();
    ASSERT_NE(reached, nullptr) << "the first arrow enters the page";
    EXPECT_TRUE(FocusMark::shownOn(view->focused(), reached));
    view->key(Qt::Key_Down);
    reached = page->heldStop();
    ASSERT_NE(reached, nullptr);
    const QString name = reached->objectName();
    screenshot(QStringLiteral("home_arrows_while_awaited"));
    heldContinue.release();
    WAIT_UNTIL(view->find(QStringLiteral("card_continue_0")));
    view->settle(500);
    EXPECT_EQ(page->heldStop() ? page->heldStop()->objectName() : QString(), name);
}

TEST_F(HomeScreen, TheHeroShowsTheFocusedTitlesImageFadedInFromItsLeft)
{
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    QQuickItem* hero = view->find(QStringLiteral("heroImage"));
    ASSERT_NE(hero, nullptr);
    WAIT_UNTIL(hero->property("showingImage").toBool());
    QTest::qWait(100);
    const QImage frame = view->window()->grabWindow();
    const QRectF box = hero->mapRectToScene(QRectF(0, 0, hero->width(), hero->height()));
    const auto red = [&](double across) {
        return qRed(frame.pixel(int(box.left() + across * box.width()), int(box.top() + 20)));
    };
    // Black at the box's left edge, the image from 45 % of its width on.
    EXPECT_LT(red(0.01), 30);
    EXPECT_GT(red(0.25), red(0.05));
    EXPECT_GT(red(0.6), 120);
    EXPECT_NEAR(red(0.6), red(0.95), 8);
}

// The hero of a title with no backdrop, grabbed alone on a transparent
// background, shows the title's shadow as it is: black, as dark and as wide as
// a blur of 16 around the letters (the figures are those of the look chosen).
// The shadow of the title before is gone at once; the new title's is made
// once the title rests (not at every step of a held arrow).
TEST_F(HomeScreen, TheHeroTitleHasABlackShadowOfBlur16)
{
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    QQuickItem* title = view->find(QStringLiteral("heroTitle"));
    ASSERT_NE(title, nullptr);
    QQuickItem* shadow = view->find(QStringLiteral("heroTitleShadow"));
    ASSERT_NE(shadow, nullptr);
    WAIT_UNTIL(shadow->isVisible());
    view->key(Qt::Key_Right);
    WAIT_EQ(title->property("text").toString(), QStringLiteral("Amélie"));
    EXPECT_FALSE(shadow->isVisible()) << "the shadow of the title before";
    QQuickItem* hero = view->find(QStringLiteral("hero"));
    ASSERT_NE(hero, nullptr);
    QSignalSpy swapped(view->window(), &QQuickWindow::frameSwapped);
    WAIT_UNTIL(shadow->isVisible());
    // A whole frame drawn after the shadow showed: its passes are done.
    const qsizetype framesBefore = swapped.count();
    view->window()->update();
    WAIT_UNTIL(swapped.count() > framesBefore);
    const QSharedPointer<QQuickItemGrabResult> grab = hero->grabToImage();
    ASSERT_TRUE(grab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !grab->image().isNull(); }));
    const QImage image = grab->image().convertToFormat(QImage::Format_ARGB32);

    // The letters' ink: the white pixels inside the title's box.
    const QRect box = title->mapRectToItem(hero, QRectF(0, 0, title->width(), title->height())).toRect();
    QRect ink;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) > 200)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());

    // The darkest shadow at a distance above the letters and left of them.
    const auto above = [&](int d) {
        int alpha = 0;
        for (int x = ink.left(); x <= ink.right(); ++x)
            alpha = std::max(alpha, qAlpha(image.pixel(x, ink.top() - d)));
        return alpha;
    };
    const auto left = [&](int d) {
        int alpha = 0;
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            alpha = std::max(alpha, qAlpha(image.pixel(ink.left() - d, y)));
        return alpha;
    };
    // Distance in pixels, then the alpha above and left of the letters.
    const int profile[][3] = {{3, 40, 45}, {6, 22, 25}, {9, 10, 12}, {12, 4, 5}, {15, 1, 1}, {18, 0, 0}};
    for (const auto& [d, alphaAbove, alphaLeft] : profile) {
        EXPECT_NEAR(above(d), alphaAbove, 4) << "above, at " << d;
        EXPECT_NEAR(left(d), alphaLeft, 4) << "left, at " << d;
    }
    // The shadow is black.
    int shadowPixels = 0;
    for (int x = ink.left(); x <= ink.right(); ++x) {
        const QRgb pixel = image.pixel(x, ink.top() - 3);
        if (qAlpha(pixel) > 15) {
            ++shadowPixels;
            EXPECT_LT(qRed(pixel) + qGreen(pixel) + qBlue(pixel), 24) << "at " << x;
        }
    }
    EXPECT_GT(shadowPixels, 10);
}

// The page's darkening is drawn over the hero's picture, and over its text
// left of the picture, and nowhere else: elsewhere the page is black, which
// the darkening would leave black at the cost of a blend across the window at
// every frame. The page looks as it does with the darkening over all of it.
TEST_F(HomeScreen, ThePagesDarkeningLiesOverTheHeroOnly)
{
    for (const QSize size : {QSize{1920, 1080}, QSize{1280, 720}}) {
        SCOPED_TRACE(size.width());
        open(size);
        WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
        QQuickItem* picture = view->find(QStringLiteral("heroImage"));
        QQuickItem* text = view->find(QStringLiteral("heroText"));
        QQuickItem* overPicture = view->find(QStringLiteral("heroDarkening"));
        QQuickItem* overText = view->find(QStringLiteral("heroTextDarkening"));
        ASSERT_TRUE(picture && text && overPicture && overText);
        EXPECT_TRUE(overPicture->clip() && overText->clip());
        EXPECT_EQ(sceneRect(overPicture), sceneRect(picture));
        const QRectF textLeftOfPicture =
            sceneRect(text) & QRectF(0, 0, sceneRect(picture).left(), size.height());
        EXPECT_EQ(sceneRect(overText), textLeftOfPicture);
        EXPECT_FALSE(sceneRect(overText).intersects(sceneRect(overPicture)));

        WAIT_UNTIL(picture->property("showingImage").toBool());
        WAIT_UNTIL(view->find(QStringLiteral("heroTitleShadow"))->isVisible());
        const QImage drawn = view->window()->grabWindow();
        overText->setVisible(false);
        overPicture->setClip(false);
        const QImage whole = view->window()->grabWindow();
        EXPECT_EQ(drawn, whole);
    }
}

// The picture ends in the page's black at the hero's bottom, without an edge:
// dark at the box's last rows, brighter the higher up.
TEST_F(HomeScreen, TheHerosBackdropFadesIntoThePageAtItsBottom)
{
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    QQuickItem* hero = view->find(QStringLiteral("heroImage"));
    ASSERT_NE(hero, nullptr);
    WAIT_UNTIL(hero->property("showingImage").toBool());
    const QImage frame = view->window()->grabWindow();
    const QRectF box = sceneRect(hero);
    const auto red = [&](double down) {
        return qRed(frame.pixel(int(box.left() + 0.8 * box.width()), int(box.top() + down * box.height())));
    };
    EXPECT_LT(red(0.995), 16) << "the last row";
    EXPECT_GT(red(0.85), red(0.97));
    EXPECT_GT(red(0.5), red(0.85));
    EXPECT_GT(red(0.5), 100);
    screenshot(QStringLiteral("home_hero_bottom"));
}

// The focused card's gold ring lies around its picture: the progress bar along
// the picture's bottom shows whole under it (its track's grey past the gold
// fill, not the ring's gold).
TEST_F(HomeScreen, TheFocusedCardsRingLeavesItsProgressBarInSight)
{
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    view->key(Qt::Key_Right);
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_1"));
    view->key(Qt::Key_Left);
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    QQuickItem* card = view->focused();
    QQuickItem* frameItem = nullptr;
    QQuickItem* track = nullptr;
    for (QQuickItem* item : test::allItems(card)) {
        if (item->objectName() == QLatin1String("cardFrame"))
            frameItem = item;
        else if (item->objectName() == QLatin1String("progressTrack"))
            track = item;
    }
    ASSERT_TRUE(frameItem && track);
    // The ring and the card's scale at their ends.
    WAIT_UNTIL(frameItem->property("border").value<QObject*>()->property("width").toReal() >= 3.5);
    WAIT_UNTIL(card->scale() > 1.05);
    const QImage frame = view->window()->grabWindow();
    const QRectF bar = sceneRect(track);
    const QRgb past = frame.pixel(int(bar.left() + 0.75 * bar.width()), int(bar.center().y()));
    EXPECT_LT(qGreen(past), 120) << "gold at the track, past its fill: " << std::hex << past;
    const QRgb fill = frame.pixel(int(bar.left() + 0.25 * bar.width()), int(bar.center().y()));
    EXPECT_GT(qGreen(fill), 150) << std::hex << fill;
    screenshot(QStringLiteral("home_focused_card_progress"));
}

TEST_F(HomeScreen, EnterOnAContinueCardOpensTheItem)
{
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    view->key(Qt::Key_Return);
    EXPECT_EQ(router->location(), "/item/c1");
}

// In the application's window: a resume card opens its item page, its play
// button the player; closed, the player gives back the item page, and back
// from there home has the focus, with its gold mark, on the card that opened
// them.
TEST_F(HomeScreen, BackFromThePlayerAndTheItemPageTheFocusIsOnTheCardThatOpenedThem)
{
    test::FakeVideoEngine::Install engines;
    ASSERT_NO_FATAL_FAILURE(openAppWithAmelie());
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), QStringLiteral("card_continue_1"));
    view->key(Qt::Key_Return);
    WAIT_EQ(router->location(), QStringLiteral("/item/c2"));
    WAIT_UNTIL(view->focusedName() == QStringLiteral("playButton"))
        << view->visibleTexts().join('|').toStdString();
    view->key(Qt::Key_Return);
    WAIT_UNTIL(router->location().startsWith(QStringLiteral("/player")));
    WAIT_UNTIL(!test::FakeVideoEngine::made().isEmpty() &&
        test::FakeVideoEngine::made().last()->count(QStringLiteral("open")) == 1);
    view->settle(300);
    view->key(Qt::Key_Escape);
    WAIT_EQ(router->location(), QStringLiteral("/item/c2"));
    WAIT_EQ(view->focusedName(), QStringLiteral("playButton"));
    clock.advance(PressGate::kBackSettleMs); // a back of its own, not the same one again
    view->key(Qt::Key_Escape);
    WAIT_EQ(router->location(), QStringLiteral("/"));
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_1"));
    view->settle(300);
    EXPECT_EQ(view->focusedName(), QStringLiteral("card_continue_1"));
    EXPECT_TRUE(view->find(QStringLiteral("card_continue_1"))->property("focused").toBool());
    screenshot(QStringLiteral("home_back_from_the_player"));
}

// A card removed while home was covered (its title finished meanwhile):
// back home, the focus is on the card beside it, not on a rail button lying
// level with the row, with the gold mark, and the hero shows its title.
TEST_F(HomeScreen, ACardRemovedWhileHomeWasCoveredHandsTheFocusToTheCardBesideIt)
{
    std::string resumed = R"({"items":[{"id":"c1","type":"MOVIE","title":"Matrix","positionSeconds":600},)"
                          R"({"id":"c2","type":"MOVIE","title":"Amélie","positionSeconds":10},)"
                          R"({"id":"c3","type":"MOVIE","title":"Heat","positionSeconds":20}]})";
    serveResumed(resumed, "c3", "Heat");
    ASSERT_NO_FATAL_FAILURE(openInApp());
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), QStringLiteral("card_continue_2"));
    view->key(Qt::Key_Return);
    WAIT_EQ(router->location(), QStringLiteral("/item/c3"));
    WAIT_UNTIL(view->focusedName() == QStringLiteral("playButton")) << [&] {
        std::string all;
        for (const auto& r : server.requests())
            all += r.method + " " + r.path + "\n";
        return all;
    }();
    // Heat was watched to its end meanwhile: the list comes back without it.
    resumed = R"({"items":[{"id":"c1","type":"MOVIE","title":"Matrix","positionSeconds":600},)"
              R"({"id":"c2","type":"MOVIE","title":"Amélie","positionSeconds":10}]})";
    container.invalidate(continueWatchingProvider);
    WAIT_EQ(view->find(QStringLiteral("row_continue"))->property("count").toInt(), 2);
    view->key(Qt::Key_Escape);
    WAIT_EQ(router->location(), QStringLiteral("/"));
    WAIT_UNTIL(view->focusedName().startsWith(QStringLiteral("card_"))) << view->focusedName().toStdString();
    view->settle(300);
    EXPECT_EQ(view->focusedName(), QStringLiteral("card_continue_1"));
    QQuickItem* card = view->focused();
    EXPECT_EQ(card->property("caption").toString(), QStringLiteral("Amélie"));
    EXPECT_TRUE(card->property("focused").toBool()) << "the gold mark shows where the focus went";
    WAIT_EQ(view->find(QStringLiteral("heroTitle"))->property("text").toString(), QStringLiteral("Amélie"));
    screenshot(QStringLiteral("home_card_removed_while_covered"));
}

// What lies below the titles to resume, and where the focus and the hero
// land once the last of them finished.
struct HomeRowBelow {
    const char* name;
    const char* card; // the focused card back home
    const char* hero; // the hero's title then
};

const HomeRowBelow kHomeRowsBelow[] = {
    {"NextUp", "card_nextUp_0", "Série"},
    // The upcoming cards set no hero: it shows the first title of the rows.
    {"Upcoming", "card_upcoming_0", "Nouveau 1"},
    {"NewTitles", "card_recent_0", "Nouveau 1"},
};

class HomeRowEmptied : public HomeScreen, public ::testing::WithParamInterface<HomeRowBelow> { };

// The last title to resume finished while home was covered: back home, its
// row is gone, the focus is on the first card of the row now in its place,
// the hero shows a title the page holds, and the page has not scrolled: the
// card is in sight where it lies.
TEST_P(HomeRowEmptied, HomeComesBackWhereItWasOnTheRowInItsPlace)
{
    const HomeRowBelow& below = GetParam();
    std::string resumed = R"({"items":[{"id":"c1","type":"MOVIE","title":"Matrix","positionSeconds":600}]})";
    serveResumed(resumed, "c1", "Matrix");
    if (std::string(below.name) == "Upcoming")
        serveUpcomingAndGenres();
    if (std::string(below.name) == "NextUp")
        server.on("GET", "/api/profiles/p1/next-up",
            Reply::json(200,
                R"({"items":[{"id":"s1","type":"SERIES","episodeId":"e1","title":"Série",)"
                R"("episodeTitle":"Un","seasonNumber":1,"episodeNumber":1},)"
                R"({"id":"s2","type":"SERIES","episodeId":"e4","title":"Autre série",)"
                R"("episodeTitle":"Quatre","seasonNumber":1,"episodeNumber":4},)"
                R"({"id":"s3","type":"SERIES","episodeId":"e2","title":"Troisième",)"
                R"("episodeTitle":"Deux","seasonNumber":2,"episodeNumber":2}]})"));
    ASSERT_NO_FATAL_FAILURE(openInApp());
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    WAIT_UNTIL(view->find(QStringLiteral("card_recent_0")));
    WAIT_EQ(view->find(QStringLiteral("heroTitle"))->property("text").toString(), QStringLiteral("Matrix"));
    QQuickItem* catalog = view->find(QStringLiteral("catalog"));
    view->settle(300);
    const double top = catalog->property("contentY").toDouble();
    view->key(Qt::Key_Return);
    WAIT_EQ(router->location(), QStringLiteral("/item/c1"));
    WAIT_EQ(view->focusedName(), QStringLiteral("playButton"));
    // Matrix was watched to its end meanwhile.
    resumed = R"({"items":[]})";
    container.invalidate(continueWatchingProvider);
    WAIT_EQ(view->find(QStringLiteral("row_continue"))->property("count").toInt(), 0);
    view->key(Qt::Key_Escape);
    WAIT_EQ(router->location(), QStringLiteral("/"));
    WAIT_EQ(view->focusedName(), QString::fromLatin1(below.card));
    view->settle(400);
    EXPECT_EQ(view->focusedName(), QString::fromLatin1(below.card));
    EXPECT_EQ(
        view->find(QStringLiteral("heroTitle"))->property("text").toString(), QString::fromUtf8(below.hero));
    EXPECT_LE(std::abs(catalog->property("contentY").toDouble() - top), 0.5)
        << "scrolled to " << catalog->property("contentY").toDouble();
    screenshot(QStringLiteral("home_after_its_row_emptied_") + QString::fromLatin1(below.name));
}

INSTANTIATE_TEST_SUITE_P(EachRowBelow, HomeRowEmptied, ::testing::ValuesIn(kHomeRowsBelow),
    [](const ::testing::TestParamInfo<HomeRowBelow>& info) { return std::string(info.param.name); });

// Home's rows answer late while "TV direct" covers it: the first card does
// not take the focus from under live TV.
TEST_F(HomeScreen, RowsThatAnswerUnderLiveTvLeaveItTheFocus)
{
    const auto held = holdTheFirstRows();
    ASSERT_NO_FATAL_FAILURE(openInApp());
    WAIT_UNTIL(held->resume.waiting() > 0 && held->nextUp.waiting() > 0 && held->recentlyAdded.waiting() > 0);
    ASSERT_TRUE(router->push(QStringLiteral("/live-tv")));
    auto* stack = view->find(QStringLiteral("routerStack"))->property("stackView").value<QQuickItem*>();
    const auto onLiveTv = [&] {
        auto* page = stack->property("currentItem").value<QQuickItem*>();
        return page && view->focused() && page->isAncestorOf(view->focused());
    };
    WAIT_UNTIL(!stack->property("busy").toBool() && onLiveTv());
    const QString focused = view->focusedName();
    held->resume.release();
    held->nextUp.release();
    held->recentlyAdded.release();
    WAIT_UNTIL(view->find(QStringLiteral("card_continue_0")));
    view->settle(500);
    EXPECT_TRUE(onLiveTv()) << view->focusedName().toStdString();
    EXPECT_EQ(view->focusedName(), focused);
}

// Back twice 100 ms apart, or held with repeats unmarked as X sends most:
// one page goes, over home as in the film player (whose own close is the
// back's effect); home never asks "Quitter Velmora ?" for it.
TEST_F(HomeScreen, TwoQuickBacksOrAHeldOneLeaveOnePage)
{
    test::FakeVideoEngine::Install engines;
    ASSERT_NO_FATAL_FAILURE(openAppWithAmelie());
    auto* stack = view->find(QStringLiteral("routerStack"))->property("stackView").value<QQuickItem*>();
    PlayerRouteArgs film;
    film.streamUrl = QStringLiteral("/stream/c2");
    film.title = QStringLiteral("Amélie");
    const struct {
        const char* name;
        QStringList pages;
        bool held;
        const char* stays;
    } cases[] = {
        {"two backs over home", {"/announcements"}, false, "/"},
        {"held back over two pages", {"/tv/libraries", "/favorites"}, true, "/tv/libraries"},
        {"two backs in the player", {"/item/c2", "/player"}, false, "/item/c2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.advance(1000);
        ASSERT_TRUE(router->go(QStringLiteral("/")));
        for (const QString& page : c.pages)
            ASSERT_TRUE(
                page == "/player" ? router->push(page, QVariant::fromValue(film)) : router->push(page));
        WAIT_UNTIL(
            !stack->property("busy").toBool() && stack->property("depth").toInt() == c.pages.size() + 1);
        if (c.pages.last() == "/player") {
            WAIT_UNTIL(!test::FakeVideoEngine::made().isEmpty() &&
                test::FakeVideoEngine::made().last()->count(QStringLiteral("open")) >= 1);
        }
        view->settle(300);
        clock.advance(1000);
        if (c.held) {
            view->holdKey(Qt::Key_Escape, 8, false);
        } else {
            view->key(Qt::Key_Escape);
            clock.advance(100);
            view->key(Qt::Key_Escape);
        }
        WAIT_EQ(router->location(), QString::fromLatin1(c.stays));
        view->settle(300);
        EXPECT_EQ(router->location(), QString::fromLatin1(c.stays));
        EXPECT_FALSE(view->find(QStringLiteral("exitDialog"))->isVisible()) << "home asked to quit";
    }
}

TEST_F(HomeScreen, TheSearchLayerFindsTitlesAndBackClosesIt)
{
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    // With the mouse: the rail button takes no focus, so the card gets it back.
    view->click(view->find(QStringLiteral("railSearch")));
    WAIT_EQ(view->focusedName(), QStringLiteral("searchField"));
    EXPECT_TRUE(view->visibleTexts().contains("Tape au moins 2 caractères."));
    view->typeText(QStringLiteral("ma"));
    WAIT_UNTIL(view->visibleTexts().contains("Films (2)"));
    EXPECT_TRUE(view->visibleTexts().contains("Séries (1)"));
    WAIT_UNTIL(view->visibleTexts().contains("Mad Max"));
    screenshot(QStringLiteral("home_search"));
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "result_films_0");
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!view->find(QStringLiteral("homeSearchLayer"))->isVisible());
    EXPECT_EQ(container.read(searchQueryProvider), "");
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    EXPECT_FALSE(view->find(QStringLiteral("exitDialog"))->isVisible());

    // With the keyboard alone: into the rail, up to "Recherche", and back there.
    view->key(Qt::Key_Left);
    ASSERT_TRUE(view->focusedName().startsWith("rail")) << view->focusedName().toStdString();
    for (int i = 0; i < 6 && view->focusedName() != "railSearch"; ++i)
        view->key(view->focusedName() == "railHome" ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(view->focusedName(), "railSearch");
    view->key(Qt::Key_Return);
    WAIT_EQ(view->focusedName(), QStringLiteral("searchField"));
    EXPECT_TRUE(view->visibleTexts().contains("Tape au moins 2 caractères.")); // the text was cleared
    view->typeText(QStringLiteral("ma"));
    WAIT_UNTIL(view->visibleTexts().contains("Mad Men"));
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "searchField");
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!view->find(QStringLiteral("homeSearchLayer"))->isVisible());
    WAIT_EQ(view->focusedName(), QStringLiteral("railSearch"));
    EXPECT_FALSE(view->find(QStringLiteral("exitDialog"))->isVisible());
}

TEST_F(HomeScreen, WalkingTheUpcomingAndGenreRowsKeepsTheFocusedCardInView)
{
    serveUpcomingAndGenres();
    open({1280, 720});
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    WAIT_UNTIL(view->find(QStringLiteral("card_upcoming_0")) && view->find(QStringLiteral("card_genre0_0")));
    // A step along a row in sight scrolls that row alone: the page stays.
    QQuickItem* catalog = view->find(QStringLiteral("catalog"));
    view->settle(300);
    const qreal top = catalog->property("contentY").toReal();
    view->key(Qt::Key_Right);
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_1"));
    view->settle(400);
    EXPECT_EQ(catalog->property("contentY").toReal(), top) << "a step along the row moved the page";
    for (const char* rowName : {"row_upcoming", "row_genre0"}) {
        SCOPED_TRACE(rowName);
        QQuickItem* row = view->find(QString::fromLatin1(rowName));
        ASSERT_TRUE(row);
        const QString prefix = QString::fromLatin1(rowName).replace("row_", "card_") + "_";
        for (int i = 0; i < 10 && !view->focusedName().startsWith(prefix); ++i)
            view->key(Qt::Key_Down);
        ASSERT_TRUE(view->focusedName().startsWith(prefix)) << view->focusedName().toStdString();
        EXPECT_TRUE(settlesInView(row)) << view->focusedName().toStdString();
        for (int i = 0; i < 12 && view->focusedName() != prefix + "0"; ++i)
            view->key(Qt::Key_Left);
        for (int i = 1; i <= 6; ++i) {
            view->key(Qt::Key_Right);
            EXPECT_EQ(view->focusedName(), prefix + QString::number(i));
            EXPECT_TRUE(settlesInView(row)) << view->focusedName().toStdString();
        }
    }
    // A poster card sits at 45 % of its row once the row can scroll that far.
    QQuickItem* row = view->find(QStringLiteral("row_genre0"));
    QQuickItem* card = view->focused();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRectF r = row->mapRectFromItem(card, QRectF(0, 0, card->width(), card->height()));
            return std::abs(r.center().x() - 0.45 * row->width()) < 1.5;
        },
        3000));
    screenshot(QStringLiteral("home_genre_row_walked"));
}

TEST_F(HomeScreen, RowsThatLoadAboveTheFocusedCardKeepItInView)
{
    test::HeldAnswer newTitles(Reply::json(200, itemsJson(recent)));
    serveUpcomingAndGenres(&newTitles);
    open({1280, 720});
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    WAIT_UNTIL(view->find(QStringLiteral("card_genre0_0")));
    QQuickItem* row = view->find(QStringLiteral("row_genre0"));
    for (int i = 0; i < 10 && !view->focusedName().startsWith("card_genre0_"); ++i)
        view->key(Qt::Key_Down);
    ASSERT_TRUE(view->focusedName().startsWith("card_genre0_")) << view->focusedName().toStdString();
    ASSERT_TRUE(settlesInView(row));
    const QString focused = view->focusedName();

    // "Nouveautés" and the Top 10 arrive above it and push it down.
    newTitles.release();
    WAIT_UNTIL(view->find(QStringLiteral("card_recent_0")));
    EXPECT_EQ(view->focusedName(), focused);
    EXPECT_TRUE(settlesInView(row)) << "the focused card was left below the window";
}

TEST_F(HomeScreen, CompactWindow)
{
    open({690, 590});
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    EXPECT_EQ(view->find(QStringLiteral("homeRail"))->width(), 64.0);
    screenshot(QStringLiteral("home_compact"));
}

TEST_F(HomeScreen, ChoosingASearchResultOpensItsPageByKeyboardAndByMouse)
{
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));

    // The keyboard: down from the field to the first film, Enter.
    searchMa();
    view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "result_films_0");
    view->key(Qt::Key_Return);
    EXPECT_EQ(router->location(), "/item/m1");
    EXPECT_EQ(router->depth(), 2); // over home
    EXPECT_FALSE(searchShown());
    EXPECT_EQ(container.read(searchQueryProvider), "");

    // Back on home: no layer, and the text starts empty at the next opening.
    router->pop();
    EXPECT_EQ(router->location(), "/");
    EXPECT_FALSE(searchShown());

    // The mouse: a click on the series.
    searchMa();
    screenshot(QStringLiteral("home_search_results"));
    view->click(view->find(QStringLiteral("result_series_0")));
    EXPECT_EQ(router->location(), "/item/s1");
    EXPECT_FALSE(searchShown());
    EXPECT_EQ(container.read(searchQueryProvider), "");
}

TEST_F(HomeScreen, TheSearchLayerHidesHomesTextsBehindIt)
{
    open({1280, 720});
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    WAIT_UNTIL(view->visibleTexts().contains("Nouveautés"));
    const QRect rail = sceneRect(view->find(QStringLiteral("homeRail"))).toRect();
    // The profile's name: the letters only, at the strip's right, above the
    // layer's field.
    QQuickItem* name = view->find(QStringLiteral("profileName"));
    const double nameWidth = name->property("contentWidth").toDouble();
    const QRect profile = name->mapRectToScene(QRectF(name->width() - nameWidth, 12, nameWidth, 14)).toRect();
    QTest::qWait(300);
    // Without the layer the rail's labels and the profile's name are drawn.
    EXPECT_GT(brightest(view->window()->grabWindow(), rail), 120);
    EXPECT_GT(brightest(view->window()->grabWindow(), profile), 120);

    searchMa();
    QTest::qWait(300);
    const QImage frame = view->window()->grabWindow();
    screenshot(QStringLiteral("home_search_over_home"));
    // Under the layer's backdrop nothing of them shows, not even faintly.
    EXPECT_LT(brightest(frame, rail), 6);
    EXPECT_LT(brightest(frame, profile), 6);
    // Closed, home shows again as it was.
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!searchShown());
    QTest::qWait(300);
    EXPECT_GT(brightest(view->window()->grabWindow(), rail), 120);
}

TEST_F(HomeScreen, AccueilOnHomeOnlyFocusesTheFirstRow)
{
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    WAIT_UNTIL(view->visibleTexts().contains("Nouveautés"));
    QSignalSpy resets(router.get(), &Router::stackReset);
    QQuickItem* heroTitle = view->find(QStringLiteral("heroTitle"));

    // The keyboard: from a card of the second row to the rail's "Accueil".
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Down);
    ASSERT_TRUE(view->focusedName().startsWith("card_recent_")) << view->focusedName().toStdString();
    for (int i = 0; i < 4 && !view->focusedName().startsWith("rail"); ++i)
        view->key(Qt::Key_Left);
    for (int i = 0; i < 8 && view->focusedName() != "railHome"; ++i)
        view->key(Qt::Key_Up);
    ASSERT_EQ(view->focusedName(), "railHome");
    const QString before = heroTitle->property("text").toString();
    view->key(Qt::Key_Return);
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    EXPECT_EQ(router->location(), "/");
    EXPECT_EQ(router->depth(), 1);
    EXPECT_EQ(resets.count(), 0) << "home was built again";
    EXPECT_NE(before, QStringLiteral("Matrix"));
    EXPECT_EQ(heroTitle->property("text").toString(), QStringLiteral("Matrix")); // the first card's title

    // The mouse.
    view->key(Qt::Key_Down);
    ASSERT_TRUE(view->focusedName().startsWith("card_recent_")) << view->focusedName().toStdString();
    view->click(view->find(QStringLiteral("railHome")));
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    EXPECT_EQ(resets.count(), 0);
}

// The posters' glow is one item for the page: it moves into the card that
// takes the focus, under its picture, instead of one made at every step; it
// shows only while a poster has the focus.
TEST_F(HomeScreen, OneGlowMovesIntoTheFocusedPoster)
{
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    WAIT_UNTIL(view->find(QStringLiteral("card_recent_1")));
    const auto glows = [&] {
        QList<QQuickItem*> found;
        for (QQuickItem* item : test::allItems(view->root()))
            if (item->objectName() == QLatin1String("cardGlow"))
                found << item;
        return found;
    };
    EXPECT_TRUE(glows().isEmpty()) << "a wide card has the focus";
    view->key(Qt::Key_Down);
    ASSERT_TRUE(view->focusedName().startsWith("card_recent_")) << view->focusedName().toStdString();
    ASSERT_EQ(glows().size(), 1);
    const QPointer<QQuickItem> glow = glows().front();
    for (const int key : {Qt::Key_Right, Qt::Key_Left}) {
        QQuickItem* card = view->focused();
        EXPECT_EQ(glow->parentItem(), card) << view->focusedName().toStdString();
        EXPECT_TRUE(glow->isVisible());
        EXPECT_LT(glow->z(), 0) << "under the picture";
        EXPECT_EQ(glow->width(), card->width());
        view->key(key);
        ASSERT_NE(view->focused(), card);
    }
    ASSERT_EQ(glows().size(), 1);
    EXPECT_EQ(glows().front(), glow.data());
    screenshot(QStringLiteral("home_poster_glow"));
    view->key(Qt::Key_Up);
    ASSERT_TRUE(view->focusedName().startsWith("card_continue_")) << view->focusedName().toStdString();
    EXPECT_FALSE(glow->isVisible());
}

// Along a held arrow the hero stays on the title the hold's first step
// showed, and follows the focus once it rests; a single press moves it at
// once. The X server marks only some repeats.
TEST_F(HomeScreen, AlongAHeldArrowTheHeroFollowsTheFocusOnceItRests)
{
    server.on("GET", "/api/profiles/p1/continue-watching",
        Reply::json(200,
            R"({"items":[{"id":"c1","type":"MOVIE","title":"Matrix","positionSeconds":600},)"
            R"({"id":"c2","type":"MOVIE","title":"Amélie","positionSeconds":10},)"
            R"({"id":"c3","type":"MOVIE","title":"Heat","positionSeconds":20},)"
            R"({"id":"c4","type":"MOVIE","title":"Brazil","positionSeconds":30}]})"));
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "repeats marked" : "repeats unmarked");
        open();
        WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
        QQuickItem* title = view->find(QStringLiteral("heroTitle"));
        ASSERT_NE(title, nullptr);
        const auto shownTitle = [&] { return title->property("text").toString(); };
        WAIT_EQ(shownTitle(), QStringLiteral("Matrix"));
        QStringList focused, shown;
        view->holdKey(Qt::Key_Right, 2, marked, [&] {
            focused << view->focusedName();
            shown << shownTitle();
        });
        EXPECT_EQ(
            focused, (QStringList{QStringLiteral("card_continue_2"), QStringLiteral("card_continue_3")}));
        EXPECT_EQ(shown, (QStringList{QStringLiteral("Amélie"), QStringLiteral("Amélie")}));
        WAIT_EQ(shownTitle(), QStringLiteral("Brazil"));
        view->key(Qt::Key_Left);
        ASSERT_EQ(view->focusedName(), QStringLiteral("card_continue_2"));
        EXPECT_EQ(shownTitle(), QStringLiteral("Heat"));
    }
}

TEST_F(HomeScreen, TheHeroKeepsItsBackdropUntilTheNextIsDecodedThenCrossFades)
{
    // The second title's picture arrives only once the test lets it: a
    // fixed delay could run out while the frames are read under load.
    test::HeldAnswer green(Reply::bytes(200, jpegOf(QColor(0, 170, 0)), "image/jpeg"));
    server.on("GET", "/slow/green.jpg", green.handler());
    const std::string base = server.baseUrl().toStdString();
    server.on("GET", "/api/profiles/p1/continue-watching",
        Reply::json(200,
            R"({"items":[{"id":"c1","type":"MOVIE","title":"Matrix","positionSeconds":600,"posterUrl":")" +
                base +
                R"(/img/red.jpg"},{"id":"c2","type":"MOVIE","title":"Amélie","positionSeconds":10,)"
                R"("posterUrl":")" +
                base + R"(/slow/green.jpg"}]})"));
    open();
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    QQuickItem* hero = view->find(QStringLiteral("heroImage"));
    ASSERT_NE(hero, nullptr);
    WAIT_UNTIL(hero->property("showingImage").toBool());
    QTest::qWait(400);
    const QPoint probe = sceneRect(hero).topLeft().toPoint() + QPoint(int(hero->width() * 0.7), 40);
    const auto pixel = [&] { return view->window()->grabWindow().pixel(probe); };
    ASSERT_GT(qRed(pixel()), 120);

    // While the next picture loads, the previous one stays: never black.
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "card_continue_1");
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(100);
        const QRgb shown = pixel();
        EXPECT_GT(qRed(shown), 120) << "after " << (i + 1) * 100 << " ms";
        EXPECT_LT(qGreen(shown), 40) << "after " << (i + 1) * 100 << " ms";
    }
    green.release();
    // Then the new one takes its place, through a blend of the two: a frame
    // drawn with the new picture part-way faded in over the old one. Frames
    // are watched as the window draws them; a grab under load can take
    // longer than the whole fade.
    bool blended = false;
    const QMetaObject::Connection frames =
        QObject::connect(view->window(), &QQuickWindow::afterAnimating, view->window(), [&] {
            const auto* front = hero->property("front").value<QQuickItem*>();
            const auto* spare = hero->property("spare").value<QQuickItem*>();
            if (front && spare && spare->isVisible() && spare->opacity() == 1 && front->opacity() > 0.05 &&
                front->opacity() < 0.95)
                blended = true;
        });
    const bool arrived = QTest::qWaitFor(
        [&] {
            const QRgb shown = pixel();
            blended = blended || (qRed(shown) > 30 && qGreen(shown) > 30);
            EXPECT_GT(qRed(shown) + qGreen(shown), 120) << "black between the two pictures";
            return qGreen(shown) > 130 && qRed(shown) < 30;
        },
        5000);
    QObject::disconnect(frames);
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(blended);
    screenshot(QStringLiteral("home_hero_second_title"));
}

TEST_F(HomeScreen, TheHeroTextScrollsWithTheRowsAndNeverLiesBehindThem)
{
    open({1280, 720});
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    WAIT_UNTIL(view->visibleTexts().contains("Top 10"));
    QQuickItem* text = view->find(QStringLiteral("heroTitle"));
    ASSERT_NE(text, nullptr);
    const QStringList rows{"row_continue", "row_recent", "row_top"};
    // Down through the rows to the Top 10: the catalog scrolls, the hero's
    // text with it, and no row ever passes over the letters.
    for (int step = 0; step < 6 && !view->focusedName().startsWith("card_top_"); ++step) {
        view->key(Qt::Key_Down);
        QTest::qWait(400); // the scroll into view
        for (const QString& name : rows) {
            QQuickItem* row = view->find(name);
            ASSERT_NE(row, nullptr) << name.toStdString();
            EXPECT_FALSE(sceneRect(text).intersects(sceneRect(row)))
                << name.toStdString() << " over the hero's text at " << view->focusedName().toStdString();
        }
    }
    ASSERT_TRUE(view->focusedName().startsWith("card_top_")) << view->focusedName().toStdString();
    EXPECT_LT(sceneRect(text).top(), 86) << "the text did not move with the rows";
    screenshot(QStringLiteral("home_top10_focused"));
}

// Choosing a profile on the profiles page of the application's window: from
// the first frame on, one home is drawn (two built one after the other slid
// over each other, their rails side by side), and its rows stay in place.
TEST_F(HomeScreen, ChoosingAProfileBuildsHomeOnceAndItsFirstFramesDoNotJump)
{
    server.on("GET", "/api/profiles",
        Reply::json(200,
            R"({"agePolicyVersion":1,"profiles":[{"id":"p1","name":"Léa","avatarKey":"moon","isMaster":false},)"
            R"({"id":"p2","name":"Max","avatarKey":"bolt","isMaster":true}]})"));
    // The rows answer in the page's order, the Top 10 once the new titles
    // above it show: a row that comes later above another moves it, as it must.
    test::HeldAnswer topTitles(Reply::json(200, itemsJson(recent)));
    server.on(
        "GET", "/api/library", [this, held = topTitles.handler()](const test::RecordedRequest& request) {
            if (request.query.find("sort=playCount") != std::string::npos)
                return held(request);
            return Reply::json(200, itemsJson(recent)).after(std::chrono::milliseconds(400));
        });
    container.set(selectedProfileProvider, std::nullopt);
    ASSERT_EQ(router->location(), "/profiles");
    ASSERT_NO_FATAL_FAILURE(openInApp());
    WAIT_UNTIL(view->find(QStringLiteral("profileTile0")));
    view->settle(300);

    // What each frame is about to draw.
    struct Frame {
        qsizetype homes = 0;
        double rail = 0;
        bool top = false;
        double topY = 0;
    };
    std::vector<Frame> frames;
    const auto connection = QObject::connect(view->window(), &QQuickWindow::afterAnimating, [&] {
        Frame frame;
        frame.homes = view->findAll(QStringLiteral("homeScreen")).size();
        if (QQuickItem* rail = view->find(QStringLiteral("homeRail")))
            frame.rail = rail->width();
        if (QQuickItem* top = view->find(QStringLiteral("row_top"))) {
            frame.top = top->isVisible();
            frame.topY = top->mapToScene({0, 0}).y();
        }
        frames.push_back(frame);
    });
    view->click(view->find(QStringLiteral("profileTile0")));
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    WAIT_UNTIL(view->find(QStringLiteral("card_recent_0")));
    topTitles.release();
    WAIT_UNTIL(view->visibleTexts().contains("Top 10"));
    view->settle(500);
    QObject::disconnect(connection);
    EXPECT_EQ(router->location(), "/");
    EXPECT_EQ(router->depth(), 1);

    ASSERT_FALSE(frames.empty());
    std::optional<double> topY;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& frame = frames[i];
        if (frame.homes == 0)
            continue; // the profiles page's last frames
        EXPECT_EQ(frame.homes, 1) << "frame " << i;
        EXPECT_EQ(frame.rail, 84.0) << "frame " << i;
        if (frame.top) {
            if (!topY)
                topY = frame.topY;
            EXPECT_EQ(frame.topY, *topY) << "the Top 10 row moved at frame " << i;
        }
    }
    EXPECT_TRUE(topY.has_value());
    screenshot(QStringLiteral("home_after_profile_choice"));
}

// Home over HTTPS as the demo serves it, each card with its own picture from
// the catalog's own origin (two titles share one): every resume and next-up
// card draws it, read back from the window.
class HomeCardPictures : public test::SignedInView {
protected:
    HomeCardPictures()
        : SignedInView(true)
    {
        for (const auto& [name, colour] : pictures)
            server.on("GET", "/img/" + name + ".jpg", Reply::bytes(200, jpegOf(colour), "image/jpeg"));
        const std::string img = server.baseUrl().toStdString() + "/img/";
        std::string resume = R"({"items":[)";
        for (int i = 0; i < 4; ++i) {
            const std::string id = "c" + std::to_string(i + 1);
            resume += (i ? "," : "") + std::string(R"({"id":")") + id + R"(","type":"MOVIE","title":"Film )" +
                id + R"(","positionSeconds":60,"durationSeconds":600,"posterUrl":")" + img + cards[i].second +
                R"(.jpg"})";
        }
        server.on("GET", "/api/profiles/p1/continue-watching", Reply::json(200, resume + "]}"));
        std::string nextUp = R"({"items":[)";
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i + 1);
            nextUp += (i ? "," : "") + std::string(R"({"id":"s)") + n +
                R"(","type":"SERIES","episodeId":"e)" + n +
                R"(","title":"Série","episodeTitle":"Épisode","seasonNumber":1,"episodeNumber":)" + n +
                R"(,"posterUrl":")" + img + R"(red.jpg","stillUrl":")" + img + cards[4 + i].second +
                R"(.jpg"})";
        }
        server.on("GET", "/api/profiles/p1/next-up", Reply::json(200, nextUp + "]}"));
        server.on("GET", "/api/upcoming", Reply::json(200, R"({"items":[]})"));
        server.on("GET", "/api/genres", Reply::json(200, R"({"genres":[]})"));
        server.on("GET", "/api/library", Reply::json(200, itemsJson({})));
        signIn();
    }

    const std::map<std::string, QColor> pictures{{"red", QColor(220, 0, 0)}, {"green", QColor(0, 200, 0)},
        {"blue", QColor(0, 0, 230)}, {"yellow", QColor(220, 220, 0)}, {"magenta", QColor(220, 0, 220)},
        {"cyan", QColor(0, 210, 210)}};
    // Each card and its picture: the first and the last title to resume
    // share theirs; the next episodes show their stills.
    const std::vector<std::pair<QString, std::string>> cards{{"card_continue_0", "red"},
        {"card_continue_1", "green"}, {"card_continue_2", "blue"}, {"card_continue_3", "red"},
        {"card_nextUp_0", "yellow"}, {"card_nextUp_1", "magenta"}, {"card_nextUp_2", "cyan"}};

    // The card's picture, away from its play icon and the darker foot of its
    // shade, shows the colour (scaled down by the shade) and no placeholder.
    static bool shows(const QImage& frame, const QQuickItem* card, const QColor& colour)
    {
        const QPoint at = card->mapToScene(QPointF(card->width() * 0.2, 30)).toPoint();
        const QColor shown = frame.pixelColor(at * frame.devicePixelRatio());
        const auto matches = [](int got, int wanted) { return wanted > 100 ? got > 120 : got < 40; };
        return matches(shown.red(), colour.red()) && matches(shown.green(), colour.green()) &&
            matches(shown.blue(), colour.blue());
    }
};

TEST_F(HomeCardPictures, EveryResumeAndNextUpCardDrawsItsOwnPicture)
{
    open(QStringLiteral("screens/home/HomeScreen.qml"), {}, {1920, 1080});
    WAIT_EQ(view->focusedName(), QStringLiteral("card_continue_0"));
    QStringList undrawn;
    const bool drawn = QTest::qWaitFor(
        [&] {
            const QImage frame = view->window()->grabWindow();
            undrawn.clear();
            for (const auto& [name, picture] : cards) {
                const QQuickItem* card = view->find(name);
                if (!card || !shows(frame, card, pictures.at(picture)))
                    undrawn << name;
            }
            return undrawn.isEmpty();
        },
        10000);
    view->screenshot(QStringLiteral("home_card_pictures"));
    EXPECT_TRUE(drawn) << "without their pictures: " << undrawn.join(", ").toStdString();
}

} // namespace
