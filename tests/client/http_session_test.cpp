#include "api/http/http_session.h"

#include "run_task.h"
#include "scripted_server.h"

#include <QTemporaryDir>

using namespace velmora::http;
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
    try {
        runTask(std::move(task));
    } catch (const HttpException& e) {
        return e.kind();
    }
    ADD_FAILURE() << "the request succeeded";
    return HttpErrorKind::unknown;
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

    server.on("POST", "/upload", Reply::stallUnread());
    HttpRequest upload;
    upload.method = "POST";
    upload.path = QStringLiteral("/upload");
    upload.body = QByteArray(64 * 1024 * 1024, 'x');
    EXPECT_EQ(failureKind(sessionFor(server, {0ms, 300ms, 0ms}).send(upload)),
              HttpErrorKind::sendTimeout);

    velmora::test::UnansweredPort unanswered;
    HttpSessionOptions options;
    options.baseUrl = unanswered.baseUrl();
    options.timeouts = {200ms, 0ms, 0ms};
    EXPECT_EQ(failureKind(HttpSession(options).get(QStringLiteral("/x"))),
              HttpErrorKind::connectionTimeout);
}
