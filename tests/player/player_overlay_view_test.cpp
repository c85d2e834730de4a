// The player's overlay and menus in a real window on the scripted engine:
// driven with the keyboard and the mouse as a user would.
#include "fake_clock.h"
#include "fake_video_engine.h"
#include "memory_key_store.h"
#include "platform/system_volume.h"
#include "platform/window_manager.h"
#include "player/episode_navigation.h"
#include "player/player_controls.h"
#include "player/player_state.h"
#include "qml_view.h"
#include "run_task.h"
#include "scripted_server.h"
#include "sheet_look.h"
#include "state/app_state.h"
#include "state/provider_container.h"
#include "widgets/focus/focus_region.h"
#include "widgets/focus/press_gate.h"
#include "x_pointer.h"

#include <QQuickItem>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::FakeVideoEngine;
using test::Reply;

namespace {

// Remembers the last mode asked for, so isFullScreen() agrees with what the screen requested.
class OverlayWindowManager final : public platform::WindowManager {
public:
    void setFullScreen(bool on) override { full = on; }
    bool isFullScreen() const override { return full; }
    void setPreventClose(bool) override { }
    bool isPreventClose() const override { return false; }
    void destroyWindow() override { }
    bool full = false;
};

// Reports 0.6 whatever is set, and keeps the last request in last, which stays at -1 until there
// is one.
class SilentVolume final : public platform::SystemVolume {
public:
    bool isAvailable() override { return true; }
    double volume() override { return 0.6; }
    void setVolume(double v) override { last = v; }
    void setSystemDisplaySuppressed(bool) override { }
    double last = -1;
};

// Loads the whole player screen for each test and reaches its parts through the properties of the
// QML root. The tests act through view, then check the calls the engine received and the items on
// screen.
class PlayerOverlayView : public ::testing::Test {
protected:
    // A fatal failure in here skips the test's body but still runs TearDown(), so the instances
    // and the environment are restored even when the screen doesn't load.
    void SetUp() override
    {
        previousUrl_ = qgetenv("VELMORA_CATALOG_URL");
        qputenv("VELMORA_CATALOG_URL", server.baseUrl().toUtf8());
        overrideKeyStore(container, store);
        // The instances are in place before the view is built further down, because loading the
        // screen is enough to start the player.
        ProviderContainer::setInstance(&container);
        platform::WindowManager::setInstance(&windows);
        platform::SystemVolume::setInstance(volume);
        server.on("POST", "/api/profiles/p1/progress", Reply::empty(204));
        // The first chapter runs from 0 to 95000 ms, which is why skipping the intro is expected
        // to seek to 95000.
        server.on("GET", "/api/chapters/episode/ep1",
            Reply::json(200,
                R"({"chapters":[{"title":"Intro","startMs":0},{"title":"Épisode","startMs":95000},)"
                R"({"title":"Fin","startMs":500000}]})"));
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        test::runTask(container.future(authTokenProvider));
        Profile profile;
        profile.id = QStringLiteral("p1");
        container.set(selectedProfileProvider, profile);

        PlayerRouteArgs args;
        EpisodeInfo e1;
        e1.id = QStringLiteral("ep1");
        e1.seasonNumber = 1;
        e1.episodeNumber = 1;
        // Copied from the first episode, so it keeps season 1; the id, number and name are then
        // changed.
        EpisodeInfo e2 = e1;
        e2.id = QStringLiteral("ep2");
        e2.episodeNumber = 2;
        e2.name = QStringLiteral("La suite");
        args.episodeList = QList<EpisodeInfo>{e1, e2};
        // The first of two episodes: there is a next one and no previous one, which the
        // next-episode test checks on the buttons.
        args.episodeIndex = 0;
        args.episodeId = QStringLiteral("ep1");
        args.seriesId = QStringLiteral("series-1");
        args.title = QStringLiteral("Série — S01E01 Pilote");
        args.streamUrl = QStringLiteral("/api/stream/ep1");
        view = std::make_unique<test::QmlView>(QStringLiteral("screens/player/LegacyPlayerScreen.qml"),
            QVariantMap{{"playerArgs", QVariant::fromValue(args)}});
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        // The list is tested for emptiness first, because last() must not be called on an empty
        // list.
        ASSERT_TRUE(QTest::qWaitFor([] {
            return !FakeVideoEngine::made().isEmpty() && FakeVideoEngine::made().last()->count("open") == 1;
        }));
        engine = FakeVideoEngine::made().last();
        // Ten minutes: the information sheet shows it as 10:00, and 592000 ms leaves 8 s to play.
        engine->setDuration(600'000);
        // One audio track with id 1 in "fre" and one subtitle track with id 2 in "eng"; choosing
        // them later has to reach the engine as "aid:1" and "sid:2".
        engine->setTracks(test::engineTracks(
            {{"1", std::nullopt, QStringLiteral("fre")}}, {{"2", std::nullopt, QStringLiteral("eng")}}));
        // These three belong to the screen and are borrowed here, so they must not be used once
        // view is reset.
        state = view->find("legacyPlayerScreen")->property("state").value<PlayerState*>();
        controls = view->find("legacyPlayerScreen")->property("controls").value<PlayerControls*>();
        episodes = view->find("legacyPlayerScreen")->property("episodes").value<EpisodeNavigation*>();
        // Chapters come from the server after the screen has opened. Without this wait, a test
        // could look for the intro button or the chapter marks before the reply is in.
        ASSERT_TRUE(QTest::qWaitFor([this] { return episodes->chapters().size() == 3; }));
        // Ten seconds in, inside the first chapter; a 15 s skip forward from here lands on 25000.
        engine->setPosition(10'000);
        view->settle(300);
    }
    void TearDown() override
    {
        // The screen is destroyed while the container and the platform fakes are still installed,
        // and the short wait runs the events it leaves before they are removed.
        view.reset();
        QTest::qWait(50);
        ProviderContainer::setInstance(nullptr);
        platform::WindowManager::setInstance(nullptr);
        platform::SystemVolume::setInstance(nullptr);
        if (previousUrl_.isNull())
            qunsetenv("VELMORA_CATALOG_URL");
        else
            qputenv("VELMORA_CATALOG_URL", previousUrl_);
    }
    // False for a missing item as well as for a hidden one. isVisible() takes the parents into
    // account but not opacity, so the tests of the fading bar read the overlay's opacity instead.
    bool shown(const char* name) const
    {
        QQuickItem* item = view->find(QString::fromUtf8(name));
        return item && item->isVisible();
    }
    // Tab through the controls until the named one holds the focus.
    bool tabTo(const QString& name)
    {
        // At most 30 presses, so a control that can't be reached makes the test fail instead of
        // looping. Nothing is pressed if the focus is already there.
        for (int i = 0; i < 30 && view->focusedName() != name; ++i)
            view->key(Qt::Key_Tab);
        return view->focusedName() == name;
    }
    // Targets are in milliseconds, oldest first, so a test can compare the whole history and catch
    // a seek too many.
    QStringList seeks() const { return engine->calls.filter("seek:"); }

    test::ScriptedServer server;
    ProviderContainer container;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    test::FakeClock clock;
    FakeVideoEngine::Install fakes;
    OverlayWindowManager windows;
    std::shared_ptr<SilentVolume> volume = std::make_shared<SilentVolume>();
    // Declared after the server, the container and the fakes, so it is destroyed before them even
    // if TearDown() didn't reset it.
    std::unique_ptr<test::QmlView> view;
    FakeVideoEngine* engine = nullptr;
    PlayerState* state = nullptr;
    PlayerControls* controls = nullptr;
    EpisodeNavigation* episodes = nullptr;

private:
    QByteArray previousUrl_;
};

// Expects the full list of seeks after each step, so an extra skip fails as surely as a missing
// one.
TEST_F(PlayerOverlayView, SkipIntroSeeksAndKeysSkipOncePerPress)
{
    EXPECT_TRUE(shown("skipIntroButton"));
    EXPECT_TRUE(shown("playerChaptersButton"));
    EXPECT_EQ(view->findAll("chapterMark").size(), 3);
    view->screenshot("player_overlay_intro");
    view->click(view->find("skipIntroButton"));
    view->settle();
    EXPECT_EQ(seeks(), QStringList{"seek:95000"});
    // At 95 s the intro chapter is over, so its button goes away.
    EXPECT_FALSE(shown("skipIntroButton"));

    // The arrows skip while this button has the focus, and it must still have it at the end.
    ASSERT_TRUE(tabTo("playerCentreButton"));
    view->holdKey(Qt::Key_Right, 4);
    view->settle();
    // Four key events from one hold add a single skip of 15 s: 95000 + 15000 = 110000. The Left
    // press below then takes 15 s off and returns to 95000.
    EXPECT_EQ(seeks(), (QStringList{"seek:95000", "seek:110000"}));
    view->key(Qt::Key_Left);
    view->settle();
    EXPECT_EQ(seeks().last(), "seek:95000");
    EXPECT_EQ(view->focusedName(), "playerCentreButton");
    // Warnings raised by the QML while the test ran count as failures, and are printed.
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

// A double click on "Passer l'intro", the pointer still: the intro is
// skipped; the video surface the button leaves takes no double tap.
TEST_F(PlayerOverlayView, ADoubleClickOnSkipIntroSkipsItAlone)
{
    // The clicks here come from the display's own pointer, so the test is skipped where there is
    // none to drive.
    if (!test::xPointerAvailable())
        GTEST_SKIP() << "needs the X display's pointer (xdotool under Xvfb)";
    view->window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    QQuickItem* skip = view->find(QStringLiteral("skipIntroButton"));
    ASSERT_TRUE(skip && shown("skipIntroButton"));
    // Lets the button come to rest before its centre is measured, since the pointer is sent to
    // fixed screen coordinates.
    view->settle(300);
    ASSERT_TRUE(test::xMovePointer(test::screenCentreOf(skip)));
    view->settle(200);
    ASSERT_TRUE(test::xDoubleClick());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seeks().isEmpty(); }, 3000));
    // Moves the pointer to the far corner, then allows 400 ms for any late reaction to the second
    // click. A double tap taken by the video would show up as another seek.
    ASSERT_TRUE(test::xMovePointer(view->window()->screen()->geometry().bottomRight()));
    view->settle(400);
    EXPECT_EQ(seeks(), QStringList{"seek:95000"});
}

// Held with repeats unmarked, as the X server sends most of them: one skip per press.
TEST_F(PlayerOverlayView, AHeldSkipKeySkipsOnceWhateverItsRepeatsSay)
{
    ASSERT_TRUE(tabTo("playerCentreButton"));
    // Counted once the focus is in place, so the checks below measure what the two holds add.
    const qsizetype before = seeks().size();
    // The last argument sends the repeats without the auto-repeat mark, so the skip can't tell
    // them apart by that flag. Eight events must still add one seek, and the same goes for Left.
    view->holdKey(Qt::Key_Right, 8, false);
    view->settle();
    EXPECT_EQ(seeks().size(), before + 1) << seeks().join(' ').toStdString();
    view->holdKey(Qt::Key_Left, 8, false);
    view->settle();
    EXPECT_EQ(seeks().size(), before + 2) << seeks().join(' ').toStdString();
    EXPECT_EQ(view->focusedName(), "playerCentreButton");
}

TEST_F(PlayerOverlayView, OverlayFadesAfterFourSecondsAndATapBringsItBack)
{
    QQuickItem* overlay = view->find("playerOverlay");
    EXPECT_DOUBLE_EQ(overlay->opacity(), 1.0);
    // Just past the 4 s delay, on the fake clock. The opacity is waited for rather than read at
    // once, since it takes a moment to fade.
    clock.advance(4100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->opacity() == 0.0; }));
    // The faded bar must also be disabled, or its unseen buttons could still take clicks meant for
    // the video.
    EXPECT_FALSE(overlay->isEnabled());
    view->screenshot("player_overlay_hidden");
    view->click(view->find("playerGestures"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->opacity() == 1.0; }));
}

TEST_F(PlayerOverlayView, SpeedMenuWithTheMouse)
{
    QQuickItem* speed = view->find("playerSpeedButton");
    // The button's tool tip shows the current speed, so the test reads it before and after to see
    // the choice come back to the bar.
    EXPECT_EQ(speed->property("toolTipText").toString(), "Vitesse (1.0x)");
    view->click(speed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("speedRow4"); }));
    // Gives the sheet time to finish moving, so the click below lands on the row where it comes to
    // rest.
    view->settle(300);
    EXPECT_TRUE(view->visibleTexts().contains("Vitesse de lecture"));
    view->screenshot("player_speed_menu");
    view->click(view->find("speedRow4"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("speedRow4"); }));
    EXPECT_EQ(speed->property("toolTipText").toString(), "Vitesse (1.25x)");
    // The engine must have received the same rate as the tool tip shows; row 4 is 1.25x.
    EXPECT_EQ(engine->calls.filter("rate:").last(), "rate:1.25");
}

TEST_F(PlayerOverlayView, ChapterMenuShowsTheChaptersModelAndSeeksToTheOneChosen)
{
    view->click(view->find("playerChaptersButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("chapterRow2"); }));
    view->settle(300);
    const QStringList texts = view->visibleTexts();
    // The starts are shown as minutes and seconds: 95000 ms is 95 s, so 1:35, and 500000 ms is
    // 8:20. fromUtf8 is needed for the accented title.
    for (const char* text : {"Chapitres", "Intro", "0:00", "Épisode", "1:35", "Fin", "8:20"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    view->screenshot("player_chapters_menu");
    view->click(view->find("chapterRow1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("chapterRow1"); }));
    // Row 1 is the second chapter, so the seek goes to its start at 95000, and choosing it has
    // also closed the menu.
    EXPECT_EQ(seeks(), QStringList{"seek:95000"});
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

TEST_F(PlayerOverlayView, SubtitleAndAudioMenusAndTheInformationSheetWithTheKeyboard)
{
    ASSERT_TRUE(tabTo("playerSubtitlesButton"));
    view->screenshot("player_focus_subtitles");
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("trackRow0"); }));
    view->settle(300);
    view->screenshot("player_subtitle_menu");
    QStringList labels;
    // Reads the labels in row order, as the key presses below depend on it: "eng" is row 3, the
    // last of the four, and three presses of Down are enough to reach it from the first.
    for (int i = 0; i < 4; ++i)
        labels << view->find(QStringLiteral("trackRow%1").arg(i))->property("label").toString();
    EXPECT_EQ(labels, (QStringList{"Désactivés", "auto", "Désactivés", "eng"}));
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Down);
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("trackRow0"); }));
    // The preference kept is the language, not the track's id, so it can apply to another video
    // whose ids differ.
    EXPECT_EQ(container.read(preferredSubtitleProvider), "eng");

    ASSERT_TRUE(tabTo("playerInfoButton"));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("infoAddress"); }));
    view->settle(300);
    view->screenshot("player_info_sheet");
    const QStringList texts = view->visibleTexts();
    // The position set in SetUp() over the duration: 10000 ms reads 0:10 and 600000 ms reads
    // 10:00.
    EXPECT_TRUE(texts.contains("0:10 / 10:00")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("Lecture directe"));
    view->key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("infoAddress"); }));
    EXPECT_FALSE(state->isClosing()); // the back request closed the sheet only
}

TEST_F(PlayerOverlayView, NextEpisodeCardNearTheEnd)
{
    // Eight seconds before the end of 600000 ms, near enough for the card to show.
    engine->setPosition(592'000);
    view->settle(100);
    ASSERT_TRUE(shown("nextEpisodeCard"));
    // Built from the second episode's data: season 1 and episode 2 are padded to two digits, then
    // its name follows.
    EXPECT_EQ(view->find("nextEpisodeLine")->property("text").toString(), "S01E02 — La suite");
    view->screenshot("player_next_episode");
    EXPECT_FALSE(view->find("playerPreviousButton")->isEnabled());
    EXPECT_TRUE(view->find("playerNextButton")->isEnabled());
}

TEST_F(PlayerOverlayView, AudioAndSubtitlesWithTheMouseWhileTheBarWaitsUnderThePointer)
{
    QQuickItem* overlay = view->find("playerOverlay");
    QQuickItem* subtitles = view->find("playerSubtitlesButton");
    // The pointer is put on the button before the clock moves; with it elsewhere, 5 s would be
    // enough to hide the bar.
    view->hover(subtitles);
    clock.advance(5000); // longer than the auto-hide: the pointer holds the bar
    view->settle(300);
    EXPECT_DOUBLE_EQ(overlay->opacity(), 1.0);
    view->click(subtitles);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("trackRow3"); }));
    view->settle(300);
    view->click(view->find("trackRow3")); // "eng"
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("trackRow0"); }));
    // Both effects of the choice are checked: the engine gets the track's id, 2, and the container
    // keeps its language.
    EXPECT_EQ(engine->calls.filter("sid:").last(), "sid:2");
    EXPECT_EQ(container.read(preferredSubtitleProvider), "eng");

    QQuickItem* audio = view->find("playerAudioButton");
    view->hover(audio);
    // The same wait again, now that a sheet has opened and closed: the bar must still be held by a
    // pointer resting on another of its buttons.
    clock.advance(5000);
    view->settle(300);
    ASSERT_DOUBLE_EQ(overlay->opacity(), 1.0);
    view->click(audio);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("trackRow2"); }));
    view->settle(300);
    // The label is checked before the click, so a change in the order of the rows fails here and
    // not as a wrong track further on.
    EXPECT_EQ(view->find("trackRow2")->property("label").toString(), "fre");
    view->click(view->find("trackRow2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("trackRow0"); }));
    EXPECT_EQ(engine->calls.filter("aid:").last(), "aid:1");
    EXPECT_EQ(container.read(preferredAudioLanguageProvider), "fre");

    // Once the pointer leaves the bar, it hides 4 s later.
    view->hover(view->find("playerGestures"));
    // Lets the move off the bar be handled before the clock advances, so that the 4 s are counted
    // from it.
    view->settle(100);
    clock.advance(4100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->opacity() == 0.0; }));
}

TEST_F(PlayerOverlayView, AudioAndSubtitlesWithTheKeyboardAloneWhileTheBarHasTheFocus)
{
    QQuickItem* overlay = view->find("playerOverlay");
    // Reached with Tab and no pointer move, so it is the focus, not a hover, that has to hold the
    // bar below.
    ASSERT_TRUE(tabTo("playerAudioButton"));
    clock.advance(5000); // the focus on a control of the bar holds it
    view->settle(300);
    ASSERT_DOUBLE_EQ(overlay->opacity(), 1.0);
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("trackRow2"); }));
    view->settle(300);
    // Goes down until the wanted row has the focus, whichever row the sheet opened on. The limit
    // of six turns a row that can't be reached into a failure of the assertion that follows.
    for (int i = 0; i < 6 && view->focusedName() != "trackRow2"; ++i)
        view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "trackRow2");
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("trackRow0"); }));
    EXPECT_EQ(engine->calls.filter("aid:").last(), "aid:1");

    // Again from the bar after a sheet has closed: the focus must be able to reach the next button
    // and hold the bar there too.
    ASSERT_TRUE(tabTo("playerSubtitlesButton"));
    clock.advance(5000);
    view->settle(300);
    ASSERT_DOUBLE_EQ(overlay->opacity(), 1.0);
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("trackRow3"); }));
    view->settle(300);
    for (int i = 0; i < 6 && view->focusedName() != "trackRow3"; ++i)
        view->key(Qt::Key_Down);
    ASSERT_EQ(view->focusedName(), "trackRow3");
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("trackRow0"); }));
    EXPECT_EQ(engine->calls.filter("sid:").last(), "sid:2");
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

TEST_F(PlayerOverlayView, NoToolTipOutlivesItsBar)
{
    view->hover(view->find("playerSubtitlesButton"));
    // The tool tip must really be up before the bar is hidden, or the check at the end would pass
    // without proving anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->visibleTexts().contains("Sous-titres"); }));
    view->screenshot("player_subtitles_tooltip");
    // Called directly because a click on the video would move the pointer off the button, and the
    // tool tip could then close for that reason alone.
    controls->onVideoTap(); // the overlay hides at once
    view->settle(400);
    EXPECT_DOUBLE_EQ(view->find("playerOverlay")->opacity(), 0.0);
    EXPECT_FALSE(view->visibleTexts().contains("Sous-titres"))
        << view->visibleTexts().join('|').toStdString();
}

TEST_F(PlayerOverlayView, SubtitlesRiseAboveTheBottomBarWhileItShows)
{
    // The last margin sent to the engine, taken from the text after "=": "sub-margin-y=36" gives
    // 36. Returns -1 if none has been sent.
    const auto marginY = [&] {
        const QStringList set = engine->subtitleOptions.filter("sub-margin-y=");
        return set.isEmpty() ? -1 : set.last().section('=', 1).toInt();
    };
    const int bar = int(view->find("playerBottomBar")->height());
    // The margin is 36 at rest; with the bar showing, its height and a gap of 16 are added. A bar
    // 100 high would give 36 + 100 + 16 = 152.
    EXPECT_EQ(marginY(), 36 + bar + 16);
    clock.advance(4100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return marginY() == 36; }));
    view->click(view->find("playerGestures"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return marginY() == 36 + bar + 16; }));
}

// A track sheet opens on the track in use, with the mark: after choosing
// another one, the next opening starts on it.
TEST_F(PlayerOverlayView, ChoiceSheetsOpenOnTheCheckedRow)
{
    // choice is the row picked at the first opening and expected at the second. Subtitles and
    // audio share one sheet and its row names, so they differ by button and choice.
    const struct {
        const char* button;
        const char* sheet;
        const char* rows;
        const char* choice;
    } cases[] = {{"playerSubtitlesButton", "trackSheet", "trackRow", "trackRow3"},
        {"playerAudioButton", "trackSheet", "trackRow", "trackRow2"},
        {"playerSpeedButton", "speedSheet", "speedRow", "speedRow4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The name of the first visible row that carries the mark, or an empty string if there is
        // none. Rows that don't exist or are hidden are passed over.
        const auto checkedRow = [&] {
            for (int i = 0; i < 10; ++i) {
                QQuickItem* row = view->find(QString::fromLatin1(c.rows) + QString::number(i));
                if (row && row->isVisible() && row->property("marked").toBool())
                    return row->objectName();
            }
            return QString();
        };
        const QString sheet = QString::fromLatin1(c.sheet);
        // The first opening makes the choice, and the second checks it and leaves with Escape.
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            ASSERT_TRUE(tabTo(QString::fromLatin1(c.button)));
            view->key(Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->popup(sheet)->property("opened").toBool(); }));
            view->settle(100);
            const QString checked = checkedRow();
            ASSERT_FALSE(checked.isEmpty());
            // The row marked at the first opening depends on the defaults, so it isn't compared;
            // it just has to exist and hold the focus.
            if (opening == 2) {
                EXPECT_EQ(checked.toStdString(), c.choice);
            }
            EXPECT_EQ(view->focusedName().toStdString(), checked.toStdString());
            EXPECT_TRUE(view->focused()->property("focusMark").toBool());
            view->screenshot(
                QStringLiteral("player_choice_sheet_%1_%2").arg(QString::fromLatin1(c.button)).arg(opening));
            if (opening == 1) {
                // Focus is given with the Tab reason, as if it had come from the keyboard, so the
                // Return below acts on the chosen row.
                view->find(QString::fromLatin1(c.choice))->forceActiveFocus(Qt::TabFocusReason);
                view->key(Qt::Key_Return);
                // Closed by its answer: the button takes a press once settled.
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return !view->popup(sheet)->property("visible").toBool(); }));
                clock.advance(PressGate::kSettleMs);
            } else {
                view->key(Qt::Key_Escape);
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return !view->popup(sheet)->property("visible").toBool(); }));
            view->settle(100);
        }
    }
    // Speed is the last case, and its second opening ended with Escape, so the last rate sent must
    // still be the one chosen.
    EXPECT_EQ(engine->calls.filter("rate:").last(), "rate:1.25");
}

// A sheet read slowly keeps the bar: the next arrow moves in the sheet
// instead of skipping.
TEST_F(PlayerOverlayView, TheBarStaysWhileASheetIsOpen)
{
    QQuickItem* overlay = view->find("playerOverlay");
    ASSERT_TRUE(tabTo("playerSpeedButton"));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->popup("speedSheet")->property("opened").toBool(); }));
    // Longer than the 4 s after which the bar would otherwise hide.
    clock.advance(4100);
    view->settle(100);
    EXPECT_DOUBLE_EQ(overlay->opacity(), 1.0);
    EXPECT_TRUE(controls->controlsVisible());
    view->key(Qt::Key_Down);
    // The sheet opens on the current speed, 1.0x, so one press of Down lands on the next row,
    // 1.25x. No seek may come from that key.
    EXPECT_EQ(view->focusedName(), "speedRow4");
    EXPECT_TRUE(seeks().isEmpty());
    view->key(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->popup("speedSheet")->property("visible").toBool(); }));
    // Closing the sheet must not hide the bar at once, even though more than 4 s have passed since
    // it was last used.
    EXPECT_DOUBLE_EQ(overlay->opacity(), 1.0);
}

// The skip buttons carry the number of seconds they skip.
TEST_F(PlayerOverlayView, SkipButtonsShowTheSecondsTheySkip)
{
    for (const char* name : {"playerBackwardButton", "playerForwardButton"}) {
        SCOPED_TRACE(name);
        auto* label = view->find(QString::fromLatin1(name))->findChild<QQuickItem*>("skipSeconds");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->property("text").toString(), "15");
        EXPECT_TRUE(label->isVisible());
    }
    view->screenshot("player_skip_buttons");
    view->click(view->find("playerForwardButton"));
    view->click(view->find("playerBackwardButton"));
    // From 10000, forward 15 s is 25000, and back 15 s is 10000 again, so the number on the
    // buttons matches what they do.
    EXPECT_EQ(seeks(), (QStringList{"seek:25000", "seek:10000"}));
}

// The volume slider opens beside its button, by the pointer and by the keys,
// and no other button of the bar moves when it opens or closes.
TEST_F(PlayerOverlayView, TheVolumeSliderOpensWithoutMovingTheOtherButtons)
{
    const char* const buttons[] = {"playerPreviousButton", "playerBackwardButton", "playerPlayButton",
        "playerForwardButton", "playerNextButton", "playerChaptersButton", "playerVolumeButton",
        "playerAudioButton", "playerSubtitlesButton", "playerSpeedButton", "playerInfoButton"};
    // The item's rectangle in the window's coordinates, so buttons with different parents can be
    // compared.
    const auto sceneOf = [this](const char* name) {
        QQuickItem* item = view->find(QString::fromLatin1(name));
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const auto places = [&] {
        QList<QRectF> rects;
        for (const char* name : buttons)
            rects << sceneOf(name);
        return rects;
    };
    // Measured once with the slider closed; each later check compares with these places, so small
    // shifts can't add up unnoticed.
    const QList<QRectF> closed = places();
    const auto expectInPlace = [&](const char* when) {
        const QList<QRectF> now = places();
        // places() follows the order of buttons, so the same index gives the name to print for the
        // one that moved.
        for (int i = 0; i < now.size(); ++i)
            EXPECT_EQ(now[i], closed[i]) << buttons[i] << " moved " << when;
    };
    ASSERT_FALSE(shown("playerVolumeSlider"));
    clock.advance(100);
    view->click(view->find("playerVolumeButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("playerVolumeSlider"); }));
    view->settle(100);
    expectInPlace("as the slider opened by the pointer");
    const QRectF slider = sceneOf("playerVolumeSlider");
    const QRectF button = sceneOf("playerVolumeButton");
    // The slider ends at or before the button's left edge, and less than 12 away from it: with the
    // button at 500, its right edge lies above 488 and up to 500.
    EXPECT_LE(slider.right(), button.left());
    EXPECT_GT(slider.right(), button.left() - 12) << "beside its button";
    view->screenshot("player_volume_open");

    // Passes the settle time, so the second click on the same button is taken as a new press.
    clock.advance(PressGate::kSettleMs);
    view->click(view->find("playerVolumeButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("playerVolumeSlider"); }));
    view->settle(100);
    expectInPlace("as the slider closed");

    ASSERT_TRUE(tabTo(QStringLiteral("playerVolumeButton")));
    view->key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown("playerVolumeSlider"); }));
    view->settle(100);
    expectInPlace("as the slider opened by the keys");
}

// Every sheet of the player opened, closed and opened again, with the
// keyboard and with the mouse: each time it rises whole, its heading and its
// first row on its surface, read from the window's pixels.
struct PlayerSheet {
    // Becomes part of the test's name, so it must be unique and made of letters and digits, as
    // GoogleTest requires.
    const char* name;
    const char* button;
    const char* sheet;
    const char* heading;
    const char* firstRow;
};

// The tests pick a row by its index, and the range below takes its end from the size of the table,
// so a new row is run without further change.
const PlayerSheet kPlayerSheets[] = {
    {"speed", "playerSpeedButton", "speedSheet", "Vitesse de lecture", "speedRow0"},
    {"subtitles", "playerSubtitlesButton", "trackSheet", "Sous-titres", "trackRow0"},
    {"audio", "playerAudioButton", "trackSheet", "Piste audio", "trackRow0"},
    {"chapters", "playerChaptersButton", "chaptersSheet", "Chapitres", "chapterRow0"},
    {"info", "playerInfoButton", "infoSheet", "Informations de lecture", "infoRow0"},
};

// The parameters are an index into kPlayerSheets and whether the keyboard, rather than the mouse,
// is used.
class PlayerSheetsOpenAgain : public PlayerOverlayView,
                              public ::testing::WithParamInterface<std::tuple<int, bool>> { };

TEST_P(PlayerSheetsOpenAgain, RisesWholeEachTime)
{
    const PlayerSheet& c = kPlayerSheets[std::get<0>(GetParam())];
    const bool keyboard = std::get<1>(GetParam());
    const QString sheet = QString::fromLatin1(c.sheet);
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(
            testing::Message() << c.name << (keyboard ? " keyboard" : " mouse") << ", opening " << opening);
        clock.advance(100); // the bar shows (a moved pointer or a key brings it back)
        if (keyboard) {
            ASSERT_TRUE(tabTo(QString::fromLatin1(c.button)));
            view->key(Qt::Key_Return);
        } else {
            view->click(view->find(QString::fromLatin1(c.button)));
        }
        // A popup's "opened" turns true once its entrance is over, whereas "visible" is true from
        // the start, so the pixels are read with the sheet at rest.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->popup(sheet)->property("opened").toBool(); }));
        QQuickItem* heading = test::textItem(*view, QString::fromUtf8(c.heading));
        // Compares a text rather than a flag, so a failure prints what is wrong with the sheet.
        EXPECT_EQ(
            test::sheetLookFault(*view, sheet, {heading, view->find(QString::fromLatin1(c.firstRow))}), "");
        view->screenshot(QStringLiteral("player_sheet_%1_%2_%3")
                             .arg(QString::fromLatin1(c.name), keyboard ? "keys" : "mouse")
                             .arg(opening));
        // The focus must have moved into the sheet, whichever way it was opened; if it stayed on
        // the bar, the keys would act behind the sheet.
        FocusRegion* region = FocusNavigator::regionOf(view->focused());
        EXPECT_TRUE(region && region->objectName() == "sheetRegion") << view->focusedName().toStdString();
        if (keyboard)
            view->key(Qt::Key_Escape);
        else
            QTest::mouseClick(view->window(), Qt::LeftButton, {}, QPoint(view->window()->width() / 2, 20));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->popup(sheet)->property("visible").toBool(); }));
        view->settle(100);
    }
    // Neither Escape nor the click outside may have gone on to close the player itself.
    EXPECT_FALSE(state->isClosing());
}

// Five sheets, each with the mouse and the keyboard, make ten tests, named for instance
// "speedKeyboard" or "infoMouse".
INSTANTIATE_TEST_SUITE_P(EverySheet, PlayerSheetsOpenAgain,
    ::testing::Combine(::testing::Range(0, int(std::size(kPlayerSheets))), ::testing::Bool()),
    [](const auto& info) {
        return std::string(kPlayerSheets[std::get<0>(info.param)].name) +
            (std::get<1>(info.param) ? "Keyboard" : "Mouse");
    });

} // namespace

namespace {

// Tab over the hidden bar shows it first, as any other key does, and walks no
// hidden button: the Enter after it pauses, it does not skip.
TEST_F(PlayerOverlayView, TabOverTheHiddenBarShowsItFirst)
{
    // Puts the focus on the centre button before the bar hides, so there is a known place for the
    // Tab to leave or keep.
    ASSERT_TRUE(tabTo("playerCentreButton"));
    QQuickItem* overlay = view->find("playerOverlay");
    clock.advance(4100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->opacity() == 0.0; }));
    // Taken once the bar has faded out, to prove below that the Tab changed what the window really
    // shows.
    const QImage hidden = view->window()->grabWindow();
    view->key(Qt::Key_Tab);
    EXPECT_TRUE(controls->controlsVisible()) << "Tab showed nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->opacity() == 1.0; }));
    EXPECT_NE(view->window()->grabWindow(), hidden);
    view->screenshot("player_tab_over_hidden_bar");
    // State and seeks are noted after the Tab, so what follows is due to the Enter alone.
    const bool playing = state->isPlaying();
    const QStringList before = seeks();
    // Lets the settle time pass, so the Enter is taken as a press of its own.
    clock.advance(PressGate::kSettleMs);
    view->key(Qt::Key_Return);
    EXPECT_EQ(seeks(), before) << "the Enter after Tab skipped";
    // Expects playback to flip, whichever state it was in, so the test doesn't depend on the video
    // having started.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state->isPlaying() != playing; }, 3000));
}

} // namespace
