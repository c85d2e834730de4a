/*
 * Checks how the session providers keep two tokens, remembered credentials, the chosen profile and
 * the HTTP clients consistent with one another. A test puts entries in an in-memory key store,
 * restores them through the provider container, then changes state through the notifiers or has a
 * scripted server answer 401. It then reads back the provider state, the store's entries and its
 * log of operations, which can differ: a token can outlive its stored entry and the reverse.
 * Restoring comes before the other steps in most tests, because a provider that is still loading
 * has no token to give a client. Clients are compared by pointer, which shows whether a change of
 * state built a new one.
 */
#include "state/app_state.h"

#include "api/account_portal_client.h"
#include "api/http/http_error.h"
#include "api/media_catalog_client.h"
#include "memory_key_store.h"
#include "models/media_models_lists.h"
#include "run_task.h"
#include "scripted_server.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::MemoryKeyStore;
using velmora::test::Reply;
using velmora::test::runTask;
using velmora::test::ScriptedServer;

namespace {

// These must match the entry names the providers use, since the tests both seed the store under
// them and compare them with logged steps such as "write:" plus the key.
const QString catalogTokenKey = QStringLiteral("media_catalog_auth_token");
const QString portalTokenKey = QStringLiteral("account_portal_auth_token");

// The name is derived from the id, so two calls with the same id give equal profiles. The "same
// profile again" step depends on that to set an equal value that is a different object.
Profile profileNamed(const QString& id)
{
    Profile p;
    p.id = id;
    p.name = QStringLiteral("Profil ") + id;
    return p;
}

// A token whose payload carries the given claims (unsigned: only read).
QString tokenWith(const QByteArray& claims)
{
    // Token segments use the URL-safe base64 alphabet without trailing "=" padding, so both
    // options are needed for the payload to look like a real token segment.
    const auto part = [](const QByteArray& b) {
        return QString::fromLatin1(
            b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    // The third segment is the same whatever the claims are, so these tokens suit code that reads
    // the payload and would not pass a signature check.
    return part(R"({"alg":"HS256"})") + "." + part(claims) + ".c2ln";
}

// Members are destroyed in reverse order of declaration, so the container goes first, while the
// store and both servers still exist. Keep it last when adding members that providers may use.
class SessionProviders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The overrides are installed before a test reads any provider, so the first read already
        // sees the local servers and the memory store. By default the portal refuses with 401 and
        // the catalog accepts with an empty list; a test that needs the opposite scripts the same
        // route again.
        overrideServerAddresses(c, server.baseUrl(), portal.baseUrl());
        portal.on("GET", "/api/mobile/account", Reply::json(401, R"({"error":"expired"})"));
        server.on("GET", "/api/libraries", Reply::json(200, R"({"libraries":[]})"));
        overrideKeyStore(c, store);
    }
    // Restores the three stored values.
    void restore()
    {
        // Waiting on each future guarantees that loading has ended, so a later synchronous read
        // returns a settled value.
        runTask(c.future(authTokenProvider));
        runTask(c.future(portalTokenProvider));
        runTask(c.future(rememberedCredentialsProvider));
    }
    // Signs in the way a program start does: the entry is in the store before the provider loads
    // it. Call it at the start of a test, before anything else has restored the token.
    void signIn(const QString& token)
    {
        store->entries.insert(catalogTokenKey, token);
        restore();
    }
    std::optional<QString> catalogToken() { return c.read(authTokenProvider).data(); }
    std::optional<QString> portalToken() { return c.read(portalTokenProvider).data(); }
    // Sends one catalog request through the given client; true when it failed.
    static bool requestFails(const std::shared_ptr<MediaCatalogClient>& client)
    {
        // The task is run to its end, so the client has already seen the answer when this returns.
        // Only HTTP exceptions count as a failed request; another exception escapes and fails the
        // test.
        try {
            runTask(client->getLibrarySummaries());
            return false;
        } catch (const http::HttpException&) {
            return true;
        }
    }

    // Portal counterpart of requestFails. With the answer scripted in SetUp it returns true,
    // because that route gives 401 until a test replaces it.
    static bool portalRequestFails(const std::shared_ptr<AccountPortalClient>& client)
    {
        try {
            runTask(client->getAccount());
            return false;
        } catch (const http::HttpException&) {
            return true;
        }
    }

    // Two servers keep the request logs apart, so a count or a last header read from one cannot
    // come from a call to the other.
    ScriptedServer server;
    ScriptedServer portal;
    std::shared_ptr<MemoryKeyStore> store = std::make_shared<MemoryKeyStore>();
    ProviderContainer c;
};

} // namespace

TEST_F(SessionProviders, restoresWhatTheKeyStoreHolds)
{
    struct Case {
        const char* what;
        QMap<QString, QString> entries;
        bool failReads;
        std::optional<QString> catalog;
        std::optional<QString> portal;
        std::optional<RememberedCredentials> remembered;
    };
    // The credentials come back only as a pair: an e-mail without a password, or the reverse,
    // restores nothing. In the last case "c1" and "p1" are stored but reads fail, and the futures
    // still finish normally with no value instead of throwing.
    const std::vector<Case> cases = {
        {"empty store", {}, false, std::nullopt, std::nullopt, std::nullopt},
        {"everything stored",
            {{catalogTokenKey, "c1"}, {portalTokenKey, "p1"}, {"remembered_email", "a@b.fr"},
                {"remembered_password", "pw"}},
            false, QString("c1"), QString("p1"), RememberedCredentials{"a@b.fr", "pw"}},
        {"only the e-mail remembered", {{"remembered_email", "a@b.fr"}}, false, std::nullopt, std::nullopt,
            std::nullopt},
        {"only the password remembered", {{"remembered_password", "pw"}}, false, std::nullopt, std::nullopt,
            std::nullopt},
        {"unreadable store counts as empty", {{catalogTokenKey, "c1"}, {portalTokenKey, "p1"}}, true,
            std::nullopt, std::nullopt, std::nullopt},
    };
    // A restored value stays in its container, so each case needs a new container and store to
    // load from scratch.
    for (const auto& k : cases) {
        ProviderContainer container;
        auto s = std::make_shared<MemoryKeyStore>();
        s->entries = k.entries;
        s->failReads = k.failReads;
        overrideKeyStore(container, s);
        EXPECT_EQ(runTask(container.future(authTokenProvider)), k.catalog) << k.what;
        EXPECT_EQ(runTask(container.future(portalTokenProvider)), k.portal) << k.what;
        EXPECT_EQ(runTask(container.future(rememberedCredentialsProvider)), k.remembered) << k.what;
        EXPECT_FALSE(container.read(authTokenProvider).isLoading()) << k.what;
        // The client is read after the token has loaded, so it must carry the restored value, or
        // none if nothing was restored.
        EXPECT_EQ(container.read(clientProvider)->token(), k.catalog) << k.what;
    }
    EXPECT_EQ(server.requestCount(), 0u) << "restoring asks no server";
}

TEST_F(SessionProviders, signedOutTheClientHasNoTokenAndNothingIsSentAlone)
{
    // Holding the store keeps the read unanswered, which makes the loading state observable. A
    // client can be built in that state; it simply has no token.
    store->hold();
    EXPECT_TRUE(c.read(authTokenProvider).isLoading());
    EXPECT_FALSE(c.read(clientProvider)->token()) << "no token while it still loads";
    store->release();
    restore();
    EXPECT_FALSE(c.read(currentUserProvider));
    // Loading, restoring and reading the current user have all happened by now, so a count of zero
    // shows that none of them sends a request by itself.
    EXPECT_EQ(server.requestCount(), 0u);

    // This must succeed and be logged before the first request is indexed below, hence the ASSERT
    // forms. The header has to be absent altogether, not present with an empty token.
    ASSERT_FALSE(requestFails(c.read(clientProvider)));
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(server.requests()[0].hasHeader("Authorization"));
}

TEST_F(SessionProviders, plainValuesStartEmpty)
{
    // The address has a value without being awaited, unlike the Android TV flag below, which is
    // read through its future.
    const auto url = c.read(serverUrlProvider);
    EXPECT_FALSE(url.isLoading());
    EXPECT_EQ(url.data(), server.baseUrl());
    EXPECT_FALSE(runTask(c.future(isAndroidTvProvider)));
    EXPECT_FALSE(c.read(logoutMessageProvider));
    EXPECT_FALSE(c.read(selectedProfileProvider));
    EXPECT_FALSE(c.read(preferredAudioLanguageProvider));
    EXPECT_FALSE(c.read(preferredSubtitleProvider));
    EXPECT_EQ(c.read(searchQueryProvider), "");
}

TEST_F(SessionProviders, operationsDoTheirKeyStoreStepsInOrderThenSetTheState)
{
    restore();
    // Added after the restore, so the store holds a portal token that the state does not; the
    // portal setToken case then overwrites it with "p1".
    store->entries.insert(portalTokenKey, "p0");
    struct Case {
        const char* what;
        std::function<QCoro::Task<void>()> operation;
        QStringList steps;
        std::function<bool()> stateDone;
    };
    // The cases share one container and one store, so their order matters. The first three set
    // values that the last three remove; running "forget" before "remember" would find its final
    // state already reached and fail the check made while the store is held.
    const std::vector<Case> cases = {
        {"catalog setToken", [&] { return c.notifier(authTokenProvider)->setToken("c1"); },
            {"write:" + catalogTokenKey}, [&] { return catalogToken() == "c1"; }},
        {"portal setToken", [&] { return c.notifier(portalTokenProvider)->setToken("p1"); },
            {"write:" + portalTokenKey}, [&] { return portalToken() == "p1"; }},
        {"remember", [&] { return c.notifier(rememberedCredentialsProvider)->remember("a@b.fr", "pw"); },
            {"write:remembered_email", "write:remembered_password"},
            [&] {
                return c.read(rememberedCredentialsProvider).data() == RememberedCredentials{"a@b.fr", "pw"};
            }},
        {"forget", [&] { return c.notifier(rememberedCredentialsProvider)->forget(); },
            {"remove:remembered_email", "remove:remembered_password"},
            [&] { return !c.read(rememberedCredentialsProvider).data(); }},
        {"portal clear", [&] { return c.notifier(portalTokenProvider)->clear(); },
            {"remove:" + portalTokenKey}, [&] { return !portalToken(); }},
        {"logout", [&] { return c.notifier(authTokenProvider)->logout(); },
            {"remove:" + catalogTokenKey, "remove:" + portalTokenKey}, [&] { return !catalogToken(); }},
    };
    // With the store held, the operation starts but cannot finish its first step, so the state
    // must still be the old one. Releasing the store and running the task to its end lets the
    // steps and the state change complete. The log is cleared first so that it holds this case's
    // steps alone.
    for (const auto& k : cases) {
        store->operations.clear();
        store->hold();
        auto task = k.operation();
        EXPECT_FALSE(k.stateDone()) << k.what << ": state set before the key store answered";
        store->release();
        runTask(std::move(task));
        // The lists are compared in order, so swapping two steps fails. Logout still removes the
        // portal key although the "portal clear" case has already deleted it.
        EXPECT_EQ(store->operations, k.steps) << k.what;
        EXPECT_TRUE(k.stateDone()) << k.what;
    }
    EXPECT_TRUE(store->entries.isEmpty());
}

TEST_F(SessionProviders, aFailingKeyStoreStepLeavesTheStateAndReachesTheCaller)
{
    store->entries = {{catalogTokenKey, "c0"}, {portalTokenKey, "p0"}, {"remembered_email", "e"},
        {"remembered_password", "p"}};
    restore();
    // This makes removals fail as well as writes: logout, clear and forget do nothing but remove,
    // and they are expected to throw.
    store->failWrites = true;
    const std::vector<std::pair<const char*, std::function<QCoro::Task<void>()>>> operations = {
        {"logout", [&] { return c.notifier(authTokenProvider)->logout(); }},
        {"portal clear", [&] { return c.notifier(portalTokenProvider)->clear(); }},
        {"remember", [&] { return c.notifier(rememberedCredentialsProvider)->remember("x", "y"); }},
        {"forget", [&] { return c.notifier(rememberedCredentialsProvider)->forget(); }},
    };
    // All three states are checked after each operation, so a failed logout must leave the portal
    // token and the credentials alone too. Since nothing changes, every case starts from the same
    // values.
    for (const auto& [what, operation] : operations) {
        EXPECT_THROW(runTask(operation()), platform::KeyStoreError) << what;
        EXPECT_EQ(catalogToken(), "c0") << what;
        EXPECT_EQ(portalToken(), "p0") << what;
        EXPECT_EQ(c.read(rememberedCredentialsProvider).data(), (RememberedCredentials{"e", "p"})) << what;
    }
}

// A token the store cannot keep still holds for this run: the sign-in that
// got it goes on, and the next start asks for it again.
TEST_F(SessionProviders, aTokenTheStoreCannotKeepHoldsUntilTheProgramEnds)
{
    store->entries = {{catalogTokenKey, "c0"}, {portalTokenKey, "p0"}};
    restore();
    store->failWrites = true;
    // Unlike the operations in the previous test, setToken swallows the store's error: an
    // exception here would escape runTask and fail the test.
    runTask(c.notifier(authTokenProvider)->setToken("c1"));
    runTask(c.notifier(portalTokenProvider)->setToken("p1"));
    EXPECT_EQ(catalogToken(), "c1");
    EXPECT_EQ(portalToken(), "p1");
    // State and store now disagree: the state has "c1" and "p1" while the store keeps the entries
    // from before the failed writes.
    EXPECT_EQ(store->entries.value(catalogTokenKey), "c0");
    EXPECT_EQ(store->entries.value(portalTokenKey), "p0");
}

TEST_F(SessionProviders, logoutLeavesThePortalTokenStateAlone)
{
    store->entries = {{catalogTokenKey, "c0"}, {portalTokenKey, "p0"}};
    restore();
    // Logout deletes both stored entries but resets only the catalog state. The portal token
    // therefore stays usable in this container, though a new one restoring from the same store
    // would not find it.
    runTask(c.notifier(authTokenProvider)->logout());
    EXPECT_FALSE(catalogToken());
    EXPECT_EQ(portalToken(), "p0");
    EXPECT_TRUE(store->entries.isEmpty());
}

TEST_F(SessionProviders, clientIsRebuiltOnlyWhenTheTokenOrTheProfileChanges)
{
    signIn("c0");
    // The pointer keeps the earlier client alive, so a new client cannot reuse its address and a
    // pointer comparison is reliable.
    auto client = c.read(clientProvider);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool rebuilt;
        std::optional<QString> token;
        std::optional<QString> profileId;
    };
    // Each step starts from the state left by the one before, so the expected token and profile
    // accumulate. Setting an equal value, such as profile "7" twice or token "c0" again, must keep
    // the client; "c0" to "c1" must replace it.
    const std::vector<Step> steps = {
        {"search text", [&] { c.set(searchQueryProvider, QString("dune")); }, false, "c0", std::nullopt},
        {"audio language", [&] { c.set(preferredAudioLanguageProvider, QString("fre")); }, false, "c0",
            std::nullopt},
        {"portal token", [&] { runTask(c.notifier(portalTokenProvider)->setToken("p1")); }, false, "c0",
            std::nullopt},
        {"profile chosen", [&] { c.set(selectedProfileProvider, profileNamed("7")); }, true, "c0", "7"},
        {"same profile again", [&] { c.set(selectedProfileProvider, profileNamed("7")); }, false, "c0", "7"},
        {"same token again", [&] { runTask(c.notifier(authTokenProvider)->setToken("c0")); }, false, "c0",
            "7"},
        {"new token", [&] { runTask(c.notifier(authTokenProvider)->setToken("c1")); }, true, "c1", "7"},
        {"other profile", [&] { c.set(selectedProfileProvider, profileNamed("8")); }, true, "c1", "8"},
        {"profile cleared", [&] { c.set(selectedProfileProvider, std::nullopt); }, true, "c1", std::nullopt},
        {"signed out", [&] { runTask(c.notifier(authTokenProvider)->logout()); }, true, std::nullopt,
            std::nullopt},
    };
    for (const auto& step : steps) {
        step.act();
        auto next = c.read(clientProvider);
        EXPECT_EQ(next != client, step.rebuilt) << step.what;
        EXPECT_EQ(next->token(), step.token) << step.what;
        EXPECT_EQ(next->profileId(), step.profileId) << step.what;
        // The next step is compared with this client, not with the first one, so "rebuilt" means
        // rebuilt by that step.
        client = next;
    }

    // The new client sends the new profile id.
    runTask(c.notifier(authTokenProvider)->setToken("c2"));
    c.set(selectedProfileProvider, profileNamed("9"));
    ASSERT_FALSE(requestFails(c.read(clientProvider)));
    // The last logged request is the one just sent. It must carry both values set after the
    // sign-out, which shows that the rebuilt client uses them in its headers and not just in its
    // getters.
    const auto sent = server.requests().back();
    EXPECT_EQ(sent.header("Authorization"), "Bearer c2");
    EXPECT_EQ(sent.header("X-Velmora-Profile-Id"), "9");
}

TEST_F(SessionProviders, currentUserFollowsTheCatalogToken)
{
    restore();
    EXPECT_FALSE(c.read(currentUserProvider));
    // The user is derived from the token's claims, with no call to set it. A second token must
    // replace the first user, and logout must remove it.
    runTask(c.notifier(authTokenProvider)->setToken(tokenWith(R"({"email":"a@b.fr","role":"ADMIN"})")));
    EXPECT_EQ(c.read(currentUserProvider), DecodedToken(QString("a@b.fr"), QString("ADMIN")));
    runTask(c.notifier(authTokenProvider)->setToken(tokenWith(R"({"email":"c@d.fr","role":"USER"})")));
    EXPECT_EQ(c.read(currentUserProvider), DecodedToken(QString("c@d.fr"), QString("USER")));
    runTask(c.notifier(authTokenProvider)->logout());
    EXPECT_FALSE(c.read(currentUserProvider));
}

TEST_F(SessionProviders, aCatalog401EndsTheSessionAndKeepsTheProfile)
{
    // Stored before signIn, because signIn restores the portal token as well; "p0" is then in both
    // the store and the state.
    store->entries.insert(portalTokenKey, "p0");
    signIn("c0");
    c.set(selectedProfileProvider, profileNamed("7"));
    // Scripting the route again replaces the 200 answer from SetUp. The token was accepted as far
    // as the client knows, so this 401 reads as a session that has ended.
    server.on("GET", "/api/libraries", Reply::json(401, R"({"error":"expired"})"));

    EXPECT_TRUE(requestFails(c.read(clientProvider)));
    EXPECT_EQ(c.read(logoutMessageProvider), sessionInterruptedMessage());
    EXPECT_FALSE(catalogToken());
    EXPECT_FALSE(store->entries.contains(catalogTokenKey));
    EXPECT_FALSE(store->entries.contains(portalTokenKey));
    EXPECT_EQ(portalToken(), "p0") << "the portal token's state is not the hook's";
    // The profile survives the end of the session, so the client read next has a profile but no
    // token.
    EXPECT_EQ(c.read(selectedProfileProvider), profileNamed("7"));
    EXPECT_FALSE(c.read(clientProvider)->token());
}

TEST_F(SessionProviders, the401MessageIsSetAtOnceAndTheTokenGoesWhenTheDeletesAreDone)
{
    signIn("c0");
    server.on("GET", "/api/libraries", Reply::json(401, "{}"));
    auto client = c.read(clientProvider);
    // The deletes triggered by the 401 now stay pending. This separates the two effects: the
    // message appears immediately, while the token remains until the store answers.
    store->hold();
    EXPECT_TRUE(requestFails(client));
    EXPECT_EQ(c.read(logoutMessageProvider), sessionInterruptedMessage());
    EXPECT_EQ(catalogToken(), "c0");
    // The same client is refused again while the first sign-out is still waiting, so the handler
    // must cope with being entered twice.
    EXPECT_TRUE(requestFails(client)) << "a burst of 401 answers";
    store->release();
    // Nothing here holds a task to wait on, since the sign-out was started by the client's 401.
    // Processing events lets it continue after the release.
    QCoreApplication::processEvents();
    EXPECT_FALSE(catalogToken());
    EXPECT_TRUE(store->entries.isEmpty());
}

TEST_F(SessionProviders, a401ToAReplacedOrTokenlessClientChangesNothing)
{
    restore();
    server.on("GET", "/api/libraries", Reply::json(401, "{}"));
    // Built without a token.
    EXPECT_TRUE(requestFails(c.read(clientProvider)));
    // A client without a token had no session to lose, so its 401 must not tell the person that
    // one was interrupted.
    EXPECT_FALSE(c.read(logoutMessageProvider));

    runTask(c.notifier(authTokenProvider)->setToken("old"));
    auto oldClient = c.read(clientProvider);
    runTask(c.notifier(authTokenProvider)->setToken("new"));
    // Drops the writes made by the two setToken calls, so that the empty log below proves the late
    // 401 deleted nothing.
    store->operations.clear();
    EXPECT_TRUE(requestFails(oldClient)); // a late answer to the replaced client
    EXPECT_EQ(catalogToken(), "new");
    EXPECT_EQ(store->entries.value(catalogTokenKey), "new");
    EXPECT_TRUE(store->operations.isEmpty());
    EXPECT_FALSE(c.read(logoutMessageProvider));

    // A client outliving its container: its 401 is dropped.
    std::shared_ptr<MediaCatalogClient> orphan;
    {
        ProviderContainer other;
        auto s = std::make_shared<MemoryKeyStore>();
        s->entries.insert(catalogTokenKey, "c9");
        overrideKeyStore(other, s);
        // The token must finish loading before the client is built; otherwise the client would
        // have none and would test the tokenless case again.
        runTask(other.future(authTokenProvider));
        orphan = other.read(clientProvider);
    }
    // The container is destroyed at the end of the block while this pointer keeps its client
    // alive. The failure must still reach the caller without touching the container that is gone.
    EXPECT_TRUE(requestFails(orphan));
}

TEST_F(SessionProviders, portalClientIsRebuiltOnlyWhenThePortalTokenChanges)
{
    restore();
    auto client = c.read(accountPortalClientProvider);
    // Neither the catalog token nor the profile is an input of the portal client, so the pointer
    // must stay the same after both changes.
    runTask(c.notifier(authTokenProvider)->setToken("c1"));
    c.set(selectedProfileProvider, profileNamed("7"));
    EXPECT_EQ(c.read(accountPortalClientProvider), client);
    runTask(c.notifier(portalTokenProvider)->setToken("p1"));
    auto next = c.read(accountPortalClientProvider);
    EXPECT_NE(next, client);
    // Replaces the default 401, so that getAccount succeeds and an unexpected exception would fail
    // the test.
    portal.on("GET", "/api/mobile/account", Reply::json(200, R"({"email":"a@b.fr","role":"USER"})"));
    runTask(next->getAccount());
    EXPECT_EQ(portal.requests().back().header("Authorization"), "Bearer p1");
}

TEST_F(SessionProviders, aPortal401ClearsOnlyThePortalToken)
{
    store->entries.insert(portalTokenKey, "p0");
    signIn("c0");
    c.set(selectedProfileProvider, profileNamed("7"));
    // Kept to show below that the portal's 401 does not rebuild the catalog client.
    auto catalogClient = c.read(clientProvider);

    EXPECT_TRUE(portalRequestFails(c.read(accountPortalClientProvider)));
    EXPECT_EQ(c.read(logoutMessageProvider), sessionInterruptedMessage());
    EXPECT_FALSE(portalToken());
    EXPECT_FALSE(store->entries.contains(portalTokenKey));
    // The reverse of a catalog 401, which also deletes the portal's stored entry: here the catalog
    // token stays in both the state and the store.
    EXPECT_EQ(catalogToken(), "c0");
    EXPECT_EQ(store->entries.value(catalogTokenKey), "c0");
    EXPECT_EQ(c.read(selectedProfileProvider), profileNamed("7"));
    EXPECT_EQ(c.read(clientProvider), catalogClient) << "the catalog lists keep their client";
    EXPECT_FALSE(requestFails(catalogClient));
}

TEST_F(SessionProviders, aPortal401ToAReplacedOrTokenlessClientChangesNothing)
{
    restore();
    // No portal token has been restored, so this is the tokenless case, refused by the default
    // answer.
    EXPECT_TRUE(portalRequestFails(c.read(accountPortalClientProvider)));
    EXPECT_FALSE(c.read(logoutMessageProvider));

    runTask(c.notifier(portalTokenProvider)->setToken("old"));
    auto oldClient = c.read(accountPortalClientProvider);
    runTask(c.notifier(portalTokenProvider)->setToken("new"));
    store->operations.clear();
    // The client built with "old" is refused after "new" has taken its place. Acting on that
    // answer would sign out a session it does not belong to.
    EXPECT_TRUE(portalRequestFails(oldClient));
    EXPECT_EQ(portalToken(), "new");
    EXPECT_TRUE(store->operations.isEmpty());
    EXPECT_FALSE(c.read(logoutMessageProvider));
}
