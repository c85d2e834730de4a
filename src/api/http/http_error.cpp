/*
 * Holds what a failed request leaves behind and makes it presentable. HttpBody tries to decode the
 * answer once, on construction; errorText then takes the server's message from it and
 * serverSentence bounds it for display. HttpException builds its text in the constructor, so
 * what() only returns a stored string.
 */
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
    // Reached only by a value outside the enumeration; with no default above, compilers can warn
    // about an enumerator left out.
    return "unknown";
}

QString serverSentence(const QString& text)
{
    // Each run of line breaks and the blanks around it is one break; past the
    // first few, a space.
    QString out;
    out.reserve(qMin(text.size(), serverSentenceLimit + 1));
    int breaks = 0;
    bool pendingBreak = false;
    bool pendingSpace = false;
    for (const QChar c : text) {
        // One character past the limit is enough to know that a cut is needed, so a huge text is
        // not walked to its end.
        if (out.size() > serverSentenceLimit)
            break;
        const char16_t u = c.unicode();
        if (u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029) {
            pendingBreak = true;
            continue;
        }
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            pendingSpace = true;
            continue;
        }
        // Blanks are written only before a later visible character, so leading and trailing ones
        // vanish. With three breaks already kept, a fourth becomes a space.
        if (!out.isEmpty()) {
            if (pendingBreak && breaks < serverSentenceBreaks) {
                out += QLatin1Char('\n');
                ++breaks;
            } else if (pendingBreak || pendingSpace) {
                out += QLatin1Char(' ');
            }
        }
        pendingBreak = pendingSpace = false;
        out += c;
    }
    if (out.size() <= serverSentenceLimit)
        return out;
    // Cut at the last blank within the limit, unless that drops most of it.
    qsizetype cut = serverSentenceLimit;
    // A low surrogate at index 300 means the cut would split its pair, so the cut moves to 299.
    if (out.at(cut).isLowSurrogate())
        --cut;
    // Looks from the cut down to index 151; without a blank there, the text is cut inside a word.
    for (qsizetype i = cut; i > serverSentenceLimit / 2; --i) {
        if (out.at(i) == QLatin1Char(' ') || out.at(i) == QLatin1Char('\n')) {
            cut = i;
            break;
        }
    }
    out.truncate(cut);
    while (!out.isEmpty() && (out.back().isSpace() || out.back().isPunct()))
        out.chop(1);
    return out + QChar(0x2026);
}

HttpBody::HttpBody(QByteArray raw)
    : raw_(std::move(raw))
{
    // A body of exactly decodedLimit bytes is still decoded; a longer one keeps its raw bytes
    // only.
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
    // An empty `error` text gives an empty string, not nullopt.
    return serverSentence(error->toText());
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
    // path() returns this shortened form as well: "/items?page=2" is kept as "/items".
    if (cut >= 0)
        path_.truncate(cut);
    // Gives, for example, "HTTP badResponse 404 GET /items", then a colon and the detail if there
    // is one; a status of 0 is left out.
    what_ = "HTTP ";
    what_ += toString(kind_);
    if (statusCode_ != 0)
        what_ += " " + std::to_string(statusCode_);
    what_ += " " + method_.toStdString() + " " + path_.toStdString();
    if (!detail.isEmpty())
        what_ += ": " + detail.toStdString();
}

} // namespace velmora::http
