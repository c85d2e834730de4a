#include "api/http/http_session.h"

#include "http_failure.h"
#include "run_task.h"
#include "scripted_server.h"

#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

using namespace velmora::http;
using velmora::test::httpFailure;
using velmora::test::Reply;
using velmora::test::runTask;
using velmora::test::ScriptedServer;
using namespace std::chrono_literals;

namespace {

HttpSession sessionFor(const ScriptedServer& server, HttpTimeouts timeouts = {})
{
    HttpSessionOptions options;
    options.baseUrl = server.baseUrl();
    options.timeouts = timeouts;
    return HttpSession(options);
}

HttpErrorKind failureKind(QCoro::Task<HttpResponse> task)
{
    return httpFailure(std::move(task)).kind();
}

} // namespace

TEST(HttpSession, SendsVerbPathQueryHeadersAndBody)
{
    ScriptedServer server;
    server.on("POST", "/api/x", Reply::json(201, R"({"ok":true})"));
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/api/x");
    request.query = {{QStringLiteral("a b"), QStringLiteral("1+2")}};
    request.body = QByteArrayLiteral(R"({"k":"v"})");
    request.headers = {{"X-Test", "yes"}};
    const HttpResponse response = runTask(sessionFor(server).send(request));
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, QByteArrayLiteral(R"({"ok":true})"));
    const auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].target, "/api/x?a+b=1%2B2");
    EXPECT_EQ(recorded[0].header("X-Test"), "yes");
    EXPECT_EQ(recorded[0].header("Content-Type"), "application/json");
    EXPECT_EQ(recorded[0].body, R"({"k":"v"})");
}

TEST(HttpSession, TimeoutKinds)
{
    ScriptedServer server;
    server.on("GET", "/slow", Reply::stall());
    EXPECT_EQ(failureKind(sessionFor(server, {0ms, 0ms, 200ms}).get(QStringLiteral("/slow"))),
        HttpErrorKind::receiveTimeout);
    // Once a body is written, a silent server is a receive time-out, with or
    // without a send limit.
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
        server.on(method, "/slow", Reply::stall());
        HttpRequest request;
        request.method = method;
        request.path = QStringLiteral("/slow");
        request.body = QByteArrayLiteral(R"({"a":1})");
        EXPECT_EQ(
            failureKind(sessionFor(server, {0ms, 0ms, 200ms}).send(request)), HttpErrorKind::receiveTimeout)
            << method;
        EXPECT_EQ(
            failureKind(sessionFor(server, {0ms, 5s, 200ms}).send(request)), HttpErrorKind::receiveTimeout)
            << method;
    }

    server.on("POST", "/upload", Reply::stallUnread());
    HttpRequest upload;
    upload.method = "POST";
    upload.path = QStringLiteral("/upload");
    upload.body = QByteArray(64 * 1024 * 1024, 'x');
    EXPECT_EQ(failureKind(sessionFor(server, {0ms, 300ms, 0ms}).send(upload)), HttpErrorKind::sendTimeout);

    velmora::test::UnansweredPort unanswered;
    HttpSessionOptions options;
    options.baseUrl = unanswered.baseUrl();
    options.timeouts = {200ms, 0ms, 0ms};
    EXPECT_EQ(failureKind(HttpSession(options).get(QStringLiteral("/x"))), HttpErrorKind::connectionTimeout);
}

TEST(HttpSession, EveryVerbWithAndWithoutBody)
{
    ScriptedServer server;
    const struct {
        const char* method;
        std::optional<QByteArray> body;
    } cases[] = {
        {"GET", std::nullopt},
        {"POST", std::nullopt},
        {"POST", QByteArrayLiteral(R"({"a":1})")},
        {"PUT", QByteArrayLiteral(R"({"b":2})")},
        {"PATCH", QByteArrayLiteral(R"({"c":3})")},
        {"PATCH", std::nullopt},
        {"DELETE", std::nullopt},
        {"DELETE", QByteArrayLiteral(R"({"ids":["x"]})")},
    };
    for (const auto& k : cases) {
        server.on(k.method, "/api/v", Reply::json(200, R"({"done":true})"));
        server.clearRequests();
        HttpRequest request;
        request.method = k.method;
        request.path = QStringLiteral("/api/v");
        request.body = k.body;
        EXPECT_EQ(runTask(sessionFor(server).send(request)).status, 200) << k.method;
        const auto seen = server.requests();
        ASSERT_EQ(seen.size(), 1u) << k.method;
        EXPECT_EQ(seen[0].method, k.method);
        EXPECT_EQ(seen[0].body, k.body ? k.body->toStdString() : std::string()) << k.method;
        EXPECT_EQ(seen[0].hasHeader("Content-Type"), k.body.has_value()) << k.method;
    }
    // The verb helpers build the same requests.
    server.on("DELETE", "/api/d", Reply::empty(204));
    server.clearRequests();
    EXPECT_EQ(runTask(sessionFor(server).deleteResource(QStringLiteral("/api/d"), QByteArrayLiteral("{}"),
                          {{QStringLiteral("id"), QStringLiteral("a b")}}))
                  .status,
        204);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/api/d?id=a+b");
    EXPECT_EQ(server.requests()[0].body, "{}");
}

TEST(HttpSession, FailureCarriesStatusAndDecodedBody)
{
    ScriptedServer server;
    server.on("GET", "/json", Reply::json(422, R"({"error":"Titre manquant"})"));
    server.on("GET", "/html", Reply::html(500, "<h1>Oups</h1>"));
    server.on("GET", "/empty", Reply::empty(404));
    const HttpSession session = sessionFor(server);

    const HttpException json = httpFailure(session.get(QStringLiteral("/json")));
    EXPECT_EQ(json.kind(), HttpErrorKind::badResponse);
    EXPECT_EQ(json.statusCode(), 422);
    ASSERT_TRUE(json.body().isJsonObject());
    EXPECT_EQ(json.body().json()->object().requiredString("error"), QStringLiteral("Titre manquant"));

    const HttpException html = httpFailure(session.get(QStringLiteral("/html")));
    EXPECT_EQ(html.statusCode(), 500);
    EXPECT_EQ(html.body().json(), nullptr);
    EXPECT_EQ(html.body().text(), QStringLiteral("<h1>Oups</h1>"));

    const HttpException empty = httpFailure(session.get(QStringLiteral("/empty")));
    EXPECT_EQ(empty.statusCode(), 404);
    EXPECT_TRUE(empty.body().isEmpty());
}

TEST(HttpSession, ExceptionTextHoldsNeitherQueryNorSecrets)
{
    ScriptedServer server;
    server.on("GET", "/api/stream/7", Reply::json(500, R"({"token":"secret-token"})"));
    HttpSessionOptions options;
    options.baseUrl = server.baseUrl();
    options.defaultHeaders = {{"Authorization", "Bearer secret-token"}};
    const HttpException error = httpFailure(HttpSession(options).get(
        QStringLiteral("/api/stream/7"), {{QStringLiteral("token"), QStringLiteral("secret-token")}}));
    const std::string text = error.what();
    EXPECT_NE(text.find("/api/stream/7"), std::string::npos) << text;
    EXPECT_NE(text.find("500"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
}

TEST(HttpSession, ConnectionFailures)
{
    ScriptedServer server;
    server.on("GET", "/close", Reply::closeConnection());
    EXPECT_EQ(failureKind(sessionFor(server).get(QStringLiteral("/close"))), HttpErrorKind::connectionError);

    int port = 0;
    {
        ScriptedServer gone;
        port = gone.port();
    }
    HttpSessionOptions options;
    options.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const HttpException refused = httpFailure(HttpSession(options).get(QStringLiteral("/x")));
    EXPECT_EQ(refused.kind(), HttpErrorKind::connectionError);
    EXPECT_FALSE(refused.hasResponse());
}

TEST(HttpSession, ReceiveLimitCountsSilenceAndCanBeChangedPerRequest)
{
    ScriptedServer server;
    server.on("GET", "/late", Reply::json(200, "{}").after(400ms));
    server.on("GET", "/half", Reply::stallBody(200, "abc", 100));
    const HttpSession session = sessionFor(server, {0ms, 0ms, 150ms});

    EXPECT_EQ(failureKind(session.get(QStringLiteral("/late"))), HttpErrorKind::receiveTimeout);
    EXPECT_EQ(failureKind(session.get(QStringLiteral("/half"))), HttpErrorKind::receiveTimeout);

    HttpRequest patient;
    patient.path = QStringLiteral("/late");
    patient.receiveTimeout = 5s;
    EXPECT_EQ(runTask(session.send(patient)).status, 200);
    patient.receiveTimeout = 0ms; // no limit
    EXPECT_EQ(runTask(session.send(patient)).status, 200);
}

TEST(HttpSession, UnknownOriginRedirectRulesArePerRequest)
{
    ScriptedServer first;
    ScriptedServer second;
    second.on("GET", "/file", Reply::bytes(200, "payload"));
    first.on("GET", "/go", Reply::redirect(302, second.url(QStringLiteral("/file")).toStdString()));
    HttpRequest request;
    request.path = first.url(QStringLiteral("/go")); // absolute, the session has no base
    EXPECT_EQ(httpFailure(HttpSession().send(request)).statusCode(), 302);
    EXPECT_EQ(second.requestCount(), 0u);

    std::vector<QUrl> asked;
    request.allowRedirect = [&](const QUrl&, const QUrl& to) {
        asked.push_back(to);
        return to.port() == second.port();
    };
    const HttpResponse response = runTask(HttpSession().send(request));
    EXPECT_EQ(response.body, QByteArrayLiteral("payload"));
    EXPECT_EQ(response.url.port(), second.port());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QUrl(second.url(QStringLiteral("/file"))));
}

TEST(HttpSession, DownloadWritesTheFileWithProgress)
{
    ScriptedServer server;
    std::string data(300 * 1024, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    server.on("GET", "/setup.exe", Reply::bytes(200, data));
    server.on("GET", "/missing.exe", Reply::json(404, R"({"error":"absent"})"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.exe"));
    std::vector<std::pair<qint64, qint64>> progress;
    HttpRequest request;
    request.path = QStringLiteral("/setup.exe");
    runTask(sessionFor(server).download(
        request, path, [&](qint64 received, qint64 total) { progress.emplace_back(received, total); }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray::fromStdString(data));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().first, qint64(data.size()));
    EXPECT_EQ(progress.back().second, qint64(data.size()));

    request.path = QStringLiteral("/missing.exe");
    const QString missing = dir.filePath(QStringLiteral("missing.exe"));
    const HttpException error = httpFailure(sessionFor(server).download(request, missing));
    EXPECT_EQ(error.statusCode(), 404);
    EXPECT_TRUE(error.body().isJsonObject());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(HttpSession, TlsTrustsOnlyKnownAuthorities)
{
    const auto server = ScriptedServer::withTls();
    server->on("GET", "/api/x", Reply::json(200, R"({"ok":true})"));
    HttpSessionOptions options;
    options.baseUrl = server->baseUrl();
    options.extraCaCertificates = {};
    EXPECT_EQ(failureKind(HttpSession(options).get(QStringLiteral("/api/x"))), HttpErrorKind::badCertificate);

    options.extraCaCertificates = QSslCertificate::fromPath(velmora::test::testCaFile());
    ASSERT_FALSE(options.extraCaCertificates.isEmpty());
    EXPECT_EQ(runTask(HttpSession(options).get(QStringLiteral("/api/x"))).status, 200);

    // Once the handshake is done, a silent server is a receive time-out.
    server->on("GET", "/api/slow", Reply::stall());
    options.timeouts = {2s, 0ms, 200ms};
    EXPECT_EQ(
        failureKind(HttpSession(options).get(QStringLiteral("/api/slow"))), HttpErrorKind::receiveTimeout);
    server->on("POST", "/api/slow", Reply::stall());
    EXPECT_EQ(
        failureKind(HttpSession(options).post(QStringLiteral("/api/slow"), QByteArrayLiteral(R"({"a":1})"))),
        HttpErrorKind::receiveTimeout);
}

TEST(ScriptedServer, ServesMountedFilesWithRange)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("clip.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();
    ScriptedServer server;
    ASSERT_TRUE(server.mount("/media", dir.path().toStdString()));
    HttpRequest request;
    request.path = QStringLiteral("/media/clip.bin");
    request.headers = {{"Range", "bytes=2-5"}};
    const HttpResponse response = runTask(sessionFor(server).send(request));
    EXPECT_EQ(response.status, 206);
    EXPECT_EQ(response.body, QByteArrayLiteral("2345"));
}
