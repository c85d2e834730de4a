// The sign-in and registration pages in a real window against scripted
// portal and catalog servers: keyboard-only sign-in, a refused password, the
// code mode and its field, the history list, and registration.
#include "fake_clock.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "widgets/focus/focus_mark.h"
#include "screens/account/login_screen.h"
#include "scripted_server.h"
#include "shell/app_session.h"
#include "shell/router.h"
#include "state/app_state.h"
#include "wait_until.h"
#include "held_answer.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

// Drives the QML pages with clicks and keys as a person would, then checks the result in the item
// properties, the router's location, the key store and the window's pixels. The fixture first
// points the portal and catalog addresses at two local servers and the key store at memory, then
// makes the router and moves it to the sign-in route. A test scripts the server answers and fills
// the store it needs, calls open() to load a page, and only then looks up items by object name.
// What follows a request is waited for; local checks are mostly read at once.
class LoginScreen : public ::testing::Test {
protected:
    LoginScreen()
    {
        // Kept so that the destructor can put the variable back: the environment belongs to the
        // whole process and would otherwise leak this test's address into the next one.
        previousPortal_ = qgetenv("VELMORA_PORTAL_URL");
        qputenv("VELMORA_PORTAL_URL", portal.baseUrl().toUtf8());
        // The overrides go in before the container becomes the global instance and before the
        // router is made from it, so neither can be used with the real addresses or key store.
        overrideServerAddresses(container, catalog.baseUrl(), portal.baseUrl());
        overrideKeyStore(container, store);
        ProviderContainer::setInstance(&container);
        router.reset(createRouter(container, nullptr));
        clock.advance(4000); // past the splash
        router->go(QStringLiteral("/login"));
    }
    ~LoginScreen() override
    {
        // The view goes first, then the router, while the global instance is still set for
        // anything they read as they close. The instance is cleared before the container member
        // itself is destroyed, so no dangling pointer stays behind.
        view.reset();
        router.reset();
        ProviderContainer::setInstance(nullptr);
        // Null means that the variable was not set at all, which differs from set but empty: the
        // first is unset again, the second is restored as an empty value.
        if (previousPortal_.isNull())
            qunsetenv("VELMORA_PORTAL_URL");
        else
            qputenv("VELMORA_PORTAL_URL", previousPortal_);
    }

    // Calling it again replaces the view with a fresh page, while the router, the store and the
    // scripted answers carry over. It returns void because the ASSERT macros need that.
    void open(const QString& file = QStringLiteral("screens/account/LoginScreen.qml"))
    {
        view = std::make_unique<test::QmlView>(file, QVariantMap{}, QSize{1280, 800});
        ASSERT_TRUE(view->ok()) << view->errors().toStdString();
        view->settle(100);
    }
    QQuickItem* item(const char* name) { return view->find(QString::fromLatin1(name)); }
    // The item must exist, as nothing here checks for null; for one that may be absent, use
    // shown().
    QString text(const char* name) { return item(name)->property("text").toString(); }
    // An item that was never created counts as hidden, just like one that exists but is not
    // visible.
    bool shown(const char* name)
    {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    void screenshot(const QString& name)
    {
        view->settle(300);
        view->screenshot(name);
    }

    // Members are destroyed from the last to the first, so the clock and both servers, declared
    // ahead of the container, outlive it.
    test::FakeClock clock;
    test::ScriptedServer portal;
    test::ScriptedServer catalog;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<Router> router;
    std::unique_ptr<test::QmlView> view;

private:
    QByteArray previousPortal_;
};

} // namespace

TEST_F(LoginScreen, KeyboardOnlySignInLandsOnTheProfiles)
{
    // The two servers hand out different tokens, so the store check further down can tell the
    // catalog's c1 from the portal's p1.
    portal.on("POST", "/api/mobile/login", Reply::json(200, R"({"token":"p1"})"));
    catalog.on("POST", "/api/auth/login", Reply::json(200, R"({"token":"c1"})"));
    open();
    // The address, password and code fields all have names ending in "Field", so one test of the
    // ending covers the three.
    EXPECT_FALSE(view->focusedName().endsWith(QStringLiteral("Field")))
        << "no field takes the focus at first";
    EXPECT_TRUE(shown("rememberBox"));
    EXPECT_TRUE(item("rememberBox")->property("checked").toBool());
    EXPECT_FALSE(shown("codeField"));
    screenshot(QStringLiteral("login_password"));

    view->key(Qt::Key_Tab);
    ASSERT_EQ(view->focusedName(), QStringLiteral("emailField"));
    view->typeText(QStringLiteral("viewer@velmora.test"));
    view->key(Qt::Key_Tab);
    ASSERT_EQ(view->focusedName(), QStringLiteral("passwordField"));
    view->typeText(QStringLiteral("demo-viewer"));
    EXPECT_EQ(text("passwordField"), QStringLiteral("demo-viewer"));
    // The text property keeps the real password while displayText holds what is drawn: one bullet,
    // U+2022, for each of the 11 characters of "demo-viewer".
    EXPECT_EQ(item("passwordField")->property("displayText").toString(), QString(11, QChar(0x2022)));
    view->key(Qt::Key_Return);
    WAIT_UNTIL_FOR(router->location().startsWith(QStringLiteral("/profiles")), 10000);
    EXPECT_EQ(store->entries.value(QStringLiteral("media_catalog_auth_token")), QStringLiteral("c1"));
    // Reads the portal's last request, which supposes that the sign-in sends the portal nothing
    // after its login call.
    const std::string body = portal.requests().back().body;
    EXPECT_NE(body.find(R"("email":"viewer@velmora.test")"), std::string::npos) << body;
}

// No field is focused at first, yet the first arrow, whichever it is, enters
// the form at the address field; the next ones move on from there.
TEST_F(LoginScreen, TheFirstArrowEntersTheFormAtTheAddress)
{
    for (const int arrow : {int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_Right)}) {
        SCOPED_TRACE(arrow);
        // Each arrow needs a new page: once a key has put the focus in the form, the starting
        // state without a focused field is gone.
        open();
        ASSERT_FALSE(view->focusedName().endsWith(QStringLiteral("Field")));
        view->key(arrow);
        EXPECT_EQ(view->focusedName(), QStringLiteral("emailField"));
        EXPECT_TRUE(FocusMark::shownOn(view->focused(), item("emailField")));
    }
    // Goes on in the view of the last pass, where Right has just put the focus on the address
    // field.
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), QStringLiteral("passwordField"));
    screenshot(QStringLiteral("login_first_arrow"));
}

TEST_F(LoginScreen, AWrongPasswordShowsTheMessageAndKeepsTheFields)
{
    // The error text of the 401 body is what the page must show, word for word.
    portal.on(
        "POST", "/api/mobile/login", Reply::json(401, R"({"error":"Email ou mot de passe incorrect"})"));
    open();
    view->click(item("emailField"));
    view->typeText(QStringLiteral("viewer@velmora.test"));
    view->click(item("passwordField"));
    view->typeText(QStringLiteral("faux"));
    // The eye shows the password, and hides it again.
    view->click(item("passwordEye"));
    EXPECT_EQ(item("passwordField")->property("displayText").toString(), QStringLiteral("faux"));
    view->click(item("mainButton"));
    WAIT_UNTIL(shown("loginError"));
    EXPECT_EQ(text("loginError"), QStringLiteral("Email ou mot de passe incorrect"));
    EXPECT_EQ(text("emailField"), QStringLiteral("viewer@velmora.test"));
    EXPECT_EQ(text("passwordField"), QStringLiteral("faux"));
    // The button works again after the refusal and the route has not moved, so the user can
    // correct the password and retry.
    EXPECT_TRUE(item("mainButton")->isEnabled());
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    screenshot(QStringLiteral("login_wrong_password"));
    view->click(item("passwordEye"));
    // Back to one bullet for each of the 4 characters of "faux".
    EXPECT_EQ(item("passwordField")->property("displayText").toString(), QString(4, QChar(0x2022)));

    // The address is now offered under the field, and choosing it moves on.
    view->click(item("emailField"));
    // Typing adds to what the field holds, so the old address is selected and erased first.
    view->key(Qt::Key_A, Qt::ControlModifier);
    view->key(Qt::Key_Backspace);
    view->typeText(QStringLiteral("VIEW"));
    WAIT_UNTIL(shown("emailHistory"));
    screenshot(QStringLiteral("login_history"));
    view->click(item("historyRow0"));
    EXPECT_EQ(text("emailField"), QStringLiteral("viewer@velmora.test"));
    EXPECT_EQ(view->focusedName(), QStringLiteral("passwordField"));
    EXPECT_FALSE(shown("emailHistory"));

    // By keyboard: Down walks into the list, Enter takes the address.
    view->click(item("emailField"));
    view->key(Qt::Key_A, Qt::ControlModifier);
    view->key(Qt::Key_Backspace);
    // With the field empty there is nothing to filter by, and the list is offered all the same.
    WAIT_UNTIL(shown("emailHistory"));
    view->key(Qt::Key_Down);
    EXPECT_EQ(view->focusedName(), QStringLiteral("historyRow0"));
    EXPECT_TRUE(shown("emailHistory"));
    view->key(Qt::Key_Return);
    EXPECT_EQ(text("emailField"), QStringLiteral("viewer@velmora.test"));
    EXPECT_EQ(view->focusedName(), QStringLiteral("passwordField"));
    EXPECT_FALSE(shown("emailHistory"));

    view->click(item("registerButton"));
    EXPECT_EQ(router->location(), QStringLiteral("/register"));
    // Asked last, since one view serves the whole test and warnings from any step above should
    // count.
    EXPECT_TRUE(view->warnings().isEmpty()) << view->warnings().join('\n').toStdString();
}

// Switching the sign-in mode, by mouse or from the keyboard, leaves the
// focus in the blank address field, the first thing either mode needs; an
// address already typed keeps the focus on the mode button.
TEST_F(LoginScreen, SwitchingTheModeGivesABlankAddressTheFocus)
{
    for (const bool byKeyboard : {false, true}) {
        open();
        // Reaches the button by one of the two ways. The Tab loop stops after 12 presses, so a
        // button that cannot be reached ends in the failed assertion below it and not in an
        // endless loop.
        const auto switchMode = [&] {
            if (!byKeyboard) {
                view->click(item("modeButton"));
                return;
            }
            for (int i = 0; i < 12 && view->focusedName() != QStringLiteral("modeButton"); ++i)
                view->key(Qt::Key_Tab);
            ASSERT_EQ(view->focusedName(), QStringLiteral("modeButton"));
            view->key(Qt::Key_Return);
        };
        const char* how = byKeyboard ? "by keyboard" : "by mouse";
        switchMode();
        WAIT_EQ(view->focusedName(), QStringLiteral("emailField"));
        EXPECT_EQ(item("mainButton")->property("text").toString(), QStringLiteral("Recevoir mon code"))
            << how;
        // Typed without a click, as the switch has just left the focus in the address field. The
        // address is then no longer blank when the second switch comes.
        view->typeText(QStringLiteral("viewer@velmora.test"));
        switchMode();
        // The focus is expected to stay where it is, which cannot be waited for. The pause gives a
        // late move to the address field time to happen and be caught.
        view->settle(100);
        EXPECT_EQ(view->focusedName(), QStringLiteral("modeButton")) << how;
        EXPECT_TRUE(shown("passwordField")) << how;
    }
}

TEST_F(LoginScreen, CodeModeAsksForACodeAndTakesSixLettersOrDigits)
{
    portal.on("POST", "/api/mobile/code/request",
        Reply::json(200, R"({"message":"Si cette adresse existe, un code a été envoyé."})"));
    // The claim answer carries both tokens at once, so the catalog server needs no scripted login
    // in this test.
    portal.on(
        "POST", "/api/mobile/code/claim", Reply::json(200, R"({"portalToken":"p1","catalogToken":"c1"})"));
    open();
    view->click(item("modeButton"));
    EXPECT_FALSE(shown("passwordField"));
    EXPECT_FALSE(shown("codeField"));
    EXPECT_EQ(view->focusedName(), QStringLiteral("emailField")) << "a blank address takes the focus";
    EXPECT_EQ(item("mainButton")->property("text").toString(), QStringLiteral("Recevoir mon code"));
    view->key(Qt::Key_Return);
    // No address yet: the message is read straight after the click, with no wait for a server.
    view->click(item("mainButton"));
    EXPECT_EQ(text("loginError"), QStringLiteral("Renseigne ton adresse email"));

    view->click(item("emailField"));
    view->typeText(QStringLiteral("viewer@velmora.test"));
    view->key(Qt::Key_Return);
    EXPECT_EQ(view->focusedName(), QStringLiteral("mainButton")) << "Enter leads on to the main button";
    view->click(item("mainButton"));
    WAIT_UNTIL(shown("codeField"));
    EXPECT_EQ(text("loginInfo"), QStringLiteral("Si cette adresse existe, un code a été envoyé."));
    EXPECT_EQ(
        item("sendCodeButton")->property("text").toString(), QStringLiteral("Renvoyer un nouveau code"));
    EXPECT_EQ(item("mainButton")->property("text").toString(), QStringLiteral("Se connecter avec le code"));

    view->click(item("codeField"));
    // The dash and the space are dropped and the letters raised: "ab-c1 2" becomes "ABC12", with
    // the cursor after its fifth character.
    view->typeText(QStringLiteral("ab-c1 2"));
    EXPECT_EQ(text("codeField"), QStringLiteral("ABC12"));
    EXPECT_EQ(item("codeField")->property("cursorPosition").toInt(), 5);
    // Five characters are one short, so Enter brings the message and the focus stays in the field
    // for the typing that follows.
    view->key(Qt::Key_Return);
    EXPECT_EQ(text("loginError"), QStringLiteral("Saisis le code à 6 caractères reçu par email"));
    // The 3 completes the code as "ABC123"; the x would be a seventh character and is left out.
    view->typeText(QStringLiteral("3x"));
    EXPECT_EQ(text("codeField"), QStringLiteral("ABC123"));
    screenshot(QStringLiteral("login_code"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL_FOR(router->location().startsWith(QStringLiteral("/profiles")), 10000);
}

TEST_F(LoginScreen, RegistrationByKeyboardShowsTheConfirmation)
{
    portal.on("POST", "/api/auth/register", Reply::json(201, R"({})"));
    // The route and the page's file are set separately, and both have to name the registration
    // page.
    router->push(QStringLiteral("/register"));
    open(QStringLiteral("screens/account/RegisterScreen.qml"));
    view->click(item("registerEmail"));
    // The spaces around the address are deliberate: the confirmation must show it without them.
    view->typeText(QStringLiteral(" neuf@exemple.fr "));
    view->key(Qt::Key_Tab);
    ASSERT_EQ(view->focusedName(), QStringLiteral("registerPassword"));
    // Seven characters, one under the minimum of 8. The confirmation gets the same text, so the
    // length is the only rule broken.
    view->typeText(QStringLiteral("abcdefg"));
    view->key(Qt::Key_Tab);
    ASSERT_EQ(view->focusedName(), QStringLiteral("registerPasswordEye"));
    view->key(Qt::Key_Tab);
    ASSERT_EQ(view->focusedName(), QStringLiteral("registerConfirmation"));
    view->typeText(QStringLiteral("abcdefg"));
    view->key(Qt::Key_Return);
    EXPECT_EQ(text("registerError"), QStringLiteral("Le mot de passe doit faire au moins 8 caractères"));
    screenshot(QStringLiteral("register_form"));

    view->click(item("registerPassword"));
    // One more letter in each field brings both to 8 characters and keeps them equal.
    view->typeText(QStringLiteral("h"));
    view->click(item("registerConfirmation"));
    view->typeText(QStringLiteral("h"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("registerDone"));
    EXPECT_EQ(text("sentTo"), QStringLiteral("Un email a été envoyé à neuf@exemple.fr."));
    screenshot(QStringLiteral("register_done"));
    view->click(item("backToLogin"));
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    // Registering signs nobody in: neither a token nor an address is stored.
    EXPECT_TRUE(store->entries.isEmpty());
}

// Each address of the history brings its own remembered password, or none.
TEST_F(LoginScreen, AnAddressFromTheHistoryBringsItsOwnPasswordOrNone)
{
    // The store is filled before the page opens. The remembered account is the middle one of
    // three, so there is a neighbour without a password on either side.
    store->entries[QString::fromLatin1(emailHistoryKey)] =
        QStringLiteral(R"(["lea@exemple.fr","max@exemple.fr","zoe@exemple.fr"])");
    store->entries[QStringLiteral("remembered_email")] = QStringLiteral("max@exemple.fr");
    store->entries[QStringLiteral("remembered_password")] = QStringLiteral("secret-max");
    open();
    WAIT_EQ(text("emailField"), QStringLiteral("max@exemple.fr"));
    WAIT_EQ(text("passwordField"), QStringLiteral("secret-max"));

    // Empties the field so that the list is not narrowed, then walks to the row: the first Down
    // enters at row 0 and each further one goes down a row, so choose(2) presses Down three times.
    const auto choose = [&](int row) {
        view->click(item("emailField"));
        view->key(Qt::Key_A, Qt::ControlModifier);
        view->key(Qt::Key_Backspace);
        WAIT_UNTIL(shown("emailHistory"));
        view->key(Qt::Key_Down);
        for (int i = 0; i < row; ++i)
            view->key(Qt::Key_Down);
        ASSERT_EQ(view->focusedName(), QStringLiteral("historyRow%1").arg(row));
        view->key(Qt::Key_Return);
        EXPECT_EQ(view->focusedName(), QStringLiteral("passwordField"));
    };
    // The order matters: the page starts with max's password filled in, lea must clear it, max
    // must bring it back, and zoe must clear it again.
    choose(0);
    EXPECT_EQ(text("emailField"), QStringLiteral("lea@exemple.fr"));
    EXPECT_EQ(text("passwordField"), QString()) << "no password of another account";
    choose(1);
    EXPECT_EQ(text("emailField"), QStringLiteral("max@exemple.fr"));
    EXPECT_EQ(text("passwordField"), QStringLiteral("secret-max"));
    choose(2);
    EXPECT_EQ(text("passwordField"), QString());
}

// "Recevoir mon code" with the keyboard alone: once the code is sent, its
// field (made visible only then) takes the focus.
TEST_F(LoginScreen, OnceTheCodeIsSentItsFieldTakesTheFocus)
{
    portal.on("POST", "/api/mobile/code/request",
        Reply::json(200, R"({"message":"Si cette adresse existe, un code a été envoyé."})"));
    open();
    view->key(Qt::Key_Tab);
    ASSERT_EQ(view->focusedName(), QStringLiteral("emailField"));
    view->typeText(QStringLiteral("viewer@velmora.test"));
    for (int i = 0; i < 10 && view->focusedName() != QStringLiteral("modeButton"); ++i)
        view->key(Qt::Key_Tab);
    ASSERT_EQ(view->focusedName(), QStringLiteral("modeButton"));
    view->key(Qt::Key_Return);
    // The password field disappearing shows that the mode has changed; only then does the main
    // button ask for a code.
    WAIT_UNTIL(!shown("passwordField"));
    // With an address typed, the focus stays on the mode button, so Tab has to travel on to the
    // main button.
    for (int i = 0; i < 10 && view->focusedName() != QStringLiteral("mainButton"); ++i)
        view->key(Qt::Key_Tab);
    ASSERT_EQ(view->focusedName(), QStringLiteral("mainButton"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL(shown("codeField"));
    WAIT_EQ(view->focusedName(), QStringLiteral("codeField"));
    // Typed with no click before it, so the text arrives only if the field really has the focus.
    view->typeText(QStringLiteral("abc123"));
    EXPECT_EQ(text("codeField"), QStringLiteral("ABC123"));
    screenshot(QStringLiteral("login_code_field_focused"));
}

// While signing in or registering, the gold button shows its spinner in the
// label's dark colour: read from the window's pixels over the button's centre.
TEST_F(LoginScreen, TheBusySpinnerShowsOnTheGoldButton)
{
    const struct {
        const char* name;
        const char* file;
        const char* button;
        // Captures the fixture and not a view, so it works on whichever page open() has just
        // loaded.
        std::function<void()> fill;
    } cases[] = {
        {"sign-in", "screens/account/LoginScreen.qml", "mainButton",
            [this] {
                view->click(item("emailField"));
                view->typeText(QStringLiteral("viewer@velmora.test"));
                view->click(item("passwordField"));
                view->typeText(QStringLiteral("demo-viewer"));
            }},
        {"registration", "screens/account/RegisterScreen.qml", "createButton",
            [this] {
                view->click(item("registerEmail"));
                view->typeText(QStringLiteral("neuf@exemple.fr"));
                view->click(item("registerPassword"));
                // Eight characters, the shortest password accepted, so that the form is really
                // sent and the button becomes busy.
                view->typeText(QStringLiteral("abcdefgh"));
                view->click(item("registerConfirmation"));
                view->typeText(QStringLiteral("abcdefgh"));
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds the answer back so that the button stays busy for as long as the picture takes.
        // Both routes get it, though each case calls just one.
        test::HeldAnswer held(Reply::json(401, R"({"error":"Refusé"})"));
        portal.on("POST", "/api/mobile/login", held.handler());
        portal.on("POST", "/api/auth/register", held.handler());
        open(QString::fromLatin1(c.file));
        c.fill();
        view->click(item(c.button));
        QQuickItem* button = item(c.button);
        // A disabled button is the sign that the request is under way; the pause after it lets the
        // spinner appear.
        WAIT_UNTIL(!button->isEnabled());
        view->settle(200);
        const QImage shot = view->window()->grabWindow();
        const QPoint centre = test::QmlView::centreOf(button);
        // An 18 by 18 square around the centre, 324 pixels. More than 12 must be near the dark
        // colour, and more than 100 near the gold, which rules out a button that has merely turned
        // dark.
        const QRect spinner(centre - QPoint(9, 9), QSize(18, 18));
        EXPECT_GT(test::pixelsNear(shot, spinner, QColor::fromRgb(palette::background), 60), 12)
            << "a dark arc on the gold";
        EXPECT_GT(test::pixelsNear(shot, spinner, QColor::fromRgb(palette::gold), 30), 100) << "on the gold";
        screenshot(QStringLiteral("busy_spinner_") + QString::fromLatin1(c.name));
        // Letting the refusal through and waiting for the button ends the request before the next
        // pass replaces the page and the held answer.
        held.release();
        WAIT_UNTIL(button->isEnabled());
    }
}
