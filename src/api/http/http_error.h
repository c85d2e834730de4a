#pragma once

#include "utils/json_reader.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::http {

// How a request failed. A caller tells the kinds apart; the screens turn them
// into sentences (friendlyErrorMessage).
enum class HttpErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse, // the server answered with a status outside 200..299
    cancelled,
    connectionError,
    unknown,
};

const char* toString(HttpErrorKind kind) noexcept;

// The most characters of a server's sentence shown to a person, and the most
// line breaks kept in it.
inline constexpr qsizetype serverSentenceLimit = 300;
inline constexpr int serverSentenceBreaks = 3;

// A server's sentence as a page shows it: one paragraph of at most
// serverSentenceLimit characters, cut at a word with "…" when longer; other
// control characters become spaces.
QString serverSentence(const QString& text);

// The body of an answer, decoded once by the strict reader when it is small
// enough to hold a message: a large error page is kept, never decoded.
class HttpBody {
public:
    static constexpr qsizetype decodedLimit = 64 * 1024;

    HttpBody() = default;
    explicit HttpBody(QByteArray raw);

    const QByteArray& raw() const noexcept { return raw_; }
    bool isEmpty() const noexcept { return raw_.isEmpty(); }
    // The decoded JSON, or nullptr when the body is no JSON or is longer than decodedLimit.
    const JsonDocument* json() const noexcept { return json_ ? &*json_ : nullptr; }
    bool isJsonObject() const noexcept;
    // The JSON object's `error` when it is a text, as serverSentence bounds
    // it; none for anything else.
    std::optional<QString> errorText() const;
    QString text() const { return QString::fromUtf8(raw_); }

private:
    QByteArray raw_;
    std::optional<JsonDocument> json_;
};

// The one exception of the HTTP session. Its text names the kind, the status,
// the verb and the path only: never a header, a token or a query.
class HttpException : public std::exception {
public:
    HttpException(HttpErrorKind kind, QByteArray method, QString path, int statusCode = 0, HttpBody body = {},
        QString detail = {});

    HttpErrorKind kind() const noexcept { return kind_; }
    // The answer's status, 0 when no answer came back.
    int statusCode() const noexcept { return statusCode_; }
    bool hasResponse() const noexcept { return statusCode_ != 0; }
    const HttpBody& body() const noexcept { return body_; }
    const QByteArray& method() const noexcept { return method_; }
    const QString& path() const noexcept { return path_; }

    const char* what() const noexcept override { return what_.c_str(); }

private:
    HttpErrorKind kind_;
    QByteArray method_;
    QString path_;
    int statusCode_;
    HttpBody body_;
    std::string what_;
};

} // namespace velmora::http
