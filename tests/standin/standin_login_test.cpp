// The sign-in page in a window against the stand-in portal and catalog, as a
// user drives it: the demo viewer by keyboard only, a wrong password, and a
// sign-in with the code the stand-in "e-mails" on its output.
#include "fake_clock.h"
#include "memory_key_store.h"
#include "qml_view.h"
#include "shell/app_session.h"
#include "shell/router.h"
#include "standin_fixture.h"
#include "state/app_state.h"
#include "wait_until.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

using namespace velmora;

namespace {

class StandinLogin : public test::StandinTest {
protected:
    StandinLogin()
    {
        // The store is replaced before the router and the screen are built, so that they work with
        // a container that already has the memory store.
        overrideKeyStore(container, store);
        ProviderContainer::setInstance(&container);
        router.reset(createRouter(container, nullptr));
        clock.advance(4000); // past the splash
        router->go(QStringLiteral("/login"));
        view = std::make_unique<test::QmlView>(
            QStringLiteral("screens/account/LoginScreen.qml"), QVariantMap{}, QSize{1280, 800});
    }
    ~StandinLogin() override
    {
        // Taken down in reverse order of set-up: the view and the router go while the container is
        // still the current instance, and the instance is cleared before the container member is
        // destroyed.
        view.reset();
        router.reset();
        ProviderContainer::setInstance(nullptr);
    }
    QQuickItem* item(const char* name) { return view->find(QString::fromLatin1(name)); }
    QString text(const char* name) { return item(name)->property("text").toString(); }
    bool onProfiles() { return router->location().startsWith(QStringLiteral("/profiles")); }

    test::FakeClock clock;
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<Router> router;
    std::unique_ptr<test::QmlView> view;
};

} // namespace

TEST_F(StandinLogin, TheDemoViewerSignsInWithTheKeyboardOnly)
{
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->settle(100);
    view->key(Qt::Key_Tab);
    // Typed text goes to whatever has the focus, so the test stops here if Tab landed elsewhere.
    ASSERT_EQ(view->focusedName(), QStringLiteral("emailField"));
    view->typeText(test::viewerEmail);
    view->key(Qt::Key_Tab);
    ASSERT_EQ(view->focusedName(), QStringLiteral("passwordField"));
    view->typeText(test::viewerPassword);
    view->key(Qt::Key_Return);
    // The sign-in talks to another process, so the page is polled for up to 15 seconds instead of
    // being checked at once.
    WAIT_UNTIL_FOR(onProfiles(), 15000);
    // One sign-in on this page yields two tokens, one for the catalog and one for the portal.
    EXPECT_TRUE(store->entries.contains(QStringLiteral("media_catalog_auth_token")));
    EXPECT_TRUE(store->entries.contains(QStringLiteral("account_portal_auth_token")));
}

TEST_F(StandinLogin, AWrongPasswordShowsThePortalsTextAndKeepsTheFields)
{
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->click(item("emailField"));
    view->typeText(test::viewerEmail);
    view->click(item("passwordField"));
    view->typeText(QStringLiteral("faux"));
    view->key(Qt::Key_Return);
    WAIT_UNTIL_FOR(item("loginError")->isVisible(), 15000);
    EXPECT_EQ(text("loginError"), QStringLiteral("Adresse e-mail ou mot de passe incorrect."));
    EXPECT_EQ(text("emailField"), test::viewerEmail);
    EXPECT_EQ(text("passwordField"), QStringLiteral("faux"));
    EXPECT_FALSE(store->entries.contains(QStringLiteral("account_portal_auth_token")));
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
}

TEST_F(StandinLogin, SignInWithTheCodeTheStandinPrints)
{
    ASSERT_TRUE(view->ok()) << view->errors().toStdString();
    view->click(item("modeButton"));
    view->typeText(test::viewerEmail); // the blank address took the focus
    view->click(item("mainButton"));
    WAIT_UNTIL_FOR(item("codeField")->isVisible(), 15000);
    // The address is escaped because its dots would otherwise match any character. The group
    // captures the code itself.
    const QRegularExpression pattern(QStringLiteral("code de connexion pour ") +
        QRegularExpression::escape(test::viewerEmail) + QStringLiteral(" : (\\w+)"));
    QRegularExpressionMatch code;
    // The line may be printed after the field appears, so the output is read anew on each try. The
    // assignment keeps the match for use below.
    WAIT_UNTIL_FOR((code = pattern.match(standin.output())).hasMatch(), 15000);
    view->click(item("codeField"));
    // Typed in lower case on purpose: the field must turn a code such as ab12 into AB12.
    view->typeText(code.captured(1).toLower());
    EXPECT_EQ(text("codeField"), code.captured(1).toUpper());
    view->key(Qt::Key_Return);
    WAIT_UNTIL_FOR(onProfiles(), 15000);
    EXPECT_TRUE(store->entries.contains(QStringLiteral("media_catalog_auth_token")));
}
