#include "utils/image_url.h"
#include "utils/jwt.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QString b64url(const QByteArray& bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString token(const QString& payload)
{
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + payload + QStringLiteral(".c2ln");
}

QString tokenFor(const QByteArray& json)
{
    return token(b64url(json));
}

} // namespace

TEST(DecodeJwt, Claims)
{
    struct Case {
        QByteArray json;
        std::optional<QString> email;
        std::optional<QString> role;
        bool admin;
    };
    const Case cases[] = {
        {R"({"email":"a@b.fr","role":"ADMIN"})", "a@b.fr", "ADMIN", true},
        {R"({"email":"a@b.fr","role":"admin"})", "a@b.fr", "admin", false},
        {R"({"email":"a@b.fr"})", "a@b.fr", std::nullopt, false},
        {R"({"email":null,"role":"USER","exp":1})", std::nullopt, "USER", false},
        {R"({"email":42,"role":"ADMIN"})", std::nullopt, std::nullopt, false},
        {R"({"email":"a@b.fr","role":true})", std::nullopt, std::nullopt, false},
        {R"(["ADMIN"])", std::nullopt, std::nullopt, false},
        {R"("ADMIN")", std::nullopt, std::nullopt, false},
        {"{\"email\":\"\xC3\x28\",\"role\":\"ADMIN\"}", std::nullopt, std::nullopt, false}, // bad UTF-8
        {"{\"email\":\"é\xE2\x80\x99\",\"role\":\"ADMIN\"}", QString::fromUtf8("é’"), "ADMIN", true},
        {"not json", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const DecodedToken t = decodeJwt(tokenFor(c.json));
        EXPECT_EQ(t.email, c.email) << c.json.constData();
        EXPECT_EQ(t.role, c.role) << c.json.constData();
        EXPECT_EQ(t.isAdmin(), c.admin) << c.json.constData();
    }
}

TEST(DecodeJwt, SegmentsAndBase64Text)
{
    // {"role":"ADMIN","email":"x?>"}: its base64 holds both "-"/"_" and needs padding.
    const QByteArray json = R"({"role":"ADMIN","n":"~~~???>>>","email":"x"})";
    const QString url = b64url(json);
    ASSERT_TRUE(url.contains('_') || url.contains('-'));
    ASSERT_NE(url.size() % 4, 0);
    QString standard = url;
    standard.replace('-', '+').replace('_', '/');
    QString padded = url + QString(4 - url.size() % 4, '=');
    QString escaped = standard;
    escaped.replace("+", "%2B").replace("/", "%2f");
    escaped += QString(4 - url.size() % 4, '=').replace("=", "%3D");

    struct Case {
        QString token;
        bool reads;
    };
    const Case cases[] = {
        {token(url), true},
        {token(padded), true},
        {token(standard), true},
        {token(escaped), true},
        {QStringLiteral("a.") + url, false}, // two segments
        {token(url) + QStringLiteral(".d"), false}, // four segments
        {QString(), false},
        {token(url.left(url.size() - url.size() % 4) + QStringLiteral("A")), false}, // 4n+1
        {token(url.left(4) + QStringLiteral(" ") + url.mid(4)), false}, // a blank
        {token(url.left(4) + QStringLiteral("*") + url.mid(4)), false},
        {token(url.left(4) + QStringLiteral("%") + url.mid(4)), false}, // broken escape
        {token(url.left(4) + QStringLiteral("%41") + url.mid(4)),
            false}, // escape of a letter shifts the bytes
        {token(url.left(4) + QStringLiteral("%2A") + url.mid(4)),
            false}, // escape of a non-alphabet character
        {token(url.left(4) + QStringLiteral("=") + url.mid(4)), false}, // data after padding
        {token(padded + QStringLiteral("=")), false}, // too much padding
        // {"role":"ADMIN"} needs "==": one of them is completed, not refused.
        {token(b64url(R"({"role":"ADMIN"})") + QStringLiteral("=")), true},
        {token(b64url(R"({"role":"ADMIN"})") + QStringLiteral("%3D")), true},
        {token(b64url(R"({"role":"ADMIN"})") + QStringLiteral("===")), false},
    };
    for (const auto& c : cases) {
        const DecodedToken t = decodeJwt(c.token);
        EXPECT_EQ(t.isAdmin(), c.reads) << c.token.toStdString();
        if (!c.reads) {
            EXPECT_EQ(t, DecodedToken::empty()) << c.token.toStdString();
        }
    }
    EXPECT_EQ(decodeJwt(token(url)).email, QStringLiteral("x"));
}

TEST(OptimizedPosterUrl, OnlyTmdbW500)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://image.tmdb.org/t/p/w500/abc.jpg", "https://image.tmdb.org/t/p/w342/abc.jpg"},
        {"https://image.tmdb.org/t/p/w500/abc.jpg?x=/t/p/w500/",
            "https://image.tmdb.org/t/p/w342/abc.jpg?x=/t/p/w500/"},
        {"https://cdn.example.com/t/p/w500/abc.jpg", "https://cdn.example.com/t/p/w500/abc.jpg"},
        {"https://image.tmdb.org/t/p/w780/abc.jpg", "https://image.tmdb.org/t/p/w780/abc.jpg"},
        {"/api/posters/1", "/api/posters/1"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(optimizedPosterUrl(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}
