#pragma once

#include "api/http/http_error.h"
#include "api/http/url_encoding.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velmora::http {

using Milliseconds = std::chrono::milliseconds;
using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// Our own limits, since Qt's transfer time-out reports every expiry as a cancel.
// connect: from the moment the request gets a connection of its own until the
// connection stands (TLS included); a request waiting for a free connection
// does not run it, but waits at most connect + receive (when both are set)
// before it fails as a receive time-out (the server is slow, not unreachable).
// send: until the body is written. receive: for answers read
// into memory, the whole answer (redirects included) from the end of the
// request to its last byte; for downloads to a file, the longest silence, so a
// long download on a slow line still finishes. Zero means no limit.
struct HttpTimeouts {
    Milliseconds connect{0};
    Milliseconds send{0};
    Milliseconds receive{0};
};

// May a request that went to `from` follow a redirect to `to`?
using RedirectCheck = std::function<bool(const QUrl& from, const QUrl& to)>;
// Bytes received so far and the announced total (negative when unknown).
using ProgressCallback = std::function<void(qint64 received, qint64 total)>;

// The most bytes an answer read into memory may carry, by its type.
inline constexpr qint64 defaultAnswerLimit = qint64(32) << 20;
inline constexpr qint64 pdfAnswerLimit = qint64(64) << 20;
// The head of an error answer that is kept for its message.
inline constexpr qint64 errorBodyLimit = qint64(64) << 10;
// Redirects followed by one request; one more fails as a bad answer.
inline constexpr int maxRedirects = 10;
// Qt opens at most this many connections per host and queues the rest itself.
inline constexpr int connectionsPerOrigin = 6;

// Lets a caller end its request in flight as a receive time-out by a rule of
// its own (a download's pace). The session sets `expire` while the request
// runs and clears it when the request ends; `why` becomes the error's detail.
struct ReceiveStop {
    std::function<void(const QString& why)> expire;
};

struct HttpRequest {
    QByteArray method = "GET";
    // Appended to the session's base address, unless it is an absolute http(s) address.
    QString path;
    QueryParams query;
    // Absent: no body at all. Sent with contentType.
    std::optional<QByteArray> body;
    QByteArray contentType = "application/json";
    // Added after (and replacing) the session's default headers.
    HeaderList headers;
    // Per-request limits; absent keeps the session's value, zero lifts the limit.
    std::optional<Milliseconds> connectTimeout;
    std::optional<Milliseconds> sendTimeout;
    std::optional<Milliseconds> receiveTimeout;
    // Empty: a redirect is followed only within the request's origin.
    RedirectCheck allowRedirect;
    // Absent: pdfAnswerLimit for a PDF answer read into memory,
    // defaultAnswerLimit for other answers in memory, no limit for a download
    // to a file. Set, it bounds both.
    std::optional<qint64> answerLimit;
    // Absent: only the session's own limits end the request.
    std::shared_ptr<ReceiveStop> stop;
};

struct HttpResponse {
    int status = 0;
    HeaderList headers;
    QByteArray body;
    QUrl url; // where the answer came from, after redirects

    // The first header of that name (case-insensitive), or a null array.
    QByteArray header(QByteArrayView name) const;
};

// Called with every failure of the session, before the caller sees it.
using ErrorInterceptor = std::function<void(const HttpException&)>;

struct HttpSessionOptions {
    // Joined with each request's path as it is (paths begin with "/").
    QString baseUrl;
    HeaderList defaultHeaders;
    HttpTimeouts timeouts;
    ErrorInterceptor errorInterceptor;
    // Trusted besides the system's for every request of this session. The
    // development CA is added on its own, only where trustsDevelopmentCa allows.
    QList<QSslCertificate> extraCaCertificates;
};

// One HTTP session: base address, default headers, time-outs and an error
// interceptor over one QNetworkAccessManager. A cheap handle: copies share the
// session, and requests in flight keep it alive. Use from the thread that made it.
//
// Every request follows redirects only as allowRedirect says (same origin by
// default), refuses header values holding CR or LF, keeps no cookies and never
// turns certificate checks off. The default headers (the token) go only to the
// base address's origin, never to another host, not even through a redirect.
// A request that is not idempotent (POST, PATCH...) is sent at most once: a
// connection lost before the answer is a connection error, not a second try.
// At most connectionsPerOrigin requests per origin are in flight; the others
// wait their turn before their own limits run, for at most connect + receive.
// An answer read into memory is refused as soon as it passes its limit, with
// or without a Content-Length; Qt's buffer of each reply is bounded too.
// A status from 200 to 299 is a success; anything else throws HttpException.
class HttpSession {
public:
    HttpSession();
    explicit HttpSession(HttpSessionOptions options);

    const QString& baseUrl() const;
    const HttpTimeouts& timeouts() const;
    // A session with the same options and connections of its own: its
    // requests never wait behind this session's.
    HttpSession withOwnConnections() const;

    // The answer as raw bytes.
    QCoro::Task<HttpResponse> send(HttpRequest request) const;

    QCoro::Task<HttpResponse> get(QString path, QueryParams query = {}) const;
    QCoro::Task<HttpResponse> post(
        QString path, std::optional<QByteArray> jsonBody = std::nullopt, QueryParams query = {}) const;
    QCoro::Task<HttpResponse> put(
        QString path, std::optional<QByteArray> jsonBody = std::nullopt, QueryParams query = {}) const;
    QCoro::Task<HttpResponse> patch(
        QString path, std::optional<QByteArray> jsonBody = std::nullopt, QueryParams query = {}) const;
    QCoro::Task<HttpResponse> deleteResource(
        QString path, std::optional<QByteArray> jsonBody = std::nullopt, QueryParams query = {}) const;

    // Streams a successful answer into filePath (created or truncated), calling
    // onProgress as bytes arrive. A failure removes the partly written file.
    // The returned response has an empty body.
    QCoro::Task<HttpResponse> download(
        HttpRequest request, QString filePath, ProgressCallback onProgress = {}) const;

    // The address a request goes to: base + path (or the absolute path) + query.
    QUrl resolve(const HttpRequest& request) const;

    struct Impl;

private:
    std::shared_ptr<Impl> d;
};

} // namespace velmora::http
