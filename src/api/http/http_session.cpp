#include "api/http/http_session.h"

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

namespace velmora::http {

struct HttpSession::Impl {
    HttpSessionOptions options;
    // Deleted later: the last request of a dropped session may end inside one of its signals.
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> manager{
        new QNetworkAccessManager, [](QNetworkAccessManager* m) { m->deleteLater(); }};
};

namespace {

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

// Watches one reply: runs the connect / send / receive timers, checks every
// redirect and, for downloads, streams the body into a file.
class Exchange : public QObject {
public:
    enum class Phase { connecting, sending, receiving };

    Exchange(QNetworkReply* reply, HttpTimeouts limits, bool hasBody, RedirectCheck allowRedirect,
        QFile* sink, ProgressCallback onProgress)
        : reply_(reply)
        , currentUrl_(reply->url())
        , limits_(limits)
        , hasBody_(hasBody)
        , allowRedirect_(std::move(allowRedirect))
        , sink_(sink)
        , onProgress_(std::move(onProgress))
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &Exchange::expire);
        connect(reply, &QNetworkReply::encrypted, this, &Exchange::connected);
        connect(reply, &QNetworkReply::requestSent, this, &Exchange::connected);
        connect(reply, &QNetworkReply::uploadProgress, this, &Exchange::uploaded);
        connect(reply, &QNetworkReply::metaDataChanged, this, &Exchange::dataArrived);
        connect(reply, &QNetworkReply::readyRead, this, &Exchange::readyRead);
        connect(reply, &QNetworkReply::downloadProgress, this, &Exchange::downloaded);
        connect(reply, &QNetworkReply::redirected, this, &Exchange::redirected);
        connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
            if (!errors.isEmpty())
                certificateRejected_ = true;
        });
        connect(reply, &QNetworkReply::finished, this, [this] { timer_.stop(); });
        enter(Phase::connecting);
    }

    std::optional<HttpErrorKind> expired() const { return expired_; }
    bool certificateRejected() const { return certificateRejected_; }
    std::optional<int> refusedRedirectStatus() const { return refusedRedirectStatus_; }
    bool sinkFailed() const { return sinkFailed_; }

private:
    void enter(Phase phase)
    {
        phase_ = phase;
        const Milliseconds limit = phase == Phase::connecting ? limits_.connect
            : phase == Phase::sending                         ? limits_.send
                                                              : limits_.receive;
        if (limit.count() > 0)
            timer_.start(limit);
        else
            timer_.stop();
    }

    void connected()
    {
        if (phase_ == Phase::connecting)
            enter(hasBody_ && !uploadDone_ ? Phase::sending : Phase::receiving);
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

    // Any part of the answer ends the earlier phases and restarts the receive wait.
    void dataArrived() { enter(Phase::receiving); }

    void downloaded(qint64 received, qint64 total)
    {
        if (received > 0)
            dataArrived();
        if (onProgress_ && received > 0)
            onProgress_(received, total);
    }

    void readyRead()
    {
        dataArrived();
        if (!sink_ || sinkFailed_)
            return;
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299)
            return; // an error answer stays in the reply for the exception's body
        const QByteArray chunk = reply_->readAll();
        if (sink_->write(chunk) != chunk.size()) {
            sinkFailed_ = true;
            reply_->abort();
        }
    }

    void redirected(const QUrl& target)
    {
        // The reply may already name the target here: judge from where we were.
        const QUrl from = currentUrl_;
        const QUrl to = from.resolved(target);
        const bool allowed = allowRedirect_ ? allowRedirect_(from, to) : sameOrigin(from, to);
        if (allowed) {
            currentUrl_ = to;
            enter(Phase::connecting);
            emit reply_->redirectAllowed();
            return;
        }
        // The redirect itself becomes the answer: a status outside 200..299.
        refusedRedirectStatus_ = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply_->abort();
    }

    void expire()
    {
        expired_ = phase_ == Phase::connecting ? HttpErrorKind::connectionTimeout
            : phase_ == Phase::sending         ? HttpErrorKind::sendTimeout
                                               : HttpErrorKind::receiveTimeout;
        reply_->abort();
    }

    QNetworkReply* reply_;
    QUrl currentUrl_;
    HttpTimeouts limits_;
    bool hasBody_;
    RedirectCheck allowRedirect_;
    QFile* sink_;
    ProgressCallback onProgress_;
    QTimer timer_;
    Phase phase_ = Phase::connecting;
    bool uploadDone_ = false;
    bool certificateRejected_ = false;
    bool sinkFailed_ = false;
    std::optional<HttpErrorKind> expired_;
    std::optional<int> refusedRedirectStatus_;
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

QNetworkReply* start(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& method,
    const std::optional<QByteArray>& body)
{
    if (method == "GET" && !body)
        return manager.get(request);
    if (method == "HEAD" && !body)
        return manager.head(request);
    if ((method == "POST" || method == "PUT") && (!body || body->isEmpty())) {
        // Qt never reports an empty upload as sent, which would keep the connect
        // limit running until the answer: send it as a request without body.
        QNetworkRequest bodiless(request);
        bodiless.setRawHeader(QByteArrayLiteral("Content-Length"), QByteArrayLiteral("0"));
        return manager.sendCustomRequest(bodiless, method);
    }
    if (method == "POST")
        return manager.post(request, *body);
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
                qDebug() << "[http] intercepteur en échec:" << e.what();
            }
        }
        return error;
    };

    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw fail(HttpException(
            HttpErrorKind::unknown, request.method, path, 0, {}, QStringLiteral("adresse invalide")));

    QNetworkRequest qrequest(url);
    qrequest.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    qrequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    qrequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    qrequest.setTransferTimeout(0);
    // HTTP/1.1 only: its per-request signals are what the time-out phases follow.
    qrequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    HeaderList headers = d->options.defaultHeaders;
    headers += request.headers;
    if (request.body && !request.contentType.isEmpty())
        headers.append({QByteArrayLiteral("Content-Type"), request.contentType});
    for (const auto& [name, value] : headers) {
        if (hasLineBreak(name) || hasLineBreak(value))
            throw fail(HttpException(HttpErrorKind::unknown, request.method, path, 0, {},
                QStringLiteral("en-tête refusé (saut de ligne)")));
        qrequest.setRawHeader(name, value);
    }
    if (!d->options.extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(d->options.extraCaCertificates);
        qrequest.setSslConfiguration(tls);
    }

    std::unique_ptr<QFile> sink;
    if (!filePath.isEmpty()) {
        sink = std::make_unique<QFile>(filePath);
        if (!sink->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw fail(HttpException(HttpErrorKind::unknown, request.method, path, 0, {},
                QStringLiteral("fichier impossible à écrire")));
    }

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        start(*d->manager, qrequest, request.method, request.body));
    const bool hasBody = request.body && !request.body->isEmpty();
    Exchange watch(reply.get(), effectiveTimeouts(d->options.timeouts, request), hasBody,
        request.allowRedirect, sink.get(), std::move(onProgress));

    co_await reply.get();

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
    if (watch.expired())
        kind = watch.expired();
    else if (watch.refusedRedirectStatus())
        kind = HttpErrorKind::badResponse;
    else if (watch.certificateRejected())
        kind = HttpErrorKind::badCertificate;
    else if (watch.sinkFailed())
        kind = HttpErrorKind::unknown;
    else if (error == QNetworkReply::OperationCanceledError)
        kind = HttpErrorKind::cancelled;
    else if (isConnectionLevel(error))
        kind = HttpErrorKind::connectionError;
    else if (status != 0 && (status < 200 || status > 299))
        kind = HttpErrorKind::badResponse;
    else if (error != QNetworkReply::NoError || status == 0)
        kind = HttpErrorKind::unknown;

    if (kind) {
        if (sink)
            sink->remove();
        const int answered = watch.refusedRedirectStatus() ? *watch.refusedRedirectStatus()
            : *kind == HttpErrorKind::badResponse || *kind == HttpErrorKind::unknown ? status
                                                                                     : 0;
        const QByteArray body =
            *kind == HttpErrorKind::badResponse && reply->isOpen() ? reply->readAll() : QByteArray();
        throw fail(HttpException(*kind, request.method, path, answered, HttpBody(body)));
    }

    HttpResponse response;
    response.status = status;
    response.url = reply->url();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    if (!sink)
        response.body = reply->readAll();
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

QList<QSslCertificate> HttpSessionOptions::developmentCaCertificates()
{
    static const QList<QSslCertificate> certificates = [] {
        const QString file = qEnvironmentVariable("VELMORA_DEV_CA_FILE");
        if (file.isEmpty())
            return QList<QSslCertificate>();
        const auto loaded = QSslCertificate::fromPath(file, QSsl::Pem);
        if (loaded.isEmpty())
            qDebug() << "[http] VELMORA_DEV_CA_FILE: aucun certificat lu";
        return loaded;
    }();
    return certificates;
}

HttpSession::HttpSession()
    : HttpSession(HttpSessionOptions{})
{ }

HttpSession::HttpSession(HttpSessionOptions options)
    : d(std::make_shared<Impl>())
{
    d->options = std::move(options);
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
