#include "api/media_catalog_client.h"

#include "api/http/friendly_error.h"
#include "api/request_helpers.h"
#include "api/server_addresses.h"
#include "utils/json_reader.h"

#include <QRegularExpression>
#include <QUrl>

#include <stdexcept>

namespace velmora {
namespace {

QString withoutTrailingSlashes(QString address)
{
    static const QRegularExpression trailing(QStringLiteral("/+$"));
    return address.remove(trailing);
}

QString baseFrom(const CatalogClientSettings& settings)
{
    return withoutTrailingSlashes(settings.baseUrl.isEmpty() ? catalogBaseUrl() : settings.baseUrl);
}

// Scheme and host of an http(s) address, or a failure: without them there is no origin.
QUrl originOf(const QString& text)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        throw std::invalid_argument("adresse sans origine http(s)");
    return url;
}

http::HttpSessionOptions sessionOptions(const CatalogClientSettings& settings)
{
    http::HttpSessionOptions options;
    options.baseUrl = baseFrom(settings);
    options.timeouts.connect = settings.connectTimeout;
    options.timeouts.receive = settings.receiveTimeout;
    options.extraCaCertificates = settings.extraCaCertificates;
    return options;
}

http::HttpSessionOptions clientOptions(const std::optional<QString>& token,
    const std::optional<QString>& profileId, MediaCatalogClient::UnauthorizedHook onUnauthorized,
    const CatalogClientSettings& settings)
{
    http::HttpSessionOptions options = sessionOptions(settings);
    if (token)
        options.defaultHeaders.append({"Authorization", "Bearer " + token->toUtf8()});
    if (profileId)
        options.defaultHeaders.append({"X-Velmora-Profile-Id", profileId->toUtf8()});
    // The hook is called for the server's 401 only: never for 403, time-outs
    // or connection failures. The caller still receives the error.
    options.errorInterceptor = [hook = std::move(onUnauthorized)](const http::HttpException& error) {
        if (hook && error.kind() == http::HttpErrorKind::badResponse && error.statusCode() == 401)
            hook();
    };
    return options;
}

QString loginFailureText(const http::HttpException& error)
{
    if (!error.hasResponse() || !error.body().isJsonObject())
        return QStringLiteral("Impossible de joindre le serveur.");
    const nlohmann::ordered_json& object = *error.body().json();
    const auto it = object.find("error");
    if (it == object.end() || it->is_null())
        return QStringLiteral("Connexion impossible");
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

QCoro::Task<JsonDocument> fetchJsonOn(http::HttpSession session, http::HttpRequest request)
{
    const http::HttpResponse response = co_await session.send(std::move(request));
    co_return JsonDocument::parse(response.body);
}

} // namespace

std::shared_ptr<MediaCatalogClient> MediaCatalogClient::create(std::optional<QString> token,
    UnauthorizedHook onUnauthorized, std::optional<QString> profileId, CatalogClientSettings settings)
{
    return std::make_shared<MediaCatalogClient>(
        Passkey(), std::move(token), std::move(onUnauthorized), std::move(profileId), std::move(settings));
}

MediaCatalogClient::MediaCatalogClient(Passkey, std::optional<QString> token, UnauthorizedHook onUnauthorized,
    std::optional<QString> profileId, CatalogClientSettings settings)
    : baseUrl_(baseFrom(settings))
    , token_(std::move(token))
    , profileId_(std::move(profileId))
    , session_(clientOptions(token_, profileId_, std::move(onUnauthorized), settings))
{ }

QString MediaCatalogClient::absoluteUrl(const QString& address) const
{
    const QString joined = address.startsWith(QLatin1String("http")) ? address : baseUrl_ + address;
    QUrl url = originOf(joined);
    if (!http::sameOrigin(url, originOf(baseUrl_)))
        return joined; // other servers never receive the token

    // Name to value in order of first occurrence; a repeated name keeps its last value.
    http::QueryParams params;
    const auto set = [&params](const QString& name, const QString& value) {
        for (auto& [key, existing] : params) {
            if (key == name) {
                existing = value;
                return;
            }
        }
        params.append({name, value});
    };
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QStringView part : QStringView(query).split(QLatin1Char('&'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString name = http::decodeQueryComponent(equals < 0 ? part : part.left(equals));
        if (name.isEmpty())
            continue;
        set(name, equals < 0 ? QString() : http::decodeQueryComponent(part.mid(equals + 1)));
    }
    if (token_)
        set(QStringLiteral("token"), *token_);
    if (profileId_)
        set(QStringLiteral("profileId"), *profileId_);

    QString encoded = QStringLiteral(""); // empty, not null: an empty map still leaves the "?"
    for (const auto& [name, value] : params) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += http::encodeQueryComponent(name);
        if (!value.isEmpty())
            encoded += QLatin1Char('=') + http::encodeQueryComponent(value);
    }
    url.setQuery(encoded, QUrl::TolerantMode);
    return url.toString(QUrl::FullyEncoded);
}

QCoro::Task<QString> MediaCatalogClient::login(
    QString email, QString password, CatalogClientSettings settings)
{
    // A bare session: no headers and no 401 hook, but the ordinary time-outs.
    const http::HttpSession session(sessionOptions(settings));
    nlohmann::ordered_json body;
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    http::HttpResponse response;
    try {
        response =
            co_await session.send(request("POST", QStringLiteral("/api/auth/login"), api::jsonBody(body)));
    } catch (const http::HttpException& error) {
        throw MessageError(loginFailureText(error));
    }
    co_return JsonDocument::parse(response.body).object().requiredString("token");
}

QString MediaCatalogClient::segment(const QString& id)
{
    return http::pathSegment(id);
}

http::HttpRequest MediaCatalogClient::request(QByteArray method, QString path, http::QueryParams query)
{
    http::HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.query = std::move(query);
    return request;
}

http::HttpRequest MediaCatalogClient::request(
    QByteArray method, QString path, QByteArray jsonBody, http::QueryParams query)
{
    http::HttpRequest out = request(std::move(method), std::move(path), std::move(query));
    out.body = std::move(jsonBody);
    return out;
}

QCoro::Task<http::HttpResponse> MediaCatalogClient::send(http::HttpRequest request) const
{
    return session_.send(std::move(request));
}

QCoro::Task<JsonDocument> MediaCatalogClient::fetchJson(http::HttpRequest request) const
{
    return fetchJsonOn(session_, std::move(request));
}

} // namespace velmora
