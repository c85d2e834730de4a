#include "utils/jwt.h"

#include "utils/hex_digits.h"
#include "utils/json_reader.h"

#include <QByteArray>
#include <QList>

namespace velmora {

namespace {

int base64Value(char16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+' || c == '-')
        return 62;
    if (c == '/' || c == '_')
        return 63;
    return -1;
}

// Base64url with the lenient reading tokens need: percent-escapes resolved,
// both alphabets, missing "=" padding added. Anything else fails. Qt's own
// decoder skips unknown characters and accepts lengths of 4n+1, so it is not
// used here.
std::optional<QByteArray> decodeBase64Url(const QString& text)
{
    QList<int> sextets;
    sextets.reserve(text.size());
    int padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        if (c == '%') {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hexDigitValue(text.at(i + 1).unicode());
            const int lo = hexDigitValue(text.at(i + 2).unicode());
            if (hi < 0 || lo < 0)
                return std::nullopt;
            c = static_cast<char16_t>(hi * 16 + lo);
            i += 2;
        }
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0)
            return std::nullopt; // data after padding
        const int v = base64Value(c);
        if (v < 0)
            return std::nullopt;
        sextets.append(v);
    }
    const qsizetype rest = sextets.size() % 4;
    if (rest == 1)
        return std::nullopt;
    // Padding may be partial ("YQ=" reads as "YQ=="), never more than needed.
    if (padding != 0 && (rest == 0 || padding > 4 - rest))
        return std::nullopt;

    QByteArray out;
    out.reserve(sextets.size() * 3 / 4);
    quint32 bits = 0;
    int count = 0;
    for (int v : std::as_const(sextets)) {
        bits = (bits << 6) | static_cast<quint32>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.append(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

} // namespace

const DecodedToken& DecodedToken::empty()
{
    static const DecodedToken none;
    return none;
}

DecodedToken decodeJwt(const QString& token)
{
    const QStringList segments = token.split(QLatin1Char('.'));
    if (segments.size() != 3)
        return DecodedToken::empty();
    const std::optional<QByteArray> payload = decodeBase64Url(segments.at(1));
    if (!payload)
        return DecodedToken::empty();
    try {
        // The reader rejects malformed UTF-8 as well as malformed JSON.
        const JsonObject claims = JsonDocument::parse(*payload).object();
        return DecodedToken(claims.optionalString("email"), claims.optionalString("role"));
    } catch (const JsonError&) {
        return DecodedToken::empty();
    }
}

} // namespace velmora
