// The season page and the upcoming preview in a real window against the
// scripted catalog server: Right from an episode row reaches its buttons,
// Enter on the row plays the episode, the rename dialog, and the preview's
// wide, narrow and error views.
#include "shell/router_args.h"
#include "signed_in_view.h"
#include "state/app_state.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

// Polls the condition for up to 5 seconds while the event loop runs, so replies and animations can
// progress. The bool cast lets a found-or-null pointer serve as a condition. A timeout returns
// from the enclosing function through ASSERT_TRUE, so use it only where the return type is void.
#define WAIT_FOR(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 5000)) << #condition

namespace {

// Three episodes over two seasons. e2 has no name and is already a favorite: the tests rely on
// both, for the bare "S01E02" label and for a heart that starts by offering removal.
const char* kSeriesJson =
    R"({"id":"s1","type":"SERIES","title":"Dark","originalTitle":"Dark","matchStatus":"MATCHED","genres":["Drame"],"seasons":[
 {"seasonNumber":1,"episodes":[
  {"id":"e1","seasonNumber":1,"episodeNumber":1,"streamUrl":"/stream/e1","name":"Secrets",
   "airDate":"2017-12-01","overview":"Un enfant disparaît.","watched":true},
  {"id":"e2","seasonNumber":1,"episodeNumber":2,"streamUrl":"/stream/e2","isFavorite":true}]},
 {"seasonNumber":2,"episodes":[
  {"id":"e3","seasonNumber":2,"episodeNumber":1,"streamUrl":"/stream/e3","name":"Début"}]}]})";

// Shared setup for both pages: an administrator's session, the series s1 and one resume entry.
// Replies are scripted in the constructor, before a test opens its page.
class Screens : public test::SignedInView {
protected:
    Screens()
    {
        signIn(QStringLiteral("ADMIN"), QStringLiteral("http://127.0.0.1:9"));
        server.on("GET", "/api/library/s1", Reply::json(200, kSeriesJson));
        // The resume point belongs to e2 at 754 seconds, the number the player must receive when
        // that row is played.
        server.on("GET", "/api/profiles/p1/continue-watching",
            Reply::json(200,
                R"({"items":[{"id":"s1","type":"SERIES","episodeId":"e2","title":"Dark","positionSeconds":754}]})"));
    }

    void openSeason(QSize size = {1280, 720})
    {
        // The route and the page get the same arguments. The push comes first, so the router
        // already stands on /season when the page loads, and the rename test can check that it
        // stayed there.
        const SeasonRouteArgs args = test::firstSeasonArgs(QStringLiteral("s1"), QStringLiteral("Dark"));
        router->push(QStringLiteral("/season"), QVariant::fromValue(args));
        open(QStringLiteral("screens/catalog/SeasonDetailScreen.qml"),
            {{QStringLiteral("seasonArgs"), QVariant::fromValue(args)}}, size);
    }
    // A missing item gives an empty string, so a comparison fails with a readable message instead
    // of dereferencing null.
    QString text(const QString& name)
    {
        QQuickItem* item = view->find(name);
        return item ? item->property("text").toString() : QString();
    }
    void screenshot(const QString& name)
    {
        QTest::qWait(300);
        view->screenshot(name);
    }
};

TEST_F(Screens, EpisodeRowPlaysOnEnterAndRightReachesItsButtons)
{
    openSeason();
    // The live series replaces the route's empty season.
    WAIT_FOR(view->find(QStringLiteral("episodeRow1")));
    EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("Dark — Saison 1")));
    EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("S01E01 — Secrets")));
    EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("S01E02")));
    screenshot(QStringLiteral("season_wide"));

    QQuickItem* row1 = view->find(QStringLiteral("episodeStop1"));
    // Focus arrives with the Tab reason, as keyboard focus would, without a click that could play
    // the episode.
    row1->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), QStringLiteral("renameButton"));
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), QStringLiteral("favoriteButton"));
    view->key(Qt::Key_Left);
    view->key(Qt::Key_Left);
    EXPECT_EQ(view->focusedName(), QStringLiteral("episodeStop1"));
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), QStringLiteral("episodeStop0"));
    // Back down to the second row: Enter must play e2, the episode with the resume point, not e1.
    view->key(Qt::Key_Down);
    screenshot(QStringLiteral("season_row_focus"));

    view->key(Qt::Key_Return);
    WAIT_FOR(router->location() == QStringLiteral("/player"));
    const auto args = router->pages().last().extra.value<PlayerRouteArgs>();
    // The trailing space is expected: e2 has no name to follow its code.
    EXPECT_EQ(args.title, QStringLiteral("Dark — S01E02 "));
    EXPECT_EQ(args.episodeId, QStringLiteral("e2"));
    // The index is zero-based in one list that runs across both seasons: e1, e2, e3 gives index 1
    // of 3.
    EXPECT_EQ(args.episodeIndex, 1);
    EXPECT_EQ(args.episodeList->size(), 3);
    EXPECT_EQ(args.startPositionSeconds, 754);
    EXPECT_EQ(args.seriesId, QStringLiteral("s1"));
    EXPECT_FALSE(args.mediaItemId);
}

TEST_F(Screens, HeartAndRenameFromTheKeyboard)
{
    server.on("DELETE", "/api/profiles/p1/favorites", Reply::empty(204));
    server.on("PATCH", "/api/episodes/e2", Reply::json(200, "{}"));
    openSeason();
    WAIT_FOR(view->find(QStringLiteral("episodeRow1")));
    view->find(QStringLiteral("episodeStop1"))->forceActiveFocus(Qt::TabFocusReason);
    view->keys({Qt::Key_Right, Qt::Key_Right});
    // The same item is read again after the removal, so the heart must change in place rather than
    // be rebuilt.
    QQuickItem* heart = view->focused();
    EXPECT_EQ(heart->property("toolTipText").toString(), QStringLiteral("Retirer des favoris"));
    view->key(Qt::Key_Return);
    WAIT_FOR(heart->property("toolTipText").toString() == QStringLiteral("Ajouter aux favoris"));

    view->key(Qt::Key_Left);
    EXPECT_EQ(view->focusedName(), QStringLiteral("renameButton"));
    view->key(Qt::Key_Return);
    // Typing waits for the field to hold the focus, otherwise the keys would go elsewhere.
    WAIT_FOR(
        view->find(QStringLiteral("renameDialog")) && view->focusedName() == QStringLiteral("renameField"));
    // The spaces around the name are deliberate: the row must show it trimmed. No scripted reply
    // contains the new name, so what appears comes from the typed text.
    view->typeText(QStringLiteral("  Mensonges "));
    screenshot(QStringLiteral("season_rename"));
    view->key(Qt::Key_Return);
    WAIT_FOR(view->visibleTexts().contains(QStringLiteral("S01E02 — Mensonges")));
    // The Enter that confirms the dialog must not also play the row behind it.
    EXPECT_EQ(router->location(), QStringLiteral("/season"));
}

class Upcoming : public Screens {
protected:
    // The source is the id of the series the preview loads its details from. The error test passes
    // an empty one.
    void openRelease(const std::optional<QString>& source, QSize size = {1280, 720})
    {
        UpcomingRelease release;
        release.id = QStringLiteral("u1");
        release.type = QStringLiteral("EPISODE");
        release.subtitle = QStringLiteral("Saison 2, épisode 1");
        release.sourceMediaItemId = source;
        release.availableAt = QDateTime(QDate(2027, 3, 4), QTime(21, 5));
        router->push(QStringLiteral("/upcoming/u1"), QVariant::fromValue(release));
        open(QStringLiteral("screens/catalog/UpcomingDetailScreen.qml"),
            {{QStringLiteral("release"), QVariant::fromValue(release)}}, size);
    }
};

// The two widths sit on either side of the layout's threshold: 700 gives the 220 px poster, 699
// the 180 px one.
TEST_F(Upcoming, WideAndNarrowHeaders)
{
    for (const int width : {700, 699}) {
        openRelease(QStringLiteral("s1"), {width, 900});
        WAIT_FOR(view->find(QStringLiteral("upcomingTitle"))->isVisible());
        EXPECT_EQ(text(QStringLiteral("upcomingSubtitle")), QStringLiteral("Saison 2, épisode 1"));
        EXPECT_EQ(text(QStringLiteral("availabilityText")),
            QStringLiteral("Disponible sur Velmora le 04/03/2027 à 21:05"));
        EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("Saisons")));
        // The count is that of season 1, which holds e1 and e2. Season 2 has a single episode.
        EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("2 épisodes")));
        QQuickItem* poster = view->find(QStringLiteral("upcomingPoster"));
        EXPECT_EQ(poster->width(), width >= 700 ? 220 : 180) << width;
        screenshot(QStringLiteral("upcoming_%1").arg(width));
        // The first window is destroyed before the next width opens its own.
        view.reset();
    }
}

TEST_F(Upcoming, WithoutSourceShowsTheErrorAndGoesBack)
{
    // This is an optional that holds a null string, not an empty optional, so the page must treat
    // a blank id as no source.
    openRelease(QString());
    WAIT_FOR(view->find(QStringLiteral("upcomingError"))->isVisible());
    EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("Impossible de charger la fiche à venir.")));
    // rfind from position 0 is a prefix test. The error must come from the missing source itself,
    // with no library request attempted.
    for (const auto& request : server.requests())
        EXPECT_NE(request.path.rfind("/api/library", 0), 0u) << request.path;
    screenshot(QStringLiteral("upcoming_error"));
    view->find(QStringLiteral("errorBackButton"))->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_FOR(router->location() == QStringLiteral("/"));
}

} // namespace
