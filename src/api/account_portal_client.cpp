#include "api/account_portal_client.h"

#include "api/http/friendly_error.h"
#include "api/request_helpers.h"
#include "api/server_addresses.h"
#include "utils/json_reader.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <utility>

namespace velmora {

using http::HttpException;
using http::HttpSession;
using http::QueryParams;
using namespace std::chrono_literals;

namespace {

using Json = nlohmann::ordered_json;

http::HttpTimeouts portalTimeouts()
{
    http::HttpTimeouts limits;
    limits.connect = 10s;
    limits.receive = 20s;
    return limits;
}

HttpSession tokenSession(const std::optional<QString>& token, std::function<void()> onUnauthorized)
{
    http::HttpSessionOptions options;
    options.baseUrl = portalBaseUrl();
    if (token)
        options.defaultHeaders.append({QByteArrayLiteral("Authorization"), "Bearer " + token->toUtf8()});
    options.timeouts = portalTimeouts();
    options.errorInterceptor = [hook = std::move(onUnauthorized)](const HttpException& error) {
        if (hook && error.hasResponse() && error.statusCode() == 401)
            hook();
    };
    return HttpSession(std::move(options));
}

// The calls without a token: no header and no interceptor, so a 401 here
// never ends anybody's session.
HttpSession bareSession()
{
    http::HttpSessionOptions options;
    options.baseUrl = portalBaseUrl();
    options.timeouts = portalTimeouts();
    return HttpSession(std::move(options));
}

QString failureText(const HttpException& error, const QString& withoutErrorKey)
{
    if (!error.hasResponse() || !error.body().isJsonObject())
        return QStringLiteral("Impossible de joindre le portail.");
    const Json& answer = *error.body().json();
    const auto found = answer.find("error");
    if (found != answer.end() && found->is_string())
        return QString::fromStdString(found->get<std::string>());
    return withoutErrorKey;
}

// POST on a bare session; a failure of the HTTP client becomes the one sentence.
QCoro::Task<QByteArray> postWithoutToken(QString path, QByteArray body, QString withoutErrorKey)
{
    const HttpSession session = bareSession();
    try {
        const http::HttpResponse response = co_await session.post(std::move(path), std::move(body));
        co_return response.body;
    } catch (const HttpException& error) {
        throw MessageError(failureText(error, withoutErrorKey));
    }
}

// The answer's `message` when it is a text, else the fixed sentence.
QString messageOr(const QByteArray& answer, const QString& fallback)
{
    try {
        const JsonValue root = JsonDocument::parse(answer).root();
        if (root.kind() != JsonValue::Kind::Object)
            return fallback;
        const std::optional<JsonValue> message = root.toObject().find("message");
        if (message && message->kind() == JsonValue::Kind::Text)
            return message->toText();
    } catch (const JsonError&) { }
    return fallback;
}

JsonObject answerObject(const http::HttpResponse& response)
{
    return JsonDocument::parse(response.body).object();
}

template <typename Record>
QCoro::Task<QList<Record>> getList(HttpSession session, QString path, QueryParams query, const char* key,
    Record (*fromJson)(const JsonObject&))
{
    const http::HttpResponse response = co_await session.get(std::move(path), std::move(query));
    co_return answerObject(response).list(key, fromJson);
}

QCoro::Task<AccountInfo> getAccountOn(HttpSession session)
{
    const http::HttpResponse response = co_await session.get(QStringLiteral("/api/mobile/account"));
    co_return AccountInfo::fromJson(answerObject(response));
}

QCoro::Task<QByteArray> downloadPdfOn(HttpSession session, QString invoiceId)
{
    const QString path =
        QStringLiteral("/api/mobile/invoices/") + http::pathSegment(invoiceId) + QStringLiteral("/pdf");
    const http::HttpResponse response = co_await session.get(path);
    if (response.body.isEmpty())
        throw HttpException(
            http::HttpErrorKind::unknown, "GET", path, response.status, {}, QStringLiteral("réponse vide"));
    co_return response.body;
}

QCoro::Task<void> requestContentOn(HttpSession session, ContentSearchResult result)
{
    Json body = Json::object();
    body["title"] = api::jsonText(result.title);
    body["type"] = api::jsonText(result.type);
    body["tmdbId"] = result.tmdbId;
    api::setOptional(body, "year", result.year);
    api::setOptional(body, "posterUrl", result.posterUrl);
    co_await session.post(QStringLiteral("/api/mobile/requests/create"), api::jsonBody(body));
}

QCoro::Task<void> changeUserRoleOn(HttpSession session, QString userId, QString role)
{
    const QString path =
        QStringLiteral("/api/admin/users/") + http::pathSegment(userId) + QStringLiteral("/role");
    const QByteArray body = api::jsonBody(Json{{"role", api::jsonText(role)}});
    try {
        co_await session.patch(path, body);
    } catch (const HttpException& error) {
        throw MessageError(portalErrorText(error));
    }
}

QCoro::Task<void> resetUserPasswordOn(HttpSession session, QString userId)
{
    const QString path =
        QStringLiteral("/api/admin/users/") + http::pathSegment(userId) + QStringLiteral("/reset-password");
    co_await session.post(path);
}

QCoro::Task<qint64> sendEmailOn(
    HttpSession session, QString audience, std::optional<QString> email, QString message, QString subject)
{
    Json body = Json::object();
    body["audience"] = api::jsonText(audience);
    api::setOptional(body, "email", email);
    body["subject"] = api::jsonText(subject);
    body["message"] = api::jsonText(message);
    http::HttpResponse response;
    try {
        response = co_await session.post(QStringLiteral("/api/admin/broadcast"), api::jsonBody(body));
    } catch (const HttpException& error) {
        throw MessageError(portalErrorText(error));
    }
    co_return answerObject(response).intOrZero("recipientCount");
}

QCoro::Task<void> updateRequestStatusOn(HttpSession session, QString requestId, QString status)
{
    const QString path =
        QStringLiteral("/api/admin/requests/") + http::pathSegment(requestId) + QStringLiteral("/status");
    const QByteArray body = api::jsonBody(Json{{"status", api::jsonText(status)}});
    co_await session.post(path, body);
}

} // namespace

QString portalErrorText(const HttpException& error)
{
    return failureText(error, QStringLiteral("Une erreur est survenue"));
}

AccountPortalClient::AccountPortalClient(std::optional<QString> token, std::function<void()> onUnauthorized)
    : session_(tokenSession(token, std::move(onUnauthorized)))
{ }

// ---- without a token ----

QCoro::Task<QString> AccountPortalClient::login(QString email, QString password)
{
    const QByteArray body =
        api::jsonBody(Json{{"email", api::jsonText(email)}, {"password", api::jsonText(password)}});
    const QByteArray answer = co_await postWithoutToken(
        QStringLiteral("/api/mobile/login"), body, QStringLiteral("Connexion impossible"));
    co_return JsonDocument::parse(answer).object().requiredString("token");
}

QCoro::Task<QString> AccountPortalClient::requestLoginCode(QString email)
{
    const QByteArray body = api::jsonBody(Json{{"email", api::jsonText(email.trimmed())}});
    const QByteArray answer = co_await postWithoutToken(
        QStringLiteral("/api/mobile/code/request"), body, QStringLiteral("Impossible d’envoyer le code"));
    co_return messageOr(answer,
        QStringLiteral("Si cette adresse correspond à un compte, un code de connexion a été envoyé."));
}

QCoro::Task<LoginCodeTokens> AccountPortalClient::claimLoginCode(QString email, QString code)
{
    const QByteArray body = api::jsonBody(
        Json{{"email", api::jsonText(email.trimmed())}, {"code", api::jsonText(code.trimmed().toUpper())}});
    const QByteArray answer = co_await postWithoutToken(
        QStringLiteral("/api/mobile/code/claim"), body, QStringLiteral("Code invalide ou expiré"));
    const JsonObject object = JsonDocument::parse(answer).object();
    LoginCodeTokens tokens;
    tokens.portalToken = object.requiredString("portalToken");
    tokens.catalogToken = object.optionalString("catalogToken");
    co_return tokens;
}

QCoro::Task<void> AccountPortalClient::registerAccount(QString email, QString password)
{
    const QByteArray body =
        api::jsonBody(Json{{"email", api::jsonText(email)}, {"password", api::jsonText(password)}});
    co_await postWithoutToken(
        QStringLiteral("/api/auth/register"), body, QStringLiteral("Inscription impossible"));
}

QCoro::Task<QString> AccountPortalClient::resendVerification(QString email)
{
    const QByteArray body = api::jsonBody(Json{{"email", api::jsonText(email.trimmed())}});
    const QByteArray answer = co_await postWithoutToken(QStringLiteral("/api/auth/resend-verification"), body,
        QStringLiteral("Impossible de renvoyer l’email"));
    co_return messageOr(
        answer, QStringLiteral("Si cette adresse correspond à un compte, un nouvel email a été envoyé."));
}

// ---- with the portal token ----
// Each method hands a copy of the session to a free coroutine, so a call in
// flight never touches a client that its owner has dropped meanwhile.

QCoro::Task<AccountInfo> AccountPortalClient::getAccount() const
{
    return getAccountOn(session_);
}

QCoro::Task<QList<InvoiceInfo>> AccountPortalClient::getInvoices() const
{
    return getList(session_, QStringLiteral("/api/mobile/invoices"), {}, "invoices", &InvoiceInfo::fromJson);
}

QCoro::Task<QByteArray> AccountPortalClient::downloadInvoicePdf(QString invoiceId) const
{
    return downloadPdfOn(session_, std::move(invoiceId));
}

QCoro::Task<QList<ContentSearchResult>> AccountPortalClient::searchContent(QString text) const
{
    return getList(session_, QStringLiteral("/api/mobile/requests/search"),
        QueryParams{{QStringLiteral("q"), std::move(text)}}, "results", &ContentSearchResult::fromJson);
}

QCoro::Task<void> AccountPortalClient::requestContent(ContentSearchResult result) const
{
    return requestContentOn(session_, std::move(result));
}

QCoro::Task<QList<ContentRequestItem>> AccountPortalClient::getMyContentRequests() const
{
    return getList(
        session_, QStringLiteral("/api/mobile/requests/mine"), {}, "requests", &ContentRequestItem::fromJson);
}

QCoro::Task<QList<AdminUserInfo>> AccountPortalClient::getUsers(std::optional<QString> search) const
{
    QueryParams query;
    if (search && !search->isEmpty())
        query.append({QStringLiteral("q"), *search});
    return getList(
        session_, QStringLiteral("/api/admin/users"), std::move(query), "users", &AdminUserInfo::fromJson);
}

QCoro::Task<void> AccountPortalClient::changeUserRole(QString userId, QString role) const
{
    return changeUserRoleOn(session_, std::move(userId), std::move(role));
}

QCoro::Task<void> AccountPortalClient::resetUserPassword(QString userId) const
{
    return resetUserPasswordOn(session_, std::move(userId));
}

QCoro::Task<qint64> AccountPortalClient::sendEmail(
    QString audience, std::optional<QString> email, QString message, QString subject) const
{
    return sendEmailOn(
        session_, std::move(audience), std::move(email), std::move(message), std::move(subject));
}

QCoro::Task<QList<InvoiceInfo>> AccountPortalClient::searchInvoicesByEmail(QString email) const
{
    return getList(session_, QStringLiteral("/api/admin/invoices/search"),
        QueryParams{{QStringLiteral("email"), std::move(email)}}, "invoices", &InvoiceInfo::fromJson);
}

QCoro::Task<QList<ContentRequestItem>> AccountPortalClient::getAllContentRequests(
    std::optional<QStringList> statuses) const
{
    QueryParams query;
    if (statuses && !statuses->isEmpty())
        query.append({QStringLiteral("status"), statuses->join(QLatin1Char(','))});
    return getList(session_, QStringLiteral("/api/admin/requests"), std::move(query), "requests",
        &ContentRequestItem::fromJson);
}

QCoro::Task<void> AccountPortalClient::updateContentRequestStatus(QString requestId, QString status) const
{
    return updateRequestStatusOn(session_, std::move(requestId), std::move(status));
}

} // namespace velmora
