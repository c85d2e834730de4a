#pragma once

// What the two clients share: how a request is built and sent, the session
// they start from, the 401 test, the failure texts of their sign-ins, optional
// query parameters in the method's order and JSON bodies in the method's key order.

#include "api/http/http_session.h"
#include "api/http/url_encoding.h"
#include "utils/json_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace velmora::api {

// ---- Building and sending ----
// A request method builds its request and starts send or fetchJson before its
// first co_await, and touches its client no more after it: the send holds its
// own copy of the session, so a call in flight outlives a dropped client.

// A request to the session's base address + path (path begins with "/").
http::HttpRequest request(QByteArray method, QString path, http::QueryParams query = {});
// The same with a JSON body.
http::HttpRequest request(QByteArray method, QString path, QByteArray jsonBody, http::QueryParams query = {});
// 2xx answers only, else HttpException.
QCoro::Task<http::HttpResponse> send(http::HttpSession session, http::HttpRequest request);
// Sends and parses the answer with the strict JSON reader.
QCoro::Task<JsonDocument> fetchJson(http::HttpSession session, http::HttpRequest request);

// ---- The clients' sessions ----

// A failure that carries the server's 401 answer.
bool isUnauthorized(const http::HttpException& error);

// The base address, "Authorization: Bearer <token>" when there is a token,
// and onUnauthorized called once per 401 answer before the caller sees it.
http::HttpSessionOptions clientSessionOptions(
    QString baseUrl, const std::optional<QString>& token, std::function<void()> onUnauthorized);

// The text of a failed call for the user, sign-ins included: the answer's
// `error` text; withoutErrorText when the answer is a JSON object whose
// `error` is missing, null or no text; unreachable when no answer came or it
// is no JSON object.
QString failureText(
    const http::HttpException& error, const QString& unreachable, const QString& withoutErrorText);

// The longest token a sign-in may hand out: far above any real one.
inline constexpr qsizetype tokenLengthLimit = 8192;
// The token under key; a longer one than tokenLengthLimit is refused as an
// unreadable answer (JsonError), as a missing one is.
QString requiredToken(const JsonObject& object, std::string_view key);
std::optional<QString> optionalToken(const JsonObject& object, std::string_view key);

// ---- Queries and bodies ----

class QueryBuilder {
public:
    QueryBuilder& add(const QString& name, const QString& value);
    // Left out when none.
    QueryBuilder& add(const QString& name, const std::optional<QString>& value);
    QueryBuilder& add(const QString& name, qint64 value);
    QueryBuilder& add(const QString& name, const std::optional<qint64>& value);
    // Written "true" or "false".
    QueryBuilder& addFlag(const QString& name, bool value);
    QueryBuilder& addFlag(const QString& name, const std::optional<bool>& value);

    const http::QueryParams& params() const { return params_; }
    operator const http::QueryParams&() const { return params_; }

private:
    http::QueryParams params_;
};

inline nlohmann::ordered_json jsonText(const QString& text)
{
    return text.toStdString();
}

nlohmann::ordered_json jsonTexts(const QStringList& texts);

// Sets body[key] only when the value is present.
void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<QString>& value);
void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<qint64>& value);
void setOptional(nlohmann::ordered_json& body, const char* key, const std::optional<bool>& value);
// Always sets body[key], to null when the value is none.
void setNullable(nlohmann::ordered_json& body, const char* key, const std::optional<QString>& value);
void setNullable(nlohmann::ordered_json& body, const char* key, const std::optional<qint64>& value);

// The UTF-8 bytes of a JSON body.
QByteArray jsonBody(const nlohmann::ordered_json& body);

} // namespace velmora::api
