/*
 * Builds and reads three-part session tokens and supplies the base64url coding they rest on.
 * makeToken turns a TokenClaims into two JSON texts, encodes each and joins them with dots;
 * readToken goes the other way, taking just the middle part and giving back claims when each field
 * it needs is there with the right type. Bad input ends in nullopt rather than an exception.
 * Neither function looks at the clock, so comparing expiresAt with the present is up to the
 * caller.
 */
#include "tokens.h"

#include <nlohmann/json.hpp>

namespace standin {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}

const char* audienceName(Audience audience)
{
    return audience == Audience::Catalog ? "velmora-catalog" : "velmora-portal";
}

} // namespace

std::string base64UrlEncode(const std::string& bytes)
{
    std::string out;
    std::size_t i = 0;
    // Adding to i rather than subtracting from size() matters: size() is unsigned, so size() - 2
    // would wrap round on an empty or one-byte text.
    while (i + 2 < bytes.size()) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
            (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
        i += 3;
    }
    // One byte left over gives two characters and two bytes give three, without "=" padding: "M"
    // becomes "TQ".
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
    }
    return out;
}

// Collects six bits per character and emits a byte once eight are waiting. For "TQ" the sextets 19
// and 16 make 1232 with 12 bits held; shifting right by 4 gives 77, "M", and the last four bits
// are dropped.
std::optional<std::string> base64UrlDecode(const std::string& text)
{
    // A single character left after groups of four holds six bits, too few for a byte.
    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = sextet(c);
        if (v < 0)
            return std::nullopt;
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

std::string makeToken(const TokenClaims& claims)
{
    const nlohmann::ordered_json header = {{"alg", "none"}, {"typ", "JWT"}};
    // iat is in whole seconds while sid keeps the full milliseconds; readToken restores issuedAtMs
    // from sid, so nothing is lost to the division.
    const nlohmann::ordered_json payload = {
        {"sub", claims.accountId},
        {"email", claims.email},
        {"role", claims.role},
        {"aud", audienceName(claims.audience)},
        {"iat", claims.issuedAtMs / 1000},
        {"sid", claims.issuedAtMs},
        {"exp", claims.expiresAt},
    };
    return base64UrlEncode(header.dump()) + "." + base64UrlEncode(payload.dump()) + "." +
        base64UrlEncode("velmora-standin");
}

std::optional<TokenClaims> readToken(const std::string& token)
{
    const auto firstDot = token.find('.');
    const auto secondDot = firstDot == std::string::npos ? firstDot : token.find('.', firstDot + 1);
    if (secondDot == std::string::npos || token.find('.', secondDot + 1) != std::string::npos)
        return std::nullopt;
    const auto payloadText = base64UrlDecode(token.substr(firstDot + 1, secondDot - firstDot - 1));
    if (!payloadText)
        return std::nullopt;
    // With exceptions switched off, broken JSON yields a discarded value, which fails the
    // is_object test below.
    const auto payload = nlohmann::json::parse(*payloadText, nullptr, false);
    if (!payload.is_object())
        return std::nullopt;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto it = payload.find(key);
        if (it == payload.end() || !it->is_string())
            return std::nullopt;
        return it->get<std::string>();
    };
    // Accepts JSON integers alone: 12.5 or a quoted "12" counts as missing.
    const auto number = [&](const char* key) -> std::optional<std::int64_t> {
        const auto it = payload.find(key);
        if (it == payload.end() || !it->is_number_integer())
            return std::nullopt;
        return it->get<std::int64_t>();
    };
    const auto sub = text("sub"), email = text("email"), role = text("role"), aud = text("aud");
    const auto sid = number("sid"), exp = number("exp");
    if (!sub || !email || !role || !aud || !sid || !exp)
        return std::nullopt;
    TokenClaims claims;
    claims.accountId = *sub;
    claims.email = *email;
    claims.role = *role;
    if (*aud == audienceName(Audience::Catalog))
        claims.audience = Audience::Catalog;
    else if (*aud == audienceName(Audience::Portal))
        claims.audience = Audience::Portal;
    else
        return std::nullopt;
    claims.issuedAtMs = *sid;
    claims.expiresAt = *exp;
    return claims;
}

} // namespace standin
