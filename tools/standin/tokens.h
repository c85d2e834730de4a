#pragma once

// Session tokens of the stand-in: unsigned three-part tokens
// (base64url header.payload.signature) carrying the account, its e-mail and role.
// A test peer only: the signature part is a fixed marker, never checked.

#include "time_text.h"

#include <optional>
#include <string>

namespace standin {

enum class Audience { Catalog, Portal };

struct TokenClaims {
    std::string accountId;
    std::string email;
    std::string role;
    Audience audience = Audience::Catalog;
    std::int64_t issuedAtMs = 0;
    std::int64_t expiresAt = 0; // seconds since 1970
};

std::string makeToken(const TokenClaims& claims);
// None when the text is no token of ours.
std::optional<TokenClaims> readToken(const std::string& token);

std::string base64UrlEncode(const std::string& bytes);
std::optional<std::string> base64UrlDecode(const std::string& text);

} // namespace standin
