/*
 * Drives the portal client against a scripted server and checks both sides of the exchange: the
 * requests the server recorded, and the value or exception the caller gets. The client finds the
 * server through an environment variable, which the fixture sets for the length of a test. Calls
 * without a token are static and turn HTTP failures into a MessageError with one sentence; methods
 * of a client object carry its token, report a 401 through a hook and, apart from two
 * administration calls, let the HttpException through. Tables of calls and answers are crossed so
 * that the calls are held to the same rules.
 */
#include "api/account_portal_client.h"

#include "api/http/friendly_error.h"
#include "api/http/http_error.h"
#include "api/media_catalog_client.h"
#include "api/request_helpers.h"
#include "utils/json_reader.h"

#include "http_failure.h"
#include "run_task.h"
#include "scripted_server.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <gtest/gtest.h>

using velmora::AccountPortalClient;
using velmora::MessageError;
using velmora::http::HttpException;
using velmora::test::discard;
using velmora::test::httpFailure;
using velmora::test::RecordedRequest;
using velmora::test::Reply;
using velmora::test::runTask;
using velmora::test::ScriptedServer;

namespace {

// Letters that do not compress: Qt refuses to inflate an answer that grows too much.
std::string tokenOfLength(std::size_t length)
{
    // A fixed seed gives the same token on each run. The letter comes from the top byte because
    // the low bits of such a generator repeat after short cycles. First step: 7 * 1664525 +
    // 1013904223 = 1025555898, whose top byte is 61, and 61 % 26 = 9 gives 'j'.
    std::string token(length, 'a');
    std::uint32_t noise = 7;
    for (char& c : token) {
        noise = noise * 1664525u + 1013904223u;
        c = char('a' + (noise >> 24) % 26);
    }
    return token;
}

using Json = nlohmann::ordered_json;

// Points the portal address at a scripted server for the test's length.
class PortalAddress {
public:
    explicit PortalAddress(const QString& url)
        : previous_(qgetenv("VELMORA_PORTAL_URL"))
        , had_(qEnvironmentVariableIsSet("VELMORA_PORTAL_URL"))
    {
        // The initialisers above have already saved the old value; setting the variable any
        // earlier would save the test's own address instead.
        qputenv("VELMORA_PORTAL_URL", url.toUtf8());
    }
    ~PortalAddress()
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so the
        // separate flag decides whether to put a value back or to remove the variable.
        if (had_)
            qputenv("VELMORA_PORTAL_URL", previous_);
        else
            qunsetenv("VELMORA_PORTAL_URL");
    }

private:
    QByteArray previous_;
    bool had_;
};

// Each test gets a fresh fixture, hence an empty request record and a hook count of zero.
class PortalTest : public ::testing::Test {
protected:
    // Declared before the address, which is built from its baseUrl(). Destruction runs the other
    // way: the environment is restored while the server still exists.
    ScriptedServer server;
    // A trailing "/" is dropped, as for the catalog.
    PortalAddress address{server.baseUrl() + QStringLiteral("/")};
    int unauthorizedCalls = 0;

    // Each call makes a new client, but the hook counts in the fixture, so unauthorizedCalls adds
    // up over the clients of a test. The hook captures the fixture and must not outlive it.
    AccountPortalClient client(std::optional<QString> token = QStringLiteral("portal-t"))
    {
        return AccountPortalClient(std::move(token), [this] { ++unauthorizedCalls; });
    }

    // The request count is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value. With nothing recorded it returns a blank request, so the caller's own
    // checks fail instead of reading the front of an empty list.
    RecordedRequest onlyRequest() const
    {
        const auto recorded = server.requests();
        EXPECT_EQ(recorded.size(), 1u);
        return recorded.empty() ? RecordedRequest{} : recorded.front();
    }
};

// Runs a task that must fail with a MessageError and returns its sentence. A task that succeeds is
// reported as a failure here; an exception of another type passes through and fails the test, so a
// raw HttpException cannot pass for a converted one.
template <typename T>
QString messageOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const MessageError& e) {
        return e.message();
    }
    ADD_FAILURE() << "no MessageError";
    return {};
}

// ---- the five calls without a token: failures ----

struct TokenlessCall {
    const char* name;
    const char* path;
    // Builds a new task at each call, so one table entry can serve several tests. discard fits the
    // calls that yield a value to this common signature.
    std::function<QCoro::Task<void>()> run;
    // The sentence expected when the answer is a JSON object without a usable text under "error".
    const char* withoutErrorKey;
};

const TokenlessCall tokenlessCalls[] = {
    {"login", "/api/mobile/login",
        [] { return discard(AccountPortalClient::login(QStringLiteral("a@b.fr"), QStringLiteral("pw"))); },
        "Connexion impossible"},
    {"requestLoginCode", "/api/mobile/code/request",
        [] { return discard(AccountPortalClient::requestLoginCode(QStringLiteral("a@b.fr"))); },
        "Impossible d’envoyer le code"},
    {"claimLoginCode", "/api/mobile/code/claim",
        [] {
            return discard(
                AccountPortalClient::claimLoginCode(QStringLiteral("a@b.fr"), QStringLiteral("x")));
        },
        "Code invalide ou expiré"},
    {"register", "/api/auth/register",
        [] { return AccountPortalClient::registerAccount(QStringLiteral("a@b.fr"), QStringLiteral("pw")); },
        "Inscription impossible"},
    {"resendVerification", "/api/auth/resend-verification",
        [] { return discard(AccountPortalClient::resendVerification(QStringLiteral("a@b.fr"))); },
        "Impossible de renvoyer l’email"},
};

struct FailedAnswer {
    const char* name;
    // A function, so that a large body is built when its test runs and not with the table.
    std::function<Reply()> reply;
    const char* expected; // nullptr: the call's own sentence
};

// Three outcomes are told apart. A text under "error" is shown as it is, for a 401 as well. A JSON
// object whose "error" is absent, null or not a text gives the call's own sentence. A body that is
// no readable JSON object, or no answer at all, gives the sentence about an unreachable portal.
const FailedAnswer failedAnswers[] = {
    {"JsonError", [] { return Reply::json(409, R"({"error":"Adresse déjà utilisée"})"); },
        "Adresse déjà utilisée"},
    {"Unauthorized", [] { return Reply::json(401, R"({"error":"Mot de passe incorrect"})"); },
        "Mot de passe incorrect"},
    {"JsonWithoutError", [] { return Reply::json(400, R"({})"); }, nullptr},
    {"JsonNullError", [] { return Reply::json(400, R"({"error":null})"); }, nullptr},
    {"HtmlPage", [] { return Reply::html(502, "<html><body>Bad gateway</body></html>"); },
        "Impossible de joindre le portail."},
    {"JsonArray", [] { return Reply::json(400, R"(["error"])"); }, "Impossible de joindre le portail."},
    {"ConnectionClosed", [] { return Reply::closeConnection(); }, "Impossible de joindre le portail."},
    {"JsonObjectError", [] { return Reply::json(400, R"({"error":{"code":7}})"); }, nullptr},
    {"DeeplyNestedError",
        [] {
            // The brackets balance, so the body is well-formed JSON: its depth alone sets it apart
            // from the JsonObjectError case. The expected sentence is the one for an unreadable
            // answer, not the call's own.
            const std::size_t depth = 60'000; // about 120 KB
            return Reply::json(400, R"({"error":)" + std::string(depth, '[') + std::string(depth, ']') + "}");
        },
        "Impossible de joindre le portail."},
};

class TokenlessFailure : public PortalTest,
                         public ::testing::WithParamInterface<std::tuple<TokenlessCall, FailedAnswer>> { };

TEST_P(TokenlessFailure, BecomesOneSentence)
{
    const auto& [call, answer] = GetParam();
    server.on("POST", call.path, answer.reply());
    const QString expected = QString::fromUtf8(answer.expected ? answer.expected : call.withoutErrorKey);
    EXPECT_EQ(messageOf(call.run()), expected);
    // Sent once, even when the connection closes unanswered.
    const auto recorded = server.requests();
    // ASSERT ends the test on a wrong count, while the checks in the loop below let the others go
    // on.
    ASSERT_EQ(recorded.size(), 1u);
    for (const RecordedRequest& request : recorded) {
        EXPECT_FALSE(request.hasHeader("Authorization"));
        EXPECT_EQ(request.header("Content-Type"), "application/json");
    }
}

// Crosses 5 calls with 9 answers into 45 tests. The names join both entries, as in
// login_JsonError; GoogleTest accepts just letters, digits and underscores there, which binds the
// `name` fields of both tables.
INSTANTIATE_TEST_SUITE_P(AllCalls, TokenlessFailure,
    ::testing::Combine(::testing::ValuesIn(tokenlessCalls), ::testing::ValuesIn(failedAnswers)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// A 60,000-character `error` would push the form off the page: every call
// shows the head of it, cut at a word, and the messages too.
TEST_F(PortalTest, LongServerTextsAreCutToAParagraph)
{
    // 12,000 words of 5 characters each, space included, make the 60,000 characters.
    const std::string words = [] {
        std::string out;
        for (int i = 0; i < 12'000; ++i)
            out += "abcd ";
        return out;
    }();
    // 60 words make 300 characters; dropping the last space leaves 299, and the ellipsis brings
    // the expected text back to 300. The ellipsis follows the last whole word directly.
    const QString shown = QStringLiteral("abcd ").repeated(60).chopped(1) + QChar(0x2026);
    for (const TokenlessCall& call : tokenlessCalls) {
        server.on("POST", call.path, Reply::json(400, R"({"error":")" + words + R"("})"));
        EXPECT_EQ(messageOf(call.run()), shown) << call.name;
    }
    // The client of a signed-in person, with the portal's own sentence road.
    server.on("GET", "/api/mobile/account", Reply::json(500, R"({"error":")" + words + R"("})"));
    // getAccount passes the HttpException on unconverted, so the text is cut in portalErrorText, a
    // different path from the loop above.
    const HttpException failure = httpFailure(client().getAccount());
    EXPECT_EQ(velmora::portalErrorText(failure), shown);
    // A successful answer's message is displayed too, so the same cut applies to it.
    server.on("POST", "/api/mobile/code/request", Reply::json(200, R"({"message":")" + words + R"("})"));
    EXPECT_EQ(runTask(AccountPortalClient::requestLoginCode(QStringLiteral("a@b.fr"))), shown);
}

// A token longer than any real one is an unreadable answer: never stored,
// never sent.
TEST_F(PortalTest, ATokenLongerThanAnyRealOneIsRefused)
{
    using velmora::api::tokenLengthLimit;
    // The limit itself is still accepted and one character more is not, which pins the comparison
    // as inclusive; the last length stands for an answer far beyond it.
    const struct {
        const char* name;
        std::size_t length;
        bool accepted;
    } lengths[] = {
        {"at the limit", std::size_t(tokenLengthLimit), true},
        {"one more", std::size_t(tokenLengthLimit) + 1, false},
        {"1 MB", 1'000'000, false},
    };
    for (const auto& l : lengths) {
        const std::string token = tokenOfLength(l.length);
        const struct {
            const char* name;
            std::string answer;
            std::function<QCoro::Task<void>()> run;
        } calls[] = {
            {"login", R"({"token":")" + token + R"("})",
                [] {
                    return discard(
                        AccountPortalClient::login(QStringLiteral("a@b.fr"), QStringLiteral("pw")));
                }},
            {"claim portal", R"({"portalToken":")" + token + R"(","catalogToken":"c"})",
                [] {
                    return discard(
                        AccountPortalClient::claimLoginCode(QStringLiteral("a@b.fr"), QStringLiteral("x")));
                }},
            {"claim catalog", R"({"portalToken":"p","catalogToken":")" + token + R"("})",
                [] {
                    return discard(
                        AccountPortalClient::claimLoginCode(QStringLiteral("a@b.fr"), QStringLiteral("x")));
                }},
        };
        for (const auto& c : calls) {
            // One side is a std::string so that == compares the characters; between two const char
            // pointers it would compare addresses. Both claim entries share one path.
            server.on("POST", c.name == std::string("login") ? "/api/mobile/login" : "/api/mobile/code/claim",
                Reply::json(200, c.answer));
            // The refusal is a JsonError, the reader's own exception, and not a MessageError: the
            // status was 200 and the content is at fault.
            if (l.accepted)
                EXPECT_NO_THROW(runTask(c.run())) << c.name << ", " << l.name;
            else
                EXPECT_THROW(runTask(c.run()), velmora::JsonError) << c.name << ", " << l.name;
        }
    }
}

TEST_F(PortalTest, TokenlessCallsFollowRedirectsOnlyWithinThePortal)
{
    ScriptedServer elsewhere;
    // The answer would satisfy both login and claim. If a redirect were followed, the call would
    // succeed and messageOf would report the missing error.
    elsewhere.on("POST", "/collect", Reply::json(200, R"({"token":"t","portalToken":"p"})"));
    for (const TokenlessCall& call : tokenlessCalls) {
        // A 307 asks for the same method and body again, so following it would hand the address
        // and password to the other server.
        server.on(
            "POST", call.path, Reply::redirect(307, elsewhere.url(QStringLiteral("/collect")).toStdString()));
        EXPECT_EQ(messageOf(call.run()), QStringLiteral("Impossible de joindre le portail.")) << call.name;
    }
    // The sentences alone would not prove this: the count shows that no request went out before
    // the call failed.
    EXPECT_EQ(elsewhere.requestCount(), 0u);

    // Drops the requests of the loop above, so that the two counted below are the login and its
    // redirected repeat.
    server.clearRequests();
    server.on("POST", "/api/mobile/login",
        Reply::redirect(307, server.url(QStringLiteral("/v2/login")).toStdString()));
    server.on("POST", "/v2/login", Reply::json(200, R"({"token":"p-token"})"));
    EXPECT_EQ(runTask(AccountPortalClient::login(QStringLiteral("a@b.fr"), QStringLiteral("pw"))),
        QStringLiteral("p-token"));
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded.back().path, "/v2/login");
    EXPECT_EQ(recorded.back().body, R"({"email":"a@b.fr","password":"pw"})");
}

// ---- the five calls without a token: bodies and results ----

Json bodyOf(const RecordedRequest& request)
{
    // Parsing throws on an empty or malformed body, which fails the test. The ordered type keeps
    // the keys as sent and compares them in that order, so a changed key order counts as a
    // difference.
    return Json::parse(request.body);
}

// Spaces can be part of a password, and login does not trim the address either, unlike the code
// calls. Comparing the raw body also fixes the key order and the compact form.
TEST_F(PortalTest, LoginSendsValuesUnchangedAndYieldsToken)
{
    server.on("POST", "/api/mobile/login", Reply::json(200, R"({"token":"p-token"})"));
    const QString token =
        runTask(AccountPortalClient::login(QStringLiteral(" a@b.fr "), QStringLiteral(" pass word ")));
    EXPECT_EQ(token, QStringLiteral("p-token"));
    EXPECT_EQ(onlyRequest().body, R"({"email":" a@b.fr ","password":" pass word "})");
}

TEST_F(PortalTest, RegisterSendsValuesUnchanged)
{
    server.on("POST", "/api/auth/register", Reply::json(201, R"({"ok":true})"));
    runTask(AccountPortalClient::registerAccount(QStringLiteral(" é@b.fr"), QStringLiteral("pw ")));
    // Compared after parsing, so the accented letter may be sent as UTF-8 or as a JSON escape.
    EXPECT_EQ(bodyOf(onlyRequest()), (Json{{"email", " é@b.fr"}, {"password", "pw "}}));
}

// A 200 whose token is a number is not turned into a sentence: the caller gets the JSON reader's
// exception, where a refused login gives a MessageError.
TEST_F(PortalTest, LoginSuccessWithoutTokenTextPassesTheReaderError)
{
    server.on("POST", "/api/mobile/login", Reply::json(200, R"({"token":42})"));
    EXPECT_THROW(runTask(AccountPortalClient::login(QStringLiteral("a@b.fr"), QStringLiteral("pw"))),
        velmora::JsonError);
}

TEST_F(PortalTest, ClaimTrimsAndUpperCasesTheCode)
{
    server.on(
        "POST", "/api/mobile/code/claim", Reply::json(200, R"({"portalToken":"p","catalogToken":"c"})"));
    const auto tokens = runTask(
        AccountPortalClient::claimLoginCode(QStringLiteral("  a+b@c.fr\t"), QStringLiteral("  ab12cd \n")));
    // Both values lose the white space around them, tab and newline included, but just the code is
    // upper-cased: the address keeps its case and its plus sign.
    EXPECT_EQ(bodyOf(onlyRequest()), (Json{{"email", "a+b@c.fr"}, {"code", "AB12CD"}}));
    EXPECT_EQ(tokens.portalToken, QStringLiteral("p"));
    EXPECT_EQ(tokens.catalogToken, QStringLiteral("c"));
}

// The two tokens are not equal: a null catalog token reads as an absent optional, while a missing
// portal token fails the whole answer.
TEST_F(PortalTest, ClaimWithoutCatalogToken)
{
    server.on(
        "POST", "/api/mobile/code/claim", Reply::json(200, R"({"portalToken":"p","catalogToken":null})"));
    const auto tokens =
        runTask(AccountPortalClient::claimLoginCode(QStringLiteral("a@b.fr"), QStringLiteral("x")));
    EXPECT_EQ(tokens.portalToken, QStringLiteral("p"));
    EXPECT_FALSE(tokens.catalogToken.has_value());

    server.on("POST", "/api/mobile/code/claim", Reply::json(200, R"({"catalogToken":"c"})"));
    EXPECT_THROW(runTask(AccountPortalClient::claimLoginCode(QStringLiteral("a@b.fr"), QStringLiteral("x"))),
        velmora::JsonError);
}

struct MessageCall {
    const char* name;
    const char* path;
    // Takes the address as an argument, unlike TokenlessCall, so the test can pass one with spaces
    // around it. The functions are static, so their plain addresses fit here without an object.
    std::function<QCoro::Task<QString>(QString)> run;
    const char* fallback;
};

const MessageCall messageCalls[] = {
    {"requestLoginCode", "/api/mobile/code/request", &AccountPortalClient::requestLoginCode,
        "Si cette adresse correspond à un compte, un code de connexion a été envoyé."},
    {"resendVerification", "/api/auth/resend-verification", &AccountPortalClient::resendVerification,
        "Si cette adresse correspond à un compte, un nouvel email a été envoyé."},
};

class MessageResult : public PortalTest, public ::testing::WithParamInterface<MessageCall> { };

// An absent, null or non-text message, or no body at all, counts as success with the fixed
// sentence. Login is stricter with its token, which has no substitute.
TEST_P(MessageResult, TrimsTheAddressAndFallsBackToTheFixedSentence)
{
    const MessageCall& call = GetParam();
    const QString fallback = QString::fromUtf8(call.fallback);
    const struct {
        Reply reply;
        QString expected;
    } answers[] = {
        {Reply::json(200, R"({"message":"Code envoyé."})"), QStringLiteral("Code envoyé.")},
        {Reply::json(200, R"({})"), fallback},
        {Reply::json(200, R"({"message":null})"), fallback},
        {Reply::json(200, R"({"message":7})"), fallback},
        {Reply::empty(204), fallback},
    };
    for (const auto& answer : answers) {
        // Needed in each round, because onlyRequest expects exactly one recorded request.
        server.clearRequests();
        server.on("POST", call.path, answer.reply);
        EXPECT_EQ(runTask(call.run(QStringLiteral("  a+b@c.fr  "))), answer.expected);
        EXPECT_EQ(bodyOf(onlyRequest()), (Json{{"email", "a+b@c.fr"}}));
    }
}

INSTANTIATE_TEST_SUITE_P(BothCalls, MessageResult, ::testing::ValuesIn(messageCalls),
    [](const auto& info) { return std::string(info.param.name); });

// ---- methods of a client object ----

TEST_F(PortalTest, SendsThePortalTokenOnlyWhenPresent)
{
    server.on("GET", "/api/mobile/account", Reply::json(200, R"({"email":"a@b.fr","role":"USER"})"));
    // The temporary client lives until the end of the full expression, so it is still there while
    // runTask runs its call. Storing the task first and running it in a later statement would lose
    // that.
    EXPECT_EQ(runTask(client().getAccount()).email, QStringLiteral("a@b.fr"));
    EXPECT_EQ(onlyRequest().header("Authorization"), "Bearer portal-t");

    server.clearRequests();
    runTask(client(std::nullopt).getAccount());
    EXPECT_FALSE(onlyRequest().hasHeader("Authorization"));
}

// The hook belongs to status 401 alone. The count stays at 1 after a 403 and after a closed
// connection, and the 401 still reaches the caller as an exception.
TEST_F(PortalTest, UnauthorizedCallsTheHookOnceThenFails)
{
    server.on("GET", "/api/mobile/invoices", Reply::json(401, R"({"error":"expired"})"));
    const HttpException error = httpFailure(client().getInvoices());
    EXPECT_EQ(error.statusCode(), 401);
    EXPECT_EQ(unauthorizedCalls, 1);

    server.on("GET", "/api/mobile/invoices", Reply::json(403, R"({"error":"forbidden"})"));
    EXPECT_EQ(httpFailure(client().getInvoices()).statusCode(), 403);
    server.on("GET", "/api/mobile/invoices", Reply::closeConnection());
    httpFailure(client().getInvoices());
    EXPECT_EQ(unauthorizedCalls, 1);
}

// changeUserRole replaces the HttpException by a MessageError; the conversion must not swallow the
// report that the session has ended.
TEST_F(PortalTest, UnauthorizedConvertedByChangeUserRoleStillCallsTheHook)
{
    server.on("PATCH", "/api/admin/users/u1/role", Reply::json(401, R"({"error":"Session expirée"})"));
    EXPECT_EQ(messageOf(client().changeUserRole(QStringLiteral("u1"), QStringLiteral("ADMIN"))),
        QStringLiteral("Session expirée"));
    EXPECT_EQ(unauthorizedCalls, 1);
}

// A bare plus sign in a query reads as a space, so the one in the address must become %2B. The
// states are joined by a comma into one value, and the comma is encoded with it. In the last query
// spaces become plus signs and the accented letter its two UTF-8 bytes.
TEST_F(PortalTest, QueryValuesAreEncodedComponents)
{
    server.on("GET", "/api/admin/invoices/search", Reply::json(200, R"({"invoices":[]})"));
    runTask(client().searchInvoicesByEmail(QStringLiteral("a+b@c.fr")));
    EXPECT_EQ(onlyRequest().query, "email=a%2Bb%40c.fr");

    server.clearRequests();
    server.on("GET", "/api/admin/requests", Reply::json(200, R"({"requests":[]})"));
    runTask(
        client().getAllContentRequests(QStringList{QStringLiteral("PENDING"), QStringLiteral("APPROVED")}));
    EXPECT_EQ(onlyRequest().query, "status=PENDING%2CAPPROVED");

    server.clearRequests();
    server.on("GET", "/api/mobile/requests/search", Reply::json(200, R"({"results":[]})"));
    runTask(client().searchContent(QStringLiteral("Le 5e élément")));
    EXPECT_EQ(onlyRequest().query, "q=Le+5e+%C3%A9l%C3%A9ment");
}

// A null string and an empty list mean the same as no argument. The check looks for the question
// mark itself, so an empty query left at the end of the target would fail too.
TEST_F(PortalTest, OptionalQueriesAreLeftOut)
{
    server.on("GET", "/api/admin/users", Reply::json(200, R"({"users":[]})"));
    server.on("GET", "/api/admin/requests", Reply::json(200, R"({"requests":[]})"));
    runTask(client().getUsers());
    runTask(client().getUsers(QString()));
    runTask(client().getAllContentRequests());
    runTask(client().getAllContentRequests(QStringList{}));
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 4u);
    for (const auto& request : recorded)
        EXPECT_EQ(request.target.find('?'), std::string::npos) << request.target;

    server.clearRequests();
    runTask(client().getUsers(QStringLiteral("dupont")));
    EXPECT_EQ(onlyRequest().query, "q=dupont");
}

// Left raw, this id would make a path that normalises to /api/admin/users/b/reset-password,
// another user's. With its slashes encoded it stays one segment.
TEST_F(PortalTest, IdsAreOnePathSegment)
{
    server.on("POST", "/api/admin/users/a%2F..%2Fb/reset-password", Reply::empty(204));
    runTask(client().resetUserPassword(QStringLiteral("a/../b")));
    EXPECT_EQ(onlyRequest().path, "/api/admin/users/a%2F..%2Fb/reset-password");

    server.clearRequests();
    // Encoding cannot help these: an empty id leaves no segment, and dot segments are resolved by
    // URL rules even when written as %2E. They are refused with an exception before anything is
    // sent, as the request count below confirms.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        EXPECT_THROW(runTask(client().downloadInvoicePdf(id)), std::invalid_argument);
        EXPECT_THROW(runTask(client().updateContentRequestStatus(id, QStringLiteral("APPROVED"))),
            std::invalid_argument);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(PortalTest, InvoicePdfBytesComeBackUnchanged)
{
    // The explicit length carries the string past its zero bytes; without it, it would end after
    // the 9 bytes before the first one. The bytes 0xff and 0xfe are not valid UTF-8, so a detour
    // through text would change them.
    const std::string pdf("%PDF-1.7\n\0\x01\x02\xff\xfe\r\n\0%%EOF\0", 22);
    server.on("GET", "/api/mobile/invoices/inv%201/pdf", Reply::bytes(200, pdf, "application/pdf"));
    // In a path a space becomes %20, where the query test above expects a plus sign.
    const QByteArray bytes = runTask(client().downloadInvoicePdf(QStringLiteral("inv 1")));
    EXPECT_EQ(bytes, QByteArray(pdf.data(), qsizetype(pdf.size())));
    EXPECT_EQ(onlyRequest().header("Authorization"), "Bearer portal-t");
}

// An empty file is a failure even with a success status, so a caller never receives zero bytes as
// an invoice.
TEST_F(PortalTest, EmptyInvoicePdfFails)
{
    server.on("GET", "/api/mobile/invoices/i1/pdf", Reply::bytes(200, "", "application/pdf"));
    EXPECT_THROW(runTask(client().downloadInvoicePdf(QStringLiteral("i1"))), HttpException);
    server.on("GET", "/api/mobile/invoices/i1/pdf", Reply::empty(204));
    EXPECT_THROW(runTask(client().downloadInvoicePdf(QStringLiteral("i1"))), HttpException);
}

TEST_F(PortalTest, RequestContentBodyKeepsOrderAndLeavesOutUnknowns)
{
    server.on("POST", "/api/mobile/requests/create", Reply::json(201, R"({"id":"r1"})"));
    velmora::ContentSearchResult result;
    result.tmdbId = 603;
    result.title = QStringLiteral("Matrix");
    result.type = QStringLiteral("MOVIE");
    result.year = 1999;
    result.posterUrl = QStringLiteral("https://image.tmdb.org/t/p/w500/m.jpg");
    runTask(client().requestContent(result));
    EXPECT_EQ(onlyRequest().body,
        R"({"title":"Matrix","type":"MOVIE","tmdbId":603,"year":1999,"posterUrl":"https://image.tmdb.org/t/p/w500/m.jpg"})");

    server.clearRequests();
    // Unset optionals must drop their keys altogether; a null in their place would fail the exact
    // comparison below.
    result.year.reset();
    result.posterUrl.reset();
    runTask(client().requestContent(result));
    EXPECT_EQ(onlyRequest().body, R"({"title":"Matrix","type":"MOVIE","tmdbId":603})");
}

TEST_F(PortalTest, SendEmailBodyAndRecipientCount)
{
    server.on("POST", "/api/admin/broadcast", Reply::json(200, R"({"recipientCount":12})"));
    // The message comes before the subject in the arguments but after it in the body. Both are
    // strings, so swapping them compiles; the different texts here reveal it.
    EXPECT_EQ(runTask(client().sendEmail(QStringLiteral("single"), QStringLiteral("a@b.fr"),
                  QStringLiteral("Bonjour"), QStringLiteral("Objet"))),
        12);
    EXPECT_EQ(onlyRequest().body,
        R"({"audience":"single","email":"a@b.fr","subject":"Objet","message":"Bonjour"})");

    server.clearRequests();
    server.on("POST", "/api/admin/broadcast", Reply::json(200, R"({})"));
    // An answer without recipientCount reads as 0 and is no failure; a missing address leaves its
    // key out of the body.
    EXPECT_EQ(runTask(client().sendEmail(
                  QStringLiteral("all"), std::nullopt, QStringLiteral("m"), QStringLiteral("s"))),
        0);
    EXPECT_EQ(onlyRequest().body, R"({"audience":"all","subject":"s","message":"m"})");
}

// Both administration calls turn failures into sentences by the same table. A text under "message"
// is not used for a failure: without an "error" text the general sentence is shown.
TEST_F(PortalTest, AdministrationFailureTexts)
{
    const struct {
        Reply reply;
        const char* expected;
    } cases[] = {
        {Reply::json(500, R"({"message":"boom"})"), "Une erreur est survenue"},
        {Reply::json(400, R"({"error":"Rôle inconnu"})"), "Rôle inconnu"},
        {Reply::html(500, "<html></html>"), "Impossible de joindre le portail."},
        {Reply::closeConnection(), "Impossible de joindre le portail."},
    };
    for (const auto& c : cases) {
        server.on("PATCH", "/api/admin/users/u1/role", c.reply);
        server.on("POST", "/api/admin/broadcast", c.reply);
        EXPECT_EQ(messageOf(client().changeUserRole(QStringLiteral("u1"), QStringLiteral("SUPPORT"))),
            QString::fromUtf8(c.expected));
        EXPECT_EQ(messageOf(client().sendEmail(
                      QStringLiteral("all"), std::nullopt, QStringLiteral("m"), QStringLiteral("s"))),
            QString::fromUtf8(c.expected));
    }
    const auto recorded = server.requests();
    ASSERT_FALSE(recorded.empty());
    // The first recorded request is the role change of the first case.
    EXPECT_EQ(recorded.front().body, R"({"role":"SUPPORT"})");
}

// The counterpart of the test above: here the server's "error" text is not made into a sentence,
// and the caller can still read the kind and status of the failure.
TEST_F(PortalTest, OtherMethodsPassTheHttpErrorUnchanged)
{
    server.on("POST", "/api/admin/requests/r1/status", Reply::json(500, R"({"error":"x"})"));
    const HttpException error =
        httpFailure(client().updateContentRequestStatus(QStringLiteral("r1"), QStringLiteral("FULFILLED")));
    EXPECT_EQ(error.kind(), velmora::http::HttpErrorKind::badResponse);
    EXPECT_EQ(error.statusCode(), 500);
    EXPECT_EQ(onlyRequest().body, R"({"status":"FULFILLED"})");
}

TEST_F(PortalTest, ListsAreReadIntoRecordsInServerOrder)
{
    // Listed with r2 first, so sorting by id or by ascending creation time would swap them and
    // fail the checks.
    server.on("GET", "/api/mobile/requests/mine", Reply::json(200, R"({"requests":[
        {"id":"r2","title":"B","type":"SERIES","status":"PENDING","createdAt":"2024-05-02T10:00:00Z","updatedAt":"2024-05-02T10:00:00Z"},
        {"id":"r1","title":"A","type":"MOVIE","status":"FULFILLED","createdAt":"2024-05-01T10:00:00Z","updatedAt":"2024-05-03T10:00:00Z"}]})"));
    const auto requests = runTask(client().getMyContentRequests());
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].id, QStringLiteral("r2"));
    EXPECT_EQ(requests[1].status, QStringLiteral("FULFILLED"));

    // One bad element fails the whole answer; a missing list too.
    server.on("GET", "/api/mobile/invoices", Reply::json(200, R"({"invoices":[{"id":"i1"}]})"));
    EXPECT_THROW(runTask(client().getInvoices()), velmora::JsonError);
    server.on("GET", "/api/admin/users", Reply::json(200, R"({})"));
    EXPECT_THROW(runTask(client().getUsers()), velmora::JsonError);
}

TEST_F(PortalTest, EachTokenGoesOnlyToItsOwnServer)
{
    // A second server plays the catalog, so a token sent to the wrong place would show in that
    // server's record.
    ScriptedServer catalog;
    velmora::CatalogClientSettings settings;
    settings.baseUrl = catalog.baseUrl();
    const auto catalogClient = velmora::MediaCatalogClient::create(
        QStringLiteral("catalog-t"), [] {}, QStringLiteral("p1"), settings);
    catalog.on("GET", "/api/profiles", Reply::json(200, R"({"profiles":[]})"));
    server.on("GET", "/api/mobile/account", Reply::json(200, R"({"email":"a@b.fr","role":"USER"})"));

    runTask(catalogClient->send(velmora::api::request("GET", QStringLiteral("/api/profiles"))));
    runTask(client().getAccount());
    EXPECT_EQ(catalog.requests().at(0).header("Authorization"), "Bearer catalog-t");
    EXPECT_EQ(onlyRequest().header("Authorization"), "Bearer portal-t");
    // This header must stay out of portal requests even while a catalog client with a profile
    // exists beside the portal client.
    EXPECT_FALSE(onlyRequest().hasHeader("X-Velmora-Profile-Id"));

    // Neither follows a redirect to the other's server.
    catalog.clearRequests();
    server.clearRequests();
    // Each server now points to the other. The unfollowed redirect surfaces as an HttpException
    // with its own status, 302 or 307.
    server.on("GET", "/api/mobile/account",
        Reply::redirect(302, catalog.url(QStringLiteral("/api/profiles")).toStdString()));
    catalog.on("GET", "/api/library",
        Reply::redirect(307, server.url(QStringLiteral("/api/mobile/account")).toStdString()));
    EXPECT_EQ(httpFailure(client().getAccount()).statusCode(), 302);
    EXPECT_EQ(httpFailure(catalogClient->send(velmora::api::request("GET", QStringLiteral("/api/library"))))
                  .statusCode(),
        307);
    // One request on each side is the caller's own; a followed redirect would have added a second
    // one to the other server's record.
    ASSERT_EQ(catalog.requestCount(), 1u);
    EXPECT_EQ(catalog.requests().at(0).path, "/api/library");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(onlyRequest().header("Authorization"), "Bearer portal-t");
}

} // namespace
