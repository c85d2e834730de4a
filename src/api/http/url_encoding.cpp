/*
 * Turns text and raw bytes into escaped URL parts and back. The text functions convert to or from
 * UTF-8 and leave the work to their byte versions, so bytes that form no valid UTF-8 survive a
 * decode and re-encode through the byte pair. Query components and path segments follow different
 * rules: a space is "+" in the first and "%20" in the second.
 */
#include "api/http/url_encoding.h"

#include "utils/hex_digits.h"

#include <stdexcept>

namespace velmora::http {
namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isAsciiAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Takes an unsigned byte because a negative char shifted right would index before hexDigits. For
// 0xE9 the halves are 14 and 9, which gives "%E9".
void appendEscaped(QString& out, unsigned char byte)
{
    out += QLatin1Char('%');
    out += QLatin1Char(hexDigits[byte >> 4]);
    out += QLatin1Char(hexDigits[byte & 0xF]);
}

} // namespace

QString encodeQueryComponent(const QString& text)
{
    return encodeQueryBytes(text.toUtf8());
}

QString encodeQueryBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        if (isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
            out += QLatin1Char(c);
        else if (c == ' ')
            out += QLatin1Char('+');
        else
            appendEscaped(out, static_cast<unsigned char>(c));
    }
    return out;
}

QString decodeQueryComponent(QStringView text)
{
    return QString::fromUtf8(decodeQueryBytes(text));
}

QByteArray decodeQueryBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const int high = i + 2 < text.size() ? hexDigitValue(text[i + 1].unicode()) : -1;
        const int low = i + 2 < text.size() ? hexDigitValue(text[i + 2].unicode()) : -1;
        if (c == QLatin1Char('+')) {
            bytes += ' ';
        } else if (c == QLatin1Char('%') && high >= 0 && low >= 0) {
            bytes += static_cast<char>(high * 16 + low);
            // Skips the two digits, so a decoded byte is not read again: "%2B" gives 2 * 16 + 11 =
            // 43, a literal "+", not a space.
            i += 2;
        } else {
            bytes += QString(c).toUtf8();
        }
    }
    return bytes;
}

QString buildQuery(const QueryParams& params)
{
    QString out;
    for (const auto& [name, value] : params) {
        // Works as a test for the first pair, since even an empty name and value add "=".
        if (!out.isEmpty())
            out += QLatin1Char('&');
        out += encodeQueryComponent(name);
        out += QLatin1Char('=');
        out += encodeQueryComponent(value);
    }
    return out;
}

QString encodeUriComponent(const QString& text)
{
    QString out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (isAsciiAlnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' ||
            c == '\'' || c == '(' || c == ')')
            out += QLatin1Char(c);
        else
            appendEscaped(out, static_cast<unsigned char>(c));
    }
    return out;
}

// Escaping turns "/" into "%2F", so an id cannot add segments, but it leaves dots alone; hence "."
// and ".." are refused here.
QString pathSegment(const QString& id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw std::invalid_argument("identifiant invalide dans un chemin");
    return encodeUriComponent(id);
}

} // namespace velmora::http
