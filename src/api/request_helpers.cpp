/*
 * Turns a method, path, query and body into a request value, passes it to a session and parses
 * what comes back. Callers build with request, then use send when only success matters or
 * fetchJson when they need the document. QueryBuilder and the set functions settle how an absent
 * value is written, as a missing key or as null. The sign-in side prepares session options and
 * reads tokens and failure texts. The functions keep no state between calls.
 */
#include "api/request_helpers.h"

namespace velmora::api {

http::HttpRequest request(QByteArray method, QString path, http::QueryParams query)
{
    http::HttpRequest out;
    out.method = std::move(method);
    out.path = std::move(path);
    out.query = std::move(query);
    return out;
}

http::HttpRequest request(QByteArray method, QString path, QByteArray jsonBody, http::QueryParams query)
{
    http::HttpRequest out = request(std::move(method), std::move(path), std::move(query));
    out.body = std::move(jsonBody);
    return out;
}

QCoro::Task<http::HttpResponse> send(http::HttpSession session, http::HttpRequest request)
{
    // The session's own task keeps the session alive until the answer is in.
    return session.send(std::move(request));
}

QCoro::Task<JsonDocument> fetchJson(http::HttpSession session, http::HttpRequest request)
{
    // session and request are taken by value, so they live in the coroutine's frame across this
    // wait; references could dangle once the caller has moved on.
    const http::HttpResponse response = co_await session.send(std::move(request));
    co_return JsonDocument::parse(response.body);
}

bool isUnauthorized(const http::HttpException& error)
{
    // hasResponse comes first because a time-out or connection failure has no status to compare.
    return error.hasResponse() && error.statusCode() == 401;
}

http::HttpSessionOptions clientSessionOptions(
    QString baseUrl, const std::optional<QString>& token, std::function<void()> onUnauthorized)
{
    http::HttpSessionOptions options;
    options.baseUrl = std::move(baseUrl);
    if (token)
        options.defaultHeaders.append({QByteArrayLiteral("Authorization"), "Bearer " + token->toUtf8()});
    // Never for 403, time-outs or connection failures; the caller still receives the error.
    if (onUnauthorized) {
        // The hook is moved into the lambda because the options outlive this call. It is installed
        // only when callable, as calling an empty std::function throws.
        options.errorInterceptor = [hook = std::move(onUnauthorized)](const http::HttpException& error) {
            if (isUnauthorized(error))
                hook();
        };
    }
    return options;
}

QString failureText(
    const http::HttpException& error, const QString& unreachable, const QString& withoutErrorText)
{
    if (!error.hasResponse() || !error.body().isJsonObject())
        return unreachable;
    // An answer of {"error":"Code faux"} gives "Code faux"; {} gives withoutErrorText.
    return error.body().errorText().value_or(withoutErrorText);
}

std::optional<QString> optionalToken(const JsonObject& object, std::string_view key)
{
    std::optional<QString> token = object.optionalString(key);
    // The length is counted in UTF-16 units: 8192 passes, 8193 is refused, and an absent token
    // passes as none.
    if (token && token->size() > tokenLengthLimit)
        throw JsonError(JsonError::Kind::Format, "token too long", std::string(key));
    return token;
}

QString requiredToken(const JsonObject& object, std::string_view key)
{
    const QString token = object.requiredString(key);
    if (token.size() > tokenLengthLimit)
        throw JsonError(JsonError::Kind::Format, "token too long", std::string(key));
    return token;
}

QueryBuilder& QueryBuilder::add(const QString& name, const QString& value)
{
    // Appended, not replaced: adding a name twice sends it twice.
    params_.append({name, value});
    return *this;
}

QueryBuilder& QueryBuilder::add(const QString& name, const std::optional<QString>& value)
{
    // Dereferencing picks the plain QString overload, so this does not call itself.
    if (value)
        add(name, *value);
    return *this;
}

QueryBuilder& QueryBuilder::add(const QString& name, qint64 value)
{
    // Plain decimal digits whatever the locale, without group separators.
    return add(name, QString::number(value));
}

QueryBuilder& QueryBuilder::add(const QString& name, const std::optional<qint64>& value)
{
    if (value)
        add(name, *value);
    return *this;
}

QueryBuilder& QueryBuilder::addFlag(const QString& name, bool value)
{
    // false is written out too; only the optional overload can leave a flag out.
    return add(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

QueryBuilder& QueryBuilder::addFlag(const QString& name, const std::optional<bool>& value)
{
    if (value)
        addFlag(name, *value);
    return *this;
}

nlohmann::ordered_json jsonTexts(const QStringList& texts)
{
    // Created as an array so that an empty list is written as [] and not null.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QString& text : texts)
        array.push_back(text.toStdString());
    return array;
}

void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<QString>& value)
{
    if (value)
        body[key] = value->toStdString();
}

void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<qint64>& value)
{
    if (value)
        body[key] = *value;
}

void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<bool>& value)
{
    // Tests presence, not the value: a present false is written.
    if (value)
        body[key] = *value;
}

void setNullable(nlohmann::ordered_json& body, const char* key, const std::optional<QString>& value)
{
    // Both branches are wrapped in the JSON type because the conditional needs one common type.
    body[key] = value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json(nullptr);
}

void setNullable(nlohmann::ordered_json& body, const char* key, const std::optional<qint64>& value)
{
    body[key] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

QByteArray jsonBody(const nlohmann::ordered_json& body)
{
    // Texts come from QString, so they are valid UTF-8; replace guards the rest.
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace velmora::api
