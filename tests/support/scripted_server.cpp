/*
 * Runs a real HTTP or HTTPS server on a loopback port for client tests, and a port on which
 * connecting hangs. Worker threads turn a library request into a RecordedRequest, store it, look
 * up its route by method and raw path, and then act out the Reply found there: a plain answer, a
 * delay, a stall, a slow or chunked body, or a dropped connection. The test thread changes routes
 * and reads the recordings through the same State, so one mutex guards both. Answers that wait do
 * so on a condition variable, which stop() signals before it joins the server thread.
 */
#include "scripted_server.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <dirent.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <gtest/gtest.h>

namespace velmora::test {
namespace {

bool equalsIgnoreCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter too: std::tolower is undefined for a negative char, which a byte above 127 can
    // be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Ports are stored in network byte order, hence ntohs. Other socket families, such as Unix
// sockets, give -1, which matches no TCP port.
int portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// The server's socket of one connection, found by its two ports: cpp-httplib
// does not hand it to the handlers, and a test needs to drop a connection.
int findConnectionSocket(int localPort, int remotePort)
{
    // Each entry in this folder is named after an open descriptor of the process. The entries "."
    // and ".." become 0 through atoi and are skipped along with the standard streams.
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return -1;
    int found = -1;
    while (dirent* entry = readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        if (fd <= 2)
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Descriptors that are not connected sockets fail one of these two calls and are passed
        // over. The order of the ports matters when the client lives in the same process: its end
        // of the connection has the same two ports swapped, so only the server's end matches.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
            portOf(local) == localPort && portOf(peer) == remotePort) {
            found = fd;
            break;
        }
    }
    closedir(fds);
    return found;
}

std::string dataFile(const char* name)
{
    return std::string(VELMORA_TEST_DATA_DIR) + "/tls/" + name;
}

} // namespace

bool RecordedRequest::hasHeader(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoreCase(key, name))
            return true;
    }
    return false;
}

std::string RecordedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoreCase(key, name))
            return value;
    }
    // A missing header and one with an empty value both give ""; hasHeader() tells them apart.
    return {};
}

Reply Reply::json(int status, std::string body)
{
    return text(status, std::move(body), "application/json");
}

Reply Reply::html(int status, std::string body)
{
    return text(status, std::move(body), "text/html; charset=utf-8");
}

Reply Reply::text(int status, std::string body, std::string contentType)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

Reply Reply::bytes(int status, std::string data, std::string contentType)
{
    return text(status, std::move(data), std::move(contentType));
}

Reply Reply::empty(int status)
{
    Reply reply;
    reply.status = status;
    return reply;
}

Reply Reply::redirect(int status, std::string location)
{
    Reply reply = empty(status);
    reply.header("Location", std::move(location));
    return reply;
}

Reply Reply::stall()
{
    Reply reply;
    reply.mode = Mode::stall;
    return reply;
}

Reply Reply::stallUnread()
{
    Reply reply;
    reply.mode = Mode::stallUnread;
    return reply;
}

Reply Reply::stallBody(int status, std::string firstBytes, std::size_t declaredLength)
{
    Reply reply = bytes(status, std::move(firstBytes));
    // The mode is changed after bytes() has filled in the status, body and type. firstBytes must
    // be shorter than declaredLength, or the answer completes instead of stalling.
    reply.mode = Mode::stallBody;
    reply.declaredLength = declaredLength;
    return reply;
}

Reply Reply::trickle(int status, std::string data, std::chrono::milliseconds every, std::string contentType)
{
    Reply reply = bytes(status, std::move(data), std::move(contentType));
    reply.mode = Mode::trickle;
    reply.every = every;
    return reply;
}

Reply Reply::closeConnection()
{
    Reply reply;
    reply.mode = Mode::close;
    return reply;
}

Reply Reply::chunked(int status, std::string data, std::string contentType)
{
    Reply reply = bytes(status, std::move(data), std::move(contentType));
    reply.mode = Mode::chunked;
    return reply;
}

Reply Reply::chunkedStream(int status, std::size_t length, std::size_t piece, std::string contentType)
{
    Reply reply = bytes(status, {}, std::move(contentType));
    reply.mode = Mode::chunkedStream;
    reply.declaredLength = length;
    // answer() sends each piece from a single block of 64 KiB, so a larger piece would read past
    // its end. A piece of 0 becomes 1, since a stream that sends nothing per call would not
    // advance.
    reply.piece = std::clamp<std::size_t>(piece, 1, std::size_t(1) << 16);
    // Copies of the Reply share this counter, so a test can keep one copy, script another and
    // watch the count grow. It is not reset between requests: two downloads of the same route add
    // up.
    reply.streamed = std::make_shared<std::atomic<std::size_t>>(0);
    return reply;
}

Reply& Reply::header(std::string name, std::string value)
{
    // Appends without replacing, so a name given twice keeps both values in order.
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Reply& Reply::after(std::chrono::milliseconds wait)
{
    delay = wait;
    return *this;
}

// What the test thread and the library's worker threads share. The mutex guards routes, requests
// and stopping; released is the signal that stopping has become true.
struct ScriptedServer::State {
    std::unique_ptr<httplib::Server> server;
    bool tls = false;
    int port = 0;
    std::thread thread;

    mutable std::mutex mutex;
    std::condition_variable released;
    bool stopping = false;
    struct Route {
        Handler handler;
        // Set when the stall must begin before the body is read, which is too early to ask the
        // handler for its Reply.
        bool leavesBodyUnread = false;
    };
    std::map<std::pair<std::string, std::string>, Route> routes;
    std::vector<RecordedRequest> requests;

    // Returns false when the server stops first.
    bool waitFor(std::chrono::milliseconds delay)
    {
        std::unique_lock lock(mutex);
        // wait_for returns the value of the predicate, so true there means the server is stopping
        // and the result is negated. The predicate also keeps a spurious wake-up from ending the
        // delay early.
        return !released.wait_for(lock, delay, [this] { return stopping; });
    }

    void waitForStop()
    {
        std::unique_lock lock(mutex);
        released.wait(lock, [this] { return stopping; });
    }

    RecordedRequest record(const httplib::Request& req, std::string body)
    {
        RecordedRequest r;
        r.method = req.method;
        r.target = req.target;
        // Splits at the first "?" only: "/a?x=1?y" gives path "/a" and query "x=1?y". Without a
        // "?", find returns npos and substr takes the whole target as the path.
        const auto q = r.target.find('?');
        r.path = r.target.substr(0, q);
        r.query = q == std::string::npos ? std::string() : r.target.substr(q + 1);
        for (const auto& [name, value] : req.headers) {
            // cpp-httplib adds the peer's addresses as pseudo-headers.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
                name == "LOCAL_PORT")
                continue;
            r.headers.emplace_back(name, value);
        }
        r.body = std::move(body);
        return r;
    }

    Reply script(const RecordedRequest& r)
    {
        // The handler is copied under the lock but called after it is released. It may therefore
        // call on() or requests() on this server without deadlocking, and on() may replace the
        // route while the handler runs.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            requests.push_back(r);
            const auto it = routes.find({r.method, r.path});
            if (it != routes.end())
                handler = it->second.handler;
        }
        if (!handler)
            return Reply::json(404, R"({"error":"unscripted"})");
        return handler(r);
    }

    void answer(const httplib::Request& req, httplib::Response& res, const Reply& reply)
    {
        // The delay comes before the choice of mode, so it also postpones a stall or a dropped
        // connection. If the server stops meanwhile, the scripted reply is abandoned.
        if (reply.delay.count() > 0 && !waitFor(reply.delay))
            return;
        switch (reply.mode) {
        case Reply::Mode::stall:
        case Reply::Mode::stallUnread:
            waitForStop();
            return;
        case Reply::Mode::close: {
            const int fd = findConnectionSocket(req.local_port, req.remote_port);
            // shutdown ends both directions but leaves the descriptor open, because the library
            // still owns it and closes it later. Closing it here could let another socket take the
            // same number before then.
            if (fd >= 0)
                ::shutdown(fd, SHUT_RDWR);
            res.set_header("Connection", "close");
            return;
        }
        case Reply::Mode::stallBody: {
            res.status = reply.status;
            for (const auto& [name, value] : reply.headers)
                res.set_header(name, value);
            const std::string first = reply.body;
            // The library calls the provider again with the offset reached so far. With 3 first
            // bytes of 10 declared, the call at offset 0 writes them and the call at offset 3
            // waits for the stop, then returns false to break off the unfinished body. With no
            // first bytes, the first call already waits.
            res.set_content_provider(reply.declaredLength, reply.contentType,
                [this, first](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset == 0 && !first.empty())
                        return sink.write(first.data(), first.size());
                    waitForStop();
                    return false;
                });
            return;
        }
        case Reply::Mode::trickle: {
            res.status = reply.status;
            for (const auto& [name, value] : reply.headers)
                res.set_header(name, value);
            const std::string body = reply.body;
            const std::chrono::milliseconds every = reply.every;
            // One byte goes out per call. The first is sent at once and each later one after a
            // wait, so 4 bytes at 10 ms apart take about 30 ms. The wait ends early when the
            // server stops, which cuts the body short.
            res.set_content_provider(body.size(), reply.contentType,
                [this, body, every](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // A write to a client that left fails and ends the answer.
                    if (offset > 0 && !waitFor(every))
                        return false;
                    return sink.write(body.data() + offset, 1);
                });
            return;
        }
        case Reply::Mode::chunked: {
            res.status = reply.status;
            for (const auto& [name, value] : reply.headers)
                res.set_header(name, value);
            const std::string body = reply.body;
            res.set_chunked_content_provider(
                reply.contentType, [body](std::size_t offset, httplib::DataSink& sink) {
                    if (offset < body.size()) {
                        // Pieces a moment apart, so the client sees the transfer progress.
                        if (offset > 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        // A body of 40000 bytes goes out as 16384, 16384 and 7232. The next call
                        // finds the offset at the end, and done() writes the closing chunk.
                        const std::size_t piece = std::min<std::size_t>(16384, body.size() - offset);
                        return sink.write(body.data() + offset, piece);
                    }
                    sink.done();
                    return true;
                });
            return;
        }
        case Reply::Mode::chunkedStream: {
            res.status = reply.status;
            for (const auto& [name, value] : reply.headers)
                res.set_header(name, value);
            // One block of letters that do not compress, sent over and over.
            auto block = std::make_shared<std::string>(std::size_t(1) << 16, '\0');
            // The seed is fixed, so each run sends the same letters. Unsigned arithmetic wraps by
            // definition, and the letter comes from the top eight bits because the low bits of
            // such a generator repeat quickly. The first step gives 1025555898, whose top byte is
            // 61; 61 % 26 is 9, so the block starts with "j".
            std::uint32_t noise = 7;
            for (char& c : *block) {
                noise = noise * 1664525u + 1013904223u;
                c = char('a' + (noise >> 24) % 26);
            }
            const std::size_t length = reply.declaredLength;
            const std::size_t pieceSize = reply.piece;
            res.set_chunked_content_provider(reply.contentType,
                [block, length, pieceSize, streamed = reply.streamed](
                    std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= length) {
                        sink.done();
                        return true;
                    }
                    // The last piece is cut to what remains: a length of 100000 with pieces of
                    // 65536 sends 65536, then 34464. The counter rises only after a write
                    // succeeds.
                    const std::size_t piece = std::min(pieceSize, length - offset);
                    if (!sink.write(block->data(), piece))
                        return false;
                    *streamed += piece;
                    return true;
                });
            return;
        }
        case Reply::Mode::answer:
            break;
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            res.set_header(name, value);
        // A reply with neither body nor type, as from Reply::empty(), sets no content and so no
        // Content-Type. An empty body with a type still announces that type.
        if (!reply.body.empty() || !reply.contentType.empty())
            res.set_content(reply.body, reply.contentType.empty() ? "text/plain" : reply.contentType);
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        answer(req, res, script(record(req, req.body)));
    }

    // Runs before the body has been read, which is what lets a route leave the upload hanging.
    // Otherwise it reads the whole body first, so the recording and the handler see it complete.
    void handleWithBody(
        const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader)
    {
        RecordedRequest r = record(req, {});
        bool unread = false;
        {
            std::lock_guard lock(mutex);
            const auto it = routes.find({r.method, r.path});
            unread = it != routes.end() && it->second.leavesBodyUnread;
            if (unread)
                requests.push_back(r);
        }
        // This branch has already recorded the request, with an empty body, and does not go
        // through script(), which would record it a second time.
        if (unread) {
            waitForStop();
            return;
        }
        // A request without Content-Length or chunked encoding has no body.
        if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding")) {
            reader([&](const char* data, std::size_t size) {
                r.body.append(data, size);
                return true;
            });
        }
        answer(req, res, script(r));
    }
};

ScriptedServer::ScriptedServer()
    : ScriptedServer(false)
{ }

ScriptedServer::ScriptedServer(bool tls)
    : s(std::make_unique<State>())
{
    s->tls = tls;
    if (tls)
        s->server = std::make_unique<httplib::SSLServer>(
            dataFile("server.pem").c_str(), dataFile("server.key").c_str());
    else
        s->server = std::make_unique<httplib::Server>();
    httplib::Server& server = *s->server;
    // The callbacks hold a plain pointer to the State, which lives on the heap and outlasts them:
    // stop() joins the server thread before the State is destroyed.
    State* state = s.get();
    const auto plain = [state](
                           const httplib::Request& req, httplib::Response& res) { state->handle(req, res); };
    const auto withBody = [state](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
        state->handleWithBody(req, res, reader);
    };
    // The library sends HEAD requests to the GET handlers too, but they are recorded as "HEAD" and
    // need a route of that method. The methods below use the content-reader form, so that the
    // handler decides whether the body is read.
    server.Get(".*", plain);
    server.Options(".*", plain);
    server.Post(".*", withBody);
    server.Put(".*", withBody);
    server.Patch(".*", withBody);
    server.Delete(".*", withBody);
    // One request per connection: stopping never waits on an idle keep-alive.
    server.set_keep_alive_max_count(1);

    // Binding happens before the thread starts, so the port is known, and a failure can be thrown,
    // in the constructor.
    s->port = server.bind_to_any_port("127.0.0.1");
    if (s->port <= 0)
        throw std::runtime_error("scripted server: no port");
    s->thread = std::thread([&server] { server.listen_after_bind(); });
    // The library's stop() acts only on a running server. Without this wait, a stop() right after
    // construction could be lost and the join would hang.
    while (!server.is_running())
        std::this_thread::yield();
}

ScriptedServer::~ScriptedServer()
{
    stop();
}

std::unique_ptr<ScriptedServer> ScriptedServer::withTls()
{
    return std::unique_ptr<ScriptedServer>(new ScriptedServer(true));
}

void ScriptedServer::on(const std::string& method, const std::string& path, Reply reply)
{
    // Read here because the route needs the flag before any handler runs. The lambda returns a
    // copy of the same reply to each request.
    const bool unread = reply.mode == Reply::Mode::stallUnread;
    std::lock_guard lock(s->mutex);
    s->routes[{method, path}] = {[reply](const RecordedRequest&) { return reply; }, unread};
}

void ScriptedServer::on(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(s->mutex);
    // The flag is false because a handler's reply is unknown until it runs. If it returns
    // stallUnread, the answer still stalls, but after the body has been read.
    s->routes[{method, path}] = {std::move(handler), false};
}

bool ScriptedServer::mount(const std::string& mountPoint, const std::string& dir)
{
    // Files served from a mount are recorded too (after their answer).
    State* state = s.get();
    s->server->set_logger([state, mountPoint](const httplib::Request& req, const httplib::Response&) {
        // rfind with position 0 looks only at the start of the path, so this is a prefix test.
        // Requests outside the mount are left to script(), which records them itself.
        if (req.path.rfind(mountPoint, 0) != 0)
            return;
        RecordedRequest r = state->record(req, {});
        std::lock_guard lock(state->mutex);
        state->requests.push_back(r);
    });
    return s->server->set_mount_point(mountPoint, dir);
}

int ScriptedServer::port() const
{
    return s->port;
}

QString ScriptedServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(s->tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(s->port);
}

QString ScriptedServer::url(const QString& pathAndQuery) const
{
    return baseUrl() + pathAndQuery;
}

std::vector<RecordedRequest> ScriptedServer::requests() const
{
    std::lock_guard lock(s->mutex);
    // Returns a copy made under the lock, so the caller can walk through it while new requests
    // arrive.
    return s->requests;
}

std::size_t ScriptedServer::requestCount() const
{
    std::lock_guard lock(s->mutex);
    return s->requests.size();
}

void ScriptedServer::clearRequests()
{
    std::lock_guard lock(s->mutex);
    s->requests.clear();
}

void ScriptedServer::stop()
{
    {
        // stopping is set under the mutex so that a worker between testing it and going to sleep
        // cannot miss the signal.
        std::lock_guard lock(s->mutex);
        s->stopping = true;
    }
    // Waiting handlers are released first, because the server thread finishes only after its
    // workers do; joining before this would hang on a stalled answer. A second call finds the
    // thread no longer joinable and does nothing more.
    s->released.notify_all();
    if (s->thread.joinable()) {
        s->server->stop();
        s->thread.join();
    }
}

QString testCaFile()
{
    return QString::fromStdString(dataFile("ca.pem"));
}

UnansweredPort::UnansweredPort()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 0) != 0)
        throw std::runtime_error("unanswered port: no listener");
    // Binding to port 0 lets the kernel choose, so the address is read back to learn the real
    // port. The fillers below connect to that same address.
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Fill the listen queue: the kernel then drops every further SYN.
    for (int i = 0; i < 3; ++i) {
        // The fillers are non-blocking, since a connect that meets the full queue would otherwise
        // hold up the constructor. Nothing accepts them, and they stay open until the destructor
        // so that the queue remains full.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers_.push_back(fd);
    }
    // Gives the fillers' handshakes time to finish, so the queue is full before the test makes its
    // own connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

UnansweredPort::~UnansweredPort()
{
    for (const int fd : fillers_)
        ::close(fd);
    if (listener_ >= 0)
        ::close(listener_);
}

QString UnansweredPort::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

} // namespace velmora::test
