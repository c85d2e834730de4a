// The profiles page in a real window against the scripted catalog server:
// choosing a profile with the keyboard, creating one through the editor's
// three steps with the keyboard alone, and deleting one after the
// confirmation, which opens on its cancel button.
#include "fake_clock.h"
#include "held_answer.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "widgets/focus/focus_region.h"
#include "run_task.h"
#include "screens/profiles/profile_selection_screen.h"
#include "scripted_server.h"
#include "snack_bars.h"
#include "shell/app_session.h"
#include "shell/router.h"
#include "state/app_state.h"
#include "state/catalog_providers.h"
#include "wait_until.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QTest>

#include <atomic>
#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// QTest's QTRY macros report nothing to GoogleTest: wait, then assert.

const std::string kThreeProfiles = R"({"agePolicyVersion":1,"profiles":[)"
                                   R"({"id":"p1","name":"Léa","avatarKey":"moon","isMaster":false},)"
                                   R"({"id":"p2","name":"Max <b>","avatarKey":"bolt","isMaster":true},)"
                                   R"({"id":"p3","name":"Zoé","avatarKey":"image:  ","isMaster":false}]})";

class ProfileSelectionScreen : public ::testing::Test {
protected:
    ProfileSelectionScreen()
    {
        previousUrl_ = qgetenv("VELMORA_CATALOG_URL");
        qputenv("VELMORA_CATALOG_URL", server.baseUrl().toUtf8());
        overrideKeyStore(container, store);
        store->entries[QStringLiteral("media_catalog_auth_token")] = QStringLiteral("t0k3n");
        test::runTask(container.future(authTokenProvider));
        ProviderContainer::setInstance(&container);
        router.reset(createRouter(container, nullptr));
        clock.advance(4000); // past the splash
        router->go(QStringLiteral("/profiles"));
        const std::string poster = server.baseUrl().toStdString() + "/posters/";
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 160));
        QByteArray png;
        QBuffer buffer(&png);
        image.save(&buffer, "PNG");
        for (const char* path : {"/posters/1.png", "/posters/2.png"})
            server.on("GET", path, Reply::bytes(200, png.toStdString(), "image/png"));
        server.on("GET", "/api/library",
            Reply::json(200,
                R"({"items":[{"id":"i1","title":"Un","type":"MOVIE","matchStatus":"MATCHED","posterUrl":")" +
                    poster +
                    R"(1.png"},{"id":"i2","title":"Deux","type":"MOVIE","matchStatus":"MATCHED","posterUrl":")" +
                    poster + R"(2.png"}]})"));
    }
    ~ProfileSelectionScreen() override
    {
        view.reset();
        router.reset();
        ProviderContainer::setInstance(nullptr);
        if (previousUrl_.isNull())
            qunsetenv("VELMORA_CATALOG_URL");
        else
            qputenv("VELMORA_CATALOG_URL", previousUrl_);
    }

    // The page's add tile clicked, "Max" typed in the editor's first step.
    void openTheEditorForMax()
    {
        server.on("GET", "/api/profiles", Reply::json(200, kThreeProfiles));
        open();
        WAIT_UNTIL(view->find("addProfileTile"));
        view->click(view->find("addProfileTile"));
        WAIT_UNTIL((view->focusedName()) == (QString("nameField")));
        view->typeText(QStringLiteral("Max"));
    }
    void open(bool manage = false)
    {
        view = std::make_unique<test::QmlView>(QStringLiteral("screens/profiles/ProfileSelectionScreen.qml"),
            QVariantMap{{QStringLiteral("manage"), manage}});
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->root()->forceActiveFocus();
    }
    std::vector<test::RecordedRequest> sent(const std::string& method)
    {
        std::vector<test::RecordedRequest> out;
        for (const auto& request : server.requests()) {
            if (request.method == method)
                out.push_back(request);
        }
        return out;
    }

    test::FakeClock clock;
    test::ScriptedServer server;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<Router> router;
    std::unique_ptr<test::QmlView> view;

private:
    QByteArray previousUrl_;
};

TEST_F(ProfileSelectionScreen, ChoosesAProfileWithTheArrowsAndEnterAndGoesHome)
{
    server.on("GET", "/api/profiles", Reply::json(200, kThreeProfiles));
    open();
    WAIT_UNTIL(view->find("masterTile"));
    WAIT_UNTIL((view->focusedName()) == (QString("masterTile")));
    // The master is the flagged profile, first, without a delete badge.
    EXPECT_EQ(view->find("masterTile")->property("profile").value<Profile>().id, "p2");
    ASSERT_TRUE(view->find("profileTile1"));
    EXPECT_TRUE(view->find("addProfileTile"));
    view->screenshot("profiles-choice");

    // Down to the row of the others, then left to its first tile.
    view->key(Qt::Key_Down);
    EXPECT_TRUE(view->focusedName().startsWith("profileTile"));
    view->key(Qt::Key_Left);
    view->key(Qt::Key_Left);
    EXPECT_EQ(view->focusedName(), "profileTile0");
    view->key(Qt::Key_Return);
    WAIT_UNTIL((router->location()) == (QString("/")));
    const auto chosen = container.read(selectedProfileProvider);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->id, "p1");
    EXPECT_FALSE(container.read(preferredAudioLanguageProvider));
}

// After the sign-in the keyboard's first focus is on the master; the pointer
// resting on another tile scales it but draws no second gold frame.
TEST_F(ProfileSelectionScreen, ThePointerOverATileDrawsNoSecondGoldFrame)
{
    server.on("GET", "/api/profiles", Reply::json(200, kThreeProfiles));
    open();
    WAIT_UNTIL((view->focusedName()) == (QString("masterTile")));
    QQuickItem* hovered = view->find("profileTile0");
    ASSERT_TRUE(hovered);
    view->hover(hovered);
    view->settle(300);
    ASSERT_TRUE(hovered->property("hovered").toBool());
    const auto frameOf = [](QQuickItem* tile) { return test::findIn(tile, "avatarFrame"); };
    QQuickItem* focusedFrame = frameOf(view->find("masterTile"));
    ASSERT_TRUE(focusedFrame && frameOf(hovered));
    EXPECT_TRUE(focusedFrame->isVisible());
    EXPECT_FALSE(frameOf(hovered)->isVisible());
    // In pixels: the frame's gold shows around the focused avatar only.
    const QColor gold = focusedFrame->property("border").value<QObject*>()->property("color").value<QColor>();
    const QImage shot = view->window()->grabWindow();
    const auto goldPixels = [&](QQuickItem* tile) {
        return test::pixelsNear(
            shot, tile->mapRectToScene(QRectF(-12, -12, tile->width() + 24, 104)).toRect(), gold);
    };
    EXPECT_GT(goldPixels(view->find("masterTile")), 200);
    EXPECT_EQ(goldPixels(hovered), 0);
    view->screenshot("profiles_focused_and_hovered");
    view->hoverAway();
}

// A list that fails to load, first or later, shows its sentence with
// "Réessayer" and "Déconnexion" in place of the tiles; Réessayer with the
// keyboard brings the tiles back with the focus on the master.
TEST_F(ProfileSelectionScreen, AFailedListOffersRetryAndSignOutAndRetryFocusesTheMaster)
{
    const auto failing = Reply::json(500, R"({"error":"boom"})");
    const auto failedShown = [&] {
        QQuickItem* error = view->find("profilesError");
        return error && error->isVisible();
    };
    const auto checkFailed = [&](const char* name) {
        const QStringList texts = view->visibleTexts();
        EXPECT_TRUE(texts.contains("Le serveur rencontre un problème. Réessaie dans un instant."));
        QQuickItem* retry = view->find("profilesRetry");
        ASSERT_TRUE(retry && retry->isVisible());
        EXPECT_EQ(retry->property("text").toString(), "Réessayer");
        EXPECT_TRUE(view->find("logoutButton")->isVisible());
        EXPECT_TRUE(texts.contains("Déconnexion"));
        EXPECT_FALSE(view->find("choiceView")->isVisible());
        EXPECT_FALSE(texts.contains("Qui regarde ?"));
        view->screenshot(name);
    };
    // Down and up between the two buttons, then Enter on "Réessayer".
    const auto retryWithTheKeyboard = [&] {
        // "Réessayer" takes the focus, never "Déconnexion" below it.
        WAIT_EQ(view->focusedName(), QString("profilesRetry"));
        view->settle(100);
        EXPECT_EQ(view->focusedName(), "profilesRetry");
        view->key(Qt::Key_Down);
        EXPECT_EQ(view->focusedName(), "logoutButton");
        view->key(Qt::Key_Up);
        ASSERT_EQ(view->focusedName(), "profilesRetry");
        server.on("GET", "/api/profiles", Reply::json(200, kThreeProfiles));
        view->key(Qt::Key_Return);
        WAIT_UNTIL(view->find("masterTile") && view->find("masterTile")->isVisible());
        EXPECT_FALSE(failedShown());
        WAIT_UNTIL((view->focusedName()) == (QString("masterTile")));
        EXPECT_TRUE(view->visibleTexts().contains("Qui regarde ?"));
    };

    server.on("GET", "/api/profiles", failing);
    open();
    WAIT_UNTIL(failedShown());
    ASSERT_NO_FATAL_FAILURE(checkFailed("profiles-failed"));
    ASSERT_NO_FATAL_FAILURE(retryWithTheKeyboard());

    // A later reading fails: the tiles give way to the error again.
    server.on("GET", "/api/profiles", failing);
    container.invalidate(profilesProvider);
    WAIT_UNTIL(failedShown());
    ASSERT_NO_FATAL_FAILURE(checkFailed("profiles-failed-later"));
    ASSERT_NO_FATAL_FAILURE(retryWithTheKeyboard());
}

TEST_F(ProfileSelectionScreen, WelcomeViewCreatesAProfileThroughTheThreeStepsWithTheKeyboard)
{
    server.on("GET", "/api/profiles", Reply::json(200, R"({"profiles":[]})"));
    server.on("GET", "/api/libraries",
        Reply::json(200,
            R"({"libraries":[{"id":"films","name":"Films","itemCount":1},)"
            R"({"id":"kids","name":"Jeunesse","itemCount":1}]})"));
    server.on("POST", "/api/profiles",
        Reply::json(201, R"({"profile":{"id":"n1","name":"Léa","avatarKey":"fox","isMaster":true}})"));
    server.on("PATCH", "/api/profiles/n1", Reply::json(200, R"({"ok":true})"));
    open();
    WAIT_UNTIL((view->focusedName()) == (QString("addProfileTile")));
    EXPECT_FALSE(view->find("manageButton")->isVisible());
    view->screenshot("profiles-welcome");

    view->key(Qt::Key_Return);
    WAIT_UNTIL((view->focusedName()) == (QString("nameField")));
    view->key(Qt::Key_Return); // empty name
    WAIT_EQ(view->find("nameError")->property("text").toString(), QString("Entre un pseudo pour continuer."));
    view->typeText(QStringLiteral("  Lea "));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(
        (view->find("stepCaption")->property("text").toString()) == (QString("2/3 · Choisis ton avatar")));
    // The first choice is taken once the choices are shown. The name field
    // went: the focus moved by itself, so Enter waits for it to settle.
    WAIT_UNTIL(view->find("avatarChoice0"));
    QObject* editorState = view->popup("profileEditor")->property("editorState").value<QObject*>();
    WAIT_UNTIL(!editorState->property("avatarKey").toString().isEmpty());
    WAIT_EQ(view->focusedName(), QString("editorPrimary"));
    view->settle(300);
    clock.advance(FocusNavigator::kSettleMs);
    view->screenshot("profiles-editor-avatar");
    view->key(Qt::Key_Return); // "Continuer" holds the focus
    WAIT_EQ(
        view->find("stepCaption")->property("text").toString(), QString("3/3 · Choisis les médiathèques"));
    WAIT_UNTIL(view->find("libraryRow1"));
    WAIT_UNTIL((view->focusedName()) == (QString("editorPrimary")));
    view->key(Qt::Key_Up);
    EXPECT_EQ(view->focusedName(), "libraryRow1");
    view->key(Qt::Key_Return);
    WAIT_UNTIL((view->find("libraryRow1")->property("hidden").toBool()) == (true));
    view->screenshot("profiles-editor-libraries");
    // Down to the button bar, then right along it to "Valider le profil".
    view->key(Qt::Key_Down);
    for (int i = 0; i < 2 && view->focusedName() != "editorPrimary"; ++i)
        view->key(Qt::Key_Right);
    ASSERT_EQ(view->focusedName().toStdString(), "editorPrimary");
    view->key(Qt::Key_Return);
    // The creation, then its library list.
    WAIT_EQ(sent("PATCH").size(), 1u);
    ASSERT_EQ(sent("POST").size(), 1u);
    EXPECT_EQ(sent("POST")[0].path, "/api/profiles");
    EXPECT_EQ(sent("PATCH")[0].path, "/api/profiles/n1");
    EXPECT_EQ(sent("PATCH")[0].body, R"({"restrictedLibraryIds":["kids"]})");
    const auto editorOpen = [&] {
        QQuickItem* editor = view->find("profileEditor");
        return editor && editor->isVisible();
    };
    WAIT_UNTIL(!editorOpen());
    // Closed, the editor goes.
    WAIT_UNTIL(!view->popup("profileEditor"));
    WAIT_EQ(view->focusedName(), QString("addProfileTile"));
    view->screenshot("profiles-after-creation");
    // An Enter soon after the save opens no second editor; a deliberate one does.
    for (const int ms : {50, 250}) {
        clock.advance(ms);
        view->key(Qt::Key_Return);
        view->settle(200);
        EXPECT_FALSE(editorOpen()) << "opened again by a press " << ms << " ms after the save";
    }
    EXPECT_EQ(sent("POST").size(), 1u);
    EXPECT_EQ(view->focusedName(), "addProfileTile");
    clock.advance(400);
    view->key(Qt::Key_Return);
    WAIT_UNTIL(editorOpen());
}

TEST_F(ProfileSelectionScreen, CreationFollowUpWithoutTheAgePolicy)
{
    server.on("GET", "/api/profiles", Reply::json(200, R"({"profiles":[]})"));
    server.on("POST", "/api/profiles",
        Reply::json(201, R"({"profile":{"id":"n1","name":"Lea","avatarKey":"fox","isMaster":true}})"));
    server.on("PATCH", "/api/profiles/n1", Reply::json(200, R"({"ok":true})"));
    ProfileSelectionState state;
    state.start(container);
    ProfileEditorResult result;
    result.name = QStringLiteral("Lea");
    result.avatarKey = QStringLiteral("fox");
    result.restrictedLibraryIds = {QStringLiteral("kids")};
    WAIT_UNTIL(state.welcome());
    const auto firstReads = sent("GET").size();
    state.create(result);
    WAIT_UNTIL(sent("PATCH").size() == 1u);
    EXPECT_EQ(sent("PATCH")[0].body, R"({"restrictedLibraryIds":["kids"]})");
    // The list read again: the creation has ended, so the next one may start.
    WAIT_UNTIL(sent("GET").size() > firstReads);

    // The follow-up fails: the failure is told and the list is read again, since
    // the profile itself was made.
    test::SnackBars bars;
    bars.adopt(&state);
    const QStringList& notices = bars.texts;
    server.on("PATCH", "/api/profiles/n1", Reply::json(500, R"({"error":"boom"})"));
    const auto listReads = sent("GET").size();
    state.create(result);
    WAIT_UNTIL(notices.size() == 1);
    EXPECT_EQ(notices[0], "Impossible de créer ce profil (5 maximum).");
    WAIT_UNTIL(sent("GET").size() > listReads);
}

// The age-policy flag is the account's: the client rebuilt by the first save
// still knows it, so a second save at once is sent too. Each profile has its
// own save: another profile's is sent while the first is in flight, the same
// profile's is refused before sending (the editor then stays open).
TEST_F(ProfileSelectionScreen, TwoSavesInARowAreBothSent)
{
    // The first list answers; the list read again after the first save is held,
    // so the rebuilt client has not learnt anything from it yet.
    test::HeldAnswer laterLists(Reply::json(200, kThreeProfiles));
    auto lists = std::make_shared<std::atomic<int>>(0);
    server.on("GET", "/api/profiles", [lists, held = laterLists.handler()](const test::RecordedRequest& r) {
        return (*lists)++ == 0 ? Reply::json(200, kThreeProfiles) : held(r);
    });
    test::HeldAnswer firstSave(Reply::json(200, R"({"ok":true})"));
    server.on("PATCH", "/api/profiles/p1", firstSave.handler());
    server.on("PATCH", "/api/profiles/p3", Reply::json(200, R"({"ok":true})"));
    test::SnackBars bars;
    ProfileSelectionState state;
    bars.adopt(&state);
    state.start(container);
    WAIT_UNTIL(state.others()->count() == 2);
    ASSERT_TRUE(state.agePolicySupported());
    ProfileEditorResult result;
    result.name = QStringLiteral("Léa");
    result.avatarKey = QStringLiteral("moon");
    result.maxContentAge = 12;
    result.agePolicySupported = true;

    ASSERT_TRUE(state.saveEdit(QStringLiteral("p1"), result));
    WAIT_UNTIL(firstSave.waiting() == 1);
    EXPECT_FALSE(state.saveEdit(QStringLiteral("p1"), result)) << "the same profile's save still runs";
    // Another profile's save goes out while the first is on its way.
    result.name = QStringLiteral("Zoé");
    EXPECT_TRUE(state.saveEdit(QStringLiteral("p3"), result));
    WAIT_UNTIL(sent("PATCH").size() == 2u);
    EXPECT_EQ(sent("PATCH")[1].path, "/api/profiles/p3");
    EXPECT_NE(sent("PATCH")[1].body.find(R"("maxContentAge":12)"), std::string::npos)
        << sent("PATCH")[1].body;
    firstSave.release();
    WAIT_UNTIL(laterLists.waiting() >= 1); // the client rebuilt, the list asked again
    // Once the first save ended, which may come just after the list was
    // asked again, its profile can be saved again; until then a save of it
    // is refused without a word.
    result.name = QStringLiteral("Léa B.");
    WAIT_UNTIL(state.saveEdit(QStringLiteral("p1"), result));
    WAIT_UNTIL(sent("PATCH").size() == 3u);
    EXPECT_EQ(sent("PATCH")[2].path, "/api/profiles/p1");
    EXPECT_EQ(sent("PATCH").size(), 3u);
    EXPECT_TRUE(bars.texts.isEmpty()) << bars.texts.join(" | ").toStdString();
}

// Driven by the mouse, each later step of the editor still shows where
// Enter goes, as every dialog's opening does.
TEST_F(ProfileSelectionScreen, TheEditorsLaterStepsShowTheMarkAfterAClick)
{
    openTheEditorForMax();
    view->screenshot(QStringLiteral("profile_editor_opened_by_click"));
    EXPECT_FALSE(view->find("editorBack")->isVisible());
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE(step);
        view->click(view->find("editorPrimary"));
        WAIT_UNTIL(view->focusedName() == QString("editorPrimary"));
        EXPECT_TRUE(view->focused()->property("focusMark").toBool());
        // "Retour" between "Annuler" and the step's own button.
        QQuickItem* back = view->find("editorBack");
        ASSERT_TRUE(back->isVisible());
        const auto left = [&](const char* name) { return view->find(name)->mapToScene({0, 0}).x(); };
        EXPECT_LT(left("editorCancel"), left("editorBack"));
        EXPECT_LT(left("editorBack"), left("editorPrimary"));
        view->screenshot(QStringLiteral("profile_editor_step_%1_after_click").arg(step));
    }
    EXPECT_EQ(sent("POST").size(), 0u);
}

TEST_F(ProfileSelectionScreen, CancellingTheEditorSendsNothing)
{
    openTheEditorForMax();
    view->key(Qt::Key_Escape);
    WAIT_UNTIL([&] {
        QQuickItem* editor = view->find("profileEditor");
        return !editor || !editor->isVisible();
    }());
    view->settle(100);
    EXPECT_EQ(sent("POST").size(), 0u);
    EXPECT_EQ(sent("PATCH").size(), 0u);
}

TEST_F(ProfileSelectionScreen, DeleteOpensOnCancelAndEnterDeletesNothing)
{
    server.on("GET", "/api/profiles", Reply::json(200, kThreeProfiles));
    server.on("DELETE", "/api/profiles/p1", Reply::json(200, R"({"ok":true})"));
    open(true); // manage mode: edit mode once the page is shown
    WAIT_UNTIL(view->find("editHint") && view->find("editHint")->isVisible());
    // The tiles' row lays itself out again at its next polish once edit mode
    // changes what it shows: click where the badge ends up.
    view->settle(150);
    view->screenshot("profiles-edit");
    QQuickItem* badge = nullptr;
    for (QQuickItem* b : view->findAll("deleteBadge")) {
        if (b->isVisible() && !badge)
            badge = b;
    }
    ASSERT_TRUE(badge);
    view->click(badge);
    WAIT_UNTIL((view->focusedName()) == (QString("dialogCancel")));
    view->screenshot("profiles-delete");
    view->key(Qt::Key_Return);
    view->settle(200);
    EXPECT_EQ(sent("DELETE").size(), 0u);

    view->click(badge);
    WAIT_UNTIL((view->focusedName()) == (QString("dialogCancel")));
    view->key(Qt::Key_Right);
    EXPECT_EQ(view->focusedName(), "dialogAccept");
    view->key(Qt::Key_Return);
    WAIT_UNTIL((sent("DELETE").size()) == (1u));
    EXPECT_EQ(sent("DELETE")[0].path, "/api/profiles/p1");
    WAIT_UNTIL(sent("GET").size() >= 2); // the list read again
}

TEST_F(ProfileSelectionScreen, TheDeleteBadgeIsReachedAndPressedWithTheArrowsAndEnter)
{
    server.on("GET", "/api/profiles", Reply::json(200, kThreeProfiles));
    for (const char* path : {"/api/profiles/p1", "/api/profiles/p3"})
        server.on("DELETE", path, Reply::json(200, R"({"ok":true})"));
    open(true);
    WAIT_UNTIL(view->find("editHint") && view->find("editHint")->isVisible());
    WAIT_UNTIL((view->focusedName()) == (QString("masterTile")));
    // The other profiles lie below the master: down, then up into the tile's badge.
    view->key(Qt::Key_Down);
    ASSERT_TRUE(view->focusedName().startsWith("profileTile")) << view->focusedName().toStdString();
    const QString tile = view->focusedName();
    const QString profileId = view->focused()->property("profile").value<Profile>().id;
    view->key(Qt::Key_Up);
    ASSERT_EQ(view->focusedName(), "deleteBadge");
    EXPECT_TRUE(view->focused()->property("border").value<QObject*>()->property("width").toInt() > 0)
        << "the badge shows the focus";
    view->screenshot("profiles-badge-focused");
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), tile);
    view->key(Qt::Key_Up);
    view->key(Qt::Key_Return);
    WAIT_UNTIL((view->focusedName()) == (QString("dialogCancel")));
    view->key(Qt::Key_Right);
    view->key(Qt::Key_Return);
    WAIT_UNTIL((sent("DELETE").size()) == (1u));
    EXPECT_EQ(sent("DELETE")[0].path, "/api/profiles/" + profileId.toStdString());
}

// In edit mode each avatar carries its pencil on a dark disc: readable on
// the white avatar icons as on the coloured ones.
TEST_F(ProfileSelectionScreen, ThePencilOfTheEditModeHasABackingOnEveryAvatar)
{
    server.on("GET", "/api/profiles", Reply::json(200, kThreeProfiles));
    open(true);
    WAIT_UNTIL(view->find("editHint") && view->find("editHint")->isVisible());
    const QList<QQuickItem*> pencils = view->findAll(QStringLiteral("editPencil"));
    ASSERT_EQ(pencils.size(), 3);
    view->settle(300);
    view->screenshot("profiles-edit-mode");
    const QImage shot = view->window()->grabWindow();
    const qreal ratio = shot.devicePixelRatio();
    for (QQuickItem* pencil : pencils) {
        EXPECT_TRUE(pencil->isVisible());
        const QColor fill = pencil->property("color").value<QColor>();
        EXPECT_GE(fill.alphaF(), 0.5);
        EXPECT_LT(fill.lightnessF(), 0.2);
        // Inside the disc, beside the glyph: dark whatever the avatar.
        const QPointF beside = pencil->mapToScene(QPointF(pencil->width() / 2 + 17, pencil->height() / 2));
        const QColor pixel = shot.pixelColor((beside * ratio).toPoint());
        EXPECT_LT(pixel.lightnessF(), 0.45) << pixel.name().toStdString();
    }
}

TEST_F(ProfileSelectionScreen, BackOnThePagePushedOverAnotherPopsAndOnlyTheFirstPageAsksToQuit)
{
    server.on("GET", "/api/profiles", Reply::json(200, kThreeProfiles));
    view = test::QmlView::fromSource(R"(
import QtQuick
import QtQuick.Controls.Basic
import Velmora
FocusRegion {
    id: root
    property int backs: 0
    property alias stack: stack
    handlesBack: true
    onBack: { backs++; if (stack.depth > 1) stack.pop() }
    focus: true
    readonly property url page: "qrc:/Velmora/screens/profiles/ProfileSelectionScreen.qml"
    function pushManaged() { stack.push(page, { manage: true }) }
    function replaceRoot() { stack.clear(); stack.push(page) }
    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        initialItem: Item {}
    }
}
)");
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    QObject* stack = view->root()->property("stack").value<QObject*>();
    QMetaObject::invokeMethod(view->root(), "pushManaged");
    WAIT_UNTIL((view->focusedName()) == (QString("masterTile")));
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(view->root()->property("backs").toInt() == 1);
    EXPECT_FALSE(view->find("exitDialog") && view->find("exitDialog")->isVisible()) << "no exit question";
    WAIT_UNTIL(stack->property("depth").toInt() == 1);

    // The same page as the first of the stack asks before leaving.
    clock.advance(PressGate::kBackSettleMs); // a back of its own, not the first one again
    QMetaObject::invokeMethod(view->root(), "replaceRoot");
    WAIT_UNTIL((view->focusedName()) == (QString("masterTile")));
    view->key(Qt::Key_Escape);
    WAIT_UNTIL(view->find("exitDialog") && view->find("exitDialog")->isVisible());
    EXPECT_EQ(view->root()->property("backs").toInt(), 1);
}

} // namespace
