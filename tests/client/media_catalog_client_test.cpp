/*
 * Drives the catalog client against scripted HTTP servers and checks both what it sends and what
 * it reports back. A typical test scripts a route, builds settings that point at that server, runs
 * the client's task to its end, then compares the recorded requests or the resulting failure. Two
 * helpers read failures: httpFailure yields the HTTP exception with its kind and status, while
 * loginFailure yields the text that login shows to the user. Servers and counters are declared
 * before the clients that use them, so they are destroyed after them.
 */
#include "api/media_catalog_client.h"
#include "api/request_helpers.h"

#include "api/http/friendly_error.h"
#include "api/http/http_error.h"
#include "api/server_addresses.h"
#include "http_failure.h"
#include "run_task.h"
#include "scripted_server.h"
#include "utils/json_reader.h"

#include <stdexcept>
#include <gtest/gtest.h>

using velmora::CatalogClientSettings;
using velmora::MediaCatalogClient;
using velmora::http::HttpErrorKind;
using velmora::http::HttpException;
using velmora::test::httpFailure;
using velmora::test::Reply;
using velmora::test::runTask;
using velmora::test::ScriptedServer;
using namespace std::chrono_literals;

namespace {

// Letters that do not compress: Qt refuses to inflate an answer that grows too much.
std::string catalogTokenOfLength(std::size_t length)
{
    std::string token(length, 'a');
    // The fixed seed gives the same token on each run, so a failure can be reproduced.
    std::uint32_t noise = 7;
    for (char& c : token) {
        // Unsigned arithmetic wraps at 32 bits by definition, so the overflow here is harmless.
        // From the seed 7 the first value is 1025555898.
        noise = noise * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short cycles.
        // For the first value the top byte is 61, and 61 % 26 = 9 gives 'j'.
        c = char('a' + (noise >> 24) % 26);
    }
    return token;
}

CatalogClientSettings settingsFor(const ScriptedServer& server)
{
    CatalogClientSettings settings;
    // The added slash makes tests built on these settings also cover the joining of base and path:
    // "/api/x" must not arrive as "//api/x".
    settings.baseUrl = server.baseUrl() + QStringLiteral("/");
    return settings;
}

struct Counter {
    int calls = 0;
    MediaCatalogClient::UnauthorizedHook hook()
    {
        // The hook holds a pointer to this counter, so the counter must outlive the client and
        // stay at the same address. A copy would keep its own count, which the hook never touches.
        return [this] { ++calls; };
    }
};

// {"error":[[[...]]]} with `depth` brackets.
std::string nestedError(std::size_t depth)
{
    // A depth of 2 gives {"error":[[]]}. The text is valid JSON at whatever depth, so a refusal
    // comes from the nesting or the length and not from the syntax.
    return R"({"error":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// Returns the message of the MessageError that login must throw. Other exception types are not
// caught here and fail the calling test.
QString loginFailure(const ScriptedServer& server, CatalogClientSettings settings = {})
{
    // An empty base URL replaces the whole settings object, timeouts included. A caller that
    // changes a timeout must therefore start from settingsFor.
    if (settings.baseUrl.isEmpty())
        settings = settingsFor(server);
    try {
        runTask(MediaCatalogClient::login(QStringLiteral("a@b.fr"), QStringLiteral("pw"), settings));
    } catch (const velmora::MessageError& e) {
        return e.message();
    }
    // The fatal gtest macros need a function that returns void, so this records the failure and
    // goes on to return an empty text.
    ADD_FAILURE() << "login did not fail with a message";
    return {};
}

} // namespace

TEST(MediaCatalogClient, DefaultHeadersOnlyWhenKnown)
{
    ScriptedServer server;
    server.on("GET", "/api/x", Reply::json(200, "{}"));
    const struct {
        std::optional<QString> token, profile;
        const char* authorization; // nullptr: absent
        const char* profileHeader;
    } cases[] = {
        {QStringLiteral("t"), QStringLiteral("p"), "Bearer t", "p"},
        {QStringLiteral("t"), std::nullopt, "Bearer t", nullptr},
        {std::nullopt, QStringLiteral("p1"), nullptr, "p1"},
        {std::nullopt, std::nullopt, nullptr, nullptr},
    };
    for (const auto& k : cases) {
        // Forgets the previous case's request, so that index 0 below belongs to this one.
        server.clearRequests();
        const auto client = MediaCatalogClient::create(
            k.token, [] {}, k.profile, settingsFor(server));
        runTask(client->send(velmora::api::request("GET", QStringLiteral("/api/x"))));
        const auto seen = server.requests();
        // Stops the test here when nothing was recorded, since the lines below index the list.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].target, "/api/x"); // the base's trailing "/" is gone
        // Presence is checked apart from the value: an absent header is expected to read as "",
        // which alone could not be told from a header sent empty.
        EXPECT_EQ(seen[0].hasHeader("Authorization"), k.authorization != nullptr);
        EXPECT_EQ(seen[0].header("Authorization"), k.authorization ? k.authorization : "");
        EXPECT_EQ(seen[0].hasHeader("X-Velmora-Profile-Id"), k.profileHeader != nullptr);
        EXPECT_EQ(seen[0].header("X-Velmora-Profile-Id"), k.profileHeader ? k.profileHeader : "");
    }
}

TEST(MediaCatalogClient, DefaultTimeouts)
{
    const CatalogClientSettings defaults;
    EXPECT_EQ(defaults.connectTimeout, 10s);
    EXPECT_EQ(defaults.receiveTimeout, 20s);
    // No settings are passed, so this checks that the defaults reach the session and that the base
    // URL falls back to the catalog's own.
    const auto client = MediaCatalogClient::create(
        std::nullopt, [] {}, std::nullopt);
    EXPECT_EQ(client->session().timeouts().connect, 10s);
    EXPECT_EQ(client->session().timeouts().send, 0s);
    EXPECT_EQ(client->session().timeouts().receive, 20s);
    EXPECT_EQ(client->baseUrl(), velmora::catalogBaseUrl());
}

TEST(MediaCatalogClient, UnauthorizedHookOncePerAnswerAndErrorStillReachesCaller)
{
    ScriptedServer server;
    server.on("GET", "/api/401", Reply::json(401, R"({"error":"expired"})"));
    server.on("GET", "/api/403", Reply::json(403, "{}"));
    server.on("GET", "/api/slow", Reply::stall());
    Counter counter;
    CatalogClientSettings settings = settingsFor(server);
    // Short, so that the stalled route ends in a timeout quickly instead of after the default 20
    // seconds.
    settings.receiveTimeout = 200ms;
    const auto client =
        MediaCatalogClient::create(QStringLiteral("t"), counter.hook(), std::nullopt, settings);
    const auto get = [&](const char* path) {
        return httpFailure(client->send(velmora::api::request("GET", QString::fromUtf8(path))));
    };

    const HttpException unauthorized = get("/api/401");
    EXPECT_EQ(unauthorized.kind(), HttpErrorKind::badResponse);
    EXPECT_EQ(unauthorized.statusCode(), 401);
    ASSERT_TRUE(unauthorized.body().isJsonObject());
    EXPECT_EQ(counter.calls, 1);

    EXPECT_EQ(get("/api/403").statusCode(), 403);
    EXPECT_EQ(get("/api/slow").kind(), HttpErrorKind::receiveTimeout);
    // Still 1: neither the 403 nor the timeout counts as unauthorized.
    EXPECT_EQ(counter.calls, 1);

    // The client keeps working, and each 401 answer calls the hook again.
    EXPECT_EQ(get("/api/401").statusCode(), 401);
    EXPECT_EQ(counter.calls, 2);
}

TEST(MediaCatalogClient, IdsStayOnePathSegment)
{
    ScriptedServer server;
    const auto client = MediaCatalogClient::create(
        QStringLiteral("t"), [] {}, std::nullopt, settingsFor(server));
    // Each id holds a character that would otherwise change how the URL is split. An existing
    // "%2F" has its percent sign encoded again, giving "%252F", so the server decodes it back to
    // the id as given and not to a slash. In the "../" case the dots may stay, because with the
    // slash encoded they are no longer a segment of their own.
    const struct {
        const char* id;
        const char* target;
    } cases[] = {
        {"a/b", "/api/library/a%2Fb"},
        {"a?b=1", "/api/library/a%3Fb%3D1"},
        {"a#b", "/api/library/a%23b"},
        {"../admin/libraries/L1", "/api/library/..%2Fadmin%2Flibraries%2FL1"},
        {"a%2Fb", "/api/library/a%252Fb"},
        {"a b+c", "/api/library/a%20b%2Bc"},
    };
    for (const auto& [id, target] : cases) {
        server.clearRequests();
        const QString path =
            QStringLiteral("/api/library/") + MediaCatalogClient::segment(QString::fromUtf8(id));
        httpFailure(client->send(velmora::api::request("GET", path))); // unscripted: 404
        const auto seen = server.requests();
        ASSERT_EQ(seen.size(), 1u) << id;
        EXPECT_EQ(seen[0].target, target) << id;
        // Shows that the "?" in "a?b=1" did not start a query string.
        EXPECT_EQ(seen[0].query, "") << id;
    }
    // These ids cannot be made into a segment by encoding. An empty one would leave the bare
    // "/api/library/", and dots are not escaped, so "." and ".." would still be resolved as path
    // steps.
    for (const char* id : {"", ".", ".."})
        EXPECT_THROW(MediaCatalogClient::segment(QString::fromUtf8(id)), std::invalid_argument) << id;
}

TEST(MediaCatalogClient, LineBreakInTokenIsRefusedBeforeSending)
{
    ScriptedServer server;
    server.on("GET", "/api/x", Reply::json(200, "{}"));
    // Written out as it stands, this token would end the Authorization line and begin a second
    // header.
    const auto client = MediaCatalogClient::create(
        QStringLiteral("t\r\nX-Evil: 1"), [] {}, std::nullopt, settingsFor(server));
    EXPECT_EQ(httpFailure(client->send(velmora::api::request("GET", QStringLiteral("/api/x")))).kind(),
        HttpErrorKind::unknown);
    // The error kind alone would not prove that nothing left the client, so the server's count is
    // checked too.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(MediaCatalogClient, RedirectToAnotherOriginNeverCarriesTheToken)
{
    ScriptedServer catalog;
    ScriptedServer other;
    other.on("GET", "/stolen", Reply::json(200, "{}"));
    catalog.on("GET", "/api/away", Reply::redirect(302, other.url(QStringLiteral("/stolen")).toStdString()));
    // A relative location, which resolves against the catalog's own origin.
    catalog.on("GET", "/api/moved", Reply::redirect(307, "/api/here"));
    catalog.on("GET", "/api/here", Reply::json(200, R"({"ok":1})"));
    const auto client = MediaCatalogClient::create(
        QStringLiteral("t"), [] {}, QStringLiteral("p"), settingsFor(catalog));

    const HttpException refused =
        httpFailure(client->send(velmora::api::request("GET", QStringLiteral("/api/away"))));
    EXPECT_EQ(refused.kind(), HttpErrorKind::badResponse);
    // The redirect answer itself becomes the error, with its 302 kept, instead of being followed.
    EXPECT_EQ(refused.statusCode(), 302);
    EXPECT_EQ(other.requestCount(), 0u);

    // Within the catalog's origin the redirect is followed, headers included.
    const auto answer = runTask(client->send(velmora::api::request("GET", QStringLiteral("/api/moved"))));
    EXPECT_EQ(answer.status, 200);
    const auto seen = catalog.requests();
    // The three requests are /api/away, /api/moved and /api/here, so the followed one is at index
    // 2.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].target, "/api/here");
    EXPECT_EQ(seen[2].header("Authorization"), "Bearer t");
}

TEST(MediaCatalogClient, FetchJsonReadsTheAnswer)
{
    ScriptedServer server;
    server.on("GET", "/api/genres", Reply::json(200, R"({"genres":[{"name":"Drame"}]})"));
    server.on("GET", "/api/broken", Reply::html(200, "<html>"));
    const auto client = MediaCatalogClient::create(
        std::nullopt, [] {}, std::nullopt, settingsFor(server));
    const auto document =
        runTask(client->fetchJson(velmora::api::request("GET", QStringLiteral("/api/genres"))));
    EXPECT_EQ(document.object().requiredArray("genres").size(), 1u);
    // The exchange succeeds with status 200, so the failure is one of reading and arrives as
    // JsonError, not as HttpException.
    EXPECT_THROW(runTask(client->fetchJson(velmora::api::request("GET", QStringLiteral("/api/broken")))),
        velmora::JsonError);
}

TEST(MediaCatalogClientLogin, SendsCredentialsUnchangedWithoutHeaders)
{
    ScriptedServer server;
    server.on("POST", "/api/auth/login", Reply::json(200, R"({"token":"jwt-1"})"));
    CatalogClientSettings settings = settingsFor(server);
    const QString token = runTask(MediaCatalogClient::login(
        QStringLiteral(" Ana@Example.fr "), QStringLiteral(" mot de passe "), settings));
    EXPECT_EQ(token, QStringLiteral("jwt-1"));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    // Compared as exact text: the outer spaces and the capitals must survive, and the email comes
    // before the password.
    EXPECT_EQ(seen[0].body, R"({"email":" Ana@Example.fr ","password":" mot de passe "})");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(seen[0].hasHeader("Authorization"));
    EXPECT_FALSE(seen[0].hasHeader("X-Velmora-Profile-Id"));
}

TEST(MediaCatalogClientLogin, FailureTexts)
{
    // The expected texts follow one rule. When the answer reads as a JSON object, its `error` is
    // shown if it is text, and "Connexion impossible" otherwise. When there is no answer, or it is
    // not a JSON object, the text says that the server cannot be reached. In the padded case the
    // cut falls among trailing spaces, so the head that is kept is still a complete object.
    const struct {
        Reply reply;
        const char* expected;
    } cases[] = {
        {Reply::json(400, R"({"error":"Identifiants incorrects"})"), "Identifiants incorrects"},
        {Reply::json(401, R"({"error":"Compte non vérifié"})"), "Compte non vérifié"},
        {Reply::json(400, R"({})"), "Connexion impossible"},
        {Reply::json(400, R"({"error":null})"), "Connexion impossible"},
        {Reply::html(502, "<html><body>Bad gateway</body></html>"), "Impossible de joindre le serveur."},
        {Reply::json(500, R"(["not","an","object"])"), "Impossible de joindre le serveur."},
        {Reply::closeConnection(), "Impossible de joindre le serveur."},
        // An `error` that is no text never reaches the user as raw JSON.
        {Reply::json(400, R"({"error":{"code":7,"detail":"x"}})"), "Connexion impossible"},
        {Reply::json(400, R"({"error":["a"]})"), "Connexion impossible"},
        {Reply::json(400, R"({"error":false})"), "Connexion impossible"},
        // Nesting past what the reader reads, and an answer past its decoded head (~120 KB):
        // not read as JSON, and the process lives on.
        {Reply::json(400, nestedError(2'000)), "Impossible de joindre le serveur."},
        {Reply::json(400, nestedError(60'000)), "Impossible de joindre le serveur."},
        // Only the head of a long error answer is kept: here it holds the whole message.
        {Reply::json(400, R"({"error":"Identifiants incorrects"})" + std::string(70'000, ' ')),
            "Identifiants incorrects"},
    };
    for (const auto& k : cases) {
        // A fresh server for each case, so the route holds only that case's reply.
        ScriptedServer server;
        server.on("POST", "/api/auth/login", k.reply);
        EXPECT_EQ(loginFailure(server), QString::fromUtf8(k.expected)) << k.expected;
    }

    // Nobody listening at all.
    int port = 0;
    {
        // The server is destroyed at the end of this block, which leaves a port number that was
        // just in use and now has no listener.
        ScriptedServer gone;
        port = gone.port();
    }
    CatalogClientSettings settings;
    settings.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Only fills the parameter: the settings already have a base URL, so loginFailure does not
    // point login at this server.
    ScriptedServer unused;
    EXPECT_EQ(loginFailure(unused, settings), QStringLiteral("Impossible de joindre le serveur."));
}

TEST(MediaCatalogClientLogin, AnswerWithoutTextTokenFailsUnchanged)
{
    for (const char* body : {R"({})", R"({"token":42})", R"({"token":null})"}) {
        ScriptedServer server;
        server.on("POST", "/api/auth/login", Reply::json(200, body));
        // A 200 answer without a usable token surfaces as JsonError and not as a message for the
        // user, so loginFailure would not catch it.
        EXPECT_THROW(
            runTask(MediaCatalogClient::login(QStringLiteral("a"), QStringLiteral("b"), settingsFor(server))),
            velmora::JsonError)
            << body;
    }
}

TEST(MediaCatalogClientLogin, LongTextsAndTokensAreBounded)
{
    // A 60,000-character `error`: its head, cut at a word.
    std::string words;
    for (int i = 0; i < 12'000; ++i)
        words += "abcd ";
    {
        ScriptedServer server;
        server.on("POST", "/api/auth/login", Reply::json(400, R"({"error":")" + words + R"("})"));
        // Sixty repeats make 300 characters. Dropping the last space leaves 299, and the ellipsis
        // brings the text back to 300.
        EXPECT_EQ(loginFailure(server), QStringLiteral("abcd ").repeated(60).chopped(1) + QChar(0x2026));
    }
    // A token longer than any real one is an unreadable answer.
    for (const std::size_t length : {std::size_t(velmora::api::tokenLengthLimit),
             std::size_t(velmora::api::tokenLengthLimit) + 1, std::size_t(1'000'000)}) {
        ScriptedServer server;
        const std::string token = catalogTokenOfLength(length);
        server.on("POST", "/api/auth/login", Reply::json(200, R"({"token":")" + token + R"("})"));
        auto login = [&] {
            return runTask(
                MediaCatalogClient::login(QStringLiteral("a"), QStringLiteral("b"), settingsFor(server)));
        };
        if (length <= std::size_t(velmora::api::tokenLengthLimit))
            EXPECT_EQ(login().size(), qsizetype(length));
        else
            EXPECT_THROW(login(), velmora::JsonError) << length;
    }
}

TEST(MediaCatalogClientLogin, HasTheOrdinaryTimeouts)
{
    ScriptedServer server;
    server.on("POST", "/api/auth/login", Reply::stall());
    CatalogClientSettings settings = settingsFor(server);
    settings.receiveTimeout = 200ms;
    // The stall is reported with the same text as an unreachable server. Without the receive
    // timeout this login would wait on a reply that does not come.
    EXPECT_EQ(loginFailure(server, settings), QStringLiteral("Impossible de joindre le serveur."));
}
