// The console's "Séries en cours", "À vérifier" and "À venir" sections in a
// real window against a scripted catalog server, driven with the keyboard
// and the mouse.
#include "memory_key_store.h"
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "state/app_state.h"
#include "wait_until.h"
#include "widgets/snack_bar_service.h"
#include "signed_in_view.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace velmora;
using test::Reply;

namespace {

using test::unsignedToken;

// Holds a signed-in console against two scripted servers. The constructor prepares the container
// and the answers shared by the tests; a test adds the routes of its own section, calls open()
// with that section's number, then acts through the view and checks the texts on show and the
// requests recorded.
class ConsolePanelsUi : public ::testing::Test {
protected:
    ConsolePanelsUi()
    {
        // The key store and the addresses are replaced, and the tokens stored, before the first
        // provider is read. Loading the token earlier would go through the container without these
        // replacements.
        overrideKeyStore(container, store);
        overrideServerAddresses(container, catalog.baseUrl(), portal.baseUrl());
        store->entries["account_portal_auth_token"] = "p0rtal";
        store->entries["media_catalog_auth_token"] =
            unsignedToken(R"({"email":"lea@example.fr","role":"ADMIN"})");
        // Runs the loading of the token to its end here, so that the console opens with the
        // session already known and not in the middle of signing in.
        test::runTask(container.future(authTokenProvider));
        // Makes this container the one shared instance, which must be in place before open()
        // creates the QML. The destructor takes it back.
        ProviderContainer::setInstance(&container);
        catalog.on("GET", "/api/admin/libraries", Reply::json(200, R"({"libraries":[]})"));
        catalog.on("GET", "/api/scan", Reply::json(200, R"({"scanLog":null})"));
        catalog.on("GET", "/api/stats", Reply::json(200, R"({"movieCount":42,"seriesCount":7})"));
    }
    ~ConsolePanelsUi() override
    {
        // The view goes first, while the container is still the shared instance. Left to the
        // members' own destruction, it would outlive the line below and its QML objects would be
        // torn down with no instance set.
        view.reset();
        ProviderContainer::setInstance(nullptr);
    }

    // Shows one section, chosen by its number in the sidebar. The snack bar host lies over the
    // screen so that showsText() can read its messages too. A second call builds a new view and
    // drops the previous one.
    void open(int section, int width = 1280)
    {
        view = test::QmlView::fromSource("import QtQuick\nimport Velmora\n"
                                         "Item {\n"
                                         "  AdminScreen { anchors.fill: parent; focus: true }\n"
                                         "  SnackBarHost { anchors.fill: parent }\n"
                                         "}\n");
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->window()->resize(width, 720);
        view->root()->setSize(QSizeF(width, 720));
        // Under 600 pixels the sidebar's entries are reached through a drawer, so 599 takes this
        // path and 600 doesn't.
        if (width < 600) {
            WAIT_UNTIL(shown("drawerButton"));
            view->click(find("drawerButton"));
            // Click once the drawer has slid in, not on an entry still moving.
            WAIT_UNTIL(
                view->popup("sectionsDrawer") && view->popup("sectionsDrawer")->property("opened").toBool());
            QQuickItem* entry = nullptr;
            // More than one item may carry the name; the last one found is kept.
            for (QQuickItem* item : view->findAll("sidebarItem" + QString::number(section)))
                entry = item;
            ASSERT_TRUE(entry);
            view->click(entry);
        } else {
            WAIT_UNTIL(shown("sidebarItem0"));
            view->click(find("sidebarItem" + QString::number(section)));
        }
        view->settle(200);
    }
    QQuickItem* find(const QString& name) { return view->find(name); }
    // False for a missing item as well as for a hidden one, so it can be polled before the QML has
    // created the item.
    bool shown(const QString& name)
    {
        QQuickItem* item = find(name);
        return item && item->isVisible();
    }
    // Compares whole texts, not parts of them: "1 manquant" isn't found in a label that reads "1
    // manquants restants".
    bool showsText(const QString& text) { return view->visibleTexts().contains(text); }
    // Both the method and the path must match exactly. A PATCH to "/api/admin/upcoming/m2"
    // therefore doesn't count as one to "/api/admin/upcoming". Each comparison adds 1 or 0.
    int count(const std::string& method, const std::string& path)
    {
        int n = 0;
        for (const auto& request : catalog.requests())
            n += request.method == method && request.path == path;
        return n;
    }
    void screenshot(const QString& name)
    {
        view->settle(300);
        view->screenshot(name);
    }

    // Members are destroyed in reverse order, so the servers declared first are still there while
    // the container goes away.
    test::ScriptedServer catalog;
    test::ScriptedServer portal;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<test::QmlView> view;
};

// Lupin lacks three episodes, two in season 2 and one in season 3, so that ignoring season 2
// leaves one. Dark has neither a year nor a status, which brings out the text for an unknown
// status.
const std::string trackedJson =
    R"({"series":[)"
    R"({"id":"s1","title":"Lupin","year":2021,"tmdbStatus":"Returning Series",)"
    R"("nextEpisodeLabel":"S04E01","nextEpisodeAirDate":"2099-05-01T00:00:00.000Z",)"
    R"("missingEpisodesCount":3,"missingEpisodes":[)"
    R"({"seasonNumber":2,"episodeNumber":1,"name":"Le départ","airDate":"2026-01-01T00:00:00.000Z"},)"
    R"({"seasonNumber":2,"episodeNumber":2,"airDate":"2026-01-08T00:00:00.000Z"},)"
    R"({"seasonNumber":3,"episodeNumber":1,"airDate":"2026-02-01T00:00:00.000Z"}]},)"
    R"({"id":"s2","title":"Dark","missingEpisodesCount":1,"missingEpisodes":[)"
    R"({"seasonNumber":1,"episodeNumber":9,"airDate":"2026-01-01T00:00:00.000Z"}]}]})";

TEST_F(ConsolePanelsUi, TrackedSeriesSheetIgnoresASeasonWithTheKeyboard)
{
    catalog.on("GET", "/api/admin/tracked-series", Reply::json(200, trackedJson));
    // The answer has no body and the list's route goes on giving three missing episodes. The drop
    // to one that is checked below can thus only come from the console's own update: 3 - 2 = 1.
    catalog.on("POST", "/api/admin/tracked-series/ignore-season", Reply::empty(204));
    open(8);
    WAIT_UNTIL(shown("seriesCard1"));
    // The line joins the year, the status and the next episode's label, exactly as they stand in
    // the JSON.
    EXPECT_TRUE(showsText("2021 · Returning Series · S04E01"));
    EXPECT_TRUE(showsText("Statut TMDB inconnu"));
    EXPECT_TRUE(showsText("3 manquants"));
    EXPECT_TRUE(showsText("1 manquant"));
    EXPECT_TRUE(showsText("01/05/2099"));
    screenshot("tracked_series");

    find("seriesCard0")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("missingSheet") || shown("missingRow2"));
    // Rows count from 0, so the third one on show means that all three missing episodes are
    // listed.
    WAIT_UNTIL(shown("missingRow2"));
    EXPECT_TRUE(showsText("3 épisodes manquants"));
    EXPECT_TRUE(showsText("S02E01 · Le départ"));
    screenshot("tracked_series_sheet");

    view->click(find("episodeOptions0"));
    WAIT_UNTIL(shown("ignoreSeason"));
    EXPECT_EQ(view->focusedName(), "ignoreEpisode");
    // Opened by the pointer: the first Down marks the first row, the next moves on.
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "ignoreEpisode");
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Return);
    // The request is waited for first, then its effects: the sheet's count, and the message naming
    // the season and its two episodes.
    WAIT_UNTIL(count("POST", "/api/admin/tracked-series/ignore-season") == 1);
    WAIT_UNTIL(showsText("1 épisode manquant"));
    WAIT_UNTIL(showsText("Saison 2 ignorée (2 épisodes)."));
    EXPECT_TRUE(showsText("1 manquant"));
    screenshot("tracked_series_ignored");
}

TEST_F(ConsolePanelsUi, NarrowTrackedCardsPutTheBadgesUnderTheLine)
{
    catalog.on("GET", "/api/admin/tracked-series", Reply::json(200, trackedJson));
    // One pixel under the limit of 600 in open(), hence the widest window that still takes the
    // narrow path.
    open(8, 599);
    WAIT_UNTIL(shown("seriesCard0"));
    EXPECT_EQ(find("seriesCard0")->height(), 96);
    screenshot("tracked_series_narrow");
}

TEST_F(ConsolePanelsUi, UnmatchedRowsRefreshAndIdentify)
{
    catalog.on("GET", "/api/library",
        Reply::json(200,
            R"({"items":[{"id":"i1","type":"MOVIE","title":"Dune","matchStatus":"UNMATCHED","genres":[]},{"id":"i2","type":"SERIES","title":"Dark","matchStatus":"UNMATCHED","genres":[]}]})"));
    // Only the film can be refreshed here. The library route keeps returning both titles, so the
    // count going from 2 to 1 shows the row being taken out by the console itself.
    catalog.on(
        "POST", "/api/items/i1/refresh", Reply::json(200, R"({"item":{"posterUrl":"https://img/p.jpg"}})"));
    catalog.on("GET", "/api/items/i2/path", Reply::json(200, R"({"path":"/mnt/nas/Dark"})"));
    open(3);
    WAIT_UNTIL(shown("unmatchedRow1"));
    EXPECT_TRUE(showsText("2 titres sans reconnaissance fiable"));
    EXPECT_TRUE(showsText("Série"));
    screenshot("unmatched");

    find("refreshButton0")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(showsText("\"Dune\" actualisé."));
    EXPECT_TRUE(showsText("1 titre sans reconnaissance fiable"));

    // Identify opened and left without a candidate: nothing is sent.
    WAIT_UNTIL(shown("identifyButton0"));
    // With "Dune" gone, "Dark" has moved up to row 0. This button is now the one for i2, the id
    // checked below.
    view->click(find("identifyButton0"));
    WAIT_UNTIL(shown("identifyDialog"));
    screenshot("unmatched_identify");
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!shown("identifyDialog"));
    // Leaves time for a request to be sent and recorded; checked at once, a count of 0 would prove
    // little.
    view->settle(200);
    EXPECT_EQ(count("POST", "/api/items/i2/rematch"), 0);
    EXPECT_TRUE(shown("unmatchedRow0"));
}

TEST_F(ConsolePanelsUi, UpcomingSectionsGroupAndSchedule)
{
    // Four entries await a decision: one film and three episodes of the same season, one of them
    // without a number. The fifth is already scheduled and is counted apart.
    catalog.on("GET", "/api/admin/upcoming",
        Reply::json(200,
            R"({"autoPublishNewMedia":false,"items":[)"
            R"({"id":"m1","type":"MOVIE","title":"Dune","status":"PENDING","mediaPath":"/mnt/nas/Films/Dune.mkv","detectedAt":"2026-01-10T08:05:00.000Z"},)"
            R"({"id":"e5","type":"EPISODE","title":"Lupin","seasonNumber":2,"episodeNumber":5,"subtitle":"Le piège"},)"
            R"({"id":"e3","type":"EPISODE","title":"Lupin","seasonNumber":2,"episodeNumber":3},)"
            R"({"id":"en","type":"EPISODE","title":"Lupin","seasonNumber":2},)"
            R"({"id":"u1","type":"SERIES","title":"Dark","status":"UPCOMING","availableAt":"2030-01-10T10:00:00.000Z"}]})"));
    catalog.on("PATCH", "/api/admin/upcoming/u1", Reply::empty(204));
    open(12);
    // The three episodes share one card, so the four pending entries make two cards, numbered 0
    // and 1, while the heading still counts 4.
    WAIT_UNTIL(shown("pendingCard1"));
    EXPECT_TRUE(showsText("Détectés à valider (4)"));
    EXPECT_TRUE(showsText("Programmés dans le slider (1)"));
    EXPECT_TRUE(showsText("Masqués (0)"));
    EXPECT_TRUE(showsText("Aucun contenu masqué."));
    EXPECT_TRUE(showsText("Saison 2 · 3 nouveaux épisodes"));
    // Times show one hour ahead of the JSON, as in a UTC+1 zone in January: 08:05Z reads 09:05,
    // and 10:00Z below reads 11:00. The expected texts depend on that offset.
    EXPECT_TRUE(showsText("Détecté le 10/01/2026 à 09:05"));
    EXPECT_TRUE(showsText("Disponible le 10/01/2030 à 11:00"));
    EXPECT_TRUE(showsText("Modifier la date"));
    screenshot("upcoming_admin");

    // "Modifier la date": the calendar opens on the release's day (within the
    // ten selectable years), then the time.
    // One name per button: the scheduled card's own.
    for (const char* name : {"scheduleButton0", "scheduleButtonScheduled0"})
        EXPECT_EQ(view->findAll(name).size(), 1) << name;
    QQuickItem* schedule = find("scheduleButtonScheduled0");
    ASSERT_TRUE(schedule);
    EXPECT_EQ(schedule->property("text").toString(), "Modifier la date");
    // Below the fold: reaching it with the keyboard scrolls it into view.
    schedule->forceActiveFocus(Qt::TabFocusReason);
    // Lets the scrolling end first, since the click is aimed at where the button is at that
    // moment.
    view->settle(400);
    view->click(schedule);
    WAIT_UNTIL(shown("datePicker") || shown("monthTitle"));
    WAIT_UNTIL(showsText("janvier 2030"));
    screenshot("upcoming_date_picker");
    // Choosing a day leads straight to the time, without a button to confirm it.
    view->click(find("day12"));
    WAIT_UNTIL(shown("hourText"));
    // The time starts from the present release, 10:00Z shown as 11. One step up makes it 12, which
    // is sent as 11:00Z.
    EXPECT_EQ(find("hourText")->property("text").toString(), "11");
    view->click(find("hourUp"));
    screenshot("upcoming_time_picker");
    QQuickItem* accept = nullptr;
    // Several dialogs may have an accept button under this name; only the one on show can take the
    // click.
    for (QQuickItem* item : view->findAll("dialogAccept")) {
        if (item->isVisible())
            accept = item;
    }
    ASSERT_TRUE(accept);
    view->click(accept);
    WAIT_UNTIL(count("PATCH", "/api/admin/upcoming/u1") == 1);
    // Reached only once a PATCH has been recorded, so the loop has a body to compare. The 12th at
    // 12:00 local time has to leave as "2030-01-12T11:00:00.000Z".
    for (const auto& request : catalog.requests()) {
        if (request.method == "PATCH") {
            EXPECT_EQ(request.body, R"({"action":"schedule","availableAt":"2030-01-12T11:00:00.000Z"})");
        }
    }
    WAIT_UNTIL(showsText("Sortie programmée"));
}

// A failed load replaces the section with its text and "Réessayer"; the
// keyboard retries, and the list comes in its place.
TEST_F(ConsolePanelsUi, UpcomingFailedLoadIsRetriedWithTheKeyboard)
{
    catalog.on("GET", "/api/admin/upcoming", Reply::json(500, R"({"error":"boom"})"));
    open(12);
    WAIT_UNTIL(shown("upcomingRetry"));
    // Only the start is compared, as the reason for the failure follows the colon.
    EXPECT_TRUE(find("upcomingErrorText")
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("Impossible de charger les contenus à venir : ")));
    EXPECT_FALSE(shown("pendingCard0"));
    screenshot("upcoming_admin_failed");

    // Scripted again once the failure is on show, so that the first load gets the error and the
    // retry gets the list.
    catalog.on("GET", "/api/admin/upcoming",
        Reply::json(200,
            R"({"autoPublishNewMedia":false,"items":[)"
            R"({"id":"m1","type":"MOVIE","title":"Dune","status":"PENDING"}]})"));
    find("upcomingRetry")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("pendingCard0"));
    EXPECT_FALSE(shown("upcomingError"));
    EXPECT_FALSE(shown("upcomingLoading"));
    EXPECT_TRUE(showsText("Détectés à valider (1)"));
    // One failed load and one retry: nothing was loaded again until the key was pressed.
    EXPECT_EQ(count("GET", "/api/admin/upcoming"), 2);
}

// "Publier tout" stopped by the third episode: the snack bar says how many
// went through, and the panel reloads to show them gone.
TEST_F(ConsolePanelsUi, AGroupStoppedPartWaySaysHowFarItWent)
{
    // Counts the loads of the list and decides what each one returns: all three episodes the first
    // time, then only e3, as if the first two had been published.
    std::atomic<int> loads{0};
    catalog.on("GET", "/api/admin/upcoming", [&](const test::RecordedRequest&) {
        return Reply::json(200,
            ++loads == 1
                ? R"({"autoPublishNewMedia":false,"items":[)"
                  R"({"id":"e1","type":"EPISODE","title":"Lupin","seasonNumber":2,"episodeNumber":1},)"
                  R"({"id":"e2","type":"EPISODE","title":"Lupin","seasonNumber":2,"episodeNumber":2},)"
                  R"({"id":"e3","type":"EPISODE","title":"Lupin","seasonNumber":2,"episodeNumber":3}]})"
                : R"({"autoPublishNewMedia":false,"items":[)"
                  R"({"id":"e3","type":"EPISODE","title":"Lupin","seasonNumber":2,"episodeNumber":3}]})");
    });
    catalog.on("PATCH", "/api/admin/upcoming/e1", Reply::empty(204));
    catalog.on("PATCH", "/api/admin/upcoming/e2", Reply::empty(204));
    // The first two episodes are accepted and the third is refused, which gives the "2 / 3" of the
    // message.
    catalog.on("PATCH", "/api/admin/upcoming/e3", Reply::json(503, R"({"error":"busy"})"));
    open(12);
    WAIT_UNTIL(shown("groupPublishButton0"));
    find("groupPublishButton0")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(count("PATCH", "/api/admin/upcoming/e3") == 1);
    // showsText() needs the whole text, but this message ends with the reason for the error, so
    // its beginning is looked for instead.
    const auto stoppedShown = [&] {
        const QStringList texts = view->visibleTexts();
        return std::any_of(texts.begin(), texts.end(), [](const QString& text) {
            return text.startsWith("Action groupée impossible : 2 / 3 épisode(s) publié(s) avant erreur : ");
        });
    };
    WAIT_UNTIL(stoppedShown());
    // The second load is the reload that follows the failure. The heading then goes from 3 to 1,
    // with e3 alone left to handle.
    WAIT_UNTIL(loads == 2);
    WAIT_UNTIL(showsText("Détectés à valider (1)"));
    screenshot("upcoming_group_stopped");
}

// A refused change reads in the server's words after the " : ", on the card's own button.
TEST_F(ConsolePanelsUi, ARefusedUpcomingChangeSaysWhyInTheServersWords)
{
    // Three films, so that a button acting on the wrong card would show: the first is left alone,
    // the second is published and the third hidden.
    catalog.on("GET", "/api/admin/upcoming",
        Reply::json(200,
            R"({"autoPublishNewMedia":false,"items":[)"
            R"({"id":"m1","type":"MOVIE","title":"Dune","status":"PENDING"},)"
            R"({"id":"m2","type":"MOVIE","title":"Alien","status":"PENDING"},)"
            R"({"id":"m3","type":"MOVIE","title":"Heat","status":"PENDING"}]})"));
    catalog.on("PATCH", "/api/admin/upcoming/m2", Reply::json(404, R"({"error":"Sortie introuvable."})"));
    // This body isn't JSON and has no "error" to quote, so the message falls back on a general
    // sentence. The other two refusals carry their own words.
    catalog.on("PATCH", "/api/admin/upcoming/m3", Reply::json(500, "oops"));
    catalog.on("PATCH", "/api/admin/upcoming", Reply::json(403, R"({"error":"Réglage verrouillé."})"));
    open(12);
    WAIT_UNTIL(shown("publishButton2"));
    // Each name has to belong to a single item. find() would otherwise be free to return another
    // card's button.
    for (const char* name : {"publishButton0", "publishButton1", "publishButton2", "hideButton1"})
        EXPECT_EQ(view->findAll(name).size(), 1) << name;

    find("publishButton1")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(showsText("Action impossible : Sortie introuvable."));
    // Nothing was sent for the first film, so the second card's button acted on its own entry.
    EXPECT_EQ(count("PATCH", "/api/admin/upcoming/m1"), 0);
    screenshot("upcoming_refused_in_server_words");
    // Takes the message away before the next action, so that the text waited for next can only
    // come from that action.
    SnackBarService::of(&view->engine())->clear();

    find("hideButton2")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(showsText("Action impossible : Le serveur rencontre un problème. Réessaie dans un instant."));
    SnackBarService::of(&view->engine())->clear();

    view->settle(600);
    find("autoSwitch")->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    // The setting goes to the path without an id. The two refused changes above had an id in
    // theirs and aren't counted here.
    WAIT_EQ(count("PATCH", "/api/admin/upcoming"), 1);
    WAIT_UNTIL(showsText("Réglage non enregistré : Réglage verrouillé."));
}

TEST_F(ConsolePanelsUi, UnmatchedAndUpcomingKeepInsideAPhoneWideWindow)
{
    catalog.on("GET", "/api/library",
        Reply::json(200,
            R"({"items":[{"id":"i1","type":"MOVIE","title":"Dune","matchStatus":"UNMATCHED","genres":[]}]})"));
    catalog.on("GET", "/api/admin/upcoming",
        Reply::json(200,
            R"({"autoPublishNewMedia":true,"items":[)"
            R"({"id":"m1","type":"MOVIE","title":"Dune","status":"PENDING","mediaPath":"/mnt/nas/Films/Dune (2021)/Dune.mkv"}]})"));
    // A missing item or one without a width fails at once, as an empty box would otherwise pass
    // for one that fits. The right edge has half a pixel of tolerance for fractional sizes: 420.4
    // passes in a window 420 wide.
    const auto inside = [&](const QString& name) {
        QQuickItem* item = find(name);
        if (!item || item->width() <= 0)
            return false;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return box.left() >= 0 && box.right() <= view->window()->width() + 0.5;
    };
    open(3, 420);
    WAIT_UNTIL(shown("unmatchedRow0"));
    EXPECT_TRUE(inside("unmatchedRow0"));
    screenshot("unmatched_narrow");
    // Opens the console afresh in a second window for the other section. The lambda reads the view
    // through the fixture, so it measures in the new window.
    open(12, 420);
    WAIT_UNTIL(shown("pendingCard0"));
    EXPECT_TRUE(inside("pendingCard0"));
    screenshot("upcoming_admin_narrow");
}

} // namespace
