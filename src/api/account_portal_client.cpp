/*
 * Talks to the account portal over HTTP: sign-in, account, invoices, content requests and
 * administration. Calls that need no token go through postWithoutToken, which opens a new session
 * for each request; the others use session_, built once in the constructor. A method builds its
 * request, starts it, then reads what it needs from the answer once that has arrived. Failures
 * take two routes: some calls turn an HttpException into a MessageError holding a sentence for the
 * user, while the others let it reach the caller unchanged.
 */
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

// The calls without a token get no header and no hook, so a 401 there
// never ends anybody's session.
HttpSession portalSession(
    const std::optional<QString>& token, std::function<void()> onUnauthorized, QString baseUrl = {})
{
    // An empty address selects the portal's default one, which is what the calls without a token
    // rely on, since they pass none.
    http::HttpSessionOptions options = api::clientSessionOptions(
        baseUrl.isEmpty() ? portalBaseUrl() : std::move(baseUrl), token, std::move(onUnauthorized));
    // Set after clientSessionOptions so that these limits replace its own: 10 seconds to connect,
    // 20 to receive. They hold for sessions with and without a token.
    options.timeouts.connect = 10s;
    options.timeouts.receive = 20s;
    return HttpSession(std::move(options));
}

// The sentence for an unreachable portal is the same whatever the call; only the second text
// varies with what the user was trying to do.
QString portalFailureText(const HttpException& error, const QString& withoutErrorText)
{
    return api::failureText(error, QStringLiteral("Impossible de joindre le portail."), withoutErrorText);
}

// POST on a bare session; a failure of the HTTP client becomes the one sentence.
QCoro::Task<QByteArray> postWithoutToken(QString path, QByteArray body, QString withoutErrorText)
{
    // The parameters are taken by value because the coroutine goes on after the caller's
    // temporaries are gone; withoutErrorText is still needed in the handler below.
    auto answer =
        api::send(portalSession(std::nullopt, {}), api::request("POST", std::move(path), std::move(body)));
    try {
        const http::HttpResponse response = co_await std::move(answer);
        co_return response.body;
    } catch (const HttpException& error) {
        // Only HttpException is rewritten; any other exception passes through as it is.
        throw MessageError(portalFailureText(error, withoutErrorText));
    }
}

// The answer's `message` when it is a text, else the fixed sentence.
QString messageOr(const QByteArray& answer, const QString& fallback)
{
    // The request has already succeeded here, so an unreadable body must not turn it into a
    // failure: a JsonError gives the fixed sentence. So do an answer that is not an object and one
    // like {"message": 5}.
    try {
        const JsonValue root = JsonDocument::parse(answer).root();
        if (root.kind() != JsonValue::Kind::Object)
            return fallback;
        const std::optional<JsonValue> message = root.toObject().find("message");
        if (message && message->kind() == JsonValue::Kind::Text)
            return http::serverSentence(message->toText());
    } catch (const JsonError&) { }
    return fallback;
}

// A call whose failure is shown as the portal's sentence (see portalErrorText).
QCoro::Task<http::HttpResponse> sendWithMessage(HttpSession session, http::HttpRequest request)
{
    // The session is a copy held by this coroutine, so the request does not depend on the client
    // that started it.
    auto answer = api::send(std::move(session), std::move(request));
    try {
        co_return co_await std::move(answer);
    } catch (const HttpException& error) {
        throw MessageError(portalErrorText(error));
    }
}

QString idPath(const char* prefix, const QString& id, const char* suffix)
{
    // The id is the only variable part and goes through pathSegment, so it stays one segment of
    // the path. For example, invoice 42 gives /api/mobile/invoices/42/pdf.
    return QString::fromLatin1(prefix) + http::pathSegment(id) + QString::fromLatin1(suffix);
}

} // namespace

QString portalErrorText(const HttpException& error)
{
    return portalFailureText(error, QStringLiteral("Une erreur est survenue"));
}

// Both the token and onUnauthorized go into session_ alone. The calls without a token build their
// own sessions, so a refused password does not trigger the hook.
AccountPortalClient::AccountPortalClient(
    std::optional<QString> token, std::function<void()> onUnauthorized, QString baseUrl)
    : session_(portalSession(token, std::move(onUnauthorized), std::move(baseUrl)))
{ }

// ---- without a token ----

QCoro::Task<QString> AccountPortalClient::login(QString email, QString password)
{
    // The password is sent exactly as typed, since spaces can be part of it.
    const QByteArray body =
        api::jsonBody(Json{{"email", api::jsonText(email)}, {"password", api::jsonText(password)}});
    const QByteArray answer = co_await postWithoutToken(
        QStringLiteral("/api/mobile/login"), body, QStringLiteral("Connexion impossible"));
    // Runs after postWithoutToken has returned, so an error raised while reading the token is not
    // rewritten as a MessageError.
    co_return api::requiredToken(JsonDocument::parse(answer).object(), "token");
}

QCoro::Task<QString> AccountPortalClient::requestLoginCode(QString email)
{
    const QByteArray body = api::jsonBody(Json{{"email", api::jsonText(email.trimmed())}});
    const QByteArray answer = co_await postWithoutToken(
        QStringLiteral("/api/mobile/code/request"), body, QStringLiteral("Impossible d’envoyer le code"));
    // The fallback is worded as a condition, so it does not tell whether the address has an
    // account.
    co_return messageOr(answer,
        QStringLiteral("Si cette adresse correspond à un compte, un code de connexion a été envoyé."));
}

QCoro::Task<LoginCodeTokens> AccountPortalClient::claimLoginCode(QString email, QString code)
{
    // The code is normalised before it is sent, so stray spaces and lower case from typing or
    // pasting do not matter: " ab3x " becomes "AB3X".
    const QByteArray body = api::jsonBody(
        Json{{"email", api::jsonText(email.trimmed())}, {"code", api::jsonText(code.trimmed().toUpper())}});
    const QByteArray answer = co_await postWithoutToken(
        QStringLiteral("/api/mobile/code/claim"), body, QStringLiteral("Code invalide ou expiré"));
    const JsonObject object = JsonDocument::parse(answer).object();
    LoginCodeTokens tokens;
    tokens.portalToken = api::requiredToken(object, "portalToken");
    // Unlike the portal token, this one may be missing from the answer, and the sign-in still
    // succeeds; callers must be ready for that.
    tokens.catalogToken = api::optionalToken(object, "catalogToken");
    co_return tokens;
}

QCoro::Task<void> AccountPortalClient::registerAccount(QString email, QString password)
{
    const QByteArray body =
        api::jsonBody(Json{{"email", api::jsonText(email)}, {"password", api::jsonText(password)}});
    // The answer is dropped: registering yields no token, so signing in remains a separate call.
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
// Each method builds its request and starts it before its first co_await,
// and touches the client no more afterwards (see api::request).

QCoro::Task<AccountInfo> AccountPortalClient::getAccount() const
{
    auto answer = api::fetchJson(session_, api::request("GET", QStringLiteral("/api/mobile/account")));
    // From here on only the answer is used, so the client may already be gone when the coroutine
    // resumes. The other calls on session_ follow the same pattern.
    co_return AccountInfo::fromJson((co_await std::move(answer)).object());
}

QCoro::Task<QList<InvoiceInfo>> AccountPortalClient::getInvoices() const
{
    auto answer = api::fetchJson(session_, api::request("GET", QStringLiteral("/api/mobile/invoices")));
    co_return (co_await std::move(answer)).object().list("invoices", &InvoiceInfo::fromJson);
}

QCoro::Task<QByteArray> AccountPortalClient::downloadInvoicePdf(QString invoiceId) const
{
    // Kept in a variable because the exception below names the path again after the request has
    // been sent.
    const QString path = idPath("/api/mobile/invoices/", invoiceId, "/pdf");
    auto answer = api::send(session_, api::request("GET", path));
    const http::HttpResponse response = co_await std::move(answer);
    // An empty body counts as a failure even when the status says success, so that the caller
    // never receives a PDF of zero bytes. The exception keeps that status.
    if (response.body.isEmpty())
        throw HttpException(
            http::HttpErrorKind::unknown, "GET", path, response.status, {}, QStringLiteral("réponse vide"));
    co_return response.body;
}

QCoro::Task<QList<ContentSearchResult>> AccountPortalClient::searchContent(QString text) const
{
    // The text is sent as it is, even when empty; getUsers, by contrast, leaves out an empty
    // search.
    auto answer = api::fetchJson(session_,
        api::request("GET", QStringLiteral("/api/mobile/requests/search"),
            QueryParams{{QStringLiteral("q"), std::move(text)}}));
    co_return (co_await std::move(answer)).object().list("results", &ContentSearchResult::fromJson);
}

QCoro::Task<void> AccountPortalClient::requestContent(ContentSearchResult result) const
{
    // The whole body is built before anything is sent, so result is not needed once the request is
    // under way. The ordered JSON type keeps the fields in the order of insertion.
    Json body = Json::object();
    body["title"] = api::jsonText(result.title);
    body["type"] = api::jsonText(result.type);
    body["tmdbId"] = result.tmdbId;
    api::setOptional(body, "year", result.year);
    api::setOptional(body, "posterUrl", result.posterUrl);
    // The answer's content is ignored: returning without an exception is the sign of success.
    co_await api::send(
        session_, api::request("POST", QStringLiteral("/api/mobile/requests/create"), api::jsonBody(body)));
}

QCoro::Task<QList<ContentRequestItem>> AccountPortalClient::getMyContentRequests() const
{
    auto answer = api::fetchJson(session_, api::request("GET", QStringLiteral("/api/mobile/requests/mine")));
    co_return (co_await std::move(answer)).object().list("requests", &ContentRequestItem::fromJson);
}

QCoro::Task<QList<AdminUserInfo>> AccountPortalClient::getUsers(std::optional<QString> search) const
{
    QueryParams query;
    // An absent search and an empty one mean the same: no q parameter, hence an unfiltered
    // request.
    if (search && !search->isEmpty())
        query.append({QStringLiteral("q"), *search});
    auto answer = api::fetchJson(session_, api::request("GET", QStringLiteral("/api/admin/users"), query));
    co_return (co_await std::move(answer)).object().list("users", &AdminUserInfo::fromJson);
}

QCoro::Task<void> AccountPortalClient::changeUserRole(QString userId, QString role) const
{
    const QByteArray body = api::jsonBody(Json{{"role", api::jsonText(role)}});
    // Goes through sendWithMessage, so a refusal by the portal reaches the caller as a
    // MessageError with a sentence ready to show.
    co_await sendWithMessage(
        session_, api::request("PATCH", idPath("/api/admin/users/", userId, "/role"), body));
}

QCoro::Task<void> AccountPortalClient::resetUserPassword(QString userId) const
{
    // Sent directly, without sendWithMessage: a failure arrives as an HttpException, and the
    // caller has to find the words for it, for instance with portalErrorText. The user is
    // identified by the path alone.
    co_await api::send(
        session_, api::request("POST", idPath("/api/admin/users/", userId, "/reset-password")));
}

QCoro::Task<qint64> AccountPortalClient::sendEmail(
    QString audience, std::optional<QString> email, QString message, QString subject) const
{
    Json body = Json::object();
    body["audience"] = api::jsonText(audience);
    api::setOptional(body, "email", email);
    body["subject"] = api::jsonText(subject);
    body["message"] = api::jsonText(message);
    // Started before the co_await below, while the client is certain to exist; sendWithMessage
    // works on its own copy of the session.
    auto answer = sendWithMessage(
        session_, api::request("POST", QStringLiteral("/api/admin/broadcast"), api::jsonBody(body)));
    // Only the request is covered by sendWithMessage. The body is parsed here, afterwards, so a
    // parsing error is not turned into a MessageError.
    co_return JsonDocument::parse((co_await std::move(answer)).body).object().intOrZero("recipientCount");
}

QCoro::Task<QList<InvoiceInfo>> AccountPortalClient::searchInvoicesByEmail(QString email) const
{
    auto answer = api::fetchJson(session_,
        api::request("GET", QStringLiteral("/api/admin/invoices/search"),
            QueryParams{{QStringLiteral("email"), std::move(email)}}));
    co_return (co_await std::move(answer)).object().list("invoices", &InvoiceInfo::fromJson);
}

QCoro::Task<QList<ContentRequestItem>> AccountPortalClient::getAllContentRequests(
    std::optional<QStringList> statuses) const
{
    QueryParams query;
    // Several statuses share one parameter, joined by commas: the list "a", "b" is sent as the
    // value "a,b". Neither an absent list nor an empty one adds a filter.
    if (statuses && !statuses->isEmpty())
        query.append({QStringLiteral("status"), statuses->join(QLatin1Char(','))});
    auto answer = api::fetchJson(session_, api::request("GET", QStringLiteral("/api/admin/requests"), query));
    co_return (co_await std::move(answer)).object().list("requests", &ContentRequestItem::fromJson);
}

QCoro::Task<void> AccountPortalClient::updateContentRequestStatus(QString requestId, QString status) const
{
    const QByteArray body = api::jsonBody(Json{{"status", api::jsonText(status)}});
    // The id travels in the path and the new status in the body. As with resetUserPassword, a
    // failure stays an HttpException.
    co_await api::send(
        session_, api::request("POST", idPath("/api/admin/requests/", requestId, "/status"), body));
}

} // namespace velmora
