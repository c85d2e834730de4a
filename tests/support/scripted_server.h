#pragma once

// A scripted HTTP server for client tests: real sockets on 127.0.0.1 with an
// ephemeral port, running on its own thread. It records every request exactly
// as it arrived and answers what the test scripted for its route.

#include <QString>

#include <atomic>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

struct RecordedRequest {
    std::string method;
    std::string target; // path and query exactly as sent
    std::string path; // the target's raw path (before "?")
    std::string query; // the target's raw query (after "?"), empty when none
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    bool hasHeader(const std::string& name) const;
    // The first header of that name (case-insensitive), or "".
    std::string header(const std::string& name) const;
};

class Reply {
public:
    static Reply json(int status, std::string body);
    static Reply html(int status, std::string body);
    static Reply text(int status, std::string body, std::string contentType = "text/plain; charset=utf-8");
    static Reply bytes(int status, std::string data, std::string contentType = "application/octet-stream");
    static Reply empty(int status = 204);
    static Reply redirect(int status, std::string location);
    // Reads the request, then never answers until the server stops.
    static Reply stall();
    // Never reads the request's body: the client's upload stalls.
    static Reply stallUnread();
    // Sends the headers (announcing declaredLength bytes) and firstBytes, then stalls.
    static Reply stallBody(int status, std::string firstBytes, std::size_t declaredLength);
    // Announces the body's length and sends it one byte every `every`.
    static Reply trickle(int status, std::string data, std::chrono::milliseconds every,
        std::string contentType = "application/octet-stream");
    // Closes the connection without answering.
    static Reply closeConnection();
    // Sends the body in chunked transfer encoding, in pieces a moment apart: no
    // Content-Length is announced.
    static Reply chunked(int status, std::string data, std::string contentType = "application/octet-stream");
    // Sends `length` made-up bytes in chunked transfer encoding, one chunk per
    // `piece` bytes (at most 64 KiB), as fast as the client reads them, without
    // holding them; `streamed` counts what went out.
    static Reply chunkedStream(int status, std::size_t length, std::size_t piece = 65536,
        std::string contentType = "application/json");

    Reply& header(std::string name, std::string value);
    // Waits this long before sending the headers.
    Reply& after(std::chrono::milliseconds delay);

    enum class Mode { answer, stall, stallUnread, stallBody, close, chunked, chunkedStream, trickle };
    Mode mode = Mode::answer;
    int status = 200;
    std::string contentType;
    std::string body;
    std::size_t declaredLength = 0;
    std::size_t piece = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds every{0};
    std::shared_ptr<std::atomic<std::size_t>> streamed;
};

class ScriptedServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    ScriptedServer(); // plain HTTP
    // tls: HTTPS with the test certificate (localhost, 127.0.0.1) signed by testCaFile().
    explicit ScriptedServer(bool tls);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // An HTTPS one, on the heap.
    static std::unique_ptr<ScriptedServer> withTls();

    // path is the raw path, without the query; the latest script of a route wins.
    // Unscripted routes answer 404 with {"error":"unscripted"}.
    void on(const std::string& method, const std::string& path, Reply reply);
    void on(const std::string& method, const std::string& path, Handler handler);
    // Serves the files of dir under mountPoint, Range requests included.
    bool mount(const std::string& mountPoint, const std::string& dir);

    int port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>" (https with TLS)
    QString url(const QString& pathAndQuery) const;

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    void clearRequests();

    // Releases every stalled answer and stops; the destructor does it too.
    void stop();

    struct State;

private:
    std::unique_ptr<State> s;
};

// The test certificate authority that signed the TLS server's certificate.
QString testCaFile();

// A port on 127.0.0.1 whose listen queue is full: a connection to it never
// completes (for connect time-outs).
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;
    int port() const { return port_; }
    QString baseUrl() const;

private:
    int listener_ = -1;
    std::vector<int> fillers_;
    int port_ = 0;
};

} // namespace velmora::test
