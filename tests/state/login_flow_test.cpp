// The sign-in and registration pages' work against scripted portal and
// catalog servers, with the key store in memory: what a failure at each step
// shows and leaves stored, the code sign-in, the log, and registration.
#include "fake_clock.h"
#include "log_capture.h"
#include "memory_key_store.h"
#include "screens/account/login_screen.h"
#include "screens/account/register_screen.h"
#include "scripted_server.h"
#include "snack_bars.h"
#include "shell/app_session.h"
#include "shell/router.h"
#include "shell/router_navigation.h"
#include "state/app_state.h"
#include "wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using test::Reply;

namespace {

const QString email = QStringLiteral("lea.martin@exemple.fr");
// The leading and trailing spaces are part of the password. They let the tests tell a password
// sent and stored as typed from one that was trimmed on the way.
const QString password = QStringLiteral(" s3cret pass ");

// Holds one app container wired to two scripted servers and a key store in memory. Member order
// matters: the router is declared after the container it was created from, so it is destroyed
// before it. The clock comes first and exists before anything else here is built.
class LoginFlow : public ::testing::Test {
protected:
    // The server addresses and the key store are overridden before the router is created, so
    // nothing the router reads from the container can come from the real ones. The environment
    // variable and the override carry the same portal address and have to stay in step.
    LoginFlow()
    {
        // qgetenv() gives a null array when the variable is not set and an empty one when it is
        // set to nothing. The destructor relies on that difference.
        previousPortal_ = qgetenv("VELMORA_PORTAL_URL");
        qputenv("VELMORA_PORTAL_URL", portal.baseUrl().toUtf8());
        overrideServerAddresses(container, catalog.baseUrl(), portal.baseUrl());
        overrideKeyStore(container, store);
        router.reset(createRouter(container, nullptr));
        installRouterNavigation(container, *router);
        clock.advance(4000); // past the splash
    }
    ~LoginFlow() override
    {
        // The router goes first, while the container and the scripted servers still exist and
        // before the environment changes back.
        router.reset();
        // A variable that was not set before is removed again rather than left behind as an empty
        // one, which later tests in the same process would see.
        if (previousPortal_.isNull())
            qunsetenv("VELMORA_PORTAL_URL");
        else
            qputenv("VELMORA_PORTAL_URL", previousPortal_);
    }

    // Returns a page whose start-up work has finished, so a test that needs to act during that
    // work has to build its LoginState by hand. Pass the same bars to several calls to collect the
    // messages of several pages.
    std::unique_ptr<LoginState> openPage(test::SnackBars* bars = nullptr)
    {
        auto state = std::make_unique<LoginState>();
        // Adopted before start(), because a message that is already waiting may be shown during
        // start-up and would otherwise be missed.
        if (bars)
            bars->adopt(state.get());
        state->start(container);
        settle(*state);
        return state;
    }
    // Works for any page state that has runningTasks(), here the sign-in and the registration
    // states. The limit of 15000 ms is only an upper bound; the wait ends once the count reaches
    // 0.
    template <class S>
    static void settle(S& state)
    {
        WAIT_EQ_FOR(state.runningTasks(), 0, 15000);
    }
    // Types the address with spaces around it, so every test that signs in this way also checks
    // the trimming: what is stored and sent must equal the bare address. The password is passed on
    // unchanged. Returns once the page has no task left.
    void signIn(LoginState& state)
    {
        state.setEmail(QStringLiteral("  ") + email + QStringLiteral(" "));
        state.setPassword(password);
        state.login();
        settle(state);
    }
    // Comparing two QStringLists takes order into account, so expected lists must name the keys in
    // the order in which keys() returns them.
    QStringList storedKeys() const { return store->entries.keys(); }

    test::FakeClock clock;
    test::ScriptedServer portal;
    test::ScriptedServer catalog;
    // Shared with the container, so a test can seed, hold or inspect the very entries the app
    // reads and writes.
    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    ProviderContainer container;
    std::unique_ptr<Router> router;

private:
    // Null when the variable was not set before the test.
    QByteArray previousPortal_;
};

const QString historyKey = QString::fromLatin1(emailHistoryKey);
// These names are written out while the history key comes from the app's constant. Renaming one of
// them in the app makes the tests fail, a reminder that values already stored under the old name
// would no longer be found.
const QString portalKey = QStringLiteral("account_portal_auth_token");
const QString catalogKey = QStringLiteral("media_catalog_auth_token");
const QString rememberedEmail = QStringLiteral("remembered_email");
const QString rememberedPassword = QStringLiteral("remembered_password");

} // namespace

// The rows share one container, one store and both servers, and each replaces the scripted replies
// and empties the store. Since the container lives on, providers may carry values from an earlier
// row; only the stored entries start from nothing.
TEST_F(LoginFlow, AFailureAtEachStepShowsItsTextAndKeepsWhatWasStoredBefore)
{
    // `step` is the word expected after "étape=" in the log line, and `stored` the exact list of
    // keys left once the sign-in has failed.
    struct Case {
        const char* name;
        Reply portalReply;
        Reply catalogReply;
        QString shown;
        QString step;
        QStringList stored;
    };
    // The address history and the remembered pair are written before the portal is asked, so they
    // survive a refusal by the portal.
    const QStringList prepared{historyKey, rememberedEmail, rememberedPassword};
    // The portal token is stored before the catalog is asked. A failure at the catalog therefore
    // leaves it in place, next to the three entries written earlier.
    const QStringList portalDone{portalKey, historyKey, rememberedEmail, rememberedPassword};
    const Case cases[] = {
        {"portal refuses", Reply::json(401, R"({"error":"Identifiants invalides"})"),
            Reply::json(200, R"({"token":"c1"})"), "Identifiants invalides", "portail", prepared},
        {"portal refuses without a text", Reply::json(401, R"({"detail":1})"),
            Reply::json(200, R"({"token":"c1"})"), "Connexion impossible", "portail", prepared},
        {"portal answers an HTML 500", Reply::html(500, "<html>oops</html>"),
            Reply::json(200, R"({"token":"c1"})"), "Impossible de joindre le portail.", "portail", prepared},
        {"portal answers what is not JSON", Reply::text(200, "pas du json"),
            Reply::json(200, R"({"token":"c1"})"), "Réponse du serveur illisible.", "portail", prepared},
        {"portal closes the connection", Reply::closeConnection(), Reply::json(200, R"({"token":"c1"})"),
            "Impossible de joindre le portail.", "portail", prepared},
        {"catalog refuses", Reply::json(200, R"({"token":"p1"})"),
            Reply::json(403, R"({"error":"Compte suspendu"})"), "Compte suspendu", "catalogue", portalDone},
        {"catalog answers an HTML 500", Reply::json(200, R"({"token":"p1"})"),
            Reply::html(500, "<html>oops</html>"), "Impossible de joindre le serveur.", "catalogue",
            portalDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->entries.clear();
        portal.on("POST", "/api/mobile/login", c.portalReply);
        catalog.on("POST", "/api/auth/login", c.catalogReply);
        auto page = openPage();
        // Started after the page has opened, so the lines checked below come from the sign-in and
        // not from start-up.
        test::LogCapture log;
        signIn(*page);

        EXPECT_FALSE(page->busy());
        // A row with an empty `shown` would only ask for some text, not for a given one.
        if (!c.shown.isEmpty())
            EXPECT_EQ(page->errorText(), c.shown);
        else
            EXPECT_FALSE(page->errorText().isEmpty());
        EXPECT_EQ(storedKeys(), c.stored);
        // Either the token has not loaded or it loaded as none. Both mean signed out, so neither
        // state is singled out.
        EXPECT_FALSE(container.read(authTokenProvider).hasData() && container.read(authTokenProvider).data());
        // The fields stay (the pair this sign-in remembered may fill them, trimmed).
        EXPECT_EQ(page->email().trimmed(), email);
        EXPECT_EQ(page->password(), password);
        // The one debug line names the step and the error's kind only.
        const QStringList lines = log.lines.filter(QStringLiteral("[VELMORA_LOGIN]"));
        // Has to stop the test on a mismatch, because lines[0] is read next and would be out of
        // range with no line.
        ASSERT_EQ(lines.size(), 1) << log.lines.join('\n').toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[VELMORA_LOGIN] étape=") + c.step + " type="))
            << lines[0].toStdString();
        // Looks at every captured line, not just the sign-in one. The address is sought whatever
        // its case, and the password without its outer spaces, so that a trimmed copy is found as
        // well as a full one.
        for (const QString& line : log.lines) {
            EXPECT_FALSE(line.contains(email, Qt::CaseInsensitive)) << line.toStdString();
            EXPECT_FALSE(line.contains(password.trimmed())) << line.toStdString();
        }
    }
    // The portal was asked with the trimmed address and the password as typed.
    const std::string body = portal.requests().back().body;
    // Only the last row's request is looked at here. The raw body is searched, so the test also
    // depends on the JSON being written without spaces after the colons.
    EXPECT_NE(body.find(R"("email":"lea.martin@exemple.fr")"), std::string::npos) << body;
    EXPECT_NE(body.find(R"("password":" s3cret pass ")"), std::string::npos) << body;
}

// A key ring that refuses or never answers costs the remembered pair only:
// the portal is asked, the sign-in ends on the profiles and says, in French,
// that nothing was remembered.
TEST_F(LoginFlow, AKeyRingThatFailsOrHangsStillSignsInAndSaysThePairIsNotRemembered)
{
    // `hangs` chooses between calls that stay pending and writes that fail at once. With
    // `remember` off the sign-in has to delete the pair instead of saving it, hence the other
    // message.
    const struct {
        const char* name;
        bool hangs;
        bool remember;
        QString told;
    } cases[] = {
        {"refuses", false, true, "Identifiants non mémorisés : trousseau indisponible."},
        {"never answers", true, true, "Identifiants non mémorisés : trousseau indisponible."},
        {"never answers, remember off", true, false, "Identifiants non effacés : trousseau indisponible."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        portal.on("POST", "/api/mobile/login", Reply::json(200, R"({"token":"p1"})"));
        catalog.on("POST", "/api/auth/login", Reply::json(200, R"({"token":"c1"})"));
        // This store, the container and the router below hide the fixture's members of the same
        // name, so each case starts with unused providers and a healthy store. The servers and the
        // clock are still the fixture's and carry over from case to case.
        auto store = std::make_shared<test::MemoryKeyStore>();
        ProviderContainer container;
        overrideServerAddresses(container, catalog.baseUrl(), portal.baseUrl());
        overrideKeyStore(container, store);
        std::unique_ptr<Router> router(createRouter(container, nullptr));
        installRouterNavigation(container, *router);
        clock.advance(4000); // past the splash
        router->go(QStringLiteral("/login"));
        test::SnackBars bars;
        auto page = std::make_unique<LoginState>();
        bars.adopt(page.get());
        page->start(container);
        settle(*page);
        // The portal is shared by the cases and its request list keeps growing, so the checks
        // below count from this point.
        const int portalAsked = int(portal.requests().size());

        // The fault begins only after the page has settled: start-up reads the store normally, and
        // only the sign-in meets the failure.
        if (c.hangs)
            store->hold();
        else
            store->failWrites = true;
        page->setRemember(c.remember);
        page->setEmail(email);
        page->setPassword(password);
        page->login();
        // With one store call pending, the portal must not have been asked yet. Moving the fake
        // clock by the store's call limit ends that wait without real time passing, and the
        // sign-in goes on to the portal.
        if (c.hangs) {
            WAIT_EQ(store->waiting(), 1);
            EXPECT_EQ(int(portal.requests().size()), portalAsked) << "the pair goes first";
            clock.advance(platform::KeyStore::callLimitMs);
        }
        WAIT_UNTIL(router->location().startsWith(QStringLiteral("/profiles")));
        // Exactly one more request: the store's failure neither skips the portal nor makes the
        // page ask it twice.
        EXPECT_EQ(int(portal.requests().size()), portalAsked + 1);
        EXPECT_EQ(page->errorText(), QString());
        // Compares the whole list, so the message must appear once and be the only one.
        EXPECT_EQ(bars.texts, QStringList{c.told});
        // Signed in for this run, whatever the store kept.
        ASSERT_TRUE(container.read(authTokenProvider).hasData());
        EXPECT_EQ(container.read(authTokenProvider).data(), QStringLiteral("c1"));
        EXPECT_FALSE(store->entries.contains(rememberedPassword));
        // Lets the held call finish before this case's store, container and page are destroyed.
        store->release();
        router.reset();
    }
}

TEST_F(LoginFlow, ASuccessfulSignInStoresBothTokensAndTheRouterLeavesTheLoginPage)
{
    portal.on("POST", "/api/mobile/login", Reply::json(200, R"({"token":"p1"})"));
    catalog.on("POST", "/api/auth/login", Reply::json(200, R"({"token":"c1"})"));
    // Puts the router on the sign-in page first, so that the later move to the profiles is a real
    // change of location caused by the sign-in.
    router->go(QStringLiteral("/login"));
    auto page = openPage();
    test::LogCapture log;
    signIn(*page);

    EXPECT_TRUE(page->busy()) << "stays busy until the page is replaced";
    EXPECT_EQ(page->errorText(), QString());
    EXPECT_EQ(store->entries.value(portalKey), QStringLiteral("p1"));
    EXPECT_EQ(store->entries.value(catalogKey), QStringLiteral("c1"));
    EXPECT_EQ(store->entries.value(rememberedEmail), email);
    EXPECT_EQ(store->entries.value(rememberedPassword), password);
    // The history is stored as a JSON array. It holds the trimmed address, although signIn() typed
    // it with spaces.
    EXPECT_EQ(store->entries.value(historyKey), QStringLiteral(R"(["lea.martin@exemple.fr"])"));
    // The move follows the stored token and may come after the page's tasks have ended, so it is
    // waited for rather than checked once.
    WAIT_UNTIL(router->location().startsWith(QStringLiteral("/profiles")));
    // Only a failed sign-in writes this line.
    EXPECT_TRUE(log.lines.filter(QStringLiteral("[VELMORA_LOGIN]")).isEmpty());
    for (const QString& line : log.lines)
        EXPECT_FALSE(line.contains(email, Qt::CaseInsensitive) || line.contains(password.trimmed()))
            << line.toStdString();
}

TEST_F(LoginFlow, WithoutRememberThePairIsDeletedBeforeThePortalIsAsked)
{
    // Seeded before the page opens, because that is when the pair is read to fill the form.
    store->entries[rememberedEmail] = QStringLiteral("old@exemple.fr");
    store->entries[rememberedPassword] = QStringLiteral("old");
    portal.on("POST", "/api/mobile/login", Reply::json(401, R"({"error":"Identifiants invalides"})"));
    auto page = openPage();
    // The remembered pair fills the form and the box is ticked.
    EXPECT_EQ(page->email(), QStringLiteral("old@exemple.fr"));
    EXPECT_EQ(page->password(), QStringLiteral("old"));
    EXPECT_TRUE(page->remember());

    page->setRemember(false);
    // The portal answers 401, yet the pair is gone afterwards. Deleting it does not depend on the
    // sign-in succeeding; only the history entry written by this attempt remains.
    signIn(*page);
    EXPECT_EQ(page->errorText(), QStringLiteral("Identifiants invalides"));
    EXPECT_EQ(storedKeys(), QStringList{historyKey});
    // A later change of the pair no longer touches the fields.
    page->setEmail(QStringLiteral("autre@exemple.fr"));
    // Changes the pair behind the page's back, through the provider itself, and runs the event
    // loop until the write is done. The form has had its one filling, so the address typed above
    // must stay.
    QCoro::waitFor(container.notifier(rememberedCredentialsProvider)->remember("x@y.fr", "12345678"));
    EXPECT_EQ(page->email(), QStringLiteral("autre@exemple.fr"));
}

TEST_F(LoginFlow, ALatePairIsAppliedOnceAndEmptyFieldsAreRefused)
{
    store->entries[rememberedEmail] = email;
    store->entries[rememberedPassword] = password;
    // Keeps the read of the remembered pair pending, so the page opens with empty fields and
    // receives the pair late.
    store->hold();
    // openPage() cannot be used here: it waits for the page's tasks to end, and they depend on the
    // held store.
    auto page = std::make_unique<LoginState>();
    page->start(container);
    EXPECT_EQ(page->email(), QString());
    page->setPassword(QString());
    // An address made only of spaces counts as empty, so login() refuses it at once, without
    // becoming busy.
    page->setEmail(QStringLiteral("   "));
    page->login();
    EXPECT_EQ(page->errorText(), QStringLiteral("Renseigne ton email et ton mot de passe"));
    EXPECT_FALSE(page->busy());
    // Repeated because the end of one store call may lead to another, which would be held in its
    // turn.
    while (store->waiting() > 0)
        store->release();
    settle(*page);
    // The spaces typed above do not count as the user's input, so the late pair still replaces
    // them. A page whose address was really edited keeps it, as the previous test shows.
    WAIT_EQ(page->email(), email);
    EXPECT_EQ(page->password(), password);
    // The refused login() never reached the portal, and the arrival of the pair did not start a
    // sign-in by itself.
    EXPECT_EQ(portal.requestCount(), 0u);
}

TEST_F(LoginFlow, TheForcedLogoutMessageIsShownOnce)
{
    container.set(logoutMessageProvider, QStringLiteral("Ta session a expiré"));
    test::SnackBars shown;
    auto page = openPage(&shown);
    WAIT_EQ(shown.texts, QStringList{QStringLiteral("Ta session a expiré")});
    EXPECT_EQ(shown.durationsMs, QList<int>{6000});
    // Showing the message also clears it in the container. That, and not anything in the page, is
    // what keeps a second page from showing it again.
    EXPECT_FALSE(container.read(logoutMessageProvider));
    page.reset();
    auto again = openPage(&shown);
    // There is nothing to wait for when no message is expected, so this leaves 50 ms for a wrong
    // second one to appear.
    QTest::qWait(50);
    EXPECT_EQ(shown.texts.size(), 1);
}

// One page goes through the whole code sign-in, each step starting from the state the last one
// left. The steps cannot be reordered: the code typed for the first claim, for instance, is used
// again by the next two.
TEST_F(LoginFlow, CodeSignInRequestsAndClaimsACode)
{
    auto page = openPage();
    page->setCodeMode(true);
    page->setEmail(QStringLiteral(" "));
    page->requestLoginCode();
    EXPECT_EQ(page->errorText(), QStringLiteral("Renseigne ton adresse email"));

    // A refused request keeps the history, and the code field stays hidden.
    portal.on("POST", "/api/mobile/code/request", Reply::json(429, R"({"detail":"x"})"));
    page->setEmail(email);
    page->requestLoginCode();
    settle(*page);
    // The reply has no "error" field, so the page falls back on its own text and does not show the
    // content of "detail".
    EXPECT_EQ(page->errorText(), QStringLiteral("Impossible d’envoyer le code"));
    EXPECT_FALSE(page->codeSent());
    // The store was empty until now: the address is added to the history even though the portal
    // refused the request.
    EXPECT_EQ(storedKeys(), QStringList{historyKey});

    portal.on("POST", "/api/mobile/code/request", Reply::json(200, R"({"message":"Code envoyé."})"));
    page->requestLoginCode();
    settle(*page);
    EXPECT_TRUE(page->codeSent());
    EXPECT_EQ(page->infoText(), QStringLiteral("Code envoyé."));
    EXPECT_EQ(page->errorText(), QString());

    // The field turns letters into capitals as they are set. Five characters are one too few, so
    // the claim is refused at once and needs no settle().
    page->setCode(QStringLiteral("abc12"));
    EXPECT_EQ(page->code(), QStringLiteral("ABC12"));
    page->loginWithCode();
    EXPECT_EQ(page->errorText(), QStringLiteral("Saisis le code à 6 caractères reçu par email"));

    // A claim without a catalog token keeps the portal token.
    store->entries.clear();
    portal.on("POST", "/api/mobile/code/claim", Reply::json(200, R"({"portalToken":"p2"})"));
    page->setCode(QStringLiteral("abc123"));
    page->loginWithCode();
    settle(*page);
    EXPECT_EQ(
        page->errorText(), QStringLiteral("Connexion au catalogue impossible. Demande un nouveau code."));
    // The history is here again after the clear, so an accepted claim records the address too. The
    // refused claim below leaves no key at all, so that record is made only once the portal has
    // accepted the code.
    EXPECT_EQ(storedKeys(), (QStringList{portalKey, historyKey}));

    // A refused claim stores nothing.
    store->entries.clear();
    portal.on("POST", "/api/mobile/code/claim", Reply::json(400, R"({})"));
    page->loginWithCode();
    settle(*page);
    EXPECT_EQ(page->errorText(), QStringLiteral("Code invalide ou expiré"));
    EXPECT_TRUE(storedKeys().isEmpty());

    portal.on(
        "POST", "/api/mobile/code/claim", Reply::json(200, R"({"portalToken":"p3","catalogToken":"c3"})"));
    // Back to the sign-in page, so that reaching the profiles below is the effect of this claim.
    router->go(QStringLiteral("/login"));
    page->loginWithCode();
    settle(*page);
    // Unlike the password sign-in, which stays busy after success, the code sign-in ends its busy
    // state.
    EXPECT_FALSE(page->busy());
    EXPECT_EQ(store->entries.value(catalogKey), QStringLiteral("c3"));
    EXPECT_FALSE(store->entries.contains(rememberedEmail)) << "the code plays no part in the remembered pair";
    WAIT_UNTIL_FOR(router->location().startsWith(QStringLiteral("/profiles")), 10000);
    const std::string claim = portal.requests().back().body;
    // The code was typed as "abc123" and is sent in capitals. It also outlived the two failed
    // claims, since nothing has set it again.
    EXPECT_NE(claim.find(R"("code":"ABC123")"), std::string::npos) << claim;

    // Leaving code mode forgets its sub-state.
    page->setCodeMode(false);
    EXPECT_FALSE(page->codeSent());
    EXPECT_EQ(page->code(), QString());
    EXPECT_EQ(page->infoText(), QString());
}

TEST_F(LoginFlow, SevenAddressesStoreSixAndANewPageOffersThree)
{
    portal.on("POST", "/api/mobile/code/request", Reply::json(200, R"({"message":"ok"})"));
    auto page = openPage();
    page->setCodeMode(true);
    // Seven addresses for six places: after user7 the list runs from user7 down to user2, and
    // user1 has dropped out.
    for (int i = 1; i <= 7; ++i) {
        page->setEmail(QStringLiteral("user%1@x.fr").arg(i));
        page->requestLoginCode();
        settle(*page);
    }
    EXPECT_EQ(page->history().size(), 6);
    page->setEmail(QStringLiteral("USER7@X.FR"));
    page->requestLoginCode();
    settle(*page);
    EXPECT_EQ(page->history().first(), QStringLiteral("USER7@X.FR"));
    EXPECT_EQ(page->history().size(), 6);
    page.reset();
    auto next = openPage();
    // The open page held all six, but one that starts from the stored list offers only the three
    // newest.
    EXPECT_EQ(next->history(), (QStringList{"USER7@X.FR", "user6@x.fr", "user5@x.fr"}));
}

TEST_F(LoginFlow, RegistrationCreatesTheAccountAndStoresNothing)
{
    RegisterState page;
    page.start(container);
    page.setEmail(QStringLiteral("  neuf@exemple.fr "));
    page.setPassword(QStringLiteral("abcdefgh"));
    // Differs from the password by one trailing space. The two are compared as typed, and the
    // mismatch is found before any request is sent.
    page.setConfirmation(QStringLiteral("abcdefgh "));
    page.createAccount();
    EXPECT_EQ(page.errorText(), QStringLiteral("Les mots de passe ne correspondent pas"));
    EXPECT_EQ(portal.requestCount(), 0u);

    portal.on("POST", "/api/auth/register", Reply::json(409, R"({"error":"Adresse déjà utilisée"})"));
    page.setConfirmation(QStringLiteral("abcdefgh"));
    page.createAccount();
    settle(page);
    EXPECT_EQ(page.errorText(), QStringLiteral("Adresse déjà utilisée"));
    // The form stays usable after a refusal, so the next attempts below use the same page and the
    // same input.
    EXPECT_FALSE(page.done());
    EXPECT_FALSE(page.busy());

    portal.on("POST", "/api/auth/register", Reply::html(502, "<html></html>"));
    page.createAccount();
    settle(page);
    EXPECT_EQ(page.errorText(), QStringLiteral("Impossible de joindre le portail."));

    portal.on("POST", "/api/auth/register", Reply::json(201, R"({"ok":true})"));
    page.createAccount();
    settle(page);
    EXPECT_TRUE(page.done());
    EXPECT_EQ(page.sentToText(), QStringLiteral("Un email a été envoyé à neuf@exemple.fr."));
    const std::string body = portal.requests().back().body;
    EXPECT_NE(body.find(R"("email":"neuf@exemple.fr")"), std::string::npos) << body;

    // One resend at a time.
    portal.on("POST", "/api/auth/resend-verification",
        Reply::json(200, R"({"message":"x"})").after(std::chrono::milliseconds(300)));
    // Drops the registration requests so that the count below covers the resends alone.
    portal.clearRequests();
    page.resendVerification();
    EXPECT_TRUE(page.resending());
    // Ignored because a resend is still running; the portal receives one request for the two
    // calls.
    page.resendVerification();
    settle(page);
    EXPECT_EQ(portal.requestCount(), 1u);
    EXPECT_FALSE(page.resending());
    // The page shows its own sentence and not the "x" the portal sent.
    EXPECT_EQ(page.infoText(),
        QStringLiteral("Un nouvel email vient de t’être envoyé. Il contient ton lien de "
                       "validation et un nouveau code de connexion."));

    portal.on("POST", "/api/auth/resend-verification", Reply::json(400, R"({})"));
    page.resendVerification();
    settle(page);
    EXPECT_EQ(page.errorText(), QStringLiteral("Impossible de renvoyer l’email"));
    // A failed resend removes the earlier success text, so the two never stand together, while the
    // account stays created.
    EXPECT_EQ(page.infoText(), QString());
    EXPECT_TRUE(page.done());
    EXPECT_TRUE(store->entries.isEmpty()) << "nothing stored on the machine";
}

TEST_F(LoginFlow, APageClosedDuringTheSignInLeavesWhatItStoredStored)
{
    // The 200 ms delay makes sure that the page is gone before the portal answers.
    portal.on("POST", "/api/mobile/login",
        Reply::json(200, R"({"token":"p1"})").after(std::chrono::milliseconds(200)));
    catalog.on("POST", "/api/auth/login", Reply::json(200, R"({"token":"c1"})"));
    auto page = openPage();
    page->setEmail(email);
    page->setPassword(password);
    page->login();
    page.reset();
    // With the page destroyed there is no task count left to wait on, so the store is watched
    // instead. The catalog token comes last, which means the portal token and the pair must
    // already be there.
    WAIT_EQ_FOR(store->entries.value(catalogKey), QStringLiteral("c1"), 15000);
    EXPECT_EQ(store->entries.value(portalKey), QStringLiteral("p1"));
    EXPECT_EQ(store->entries.value(rememberedEmail), email);
}
