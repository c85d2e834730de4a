#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json_fwd.hpp>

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

// The body of an answer, decoded once: JSON when it parses as JSON, else text.
class HttpBody {
public:
    HttpBody() = default;
    explicit HttpBody(QByteArray raw);

    const QByteArray& raw() const noexcept { return raw_; }
    bool isEmpty() const noexcept { return raw_.isEmpty(); }
    // The decoded JSON value, or nullptr when the body is no JSON.
    const nlohmann::ordered_json* json() const noexcept { return json_.get(); }
    bool isJsonObject() const noexcept;
    QString text() const { return QString::fromUtf8(raw_); }

private:
    QByteArray raw_;
    std::shared_ptr<const nlohmann::ordered_json> json_;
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
