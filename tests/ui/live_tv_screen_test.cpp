// The live-TV page in a real window against the scripted catalog server:
// channels by category with the keyboard, the programme guide and a
// programme's details, how each kind of source opens, the live player page
// (on the scripted engine) and the trailer dialog.
#include "fake_clock.h"
#include "fake_video_engine.h"
#include "held_answer.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "run_task.h"
#include "screens/livetv/live_hls_player.h"
#include "screens/livetv/live_tv_screen.h"
#include "screens/player/trailer_dialog.h"
#include "scripted_server.h"
#include "snack_bars.h"
#include "shell/app_session.h"
#include "shell/router.h"
#include "state/app_state.h"
#include "wait_until.h"
#include "widgets/focus/focus_region.h"
#include "widgets/focus/press_gate.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QSslKey>
#include <QTemporaryDir>
#include <unistd.h>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Now is 20:10 on 10 March 2026, Paris time.
const char* kGuide = R"({"channels":[
 {"name":"Velmora Info","category":"Actualités","sourceType":"HLS","sourceUrl":"https://live.example.fr/info/index.m3u8",
  "programs":[{"title":"Le journal","startsAt":"2026-03-10T20:00:00","endsAt":"2026-03-10T20:40:00","description":"Toute l'actualité du soir."},
              {"title":"Débat","startsAt":"2026-03-10T20:40:00","endsAt":"2026-03-10T22:00:00"}]},
 {"name":"Ciné Lumière","category":"Cinéma","sourceType":"OFFICIAL","sourceUrl":"https://tv.example.fr/officiel/cine",
  "logoUrl":"http://tv.example.fr/logo.png",
  "programs":[{"title":"Le grand film","startsAt":"2026-03-10T21:00:00","endsAt":"2026-03-10T23:00:00"}]},
 {"name":"Stade Plus","category":" SPORT ","sourceType":"HLS","sourceUrl":"http://live.example.fr/sport.m3u8","programs":[]},
 {"category":"Jeunesse","sourceType":"hls","sourceUrl":"https://live.example.fr/kids.m3u8"},
 {"name":"Sans adresse","category":"Sport"}
]})";

class LiveTvScreen : public ::testing::Test {
protected:
    LiveTvScreen()
    {
        previousUrl_ = qgetenv("VELMORA_CATALOG_URL");
        qputenv("VELMORA_CATALOG_URL", server.baseUrl().toUtf8());
        overrideKeyStore(container, store);
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        test::runTask(container.future(authTokenProvider));
        ProviderContainer::setInstance(&container);
        router.reset(createRouter(container, nullptr));
        clock.advance(4000);
        router->go(QStringLiteral("/"));
        router->push(QStringLiteral("/live-tv"));
        clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(20, 10)));
        LiveTvState::setUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return openerWorks;
        });
    }
    ~LiveTvScreen() override
    {
        view.reset();
        router.reset();
        LiveTvState::setUrlOpener({});
        ProviderContainer::setInstance(nullptr);
        if (previousUrl_.isNull())
            qunsetenv("VELMORA_CATALOG_URL");
        else
            qputenv("VELMORA_CATALOG_URL", previousUrl_);
    }

    void open(const char* guide = kGuide)
    {
        server.on("GET", "/api/tv/guide", Reply::json(200, guide));
        view = std::make_unique<test::QmlView>(
            QStringLiteral("screens/livetv/LiveTvScreen.qml"), QVariantMap{}, QSize{1280, 800});
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
        WAIT_UNTIL(view->find(QStringLiteral("channelTile0")));
    }
    // With the keyboard, from the page's first stop: the "Informations"
    // chip, then its first channel's live player.
    void openFirstNewsChannel()
    {
        view->key(Qt::Key_Down);
        view->key(Qt::Key_Right);
        view->key(Qt::Key_Right);
        ASSERT_EQ(view->focusedName(), "chip_Informations");
        view->key(Qt::Key_Return);
        view->key(Qt::Key_Down);
        ASSERT_EQ(view->focusedName(), "channelTile0");
        view->key(Qt::Key_Return);
        WAIT_UNTIL(find(QStringLiteral("liveHlsPlayer")));
    }
    QQuickItem* find(const QString& name) { return view->find(name); }
    QString textOf(const QString& name)
    {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    LiveTvState* state() { return view->root()->findChild<LiveTvState*>(); }
    int tileCount() { return int(view->findAll(QStringLiteral("channelName")).size()); }
    void shot(const QString& name)
    {
        QTest::qWait(300);
        view->screenshot(name);
    }

    test::FakeClock clock;
    test::ScriptedServer server;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<Router> router;
    std::unique_ptr<test::QmlView> view;
    test::FakeVideoEngine::Install engines;
    QList<QUrl> opened;
    bool openerWorks = true;

private:
    QByteArray previousUrl_;
};

TEST_F(LiveTvScreen, ChannelsByCategoryWithTheKeyboard)
{
    open();
    EXPECT_EQ(view->focusedName(), "liveViewTile");
    EXPECT_EQ(tileCount(), 5);
    // Chips only for the categories present, in their fixed order.
    EXPECT_EQ(state()->chips(), (QStringList{"Toutes", "Sport", "Cinéma", "Informations", "Jeunesse"}));
    QStringList lines;
    for (QQuickItem* item : view->findAll(QStringLiteral("channelProgramme")))
        lines.append(item->property("text").toString());
    EXPECT_TRUE(lines.contains(QStringLiteral("20:00 · Le journal")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Programme non renseigné")));
    QStringList names;
    for (QQuickItem* item : view->findAll(QStringLiteral("channelName")))
        names.append(item->property("text").toString());
    EXPECT_TRUE(names.contains(QStringLiteral("Chaîne"))); // no name
    // An http logo is never loaded: the fallback shows.
    for (QQuickItem* logo : view->findAll(QStringLiteral("channelLogo")))
        EXPECT_TRUE(logo->property("source").toUrl().isEmpty());
    shot(QStringLiteral("live_tv_grid"));

    // Down lands on the chip facing the tile.
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), "chip_Sport");
    view->key(Qt::Key_Left);
    EXPECT_EQ(view->focusedName(), "chip_Toutes");
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "chip_Sport");
    view->key(Qt::Key_Return);
    EXPECT_EQ(state()->selectedCategory(), "Sport");
    WAIT_EQ(tileCount(), 2);
    view->key(Qt::Key_Return); // the selected chip stays selected
    EXPECT_EQ(state()->selectedCategory(), "Sport");
    shot(QStringLiteral("live_tv_sport"));
    // Into the grid and open the channel without an address.
    view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "channelTile0");
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "channelTile1");
    test::SnackBars snacks(view->engine());
    view->key(Qt::Key_Return);
    ASSERT_EQ(snacks.texts.size(), 1);
    EXPECT_EQ(snacks.texts.at(0), "Adresse de lecture indisponible. Vérifiez la mise à jour du serveur.");
    // The http HLS stream opens nothing and says nothing.
    view->key(Qt::Key_Left);
    view->key(Qt::Key_Return);
    EXPECT_EQ(snacks.texts.size(), 1);
    EXPECT_FALSE(find(QStringLiteral("liveHlsPlayer")));

    // A reload after which no channel is a sport channel keeps the selection.
    server.on("GET", "/api/tv/guide", Reply::json(200, R"({"channels":[{"name":"A","category":"Films"}]})"));
    view->click(find(QStringLiteral("refreshButton")));
    // The empty line carries its text all along: it is the line showing that
    // says the new guide was read.
    WAIT_UNTIL(find(QStringLiteral("liveTvEmpty"))->isVisible());
    EXPECT_EQ(textOf(QStringLiteral("liveTvEmpty")), "Aucune chaîne dans cette catégorie.");
    EXPECT_EQ(state()->selectedCategory(), "Sport");
    EXPECT_EQ(state()->chips(), (QStringList{"Toutes", "Cinéma"}));
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

TEST_F(LiveTvScreen, ARefreshKeepsTheGridAndTheFocusedTile)
{
    open();
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Right);
    const QString tile = view->focusedName();
    ASSERT_TRUE(tile.startsWith(QStringLiteral("channelTile"))) << tile.toStdString();
    test::HeldAnswer held(Reply::json(200, kGuide));
    server.on("GET", "/api/tv/guide", held.handler());
    state()->reload();
    WAIT_EQ(held.waiting(), 1);
    // While the guide reloads the grid stays, no indicator over it.
    EXPECT_TRUE(find(QStringLiteral("channelGrid"))->isVisible());
    EXPECT_FALSE(find(QStringLiteral("liveTvLoading"))->isVisible());
    EXPECT_EQ(view->focusedName(), tile);
    held.release();
    WAIT_UNTIL(!state()->channels()->refreshing());
    EXPECT_EQ(view->focusedName(), tile);
    EXPECT_EQ(tileCount(), 5);
}

TEST_F(LiveTvScreen, SourcesOpenByKindAndHttpsOnly)
{
    open();
    test::SnackBars snacks(view->engine());
    QVariantList channels;
    for (int row = 0; row < state()->channels()->count(); ++row)
        channels.append(state()->channels()->get(row).value<LiveTvChannel>().channel);
    // The official https page goes to the browser; a failing launcher is told.
    state()->open(channels.at(1).toMap());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).toString(), "https://tv.example.fr/officiel/cine");
    openerWorks = false;
    state()->open(channels.at(1).toMap());
    ASSERT_EQ(snacks.texts.size(), 1);
    EXPECT_EQ(snacks.texts.at(0), "Service officiel indisponible sur cet appareil.");
    QVariantMap httpOfficial = channels.at(1).toMap();
    httpOfficial["sourceUrl"] = "http://tv.example.fr/officiel/cine";
    state()->open(httpOfficial);
    QVariantMap script = httpOfficial;
    script["sourceUrl"] = "javascript:alert(1)";
    state()->open(script);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(snacks.texts.size(), 1);
    // "hls" is not "HLS".
    state()->open(channels.at(3).toMap());
    ASSERT_EQ(snacks.texts.size(), 2);
    EXPECT_EQ(snacks.texts.at(1), "Ce format TV n’est pas encore pris en charge.");
}

TEST_F(LiveTvScreen, GuideAndAProgrammesDetails)
{
    open();
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "guideViewTile");
    view->key(Qt::Key_Space);
    EXPECT_EQ(state()->selectedView(), 1);
    WAIT_UNTIL(find(QStringLiteral("guideRow0")));
    // W0 is 20:00: the journal from 20:00 to 20:40 starts at x 2 and is 172 wide.
    QQuickItem* journal = find(QStringLiteral("guideBlock0_0"));
    ASSERT_TRUE(journal);
    EXPECT_DOUBLE_EQ(journal->x(), 2);
    EXPECT_DOUBLE_EQ(journal->width(), 172);
    QQuickItem* film = find(QStringLiteral("guideBlock1_0"));
    ASSERT_TRUE(film);
    EXPECT_DOUBLE_EQ(film->x(), 266);
    // The empty row says so.
    QStringList texts = view->visibleTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Programme indisponible")));
    EXPECT_TRUE(texts.contains(QStringLiteral("CHAÎNES")));
    EXPECT_TRUE(texts.contains(QStringLiteral("20:00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("07:30")));
    shot(QStringLiteral("live_tv_guide"));

    // A programme that has not begun: no "Regarder en direct".
    view->click(film);
    WAIT_UNTIL(find(QStringLiteral("detailsTimes")) && find(QStringLiteral("detailsTimes"))->isVisible());
    EXPECT_EQ(textOf(QStringLiteral("detailsTimes")), "21:00 – 23:00");
    EXPECT_EQ(textOf(QStringLiteral("detailsNote")), "Cette émission n’a pas encore commencé.");
    EXPECT_FALSE(find(QStringLiteral("dialogAccept"))->isVisible());
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!find(QStringLiteral("detailsTimes")) || !find(QStringLiteral("detailsTimes"))->isVisible());

    // On the air, from the keyboard: details, then "Regarder en direct".
    journal->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(find(QStringLiteral("detailsTimes")) && find(QStringLiteral("detailsTimes"))->isVisible());
    EXPECT_EQ(textOf(QStringLiteral("detailsChannel")), "Velmora Info");
    EXPECT_EQ(textOf(QStringLiteral("detailsDescription")), "Toute l'actualité du soir.");
    EXPECT_FALSE(find(QStringLiteral("detailsNote"))->isVisible());
    EXPECT_TRUE(find(QStringLiteral("dialogAccept"))->isVisible());
    shot(QStringLiteral("live_tv_details"));
    EXPECT_EQ(view->focusedName(), "dialogAccept");
    view->key(Qt::Key_Return);
    WAIT_UNTIL(find(QStringLiteral("liveHlsPlayer")));
    EXPECT_EQ(textOf(QStringLiteral("livePlayerTitle")), "Velmora Info");
    WAIT_EQ(test::FakeVideoEngine::made().size(), 1);
    EXPECT_EQ(test::FakeVideoEngine::made().last()->openedUrl, "https://live.example.fr/info/index.m3u8");

    // "6 heures après" twice: W0 moves by twelve hours, the journal is gone.
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!find(QStringLiteral("liveHlsPlayer")));
    view->click(find(QStringLiteral("guideLater")));
    WAIT_UNTIL(view->visibleTexts().contains(QStringLiteral("02:00")));
    view->click(find(QStringLiteral("guideLater")));
    WAIT_UNTIL(!find(QStringLiteral("guideBlock0_0")));
    EXPECT_TRUE(view->visibleTexts().contains(QStringLiteral("08:00")));
    view->click(find(QStringLiteral("guideNow")));
    WAIT_UNTIL(find(QStringLiteral("guideBlock0_0")));
}

// The first Down from "Programme TV" lands on what is on the air, not on the
// programme that happens to lie below the tile.
TEST_F(LiveTvScreen, TheFirstDownIntoTheGuideLandsOnWhatIsOnTheAir)
{
    open(R"({"channels":[
 {"name":"Velmora Info","category":"Actualités","sourceType":"HLS","sourceUrl":"https://live.example.fr/info/index.m3u8",
  "programs":[{"title":"Avant","startsAt":"2026-03-10T19:00:00","endsAt":"2026-03-10T20:00:00"},
              {"title":"Le journal","startsAt":"2026-03-10T20:00:00","endsAt":"2026-03-10T20:40:00"},
              {"title":"Débat","startsAt":"2026-03-10T20:40:00","endsAt":"2026-03-10T22:00:00"},
              {"title":"Film","startsAt":"2026-03-10T22:00:00","endsAt":"2026-03-11T00:00:00"},
              {"title":"Nuit","startsAt":"2026-03-11T00:00:00","endsAt":"2026-03-11T06:00:00"}]},
 {"name":"Ciné Lumière","category":"Cinéma","sourceType":"HLS","sourceUrl":"https://tv.example.fr/cine.m3u8",
  "programs":[{"title":"Le grand film","startsAt":"2026-03-10T19:00:00","endsAt":"2026-03-10T23:00:00"}]},
 {"name":"Stade Plus","category":"Sport","sourceType":"HLS","sourceUrl":"https://live.example.fr/sport.m3u8","programs":[]}
]})");
    view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName(), "guideViewTile");
    view->key(Qt::Key_Return);
    WAIT_UNTIL(find(QStringLiteral("guideRow2")));
    view->settle(300);
    view->key(Qt::Key_Down);
    for (int i = 0; i < 4 && !view->focusedName().startsWith(QStringLiteral("guideBlock")); ++i)
        view->key(Qt::Key_Down);
    WAIT_UNTIL(view->focused() && view->focused()->property("modelData").toMap().value("onAir").toBool());
    view->settle(300);
    EXPECT_TRUE(view->focused()->property("modelData").toMap().value("onAir").toBool())
        << view->focusedName().toStdString();
    shot(QStringLiteral("live_tv_guide_first_down"));
}

TEST_F(LiveTvScreen, LivePlayerFailsRetriesTogglesAndLeavesOnce)
{
    open();
    ASSERT_EQ(view->focusedName(), "liveViewTile");
    ASSERT_NO_FATAL_FAILURE(openFirstNewsChannel());
    WAIT_EQ(test::FakeVideoEngine::made().size(), 1);
    test::FakeVideoEngine* engine = test::FakeVideoEngine::made().last();
    WAIT_UNTIL(!find(QStringLiteral("livePlayerLoading"))->isVisible());
    EXPECT_EQ(find(QStringLiteral("livePlayPause"))->property("toolTipText").toString(), "Pause");
    view->key(Qt::Key_Space);
    WAIT_EQ(engine->count("pause"), 1);
    view->holdKey(Qt::Key_Return, 4); // one toggle per press
    WAIT_EQ(engine->count("play"), 2);
    // Held with repeats unmarked, as the X server sends most of them.
    view->holdKey(Qt::Key_Return, 9, false);
    WAIT_EQ(engine->count("pause"), 2);
    QTest::qWait(100);
    EXPECT_EQ(engine->count("play") + engine->count("pause"), 4);

    // The engine reports an error: the panel, until the user retries.
    emit engine->errorOccurred(QStringLiteral("flux introuvable"));
    WAIT_UNTIL(find(QStringLiteral("livePlayerError"))->isVisible());
    EXPECT_EQ(textOf(QStringLiteral("livePlayerErrorText")), "Lecture impossible : flux introuvable");
    shot(QStringLiteral("live_player_error"));
    engine->openFailure = QStringLiteral("ouverture refusée");
    view->click(find(QStringLiteral("livePlayerRetry")));
    WAIT_EQ(textOf(QStringLiteral("livePlayerErrorText")), "Lecture impossible : ouverture refusée");
    EXPECT_EQ(engine->count("open"), 2);
    EXPECT_EQ(engine->openedUrl, "https://live.example.fr/info/index.m3u8");
    engine->openFailure.reset();
    view->click(find(QStringLiteral("livePlayerRetry")));
    WAIT_UNTIL(!find(QStringLiteral("livePlayerError"))->isVisible());

    // Back twice: one stop, one leave.
    auto* player = view->root()->findChild<LiveHlsPlayerState*>();
    ASSERT_TRUE(player);
    int leaves = 0;
    int stopsAtLeave = -1;
    QObject::connect(player, &LiveHlsPlayerState::leaveRequested, [&] {
        ++leaves;
        stopsAtLeave = engine->count("stop");
    });
    view->click(find(QStringLiteral("livePlayerBack")));
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!find(QStringLiteral("liveHlsPlayer")));
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(stopsAtLeave, 1);
    EXPECT_EQ(test::FakeVideoEngine::made().size(), 0); // disposed with the page
    EXPECT_FALSE(view->focusedName().isEmpty());
}

TEST_F(LiveTvScreen, TwoQuickBacksInTheLivePlayerLeaveOnlyThePlayer)
{
    // A profile chosen: the page lies over home, and a back can leave it.
    Profile profile;
    profile.id = QStringLiteral("p1");
    container.set(selectedProfileProvider, profile);
    router->go(QStringLiteral("/"));
    router->push(QStringLiteral("/live-tv"));
    ASSERT_EQ(router->depth(), 2);
    open();
    // As the application's root does: the page's own buttons pass the window's gate.
    router->setBackGate(FocusNavigator::of(view->window())->gate());
    ASSERT_NO_FATAL_FAILURE(openFirstNewsChannel());
    WAIT_UNTIL(!find(QStringLiteral("livePlayerLoading"))->isVisible());
    view->settle(300);
    ASSERT_EQ(router->location(), "/live-tv");

    // Escape, then 80 ms later the next back: the player's own close takes
    // it while it runs; once the player is gone, the page's "Retour" gets it
    // while the player's page change is under way.
    view->key(Qt::Key_Escape);
    clock.advance(80);
    if (find(QStringLiteral("liveHlsPlayer")))
        view->key(Qt::Key_Escape);
    WAIT_UNTIL(!find(QStringLiteral("liveHlsPlayer")));
    clock.advance(80);
    view->click(find(QStringLiteral("appBarBack")));
    view->settle(300);
    EXPECT_EQ(router->location().toStdString(), "/live-tv") << "one stop, one pop: the guide stays";

    // A later back leaves the page.
    clock.advance(PressGate::kBackSettleMs);
    view->click(find(QStringLiteral("appBarBack")));
    EXPECT_EQ(router->location().toStdString(), "/");
}

TEST_F(LiveTvScreen, TrailerDialogOpensAndClosesWithTheKeyboard)
{
    view = test::QmlView::fromSource(R"(
import QtQuick
import Velmora
FocusRegion {
    focus: true
    AppButton { objectName: "trailerButton"; text: "Bande-annonce"; focus: true; onClicked: trailer.open() }
    TrailerDialog { id: trailer; url: "https://www.youtube.com/watch?v=abc" }
})",
        QSize{1280, 800});
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->root()->forceActiveFocus();
    QQuickItem* button = find(QStringLiteral("trailerButton"));
    button->forceActiveFocus(Qt::TabFocusReason);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(find(QStringLiteral("trailerError")) && find(QStringLiteral("trailerError"))->isVisible());
    EXPECT_EQ(textOf(QStringLiteral("trailerError")), "Bande-annonce invalide.");
    // No web view is made for an address without a usable id.
    EXPECT_FALSE(find(QStringLiteral("trailerWebView")));
    EXPECT_FALSE(find(QStringLiteral("trailerLoading"))->isVisible());
    WAIT_EQ(view->focusedName(), "trailerClose");
    shot(QStringLiteral("trailer_invalid"));
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(!find(QStringLiteral("trailerError")) || !find(QStringLiteral("trailerError"))->isVisible());
    WAIT_EQ(view->focusedName(), "trailerButton");
    // The close button closes it too.
    view->key(Qt::Key_Return);
    WAIT_UNTIL(find(QStringLiteral("trailerClose")) && find(QStringLiteral("trailerClose"))->isVisible());
    view->click(find(QStringLiteral("trailerClose")));
    WAIT_EQ(view->focusedName(), "trailerButton");
}

// The trailer page in a real web view. The web engine stays in the process
// that started it (its helpers, its memory), so the test runs in a child
// copy of this program: the parent starts it and reads its verdict.
constexpr char kTrailerChild[] = "VELMORA_TRAILER_PAGE_CHILD";

TEST(TrailerPage, LoadsTheCatalogHostsTrailerPage)
{
    if (!qEnvironmentVariableIsSet(kTrailerChild)) {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the web view needs an X display (run under Xvfb)";
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kTrailerChild), QStringLiteral("1"));
        env.insert(QStringLiteral("VELMORA_TEST_WEB_VIEW"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), home.path());
        if (::geteuid() == 0)
            env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        // Under AddressSanitizer the child keeps the memory checks but not two
        // that only the web engine's own code fails: it frees some objects
        // with another size than they were made with, and neither it nor Qt's
        // web view plugin (a parentless component) frees its objects at exit.
        // Their stacks end inside Qt, so no suppression can single them out.
        if (env.contains(QStringLiteral("ASAN_OPTIONS")))
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                env.value(QStringLiteral("ASAN_OPTIONS")) +
                    QStringLiteral(":new_delete_type_mismatch=0:detect_leaks=0"));
        // Under UndefinedBehaviorSanitizer a call on one of the web page's own
        // items cannot be type-checked: the web engine does not export its
        // types' information ("invalid vptr"). The child reports its findings
        // in its output instead of ending, and every other kind fails below.
        const bool underUbsan = env.contains(QStringLiteral("UBSAN_OPTIONS"));
        if (underUbsan)
            env.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("print_stacktrace=1:halt_on_error=0"));
        // The web engine reads its trusted authorities from an NSS database in
        // HOME, not from the system's store: the test authority goes there.
        const QString nssDb = QStringLiteral("sql:") + home.path() + QStringLiteral("/.pki/nssdb");
        ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/.pki/nssdb")));
        const auto certutil = [](const QStringList& arguments) {
            QProcess tool;
            tool.start(QStringLiteral("certutil"), arguments);
            return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit &&
                tool.exitCode() == 0;
        };
        ASSERT_TRUE(
            certutil({QStringLiteral("-N"), QStringLiteral("-d"), nssDb, QStringLiteral("--empty-password")}))
            << "certutil (libnss3-tools) is needed";
        ASSERT_TRUE(certutil({QStringLiteral("-A"), QStringLiteral("-d"), nssDb, QStringLiteral("-n"),
            QStringLiteral("velmora-test-ca"), QStringLiteral("-t"), QStringLiteral("C,,"),
            QStringLiteral("-i"), test::testCaFile()}));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=TrailerPage.LoadsTheCatalogHostsTrailerPage")});
        ASSERT_TRUE(child.waitForStarted());
        const bool ended = child.waitForFinished(120000);
        const QByteArray output = child.readAll();
        if (!ended)
            child.kill();
        ASSERT_TRUE(ended) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        if (underUbsan) {
            for (const QByteArray& line : output.split('\n')) {
                if (line.contains("runtime error:")) {
                    EXPECT_TRUE(line.contains("which does not point to an object of type"))
                        << line.toStdString();
                }
            }
        }
        return;
    }

    std::unique_ptr<test::ScriptedServer> server = test::ScriptedServer::withTls();
    server->on("GET", "/trailer-player",
        Reply::html(200,
            "<!doctype html><html><head><title>Bande-annonce</title></head>"
            "<body style=\"background:#203040;color:white\"><h1>Lecteur</h1>"
            "<div style=\"height:3000px\"></div></body></html>"));
    qputenv("VELMORA_CATALOG_URL", server->baseUrl().toUtf8());
    QList<QUrl> handedOver;
    TrailerDialogState::setUrlOpener([&](const QUrl& url) {
        handedOver << url;
        return true;
    });
    auto view = test::QmlView::fromSource(R"(
import QtQuick
import Velmora
Item {
    TrailerDialog { url: "https://youtu.be/abcDEF12345?t=12" }
})",
        QSize{1280, 800});
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QObject* dialog = view->popup(QStringLiteral("trailerDialog"));
    ASSERT_TRUE(dialog);
    auto* state = dialog->findChild<TrailerDialogState*>();
    ASSERT_TRUE(state);
    QMetaObject::invokeMethod(dialog, "open");
    EXPECT_EQ(state->pageUrl().path(), "/trailer-player");
    EXPECT_EQ(state->pageUrl().query(), "v=abcDEF12345");
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->ready() || !state->errorText().isEmpty(); }, 60000));
    ASSERT_TRUE(state->ready()) << state->errorText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& request : server->requests())
                if (request.path == "/trailer-player" && request.query == "v=abcDEF12345")
                    return true;
            return false;
        },
        5000));
    QQuickItem* web = view->find(QStringLiteral("trailerWebView"));
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->isVisible());
    EXPECT_FALSE(view->find(QStringLiteral("trailerLoading"))->isVisible());
    QTest::qWait(500);
    view->screenshot(QStringLiteral("trailer_page"));

    // The page shows no scroll bar of its own, however tall it is.
    const auto pageSays = [&](const QString& script, const QString& expected) {
        QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, script));
        return QTest::qWaitFor([&] { return web->property("title").toString() == expected; }, 10000);
    };
    EXPECT_TRUE(
        pageSays(QStringLiteral("document.title = getComputedStyle(document.documentElement).overflow"),
            QStringLiteral("hidden")))
        << web->property("title").toString().toStdString();
    // Sound may start without a click inside the page.
    EXPECT_TRUE(
        pageSays(QStringLiteral(
                     "(function(){const n=4000,b=new ArrayBuffer(44+n),d=new DataView(b);"
                     "const w=(o,t)=>{for(let i=0;i<t.length;i++)d.setUint8(o+i,t.charCodeAt(i))};"
                     "w(0,'RIFF');d.setUint32(4,36+n,true);w(8,'WAVE');w(12,'fmt ');"
                     "d.setUint32(16,16,true);d.setUint16(20,1,true);d.setUint16(22,1,true);"
                     "d.setUint32(24,8000,true);d.setUint32(28,8000,true);d.setUint16(32,1,true);"
                     "d.setUint16(34,8,true);w(36,'data');d.setUint32(40,n,true);"
                     "for(let i=0;i<n;i++)d.setUint8(44+i,128);"
                     "const a=new Audio(URL.createObjectURL(new Blob([b],{type:'audio/wav'})));"
                     "a.play().then(()=>{document.title='lecture'},e=>{document.title='refus '+e.name})})()"),
            QStringLiteral("lecture")))
        << web->property("title").toString().toStdString();

    // A navigation away from the trailer page is handed to the system's
    // browser once, though its stop ends as a failed load of that address.
    const QUrl elsewhere(QStringLiteral("https://example.org/ailleurs"));
    QMetaObject::invokeMethod(web, "runJavaScript",
        Q_ARG(QString, QStringLiteral("location.href = 'https://example.org/ailleurs'")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver.contains(elsewhere); }, 10000));
    QTest::qWait(1500);
    EXPECT_EQ(handedOver, QList<QUrl>{elsewhere});
    EXPECT_TRUE(state->ready());

    // Another address is not followed: it goes to the system's browser.
    EXPECT_TRUE(state->loadingChanged(
        int(TrailerLoad::Started), QUrl(QStringLiteral("https://example.org/elsewhere"))));
    EXPECT_EQ(handedOver, (QList<QUrl>{elsewhere, QUrl(QStringLiteral("https://example.org/elsewhere"))}));

    // Once an arrow took the focus into the page, Escape and the back key
    // still close the trailer.
    const auto inPage = [&] {
        for (QQuickItem* item = view->focused(); item; item = item->parentItem())
            if (item->objectName() == QLatin1String("trailerWebView"))
                return true;
        return false;
    };
    for (const int back : {int(Qt::Key_Escape), int(Qt::Key_Back)}) {
        SCOPED_TRACE(back);
        if (!dialog->property("visible").toBool())
            QMetaObject::invokeMethod(dialog, "open");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return state->ready() && view->find(QStringLiteral("trailerWebView")); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->focusedName() == "trailerClose"; }, 5000));
        view->key(Qt::Key_Down);
        ASSERT_TRUE(QTest::qWaitFor(inPage, 5000)) << view->focusedName().toStdString();
        view->key(back);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 5000));
    }
    TrailerDialogState::setUrlOpener({});
}

} // namespace
