/*
 * Runs HttpSession against real loopback sockets and checks both what the caller gets back and
 * what the server saw. A typical test scripts answers on a ScriptedServer, builds a session on its
 * address, runs the returned task to its end with runTask for a success or httpFailure for an
 * exception, then reads the recorded requests. RawServer takes over where the exact bytes, their
 * pace or the closing of a connection matter. The time-out tests rest on the margin between a
 * scripted delay and a limit, so changing one of the two numbers means looking at the other.
 */
#include "api/http/http_session.h"

#include "http_failure.h"
#include "run_task.h"
#include "scoped_env.h"
#include "scripted_server.h"

#include "api/http/friendly_error.h"
#include "api/server_addresses.h"

#include "../../bench/proc_fields.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace velmora::http;
using velmora::test::httpFailure;
using velmora::test::Reply;
using velmora::test::runTask;
using velmora::test::ScopedEnv;
using velmora::test::ScriptedServer;
using namespace std::chrono_literals;

namespace {

// The limits are given in the order connect, send, receive, and 0 ms means no limit. When called
// inline, as in runTask(sessionFor(server).send(request)), the temporary session lives until the
// end of the full expression, so it outlasts the task that runTask drives.
HttpSession sessionFor(const ScriptedServer& server, HttpTimeouts timeouts = {})
{
    HttpSessionOptions options;
    options.baseUrl = server.baseUrl();
    options.timeouts = timeouts;
    return HttpSession(options);
}

// Reduces a failing task to its kind, for checks that need neither the status nor the body. The
// task is moved in, so it can be awaited only here.
HttpErrorKind failureKind(QCoro::Task<HttpResponse> task)
{
    return httpFailure(std::move(task)).kind();
}

// A bare peer that answers each connection once, byte for byte as scripted,
// then closes it, like a plain HTTP/1.0 server (which the scripted server is not).
class RawServer {
public:
    // Bytes to write, then a pause before the next step.
    struct Step {
        // Sent in a single call; several bytes that must arrive apart need several steps.
        std::string bytes;
        // Also applies after the last step, where it delays the closing of the connection.
        std::chrono::milliseconds pause{0};
    };
    using Script = std::function<std::vector<Step>(const std::string& target)>;

    // Each connection calls the script from its own thread, so a script that captures state must
    // guard it. The argument is the raw target of the request line, query included.
    explicit RawServer(Script script)
        : script_(std::move(script))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialised, so the port stays 0 and the kernel picks a free one. Tests can then
        // run side by side without agreeing on port numbers.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 16) != 0)
            throw std::runtime_error("raw server: no listener");
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        // getsockname has overwritten the address with the one really bound; before that call the
        // port in it was still 0.
        port_ = ntohs(address.sin_port);
        // Started last and from the constructor body: by now the socket listens and every member,
        // those declared after acceptor_ included, is constructed, so the thread never sees a
        // half-built object.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~RawServer()
    {
        // The accept loop sees the flag within about one 20 ms poll. It is joined before
        // connections_ is walked, since it is the thread that adds to that vector.
        stopping_ = true;
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (std::thread& t : connections_)
            t.join();
        ::close(listener_);
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    std::vector<std::string> targets() const
    {
        std::lock_guard lock(mutex_);
        return targets_;
    }

private:
    // Hands each accepted socket to a thread of its own, so a slow script on one connection does
    // not hold up the next. serve() owns the descriptor from then on and closes it.
    void acceptLoop()
    {
        while (!stopping_) {
            // A plain blocking accept would not notice stopping_ until another client came. The 20
            // ms poll gives the loop a regular chance to look at the flag.
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Reads up to the blank line that ends the request head, records the target, then plays the
    // script's steps. Nothing reads a request body, so scripts suit requests without one.
    void serve(int fd)
    {
        std::string head;
        char buffer[4096];
        // The head may arrive in several pieces, so the end marker is searched in everything
        // gathered so far rather than in the last piece.
        while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, std::size_t(n));
        }
        // The target lies between the first two spaces. For "GET /hop/3 HTTP/1.1" the first space
        // is at 3, so start is 4; the next is at 10, and the six characters between are "/hop/3".
        const auto start = head.find(' ') + 1;
        const std::string target = head.substr(start, head.find(' ', start) - start);
        {
            std::lock_guard lock(mutex_);
            targets_.push_back(target);
        }
        for (const Step& step : script_(target)) {
            // A client that has given up may already have closed its end. MSG_NOSIGNAL turns that
            // into an error return, where the default SIGPIPE would end the whole test process.
            if (::send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0)
                break;
            // The pause is slept in slices of 5 ms, 12 of them for 60 ms, so that a long one does
            // not keep a stopping server waiting.
            for (auto waited = 0ms; waited < step.pause && !stopping_; waited += 5ms)
                std::this_thread::sleep_for(5ms);
        }
        ::close(fd);
    }

    Script script_;
    int listener_ = -1;
    int port_ = 0;
    // Written by the destroying thread while the acceptor and the connection threads read it,
    // hence atomic.
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    // Guards connections_ and targets_, which different threads touch. It is mutable so that the
    // const targets() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<std::string> targets_;
};

} // namespace

// One request with every part filled in, compared with what the server received, so that a part
// lost or encoded differently on the way shows up.
TEST(HttpSession, SendsVerbPathQueryHeadersAndBody)
{
    ScriptedServer server;
    server.on("POST", "/api/x", Reply::json(201, R"({"ok":true})"));
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/api/x");
    // A space and a plus sign are the two characters that form encoding swaps around: the space
    // goes out as "+", so a literal plus has to become "%2B" or the server would read it as a
    // space.
    request.query = {{QStringLiteral("a b"), QStringLiteral("1+2")}};
    request.body = QByteArrayLiteral(R"({"k":"v"})");
    request.headers = {{"X-Test", "yes"}};
    const HttpResponse response = runTask(sessionFor(server).send(request));
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, QByteArrayLiteral(R"({"ok":true})"));
    const auto recorded = server.requests();
    // An assertion rather than an expectation, because the lines below index the first element and
    // would read past an empty list.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].target, "/api/x?a+b=1%2B2");
    EXPECT_EQ(recorded[0].header("X-Test"), "yes");
    // The request sets no content type, so this is the default for a request that has a body.
    EXPECT_EQ(recorded[0].header("Content-Type"), "application/json");
    EXPECT_EQ(recorded[0].body, R"({"k":"v"})");
}

// Each limit is provoked with the others that could interfere switched off or far away, so the
// kind of the failure shows which clock ran out.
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
        // With 5 s to send and 200 ms to receive, a client that still counted the wait as sending
        // would need 5 s and report sendTimeout instead.
        EXPECT_EQ(
            failureKind(sessionFor(server, {0ms, 5s, 200ms}).send(request)), HttpErrorKind::receiveTimeout)
            << method;
    }

    // The peer accepts the connection but leaves the body unread, so the client's writes come to a
    // halt once the socket buffers are full.
    server.on("POST", "/upload", Reply::stallUnread());
    HttpRequest upload;
    upload.method = "POST";
    upload.path = QStringLiteral("/upload");
    // 64 MiB is far more than loopback socket buffers normally take. A small body would vanish
    // into them, count as sent, and the send limit would have nothing to measure.
    upload.body = QByteArray(64 * 1024 * 1024, 'x');
    // The receive limit is 0 here, so only the send limit can end this request.
    EXPECT_EQ(failureKind(sessionFor(server, {0ms, 300ms, 0ms}).send(upload)), HttpErrorKind::sendTimeout);

    velmora::test::UnansweredPort unanswered;
    HttpSessionOptions options;
    options.baseUrl = unanswered.baseUrl();
    // Only the connect limit is set, so nothing else could end the attempt.
    options.timeouts = {200ms, 0ms, 0ms};
    EXPECT_EQ(failureKind(HttpSession(options).get(QStringLiteral("/x"))), HttpErrorKind::connectionTimeout);
}

// Walks the verbs with and without a body, since a verb that loses its body, or sends a content
// type without one, would fail only for that combination.
TEST(HttpSession, EveryVerbWithAndWithoutBody)
{
    ScriptedServer server;
    const struct {
        const char* method;
        // No value means no body at all, which is not the same as an empty one: the content type
        // check below depends on has_value().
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
        // The server is shared by all cases, so earlier requests must go before the count of one
        // can hold.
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
        // The header has to be there exactly when a body is; a bodiless DELETE that announced JSON
        // would fail here.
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

// An error status is thrown, and the exception must still give the caller the answer in the form
// it came in: JSON, plain text or nothing.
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
    // A body that is not JSON gives a null pointer here, so callers must test json() before they
    // use it; text() still holds the page.
    EXPECT_EQ(html.body().json(), nullptr);
    EXPECT_EQ(html.body().text(), QStringLiteral("<h1>Oups</h1>"));

    const HttpException empty = httpFailure(session.get(QStringLiteral("/empty")));
    EXPECT_EQ(empty.statusCode(), 404);
    EXPECT_TRUE(empty.body().isEmpty());
}

// The same secret is put in the header, the query and the answer's body, so one search of the text
// covers all three ways it could leak. The path and the status must remain, as they are what makes
// the message useful.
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
    // Looks for the question mark as well, because a query with a harmless value would slip past
    // the search for the secret.
    EXPECT_EQ(text.find('?'), std::string::npos) << text;
    EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
}

// Two ways to get no answer: a connection that is made and then dropped, and one that is refused.
// Both give connectionError.
TEST(HttpSession, ConnectionFailures)
{
    ScriptedServer server;
    server.on("GET", "/close", Reply::closeConnection());
    EXPECT_EQ(failureKind(sessionFor(server).get(QStringLiteral("/close"))), HttpErrorKind::connectionError);

    int port = 0;
    {
        // This server exists only to obtain a port number. Once the block ends it is gone and
        // nothing listens there, so the next connection attempt is refused.
        ScriptedServer gone;
        port = gone.port();
    }
    HttpSessionOptions options;
    options.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const HttpException refused = httpFailure(HttpSession(options).get(QStringLiteral("/x")));
    EXPECT_EQ(refused.kind(), HttpErrorKind::connectionError);
    EXPECT_FALSE(refused.hasResponse());
}

// The session's limit of 150 ms applies to a late start of the answer as well as to a body that
// stops halfway, and a request may replace it with its own.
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
    // The answer takes 400 ms, so 5 s leaves ample room, while the session's 150 ms would fail as
    // it does above.
    patient.receiveTimeout = 5s;
    EXPECT_EQ(runTask(session.send(patient)).status, 200);
    patient.receiveTimeout = 0ms; // no limit
    EXPECT_EQ(runTask(session.send(patient)).status, 200);
}

// A redirect to another origin is not followed unless the request's own callback agrees. Without a
// callback the 302 itself is the failure, and the second server must not have been contacted.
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
        // The two servers differ only in their port, so comparing ports is enough to tell them
        // apart.
        return to.port() == second.port();
    };
    const HttpResponse response = runTask(HttpSession().send(request));
    EXPECT_EQ(response.body, QByteArrayLiteral("payload"));
    // The response names the address that finally answered, not the one asked for.
    EXPECT_EQ(response.url.port(), second.port());
    // The callback is asked once for the single hop. The first address, which the caller chose, is
    // not put to it.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], QUrl(second.url(QStringLiteral("/file"))));
}

TEST(HttpSession, DownloadWritesTheFileWithProgress)
{
    ScriptedServer server;
    // 300 KiB, or 307200 bytes, in a repeating pattern: 7 is odd, so i * 7 runs through all 256
    // byte values before it repeats. Zeros and line ends are among them, so a text-mode write or a
    // stop at a null byte would change the file.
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
    // The last report must be the complete one, received and total both 307200; how many reports
    // come before it is left open.
    EXPECT_EQ(progress.back().first, qint64(data.size()));
    EXPECT_EQ(progress.back().second, qint64(data.size()));

    request.path = QStringLiteral("/missing.exe");
    const QString missing = dir.filePath(QStringLiteral("missing.exe"));
    const HttpException error = httpFailure(sessionFor(server).download(request, missing));
    EXPECT_EQ(error.statusCode(), 404);
    EXPECT_TRUE(error.body().isJsonObject());
    // An error answer must not end up under the name of the file that was wanted, or a later step
    // could take it for the download.
    EXPECT_FALSE(QFile::exists(missing));
}

// The same server and the same request, first without its authority and then with it, so the
// certificate list alone decides the outcome.
TEST(HttpSession, TlsTrustsOnlyKnownAuthorities)
{
    const auto server = ScriptedServer::withTls();
    server->on("GET", "/api/x", Reply::json(200, R"({"ok":true})"));
    HttpSessionOptions options;
    options.baseUrl = server->baseUrl();
    options.extraCaCertificates = {};
    EXPECT_EQ(failureKind(HttpSession(options).get(QStringLiteral("/api/x"))), HttpErrorKind::badCertificate);

    options.extraCaCertificates = QSslCertificate::fromPath(velmora::test::testCaFile());
    // fromPath gives an empty list when it finds nothing. Without this check a missing test file
    // would look like a handshake failure below.
    ASSERT_FALSE(options.extraCaCertificates.isEmpty());
    EXPECT_EQ(runTask(HttpSession(options).get(QStringLiteral("/api/x"))).status, 200);

    // Once the handshake is done, a silent server is a receive time-out.
    server->on("GET", "/api/slow", Reply::stall());
    // 2 s to connect leaves time for the TLS handshake, so the 200 ms of silence afterwards is the
    // limit that runs out.
    options.timeouts = {2s, 0ms, 200ms};
    EXPECT_EQ(
        failureKind(HttpSession(options).get(QStringLiteral("/api/slow"))), HttpErrorKind::receiveTimeout);
    server->on("POST", "/api/slow", Reply::stall());
    EXPECT_EQ(
        failureKind(HttpSession(options).post(QStringLiteral("/api/slow"), QByteArrayLiteral(R"({"a":1})"))),
        HttpErrorKind::receiveTimeout);
}

// Checks the test server itself: tests that ask for parts of a file can count on it only if ranges
// are cut correctly.
TEST(ScriptedServer, ServesMountedFilesWithRange)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("clip.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    // Closing flushes the buffered bytes, which must be on disk before the server reads the file.
    file.close();
    ScriptedServer server;
    ASSERT_TRUE(server.mount("/media", dir.path().toStdString()));
    HttpRequest request;
    request.path = QStringLiteral("/media/clip.bin");
    // Both ends of a byte range are inclusive, so 2-5 asks for four bytes: of "0123456789" that is
    // "2345".
    request.headers = {{"Range", "bytes=2-5"}};
    const HttpResponse response = runTask(sessionFor(server).send(request));
    EXPECT_EQ(response.status, 206);
    EXPECT_EQ(response.body, QByteArrayLiteral("2345"));
}

TEST(HttpSession, RequestsWaitingForAConnectionRunNoConnectLimit)
{
    // Qt opens six connections per host: the seventh and eighth request wait
    // for a free one, longer than the connect limit, and must still succeed.
    ScriptedServer server;
    server.on("GET", "/slow", Reply::json(200, R"({"ok":true})").after(600ms));
    // With 600 ms per answer, the last two requests wait about 600 ms for a connection, well past
    // the 250 ms connect limit. The receive limit of 5 s is wide enough to cover both the wait and
    // their own answer.
    const HttpSession session = sessionFor(server, {250ms, 0ms, 5s});
    // QCoro tasks start running when they are created, so all eight are under way before the first
    // one is awaited. The vector keeps them alive until then.
    std::vector<QCoro::Task<HttpResponse>> burst;
    for (int i = 0; i < 8; ++i)
        burst.push_back(session.get(QStringLiteral("/slow")));
    for (auto& task : burst)
        EXPECT_EQ(runTask(std::move(task)).status, 200);
    EXPECT_EQ(server.requestCount(), 8u);
}

TEST(HttpSession, ARequestWaitingForAConnectionTooLongFailsAsASlowServer)
{
    // Six slow requests, each allowed a long answer, hold every connection;
    // the seventh and eighth wait at most connect + receive of their own
    // limits, then fail as a server too slow to answer (it is reachable, only
    // busy), without ever reaching it. The line is sound afterwards.
    ScriptedServer server;
    server.on("GET", "/slow", Reply::json(200, R"({"ok":true})").after(1500ms));
    // The two waiting requests get 200 + 300 = 500 ms, while the connections stay busy for 1500
    // ms. That gap is what makes them give up before any connection is free.
    const HttpSession session = sessionFor(server, {200ms, 0ms, 300ms});
    std::vector<QCoro::Task<HttpResponse>> burst;
    for (int i = 0; i < 8; ++i) {
        HttpRequest request;
        request.path = QStringLiteral("/slow");
        // The order matters: the requests with long limits must come first, so that they are the
        // ones that take the connections.
        if (i < connectionsPerOrigin) {
            request.connectTimeout = 10s;
            request.receiveTimeout = 10s;
        }
        burst.push_back(session.send(std::move(request)));
    }
    for (int i = 0; i < 8; ++i) {
        if (i < connectionsPerOrigin) {
            EXPECT_EQ(runTask(std::move(burst[std::size_t(i)])).status, 200) << i;
            continue;
        }
        // This failure happened long before, while the first six answers were awaited. The task
        // has kept the exception, and awaiting it hands it over.
        const HttpException failure = httpFailure(std::move(burst[std::size_t(i)]));
        EXPECT_EQ(failure.kind(), HttpErrorKind::receiveTimeout) << i;
        // The friendly message is chosen from the failure alone, so it must not claim a response
        // that never came.
        EXPECT_FALSE(failure.hasResponse()) << i;
        EXPECT_EQ(velmora::friendlyErrorMessage(failure),
            QStringLiteral("Le serveur met trop de temps à répondre. Réessaie."));
    }
    EXPECT_EQ(server.requestCount(), 6u);

    // Needs its own limits, as a 1500 ms answer would break the session's 300 ms.
    HttpRequest after;
    after.path = QStringLiteral("/slow");
    after.connectTimeout = 10s;
    after.receiveTimeout = 10s;
    EXPECT_EQ(runTask(session.send(std::move(after))).status, 200);
    // Six plus this one. A higher count would mean that a request given up while waiting had been
    // sent after all once a connection came free.
    EXPECT_EQ(server.requestCount(), 7u);
}

// The server drops the connection after taking the request, so the client cannot know whether it
// was carried out. Sending a POST or PATCH again could do the work twice, so the failure has to
// reach the caller after one attempt.
TEST(HttpSession, RequestsThatAreNotIdempotentAreSentOnce)
{
    ScriptedServer server;
    const struct {
        const char* method;
        std::optional<QByteArray> body;
    } cases[] = {
        {"POST", QByteArrayLiteral(R"({"a":1})")},
        {"POST", std::nullopt},
        {"PATCH", QByteArrayLiteral(R"({"b":2})")},
    };
    for (const auto& c : cases) {
        server.on(c.method, "/api/reboot-vps", Reply::closeConnection());
        server.clearRequests();
        HttpRequest request;
        request.method = c.method;
        request.path = QStringLiteral("/api/reboot-vps");
        request.body = c.body;
        const HttpException error = httpFailure(sessionFor(server).send(request));
        EXPECT_EQ(error.kind(), HttpErrorKind::connectionError) << c.method;
        EXPECT_FALSE(error.hasResponse());
        // The count is the point of the test: the error above would look the same after a silent
        // retry.
        EXPECT_EQ(server.requestCount(), 1u) << c.method << (c.body ? " with body" : " without body");
    }

    // A 307 asks for the body again: it goes to the new address once.
    server.clearRequests();
    server.on("POST", "/old", Reply::redirect(307, "/new"));
    server.on("POST", "/new", Reply::json(200, "{}"));
    EXPECT_EQ(
        runTask(sessionFor(server).post(QStringLiteral("/old"), QByteArrayLiteral(R"({"c":3})"))).status,
        200);
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].path, "/new");
    EXPECT_EQ(seen[1].body, R"({"c":3})");

    // A bodiless POST waits for its answer with the receive limit.
    server.on("POST", "/stall", Reply::stall());
    // The answer stalls past both limits. A connect clock still running after the request went out
    // would fire first, at 100 ms, and give the wrong kind.
    EXPECT_EQ(failureKind(sessionFor(server, {100ms, 0ms, 400ms}).post(QStringLiteral("/stall"))),
        HttpErrorKind::receiveTimeout);
}

// The default headers carry the session's credentials, so they may go to the base address only,
// even when a request names another one in full.
TEST(HttpSession, DefaultHeadersGoOnlyToTheOwnOrigin)
{
    ScriptedServer own;
    ScriptedServer other;
    own.on("GET", "/api/x", Reply::json(200, "{}"));
    other.on("GET", "/collect", Reply::json(200, "{}"));
    own.on("GET", "/away", Reply::redirect(302, other.url(QStringLiteral("/collect")).toStdString()));
    HttpSessionOptions options;
    options.baseUrl = own.baseUrl();
    options.defaultHeaders = {{"Authorization", "Bearer t"}, {"X-Velmora-Profile-Id", "p1"}};
    const HttpSession session(options);

    HttpRequest request;
    request.path = other.url(QStringLiteral("/collect"));
    // Headers set on the request itself are the caller's choice and travel to whatever address the
    // request names.
    request.headers = {{"X-Own", "kept"}};
    EXPECT_EQ(runTask(session.send(request)).status, 200);
    // An absolute address within the session's own origin still counts as its own and gets the
    // default headers.
    request.path = own.url(QStringLiteral("/api/x"));
    EXPECT_EQ(runTask(session.send(request)).status, 200);
    ASSERT_EQ(other.requestCount(), 1u);
    EXPECT_FALSE(other.requests()[0].hasHeader("Authorization"));
    EXPECT_FALSE(other.requests()[0].hasHeader("X-Velmora-Profile-Id"));
    EXPECT_EQ(other.requests()[0].header("X-Own"), "kept");
    ASSERT_EQ(own.requestCount(), 1u);
    EXPECT_EQ(own.requests()[0].header("Authorization"), "Bearer t");
    EXPECT_EQ(own.requests()[0].header("X-Velmora-Profile-Id"), "p1");

    // Not through a redirect either, whatever the request allows.
    request.path = QStringLiteral("/away");
    // The callback agrees to everything, yet the session stops at the 302. The other server's
    // count stays at 1, from the direct request above.
    request.allowRedirect = [](const QUrl&, const QUrl&) { return true; };
    EXPECT_EQ(httpFailure(session.send(request)).statusCode(), 302);
    EXPECT_EQ(other.requestCount(), 1u);
}

// Trust in the development authority takes both the file and an override that names the very
// address being asked. The table checks the decision alone, the handshakes after it check that
// sessions act on it.
TEST(HttpSession, DevelopmentCaIsTrustedOnlyForTheOverriddenAddresses)
{
    const auto server = ScriptedServer::withTls();
    server->on("GET", "/api/x", Reply::json(200, "{}"));
    const QString address = server->baseUrl();
    const QString elsewhere = QStringLiteral("https://localhost:%1").arg(server->port());
    // Set for the whole test, so from here on only the override decides.
    const ScopedEnv ca("VELMORA_DEV_CA_FILE", velmora::test::testCaFile());

    const struct {
        const char* name;
        QString catalog; // null: no override
        QString portal;
        QString url;
        bool trusted;
    } cases[] = {
        {"no override", QString(), QString(), address + "/api/x", false},
        {"catalog override", address + "/", QString(), address + "/api/x", true},
        {"portal override", QString(), address, address + "/api/x", true},
        {"other host", address, QString(), elsewhere + "/api/x", false},
        {"other port", address, QString(), QStringLiteral("https://127.0.0.1:1/x"), false},
        {"plain http", QStringLiteral("http://127.0.0.1:%1").arg(server->port()), QString(),
            QStringLiteral("http://127.0.0.1:%1/x").arg(server->port()), false},
    };
    for (const auto& c : cases) {
        // Both variables are set in each pass, null included, so that no case inherits an override
        // from the surroundings.
        const ScopedEnv catalog("VELMORA_CATALOG_URL", c.catalog);
        const ScopedEnv portal("VELMORA_PORTAL_URL", c.portal);
        EXPECT_EQ(velmora::trustsDevelopmentCa(QUrl(c.url)), c.trusted) << c.name;
    }

    // Over a real handshake: the same server, trusted only while it is the override.
    HttpSessionOptions options;
    options.baseUrl = address;
    {
        const ScopedEnv catalog("VELMORA_CATALOG_URL", QString());
        EXPECT_EQ(
            failureKind(HttpSession(options).get(QStringLiteral("/api/x"))), HttpErrorKind::badCertificate);
    }
    {
        // An override is present but names the other host, so having some override is not enough.
        const ScopedEnv catalog("VELMORA_CATALOG_URL", elsewhere);
        EXPECT_EQ(
            failureKind(HttpSession(options).get(QStringLiteral("/api/x"))), HttpErrorKind::badCertificate);
    }
    const ScopedEnv catalog("VELMORA_CATALOG_URL", address);
    EXPECT_EQ(runTask(HttpSession(options).get(QStringLiteral("/api/x"))).status, 200);
}

// An answer held in memory is limited so that a server cannot fill it at will. The test covers the
// default limit, the type that is let through, error bodies, a limit per request, and downloads.
TEST(HttpSession, AnswersReadIntoMemoryHaveASizeLimit)
{
    ScriptedServer server;
    // Bytes that do not compress: Qt refuses to inflate an answer that grows too much.
    std::string big(std::size_t(defaultAnswerLimit) + 1024, '\0');
    std::uint32_t noise = 1;
    for (char& c : big) {
        // A linear congruential generator; the unsigned product wraps at 32 bits, which is well
        // defined. The fixed start value gives the same bytes on each run.
        noise = noise * 1664525u + 1013904223u;
        // Takes the top eight bits, since the low bits of such a generator repeat after short
        // cycles. Only letters come out, so the text can stand inside a JSON string without
        // escapes.
        c = char('a' + (noise >> 24) % 26);
    }
    server.on("GET", "/list", Reply::json(200, big));
    server.on("GET", "/invoice.pdf", Reply::bytes(200, big, "application/pdf"));
    // One MiB of letters plus the 12 characters around them: valid JSON as sent, so a null json()
    // below can only come from the cut.
    server.on("GET", "/error", Reply::json(500, R"({"error":")" + big.substr(0, 1 << 20) + R"("})"));
    // Uncompressed answers keep the test quick.
    HttpSessionOptions options;
    options.baseUrl = server.baseUrl();
    options.defaultHeaders = {{"Accept-Encoding", "identity"}};
    const HttpSession session(options);

    const HttpException tooLarge = httpFailure(session.get(QStringLiteral("/list")));
    EXPECT_EQ(tooLarge.kind(), HttpErrorKind::badResponse);
    // The status stays 200: the server did answer properly, and it is the size that makes the
    // response a bad one.
    EXPECT_EQ(tooLarge.statusCode(), 200);
    EXPECT_TRUE(tooLarge.body().isEmpty());
    EXPECT_NE(std::string(tooLarge.what()).find("trop volumineuse"), std::string::npos) << tooLarge.what();
    // The same bytes sent as a PDF arrive whole, although they are 1024 over the default limit.
    EXPECT_EQ(runTask(session.get(QStringLiteral("/invoice.pdf"))).body.size(), qsizetype(big.size()));

    // An error answer keeps only its head; it is too long to be read as JSON.
    const HttpException error = httpFailure(session.get(QStringLiteral("/error")));
    EXPECT_EQ(error.kind(), HttpErrorKind::badResponse);
    EXPECT_EQ(error.statusCode(), 500);
    EXPECT_EQ(error.body().raw().size(), errorBodyLimit);
    EXPECT_EQ(error.body().json(), nullptr);

    // A per-request limit, also for an answer without a length and for a
    // download to a file; without one, a download is not limited in size.
    server.on("GET", "/chunks", [&big](const auto&) {
        Reply reply = Reply::bytes(200, big.substr(0, 5000));
        reply.header("Transfer-Encoding", "chunked");
        return reply;
    });
    HttpRequest small;
    small.path = QStringLiteral("/chunks");
    // 5000 bytes against 1000. Being chunked, the answer announces no length, so the excess can be
    // noticed only while reading.
    small.answerLimit = 1000;
    EXPECT_EQ(httpFailure(session.send(small)).kind(), HttpErrorKind::badResponse);
    QTemporaryDir dir;
    const HttpException cut = httpFailure(session.download(small, dir.filePath(QStringLiteral("chunks"))));
    EXPECT_EQ(cut.kind(), HttpErrorKind::badResponse);
    EXPECT_NE(std::string(cut.what()).find("trop volumineuse"), std::string::npos) << cut.what();
    // The limit strikes after the download has begun, and still no partial file may remain under
    // the target name.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("chunks"))));
    small.path = QStringLiteral("/list");
    // With the limit cleared, the download takes the same answer that was refused when read into
    // memory.
    small.answerLimit.reset();
    runTask(session.download(small, dir.filePath(QStringLiteral("list.json"))));
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("list.json"))).size(), qint64(big.size()));
}

// Proves by measurement that the limit works while the answer is still arriving. A client that
// gathered everything first and checked afterwards would give the same error, so memory and bytes
// sent are checked too.
TEST(HttpSession, AnAnswerWithoutALengthIsRefusedAsSoonAsItPassesTheLimit)
{
    // A chunked answer of 1 GiB in chunks of 4 KiB: refused once it passes the
    // limit, with no more of it held than the limit and Qt's bounded buffer.
    // Whatever the request: Qt starts the worker of a reply with an upload
    // body later than that of a plain GET.
    struct Case {
        const char* method;
        std::optional<QByteArray> body;
    };
    const QByteArray json = QByteArrayLiteral(R"({"positionTicks":120})");
    const std::vector<Case> cases{{"GET", std::nullopt}, {"GET", json}, {"POST", std::nullopt},
        {"POST", json}, {"PUT", std::nullopt}, {"PUT", json}, {"PATCH", std::nullopt}, {"PATCH", json},
        {"DELETE", std::nullopt}, {"DELETE", json}};
    constexpr std::size_t oneGiB = std::size_t(1) << 30;
    ScriptedServer server;
    HttpSessionOptions options;
    options.baseUrl = server.baseUrl();
    options.defaultHeaders = {{"Accept-Encoding", "identity"}};
    const HttpSession session(options);

    for (const Case& c : cases) {
        const std::string label = std::string(c.method) + (c.body ? " with a body" : " without a body");
        // Kept as a local besides being registered, because its streamed counter is how this
        // thread follows what the server has sent.
        const Reply stream = Reply::chunkedStream(200, oneGiB, 4096);
        server.on(c.method, "/api/library", stream);
        HttpRequest request;
        request.method = c.method;
        request.path = QStringLiteral("/api/library");
        request.body = c.body;
        request.contentType = QByteArrayLiteral("application/json");

        // The peak resident size starts again from the present one.
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        // Writing "5" to clear_refs makes Linux reset the peak resident size. Without it the peak
        // of an earlier case would hide the growth in this one.
        ASSERT_TRUE(clearRefs.open(QIODevice::WriteOnly));
        ASSERT_EQ(clearRefs.write("5"), 1);
        clearRefs.close();
        // Read after the reset, so it is about the present size, in kB.
        const long before = velmora::bench::procField(QStringLiteral("/proc/self/status"), "VmHWM:");
        // The event loop is held up as soon as the request is out, as a window's
        // is while it lays out a large page: Qt's network thread goes on reading
        // meanwhile. Held until half the answer was sent, or until the server
        // has been kept from sending for a moment (the client reads no more).
        QTimer::singleShot(0, [&stream] {
            std::size_t seen = 0;
            auto still = std::chrono::steady_clock::now();
            // At most 3000 rounds of 10 ms, about 30 s, so a server that neither advances nor
            // stands still long enough cannot hang the test.
            for (int round = 0; round < 3000; ++round) {
                std::this_thread::sleep_for(10ms);
                const std::size_t now = stream.streamed->load();
                // Reaching 512 MiB means the client kept reading without a bound. Holding on
                // longer would prove nothing more, and the checks below then fail.
                if (now >= oneGiB / 2)
                    return;
                if (now != seen) {
                    seen = now;
                    still = std::chrono::steady_clock::now();
                } else if (std::chrono::steady_clock::now() - still > 500ms) {
                    // No progress for 500 ms: the client has stopped reading and the socket
                    // buffers are full, which is the state the test wants before the loop goes on.
                    return;
                }
            }
        });
        QElapsedTimer clock;
        clock.start();
        const HttpException failure = httpFailure(session.send(request));
        const qint64 elapsedMs = clock.elapsed();
        const long peak = velmora::bench::procField(QStringLiteral("/proc/self/status"), "VmHWM:");

        EXPECT_EQ(failure.kind(), HttpErrorKind::badResponse) << label;
        EXPECT_EQ(failure.statusCode(), 200) << label;
        EXPECT_NE(std::string(failure.what()).find("trop volumineuse"), std::string::npos)
            << label << ": " << failure.what();
        // A peak that could not be read would make the difference below meaningless.
        ASSERT_GT(before, 0);
#if defined(__SANITIZE_ADDRESS__)
        // The address sanitizer keeps freed blocks aside for a while (256 MiB).
        constexpr long boundKb = 512L * 1024;
#else
        // 192 MiB of growth is allowed, far under the 1 GiB on offer, so a client that stored the
        // answer would be caught despite noise from other allocations.
        constexpr long boundKb = 192L * 1024;
#endif
        EXPECT_LT(peak - before, boundKb) << label << ": kB over the start";
        // At most 128 MiB may have left the server, which bounds what was read even if it was
        // thrown away at once.
        EXPECT_LT(stream.streamed->load(), oneGiB / 8) << label << ": bytes sent before the refusal";
        std::printf("chunked 1 GiB, %s: peak +%ld kB, %zu bytes sent, refused after %lld ms\n", label.c_str(),
            peak - before, stream.streamed->load(), static_cast<long long>(elapsedMs));
    }
}

// The same slow answer fails when read into memory and succeeds as a download. In memory the limit
// covers the whole answer, for a file only each gap, so a large download on a slow line can
// finish.
TEST(HttpSession, ReceiveLimitBoundsAnAnswerInMemoryAndEachSilenceOfADownload)
{
    // One byte every 60 ms: no silence reaches the 250 ms limit, the whole does.
    RawServer trickle([](const std::string&) {
        // The head is followed by 12 single bytes, each after 60 ms, so the body is complete after
        // about 720 ms. That is nearly three times the limit, while each gap is a quarter of it.
        std::vector<RawServer::Step> steps{{"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n", 60ms}};
        for (int i = 0; i < 12; ++i)
            steps.push_back({"z", 60ms});
        return steps;
    });
    HttpSessionOptions options;
    options.timeouts = {2s, 0ms, 250ms};
    const HttpSession session(options);
    HttpRequest request;
    request.path = trickle.url(QStringLiteral("/setup.exe"));
    EXPECT_EQ(failureKind(session.send(request)), HttpErrorKind::receiveTimeout);

    QTemporaryDir dir;
    runTask(session.download(request, dir.filePath(QStringLiteral("setup.exe"))));
    QFile file(dir.filePath(QStringLiteral("setup.exe")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(12, 'z'));
}

// A server that closes each connection after its answer once made Qt's own
// follow fail after two or three hops.
TEST(HttpSession, RedirectChainsWithinTheOriginEndAtTheLimit)
{
    // /hop/N redirects to /hop/N-1 until /hop/0 answers; /loop redirects to itself.
    ScriptedServer server;
    server.on("GET", "/hop/0", Reply::json(200, R"({"fin":true})"));
    // Goes one past the limit, so that the chain of maxRedirects + 1 hops is a real one whose end
    // exists; it fails for its length alone.
    for (int n = 1; n <= maxRedirects + 1; ++n)
        server.on("GET", "/hop/" + std::to_string(n), Reply::redirect(302, "/hop/" + std::to_string(n - 1)));
    server.on("GET", "/loop", Reply::redirect(302, "/loop"));
    const HttpSession session = sessionFor(server, {2s, 0ms, 5s});
    // /hop/N takes exactly N redirects, so the last value sits right on the limit and must still
    // succeed.
    for (const int hops : {1, 2, 3, maxRedirects}) {
        const HttpResponse response = runTask(session.get(QStringLiteral("/hop/%1").arg(hops)));
        EXPECT_EQ(response.status, 200) << hops;
        EXPECT_EQ(response.body, QByteArrayLiteral(R"({"fin":true})")) << hops;
        EXPECT_EQ(response.url.path(), QStringLiteral("/hop/0")) << hops;
    }
    const HttpException tooMany = httpFailure(session.get(QStringLiteral("/hop/%1").arg(maxRedirects + 1)));
    EXPECT_EQ(tooMany.kind(), HttpErrorKind::badResponse);
    // The redirect that was not followed is the answer reported, hence its 302.
    EXPECT_EQ(tooMany.statusCode(), 302);
    const HttpException loop = httpFailure(session.get(QStringLiteral("/loop")));
    EXPECT_EQ(loop.kind(), HttpErrorKind::badResponse);
    EXPECT_EQ(loop.statusCode(), 302);
    EXPECT_NE(std::string(loop.what()).find("trop de redirections"), std::string::npos) << loop.what();
}

// Each hop needs a new connection here, since the HTTP/1.0 peer closes the old one after its
// answer. From /hop/3 that makes four connections, for 3, 2, 1 and 0.
TEST(HttpSession, RedirectChainsSurviveAServerThatClosesEachConnection)
{
    RawServer server([](const std::string& target) -> std::vector<RawServer::Step> {
        // Drops the five characters of "/hop/" and reads the rest as the number, so "/hop/12"
        // gives 12. A target of another shape would make stoi throw in the server's thread.
        const int n = std::stoi(target.substr(std::string("/hop/").size()));
        if (n == 0)
            return {{"HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: 12\r\n\r\n"
                     R"({"fin":true})"}};
        // The Location holds a path only, so the client has to resolve it against the address it
        // just asked.
        return {{"HTTP/1.0 302 Found\r\nLocation: /hop/" + std::to_string(n - 1) +
            "\r\nContent-Length: 0\r\n\r\n"}};
    });
    HttpSessionOptions options;
    options.timeouts = {2s, 0ms, 5s};
    const HttpSession session(options);
    for (const int hops : {3, maxRedirects}) {
        HttpRequest request;
        request.path = server.url(QStringLiteral("/hop/%1").arg(hops));
        const HttpResponse response = runTask(session.send(request));
        EXPECT_EQ(response.body, QByteArrayLiteral(R"({"fin":true})")) << hops;
    }
}

// Checks which redirects change the request: the server's list shows the verb, the body and the
// content type of each hop.
TEST(HttpSession, RedirectsKeepOrDropTheBodyByStatus)
{
    ScriptedServer server;
    server.on("POST", "/form", Reply::redirect(303, "/done"));
    server.on("PUT", "/moved", Reply::redirect(301, "/done"));
    server.on("GET", "/done", Reply::json(200, "{}"));
    server.on("PATCH", "/kept", Reply::redirect(308, "/there"));
    server.on("PATCH", "/there", Reply::json(200, "{}"));
    const HttpSession session = sessionFor(server);

    // 301, 302 and 303 go on as a GET without body or its type.
    EXPECT_EQ(runTask(session.post(QStringLiteral("/form"), QByteArrayLiteral(R"({"a":1})"))).status, 200);
    EXPECT_EQ(runTask(session.put(QStringLiteral("/moved"), QByteArrayLiteral(R"({"b":2})"))).status, 200);
    // 308 sends the same request again, body included, to the new address once.
    EXPECT_EQ(runTask(session.patch(QStringLiteral("/kept"), QByteArrayLiteral(R"({"c":3})"))).status, 200);
    const auto seen = server.requests();
    // Three calls of two requests each, in the order they were made: POST, GET, PUT, GET, PATCH,
    // PATCH. Indices 1 and 3 are thus the rewritten ones, and 5 is the repeated PATCH.
    ASSERT_EQ(seen.size(), 6u);
    for (const std::size_t i : {1u, 3u}) {
        EXPECT_EQ(seen[i].method, "GET") << i;
        EXPECT_EQ(seen[i].path, "/done") << i;
        EXPECT_TRUE(seen[i].body.empty()) << i;
        // A content type without a body would describe something that is no longer sent.
        EXPECT_FALSE(seen[i].hasHeader("Content-Type")) << i;
    }
    EXPECT_EQ(seen[5].method, "PATCH");
    EXPECT_EQ(seen[5].path, "/there");
    EXPECT_EQ(seen[5].body, R"({"c":3})");
    EXPECT_EQ(seen[5].header("Content-Type"), "application/json");

    // A download follows its redirects into the file.
    server.on("GET", "/latest", Reply::redirect(302, "/files/setup.bin"));
    server.on("GET", "/files/setup.bin", Reply::bytes(200, std::string(5000, 'q')));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("setup.bin"));
    HttpRequest download;
    download.path = QStringLiteral("/latest");
    // The final address is reported for downloads too, while the file keeps the name the caller
    // gave.
    EXPECT_EQ(runTask(session.download(download, file)).url.path(), QStringLiteral("/files/setup.bin"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray(5000, 'q'));
}
