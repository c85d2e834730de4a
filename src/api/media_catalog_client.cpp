/*
 * Connects a catalogue client to its server: it builds the session options from the settings,
 * sends requests through that session and makes addresses that carry the credentials in their
 * query. The base address, token and profile are fixed at construction and feed both the session's
 * headers and absoluteUrl, so the two agree. Login needs no client, as it runs on a temporary
 * session and returns the token that a client can then be created with.
 */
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

// The ordinary time-outs and trust, with or without a token and a hook.
http::HttpSessionOptions sessionOptions(const CatalogClientSettings& settings,
    const std::optional<QString>& token = std::nullopt, std::function<void()> onUnauthorized = {})
{
    http::HttpSessionOptions options =
        api::clientSessionOptions(baseFrom(settings), token, std::move(onUnauthorized));
    // Set after clientSessionOptions, so the caller's settings win; the send limit stays as that
    // function left it.
    options.timeouts.connect = settings.connectTimeout;
    options.timeouts.receive = settings.receiveTimeout;
    options.extraCaCertificates = settings.extraCaCertificates;
    return options;
}

http::HttpSessionOptions clientOptions(const std::optional<QString>& token,
    const std::optional<QString>& profileId, MediaCatalogClient::UnauthorizedHook onUnauthorized,
    const CatalogClientSettings& settings)
{
    http::HttpSessionOptions options = sessionOptions(settings, token, std::move(onUnauthorized));
    // An absent profile sends no header, while a present but empty one still adds it.
    if (profileId)
        options.defaultHeaders.append({"X-Velmora-Profile-Id", profileId->toUtf8()});
    return options;
}

} // namespace

std::shared_ptr<MediaCatalogClient> MediaCatalogClient::create(std::optional<QString> token,
    UnauthorizedHook onUnauthorized, std::optional<QString> profileId, CatalogClientSettings settings)
{
    return std::make_shared<MediaCatalogClient>(
        Passkey(), std::move(token), std::move(onUnauthorized), std::move(profileId), std::move(settings));
}

// The session options read the members token_ and profileId_, since the parameters have already
// been moved from. Members are initialised in the order the class declares them, so both must be
// declared before session_. Without an account in the settings the client starts with facts of its
// own.
MediaCatalogClient::MediaCatalogClient(Passkey, std::optional<QString> token, UnauthorizedHook onUnauthorized,
    std::optional<QString> profileId, CatalogClientSettings settings)
    : baseUrl_(baseFrom(settings))
    , token_(std::move(token))
    , profileId_(std::move(profileId))
    , session_(clientOptions(token_, profileId_, std::move(onUnauthorized), settings))
    , account_(settings.account ? settings.account : std::make_shared<CatalogAccountFacts>())
{ }

// Copies the identity of the other client but takes a separate session. account_ is a shared
// pointer, so both clients see the same facts.
MediaCatalogClient::MediaCatalogClient(Passkey, const MediaCatalogClient& from, http::HttpSession session)
    : baseUrl_(from.baseUrl_)
    , token_(from.token_)
    , profileId_(from.profileId_)
    , session_(std::move(session))
    , account_(from.account_)
{ }

std::shared_ptr<MediaCatalogClient> MediaCatalogClient::withOwnConnections() const
{
    return std::make_shared<MediaCatalogClient>(Passkey(), *this, session_.withOwnConnections());
}

// Puts the token and profile into the query, for addresses used where the session's headers are
// not sent. With token "T" and no profile, "/v?a=1&b&a=2&token=old" ends in "?a=2&b&token=T": the
// second "a" replaces the first in its place, and the client's token replaces the one given.
// Throws std::invalid_argument when the address or the base has no http(s) origin.
QString MediaCatalogClient::absoluteUrl(const QString& address) const
{
    const QString joined = address.startsWith(QLatin1String("http")) ? address : baseUrl_ + address;
    QUrl url = originOf(joined);
    if (!http::sameOrigin(url, originOf(baseUrl_)))
        return joined; // other servers never receive the token

    // Name to value in order of first occurrence; a repeated name keeps its last
    // value. Kept as bytes, so that escapes that are no UTF-8 pass through as sent.
    QList<std::pair<QByteArray, QByteArray>> params;
    const auto set = [&params](const QByteArray& name, const QByteArray& value) {
        for (auto& [key, existing] : params) {
            if (key == name) {
                existing = value;
                return;
            }
        }
        params.append({name, value});
    };
    // Split while still encoded, so that a "%26" inside a value is not taken for a separator. The
    // parts are views into this string, which must outlive the loop.
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QStringView part : QStringView(query).split(QLatin1Char('&'))) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QByteArray name = http::decodeQueryBytes(equals < 0 ? part : part.left(equals));
        // Also drops the single empty part that an address without a query yields.
        if (name.isEmpty())
            continue;
        set(name, equals < 0 ? QByteArray() : http::decodeQueryBytes(part.mid(equals + 1)));
    }
    if (token_)
        set(QByteArrayLiteral("token"), token_->toUtf8());
    if (profileId_)
        set(QByteArrayLiteral("profileId"), profileId_->toUtf8());

    QString encoded = QStringLiteral(""); // empty, not null: an empty map still leaves the "?"
    for (const auto& [name, value] : params) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += http::encodeQueryBytes(name);
        // An empty value is written without "=", so "b=" and "b" both come out as "b".
        if (!value.isEmpty())
            encoded += QLatin1Char('=') + http::encodeQueryBytes(value);
    }
    // The text is already escaped; DecodedMode would escape each "%" again as "%25".
    url.setQuery(encoded, QUrl::TolerantMode);
    return url.toString(QUrl::FullyEncoded);
}

// The parameters are taken by value because the coroutine may still need them after it suspends,
// when the caller's own strings could be gone.
QCoro::Task<QString> MediaCatalogClient::login(
    QString email, QString password, CatalogClientSettings settings)
{
    // A bare session: no headers and no 401 hook, but the ordinary time-outs.
    const http::HttpSession session(sessionOptions(settings));
    nlohmann::ordered_json body;
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    auto answer =
        api::fetchJson(session, api::request("POST", QStringLiteral("/api/auth/login"), api::jsonBody(body)));
    std::optional<JsonDocument> document;
    // Only the wait for the answer is covered: an HttpException becomes a message fit for display,
    // while other exceptions, and a failure to read the token below, pass through unchanged.
    try {
        document = co_await std::move(answer);
    } catch (const http::HttpException& error) {
        throw MessageError(api::failureText(error, QStringLiteral("Impossible de joindre le serveur."),
            QStringLiteral("Connexion impossible")));
    }
    co_return api::requiredToken(document->object(), "token");
}

// Throws std::invalid_argument for "", "." and "..", so an id taken from elsewhere fails before
// any request is built; "a/b" becomes "a%2Fb".
QString MediaCatalogClient::segment(const QString& id)
{
    return http::pathSegment(id);
}

// Hands back the task of api::send without awaiting it, so failures reach the caller unworded,
// unlike those of login.
QCoro::Task<http::HttpResponse> MediaCatalogClient::send(http::HttpRequest request) const
{
    return api::send(session_, std::move(request));
}

QCoro::Task<JsonDocument> MediaCatalogClient::fetchJson(http::HttpRequest request) const
{
    return api::fetchJson(session_, std::move(request));
}

} // namespace velmora
