#include "api/http/http_session.h"

#include "api/server_addresses.h"

#include "utils/log.h"

#include <QDebug>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <coroutine>
#include <deque>

namespace velmora::http {

namespace {
class OriginPlace;
}

struct HttpSession::Impl {
    HttpSessionOptions options;
    // Deleted later: the last request of a dropped session may end inside one of its signals.
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> manager{
        new QNetworkAccessManager, [](QNetworkAccessManager* m) { m->deleteLater(); }};

    // Requests in flight per origin and those waiting for one of its connections.
    struct Origin {
        int inFlight = 0;
        std::deque<OriginPlace*> waiting;
    };
    QHash<QString, Origin> origins;
};

namespace {

// The most bytes Qt holds for one reply before it stops reading the socket.
constexpr qint64 replyReadBuffer = qint64(1) << 20;

bool isAbsoluteHttp(const QString& path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool hasLineBreak(const QByteArray& value)
{
    return value.contains('\r') || value.contains('\n') || value.contains('\0');
}

bool isConnectionLevel(QNetworkReply::NetworkError error)
{
    // Qt numbers its connection-level errors 1 to 99.
    return error >= QNetworkReply::ConnectionRefusedError && error < 100;
}

QString originKey(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QLatin1String("://") + url.host().toLower() + QLatin1Char(':') +
        QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

// Waits for one of the connectionsPerOrigin places of an origin. Qt would
// queue the request itself, but then its connect limit would count the wait.
// The wait has a bound of its own: a request that does not get a place in
// time fails as a connection time-out, like one whose connection never stands.
class OriginPlace {
public:
    OriginPlace(HttpSession::Impl& d, QString origin)
        : d_(d)
        , origin_(std::move(origin))
    { }
    OriginPlace(const OriginPlace&) = delete;
    OriginPlace& operator=(const OriginPlace&) = delete;

    ~OriginPlace()
    {
        const auto it = d_.origins.find(origin_);
        if (state_ == State::waiting) {
            // The request was dropped while it waited: it leaves the line.
            std::erase(it->waiting, this);
            return;
        }
        if (state_ != State::held)
            return;
        if (!it->waiting.empty()) {
            // The place passes to the next request as it is.
            OriginPlace* next = it->waiting.front();
            it->waiting.pop_front();
            next->grant();
        } else if (--it->inFlight == 0) {
            d_.origins.erase(it);
        }
    }

    struct Wait {
        OriginPlace& place;
        Milliseconds limit;
        bool await_ready() { return place.take(); }
        void await_suspend(std::coroutine_handle<> waiting) { place.queue(waiting, limit); }
        // False when the wait outlasted its limit.
        bool await_resume() { return place.state_ == State::held; }
    };
    // Resumes once the place is this request's or the limit (zero: none) is over.
    Wait wait(Milliseconds limit) { return Wait{*this, limit}; }

private:
    using Impl = HttpSession::Impl;
    enum class State { none, waiting, held, timedOut };

    // True when a place is free at once; false queues the request.
    bool take()
    {
        Impl::Origin& origin = d_.origins[origin_];
        if (origin.inFlight < connectionsPerOrigin) {
            ++origin.inFlight;
            state_ = State::held;
            return true;
        }
        return false;
    }

    void queue(std::coroutine_handle<> waiting, Milliseconds limit)
    {
        handle_ = waiting;
        state_ = State::waiting;
        d_.origins[origin_].waiting.push_back(this);
        if (limit.count() > 0) {
            timer_.setSingleShot(true);
            QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
                std::erase(d_.origins[origin_].waiting, this);
                state_ = State::timedOut;
                resumeLater();
            });
            timer_.start(limit);
        }
    }

    void grant()
    {
        timer_.stop();
        state_ = State::held;
        resumeLater();
    }

    // From the event loop, never inside the caller's signal. The timer is the
    // context: a request dropped before then is not resumed.
    void resumeLater()
    {
        QMetaObject::invokeMethod(
            &timer_, [waiting = handle_] { waiting.resume(); }, Qt::QueuedConnection);
    }

    Impl& d_;
    QString origin_;
    State state_ = State::none;
    std::coroutine_handle<> handle_;
    QTimer timer_;
};

bool isIdempotent(const QByteArray& method)
{
    for (const char* safe : {"GET", "HEAD", "OPTIONS", "TRACE", "PUT", "DELETE"}) {
        if (method == safe)
            return true;
    }
    return false;
}

bool asksForTheBodyAgain(int status)
{
    return status == 307 || status == 308;
}

// The statuses Qt itself treated as redirects when it followed them.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// The body of a request that must reach the server once. When a connection
// closes before the answer, Qt rewinds the body and sends the request again;
// this body refuses that rewind, so the request fails instead. Qt also rewinds
// once on a 307 or 308 answer, even when it does not follow it: that rewind
// sends nothing and is allowed (the next hop gets a body of its own).
class SingleSendBody : public QIODevice {
public:
    explicit SingleSendBody(QByteArray data)
        : data_(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }

    void watch(QNetworkReply* reply) { reply_ = reply; }

    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }
    bool reset() override { return seek(0); }
    bool seek(qint64 position) override
    {
        if (position != 0 || !rewindAllowed())
            return false;
        rewound_ = true;
        return QIODevice::seek(0);
    }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = qMin(max, data_.size() - pos());
        if (n <= 0)
            return -1;
        memcpy(out, data_.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool rewindAllowed() const
    {
        if (!reply_ || rewound_)
            return false;
        return asksForTheBodyAgain(reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    }

    QByteArray data_;
    QPointer<QNetworkReply> reply_;
    bool rewound_ = false;
};

// Watches the replies of one request, one per hop of its redirects: runs the
// connect / send / receive timers, bounds what is read into memory and, for
// downloads, streams the body into a file.
class Exchange : public QObject {
public:
    enum class Phase { connecting, sending, receiving };

    struct Rules {
        HttpTimeouts limits;
        bool hasBody = false;
        std::optional<qint64> answerLimit;
        // An empty body sent once: Qt then never says that the request went
        // out, so only a TLS handshake can be told apart from the wait for
        // the answer.
        bool silentUpload = false;
    };

    Exchange(QNetworkReply* reply, Rules rules, QFile* sink, ProgressCallback onProgress)
        : rules_(std::move(rules))
        , sink_(sink)
        , onProgress_(std::move(onProgress))
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &Exchange::expire);
        watch(reply);
        if (rules_.silentUpload)
            enter(Phase::receiving);
        else
            enter(Phase::connecting);
    }

    // The next hop of a redirect. A download bounds each hop on its own; an
    // answer read into memory stays within the deadline it already runs.
    void follow(QNetworkReply* next, bool hasBody, bool silentUpload)
    {
        reply_->disconnect(this);
        rules_.hasBody = hasBody;
        rules_.silentUpload = silentUpload;
        uploadDone_ = false;
        errorBody_.clear();
        errorBodyCut_ = false;
        body_.clear();
        written_ = 0;
        watch(next);
        if (sink_) {
            answered_ = false;
            enter(silentUpload ? Phase::receiving : Phase::connecting);
        } else if (pausedFor_) {
            timer_.start(*pausedFor_);
        }
        pausedFor_.reset();
    }

    std::optional<HttpErrorKind> expired() const { return expired_; }
    const QString& expiredWhy() const { return expiredWhy_; }
    // The caller's own rule ended the answer.
    void expireReceiving(const QString& why)
    {
        if (expired_ || !reply_ || reply_->isFinished())
            return;
        expired_ = HttpErrorKind::receiveTimeout;
        expiredWhy_ = why;
        timer_.stop();
        reply_->abort();
    }
    // A successful answer read into memory: what was taken in as it came, and the rest.
    QByteArray takeBody()
    {
        if (reply_->isOpen())
            body_ += reply_->readAll();
        return std::move(body_);
    }
    bool certificateRejected() const { return certificateRejected_; }
    bool sinkFailed() const { return sinkFailed_; }
    bool tooLarge() const { return tooLarge_; }
    // The head of an error answer, and whether the rest was dropped.
    QByteArray takeErrorBody()
    {
        if (reply_->isOpen() && errorBody_.size() < errorBodyLimit)
            errorBody_ += reply_->read(errorBodyLimit - errorBody_.size());
        return std::move(errorBody_);
    }
    bool errorBodyCut() const { return errorBodyCut_; }

private:
    void watch(QNetworkReply* reply)
    {
        reply_ = reply;
        // Qt's own buffer of a reply is bounded, so that an answer without a
        // length never piles up unread: readyRead takes each piece in.
        reply->setReadBufferSize(replyReadBuffer);
        // Qt 6.4 hands the bound to its network worker only once the worker
        // exists, and for a reply with an upload body the worker is made by a
        // call Qt queues: set it again right after that call, before the
        // worker reads anything, however busy this thread is meanwhile.
        QMetaObject::invokeMethod(
            reply, [reply] { reply->setReadBufferSize(replyReadBuffer); }, Qt::QueuedConnection);
        connect(reply, &QNetworkReply::encrypted, this, &Exchange::connected);
        connect(reply, &QNetworkReply::requestSent, this, &Exchange::connected);
        connect(reply, &QNetworkReply::uploadProgress, this, &Exchange::uploaded);
        connect(reply, &QNetworkReply::metaDataChanged, this, &Exchange::headersArrived);
        connect(reply, &QNetworkReply::readyRead, this, &Exchange::readyRead);
        connect(reply, &QNetworkReply::downloadProgress, this, &Exchange::downloaded);
        connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
            if (!errors.isEmpty())
                certificateRejected_ = true;
        });
        connect(reply, &QNetworkReply::finished, this, [this] {
            // Kept in case a redirect is followed.
            if (timer_.isActive())
                pausedFor_ = Milliseconds(timer_.remainingTime());
            timer_.stop();
        });
        if (rules_.silentUpload) {
            connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
                if (reply_->url().scheme() == QLatin1String("https") && !answered_)
                    enter(Phase::connecting);
            });
        }
    }

    int status() const { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    static bool isSuccess(int status) { return status >= 200 && status <= 299; }

    // The most bytes of a successful answer; none for a download to a file
    // unless the request names one.
    std::optional<qint64> answerLimit() const
    {
        if (rules_.answerLimit)
            return *rules_.answerLimit;
        if (sink_)
            return std::nullopt;
        const QString type = reply_->header(QNetworkRequest::ContentTypeHeader).toString();
        return type.startsWith(QLatin1String("application/pdf"), Qt::CaseInsensitive) ? pdfAnswerLimit
                                                                                      : defaultAnswerLimit;
    }

    void enter(Phase phase)
    {
        phase_ = phase;
        const Milliseconds limit = phase == Phase::connecting ? rules_.limits.connect
            : phase == Phase::sending                         ? rules_.limits.send
                                                              : rules_.limits.receive;
        if (limit.count() > 0)
            timer_.start(limit);
        else
            timer_.stop();
    }

    void connected()
    {
        if (phase_ == Phase::connecting)
            enter(rules_.hasBody && !uploadDone_ ? Phase::sending : Phase::receiving);
    }

    void uploaded(qint64 sent, qint64 total)
    {
        if (sent <= 0)
            return;
        if (total > 0 && sent >= total)
            uploadDone_ = true;
        if (phase_ == Phase::connecting)
            connected();
        else if (phase_ == Phase::sending && uploadDone_)
            enter(Phase::receiving);
    }

    // Any part of the answer ends the earlier phases. An answer read into
    // memory keeps the deadline it got then; a download restarts it with each
    // piece, since only its silences are bounded.
    void dataArrived()
    {
        if (phase_ != Phase::receiving || sink_)
            enter(Phase::receiving);
    }

    void headersArrived()
    {
        answered_ = true;
        // And again, should Qt have made its worker later still (an upload
        // body it buffers first).
        reply_->setReadBufferSize(replyReadBuffer);
        dataArrived();
        const std::optional<qint64> limit = answerLimit();
        if (!limit || !isSuccess(status()))
            return;
        const QVariant announced = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > *limit)
            refuseAsTooLarge();
    }

    void downloaded(qint64 received, qint64 total)
    {
        if (received > 0)
            dataArrived();
        // Progress comes far more often than readyRead while an answer
        // without a length streams in: its size is checked here as well.
        const std::optional<qint64> limit = answerLimit();
        if (limit && !tooLarge_ && isSuccess(status()) && received > *limit) {
            refuseAsTooLarge();
            return;
        }
        if (onProgress_ && received > 0)
            onProgress_(received, total);
    }

    void readyRead()
    {
        dataArrived();
        if (sinkFailed_ || tooLarge_ || errorBodyCut_)
            return;
        if (!isSuccess(status())) {
            // Only a head of an error answer is kept, for its message.
            errorBody_ += reply_->read(errorBodyLimit - errorBody_.size());
            if (reply_->bytesAvailable() > 0) {
                errorBodyCut_ = true;
                reply_->abort();
            }
            return;
        }
        if (!sink_) {
            body_ += reply_->readAll();
            if (body_.size() > *answerLimit()) {
                body_.clear();
                refuseAsTooLarge();
            }
            return;
        }
        const QByteArray chunk = reply_->readAll();
        written_ += chunk.size();
        if (const std::optional<qint64> limit = answerLimit(); limit && written_ > *limit) {
            refuseAsTooLarge();
            return;
        }
        if (sink_->write(chunk) != chunk.size()) {
            sinkFailed_ = true;
            reply_->abort();
        }
    }

    void refuseAsTooLarge()
    {
        tooLarge_ = true;
        reply_->abort();
    }

    void expire()
    {
        expired_ = phase_ == Phase::connecting ? HttpErrorKind::connectionTimeout
            : phase_ == Phase::sending         ? HttpErrorKind::sendTimeout
                                               : HttpErrorKind::receiveTimeout;
        reply_->abort();
    }

    QNetworkReply* reply_ = nullptr;
    Rules rules_;
    QFile* sink_;
    ProgressCallback onProgress_;
    QTimer timer_;
    Phase phase_ = Phase::connecting;
    std::optional<Milliseconds> pausedFor_;
    bool answered_ = false;
    bool uploadDone_ = false;
    bool certificateRejected_ = false;
    bool sinkFailed_ = false;
    bool tooLarge_ = false;
    bool errorBodyCut_ = false;
    QByteArray errorBody_;
    QByteArray body_;
    qint64 written_ = 0;
    std::optional<HttpErrorKind> expired_;
    QString expiredWhy_;
};

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

HttpTimeouts effectiveTimeouts(const HttpTimeouts& base, const HttpRequest& request)
{
    HttpTimeouts out = base;
    if (request.connectTimeout)
        out.connect = *request.connectTimeout;
    if (request.sendTimeout)
        out.send = *request.sendTimeout;
    if (request.receiveTimeout)
        out.receive = *request.receiveTimeout;
    return out;
}

// once: set to the body of a request that is not idempotent.
QNetworkReply* start(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& method,
    const std::optional<QByteArray>& body, SingleSendBody*& once)
{
    if (method == "GET" && !body)
        return manager.get(request);
    if (method == "HEAD" && !body)
        return manager.head(request);
    if (!isIdempotent(method)) {
        once = new SingleSendBody(body.value_or(QByteArray()));
        QNetworkRequest counted(request);
        counted.setHeader(QNetworkRequest::ContentLengthHeader, once->size());
        QNetworkReply* reply =
            method == "POST" ? manager.post(counted, once) : manager.sendCustomRequest(counted, method, once);
        once->setParent(reply);
        once->watch(reply);
        return reply;
    }
    if (method == "PUT" && (!body || body->isEmpty())) {
        // Qt never reports an empty upload as sent, which would keep the connect
        // limit running until the answer: send it as a request without body.
        QNetworkRequest bodiless(request);
        bodiless.setRawHeader(QByteArrayLiteral("Content-Length"), QByteArrayLiteral("0"));
        return manager.sendCustomRequest(bodiless, method);
    }
    if (method == "PUT")
        return manager.put(request, *body);
    if (method == "DELETE" && !body)
        return manager.deleteResource(request);
    if (body)
        return manager.sendCustomRequest(request, method, *body);
    return manager.sendCustomRequest(request, method);
}

QCoro::Task<HttpResponse> exchange(std::shared_ptr<HttpSession::Impl> d, HttpRequest request, QUrl url,
    QString filePath, ProgressCallback onProgress)
{
    const QString path = url.path(QUrl::FullyEncoded);
    const auto fail = [&](HttpException error) -> HttpException {
        if (d->options.errorInterceptor) {
            try {
                d->options.errorInterceptor(error);
            } catch (const std::exception& e) {
                qCDebug(lcHttp) << "intercepteur en échec:" << e.what();
            }
        }
        return error;
    };

    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw fail(HttpException(
            HttpErrorKind::unknown, request.method, path, 0, {}, QStringLiteral("adresse invalide")));

    QNetworkRequest qrequest(url);
    // Each hop of a redirect gets a request of its own: Qt's own follow may put
    // the next hop on a connection the server has just closed.
    qrequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qrequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    qrequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    qrequest.setTransferTimeout(0);
    // HTTP/1.1 only: its per-request signals are what the time-out phases follow.
    qrequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    // The default headers carry the token: only the session's own origin gets them.
    const QUrl base(d->options.baseUrl);
    const bool carriesDefaults = !d->options.defaultHeaders.isEmpty();
    const bool toOwnOrigin = !d->options.baseUrl.isEmpty() && sameOrigin(base, url);
    HeaderList headers = toOwnOrigin ? d->options.defaultHeaders : HeaderList();
    headers += request.headers;
    if (request.body && !request.contentType.isEmpty())
        headers.append({QByteArrayLiteral("Content-Type"), request.contentType});
    for (const auto& [name, value] : headers) {
        if (hasLineBreak(name) || hasLineBreak(value))
            throw fail(HttpException(HttpErrorKind::unknown, request.method, path, 0, {},
                QStringLiteral("en-tête refusé (saut de ligne)")));
        qrequest.setRawHeader(name, value);
    }
    const bool developmentCa = trustsDevelopmentCa(url);
    if (const auto tls = tlsConfigurationFor(url, d->options.extraCaCertificates))
        qrequest.setSslConfiguration(*tls);

    Exchange::Rules rules;
    rules.limits = effectiveTimeouts(d->options.timeouts, request);
    rules.hasBody = request.body && !request.body->isEmpty();
    rules.answerLimit = request.answerLimit;
    rules.silentUpload = !isIdempotent(request.method) && !rules.hasBody;
    // What travels with the first request may not follow a redirect elsewhere:
    // the token, and the trust in the development CA.
    std::function<bool(const QUrl&)> mayGoTo;
    if ((toOwnOrigin && carriesDefaults) || developmentCa) {
        mayGoTo = [base, keepsOrigin = toOwnOrigin && carriesDefaults, developmentCa](const QUrl& to) {
            return (!keepsOrigin || sameOrigin(base, to)) && (!developmentCa || trustsDevelopmentCa(to));
        };
    }

    std::unique_ptr<QFile> sink;
    if (!filePath.isEmpty()) {
        sink = std::make_unique<QFile>(filePath);
        if (!sink->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw fail(HttpException(HttpErrorKind::unknown, request.method, path, 0, {},
                QStringLiteral("fichier impossible à écrire")));
    }

    // The connect limit does not run while the request waits for a connection
    // of its own. The wait is bounded by the time a request ahead may take to
    // connect and be answered; a request that waits longer fails as a server
    // too slow to answer: the server is reachable, its connections are busy.
    // No bound when either limit is lifted.
    const Milliseconds queueLimit = rules.limits.connect.count() > 0 && rules.limits.receive.count() > 0
        ? rules.limits.connect + rules.limits.receive
        : Milliseconds(0);
    const auto waitedTooLong = [&] {
        if (sink)
            sink->remove();
        return fail(HttpException(HttpErrorKind::receiveTimeout, request.method, path, 0, {},
            QStringLiteral("aucune connexion libre à temps")));
    };
    QString origin = originKey(url);
    std::optional<OriginPlace> place;
    place.emplace(*d, origin);
    if (!co_await place->wait(queueLimit))
        throw waitedTooLong();

    QByteArray method = request.method;
    std::optional<QByteArray> body = request.body;
    SingleSendBody* once = nullptr;
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(start(*d->manager, qrequest, method, body, once));
    Exchange watch(reply.get(), std::move(rules), sink.get(), std::move(onProgress));
    struct StopGuard {
        std::shared_ptr<ReceiveStop> stop;
        ~StopGuard()
        {
            if (stop)
                stop->expire = nullptr;
        }
    } stopGuard{request.stop};
    if (request.stop)
        request.stop->expire = [&watch](const QString& why) { watch.expireReceiving(why); };

    int redirects = 0;
    std::optional<int> refusedRedirectStatus;
    bool tooManyRedirects = false;
    for (;;) {
        co_await reply.get();

        const int hopStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect whose body was cut short still names where to go.
        const bool intact = reply->error() == QNetworkReply::NoError || watch.errorBodyCut();
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (!isRedirect(hopStatus) || !intact || watch.expired() || watch.certificateRejected() ||
            target.isEmpty())
            break;
        const QUrl from = reply->url();
        const QUrl to = from.resolved(target);
        const bool web = to.isValid() && !to.host().isEmpty() &&
            (to.scheme() == QLatin1String("http") || to.scheme() == QLatin1String("https"));
        const bool allowed = web &&
            (request.allowRedirect ? request.allowRedirect(from, to) : sameOrigin(from, to)) &&
            (!mayGoTo || mayGoTo(to));
        if (!allowed || ++redirects > maxRedirects) {
            // The redirect itself becomes the answer: a status outside 200..299.
            refusedRedirectStatus = hopStatus;
            tooManyRedirects = allowed;
            break;
        }

        // As browsers do: 307 and 308 send the same request again, the others
        // turn it into a GET without body (a HEAD stays a HEAD).
        if (!asksForTheBodyAgain(hopStatus) && method != "HEAD") {
            method = "GET";
            body.reset();
            qrequest.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
        }
        qrequest.setUrl(to);
        if (const QString next = originKey(to); next != origin) {
            origin = next;
            place.reset();
            place.emplace(*d, origin);
            if (!co_await place->wait(queueLimit))
                throw waitedTooLong();
        }
        once = nullptr;
        std::unique_ptr<QNetworkReply, ReplyDeleter> hop(start(*d->manager, qrequest, method, body, once));
        const bool hopHasBody = body && !body->isEmpty();
        watch.follow(hop.get(), hopHasBody, !isIdempotent(method) && !hopHasBody);
        reply = std::move(hop);
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (sink && !watch.sinkFailed() && error == QNetworkReply::NoError && status >= 200 && status <= 299) {
        const QByteArray rest = reply->readAll();
        if (sink->write(rest) == rest.size() && sink->flush()) {
            sink->close();
        } else {
            sink->remove();
            throw fail(HttpException(HttpErrorKind::unknown, request.method, path, status, {},
                QStringLiteral("fichier impossible à écrire")));
        }
    }

    std::optional<HttpErrorKind> kind;
    QString detail;
    if (watch.expired()) {
        kind = watch.expired();
        detail = watch.expiredWhy();
    } else if (refusedRedirectStatus) {
        kind = HttpErrorKind::badResponse;
        if (tooManyRedirects)
            detail = QStringLiteral("trop de redirections");
    } else if (watch.tooLarge()) {
        kind = HttpErrorKind::badResponse;
        detail = QStringLiteral("réponse trop volumineuse");
    } else if (watch.errorBodyCut()) {
        kind = HttpErrorKind::badResponse;
    } else if (watch.certificateRejected()) {
        kind = HttpErrorKind::badCertificate;
    } else if (watch.sinkFailed()) {
        kind = HttpErrorKind::unknown;
    } else if (error == QNetworkReply::OperationCanceledError) {
        kind = HttpErrorKind::cancelled;
    } else if (isConnectionLevel(error) || error == QNetworkReply::ContentReSendError) {
        // A refused second try: the connection was lost before the answer.
        kind = HttpErrorKind::connectionError;
    } else if (status >= 100 && status <= 199) {
        // Qt's value before any final answer: the answer was lost on the way.
        kind = HttpErrorKind::connectionError;
    } else if (status != 0 && (status < 200 || status > 299)) {
        kind = HttpErrorKind::badResponse;
    } else if (error != QNetworkReply::NoError || status == 0) {
        kind = HttpErrorKind::unknown;
    }

    if (kind) {
        if (sink)
            sink->remove();
        const int answered = refusedRedirectStatus                                   ? *refusedRedirectStatus
            : *kind == HttpErrorKind::badResponse || *kind == HttpErrorKind::unknown ? status
                                                                                     : 0;
        const bool keepsBody = *kind == HttpErrorKind::badResponse && !watch.tooLarge();
        const QByteArray body = keepsBody ? watch.takeErrorBody() : QByteArray();
        throw fail(HttpException(*kind, request.method, path, answered, HttpBody(body), detail));
    }

    HttpResponse response;
    response.status = status;
    response.url = reply->url();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    if (!sink)
        response.body = watch.takeBody();
    co_return response;
}

} // namespace

QByteArray HttpResponse::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpSession::HttpSession()
    : HttpSession(HttpSessionOptions{})
{ }

HttpSession::HttpSession(HttpSessionOptions options)
    : d(std::make_shared<Impl>())
{
    d->options = std::move(options);
}

HttpSession HttpSession::withOwnConnections() const
{
    return HttpSession(d->options);
}

const QString& HttpSession::baseUrl() const
{
    return d->options.baseUrl;
}

const HttpTimeouts& HttpSession::timeouts() const
{
    return d->options.timeouts;
}

QUrl HttpSession::resolve(const HttpRequest& request) const
{
    QString text = isAbsoluteHttp(request.path) ? request.path : d->options.baseUrl + request.path;
    if (!request.query.isEmpty()) {
        text += text.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        text += buildQuery(request.query);
    }
    return QUrl(text, QUrl::TolerantMode);
}

QCoro::Task<HttpResponse> HttpSession::send(HttpRequest request) const
{
    QUrl url = resolve(request);
    return exchange(d, std::move(request), std::move(url), QString(), {});
}

QCoro::Task<HttpResponse> HttpSession::download(
    HttpRequest request, QString filePath, ProgressCallback onProgress) const
{
    QUrl url = resolve(request);
    return exchange(d, std::move(request), std::move(url), std::move(filePath), std::move(onProgress));
}

namespace {
HttpRequest makeRequest(QByteArray method, QString path, std::optional<QByteArray> body, QueryParams query)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.query = std::move(query);
    return request;
}
} // namespace

QCoro::Task<HttpResponse> HttpSession::get(QString path, QueryParams query) const
{
    return send(makeRequest("GET", std::move(path), std::nullopt, std::move(query)));
}

QCoro::Task<HttpResponse> HttpSession::post(
    QString path, std::optional<QByteArray> jsonBody, QueryParams query) const
{
    return send(makeRequest("POST", std::move(path), std::move(jsonBody), std::move(query)));
}

QCoro::Task<HttpResponse> HttpSession::put(
    QString path, std::optional<QByteArray> jsonBody, QueryParams query) const
{
    return send(makeRequest("PUT", std::move(path), std::move(jsonBody), std::move(query)));
}

QCoro::Task<HttpResponse> HttpSession::patch(
    QString path, std::optional<QByteArray> jsonBody, QueryParams query) const
{
    return send(makeRequest("PATCH", std::move(path), std::move(jsonBody), std::move(query)));
}

QCoro::Task<HttpResponse> HttpSession::deleteResource(
    QString path, std::optional<QByteArray> jsonBody, QueryParams query) const
{
    return send(makeRequest("DELETE", std::move(path), std::move(jsonBody), std::move(query)));
}

} // namespace velmora::http
