#include "api/http/http_error.h"

#include <QRegularExpression>

namespace velmora::http {

const char* toString(HttpErrorKind kind) noexcept
{
    switch (kind) {
    case HttpErrorKind::connectionTimeout:
        return "connectionTimeout";
    case HttpErrorKind::sendTimeout:
        return "sendTimeout";
    case HttpErrorKind::receiveTimeout:
        return "receiveTimeout";
    case HttpErrorKind::badCertificate:
        return "badCertificate";
    case HttpErrorKind::badResponse:
        return "badResponse";
    case HttpErrorKind::cancelled:
        return "cancelled";
    case HttpErrorKind::connectionError:
        return "connectionError";
    case HttpErrorKind::unknown:
        return "unknown";
    }
    return "unknown";
}

HttpBody::HttpBody(QByteArray raw)
    : raw_(std::move(raw))
{
    if (raw_.isEmpty() || raw_.size() > decodedLimit)
        return;
    try {
        json_ = JsonDocument::parse(raw_);
    } catch (const JsonError&) {
        // Not JSON (an HTML page, a truncated answer, nesting past the reader's depth): text only.
    }
}

bool HttpBody::isJsonObject() const noexcept
{
    return json_ && json_->root().kind() == JsonValue::Kind::Object;
}

std::optional<QString> HttpBody::errorText() const
{
    if (!isJsonObject())
        return std::nullopt;
    const std::optional<JsonValue> error = json_->object().find("error");
    if (!error || error->kind() != JsonValue::Kind::Text)
        return std::nullopt;
    return error->toText();
}

HttpException::HttpException(
    HttpErrorKind kind, QByteArray method, QString path, int statusCode, HttpBody body, QString detail)
    : kind_(kind)
    , method_(std::move(method))
    , path_(std::move(path))
    , statusCode_(statusCode)
    , body_(std::move(body))
{
    // Only the path: a query may hold a token.
    const qsizetype cut = path_.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        path_.truncate(cut);
    what_ = "HTTP ";
    what_ += toString(kind_);
    if (statusCode_ != 0)
        what_ += " " + std::to_string(statusCode_);
    what_ += " " + method_.toStdString() + " " + path_.toStdString();
    if (!detail.isEmpty())
        what_ += ": " + detail.toStdString();
}

} // namespace velmora::http
