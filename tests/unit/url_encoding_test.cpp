/*
 * Checks the text rules for request URLs: query values in form style, identifiers that must stay
 * one path segment, and whether two URLs share an origin. The last test covers the two server base
 * addresses, taken from the environment when set there and from build-time macros otherwise. That
 * test alone touches process-wide state, so it saves both variables first and puts them back at
 * its end.
 */
#include "api/http/url_encoding.h"

#include "api/server_addresses.h"
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace velmora::http;

TEST(UrlEncoding, QueryComponent)
{
    EXPECT_EQ(encodeQueryComponent(QStringLiteral("aZ09-._~")), QStringLiteral("aZ09-._~"));
    EXPECT_EQ(encodeQueryComponent(QStringLiteral("a b+c&d=e/f?g#h%")),
        QStringLiteral("a+b%2Bc%26d%3De%2Ff%3Fg%23h%25"));
    EXPECT_EQ(encodeQueryComponent(QStringLiteral("é,")), QStringLiteral("%C3%A9%2C"));
    // Broken escapes pass through unchanged: "%zz" is not hexadecimal and the last "%" has no
    // digits after it.
    EXPECT_EQ(decodeQueryComponent(u"a+b%2Bc%C3%A9%zz%"), QStringLiteral("a b+cé%zz%"));
    EXPECT_EQ(buildQuery({{QStringLiteral("status"), QStringLiteral("PENDING,APPROVED")},
                  {QStringLiteral("q"), QString()}}),
        QStringLiteral("status=PENDING%2CAPPROVED&q="));
}

TEST(UrlEncoding, PathSegmentIsOneSegment)
{
    // Text that already looks encoded is encoded again, "%2F" giving "%252F", so decoding once
    // returns the original identifier. A space is "%20" here, not "+" as in a query.
    const struct {
        const char* id;
        const char* expected;
    } cases[] = {
        {"L1", "L1"},
        {"a/b", "a%2Fb"},
        {"a?b", "a%3Fb"},
        {"a#b", "a%23b"},
        {"a b+c", "a%20b%2Bc"},
        {"%2F", "%252F"},
        {"../admin/libraries/L1", "..%2Fadmin%2Flibraries%2FL1"},
        {"...", "..."},
        {"-_.!~*'()", "-_.!~*'()"},
        {"é", "%C3%A9"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(pathSegment(QString::fromUtf8(k.id)), QString::fromUtf8(k.expected)) << k.id;
    // Dots are never escaped, so "." and ".." would act as path steps; they throw instead, while
    // "..." is an ordinary name.
    for (const char* id : {"", ".", ".."})
        EXPECT_THROW(pathSegment(QString::fromUtf8(id)), std::invalid_argument) << id;
}

TEST(UrlEncoding, SameOrigin)
{
    const QUrl base(QStringLiteral("https://catalog.velmora.fr"));
    EXPECT_TRUE(sameOrigin(base, QUrl(QStringLiteral("https://catalog.velmora.fr:443/x"))));
    EXPECT_TRUE(sameOrigin(base, QUrl(QStringLiteral("HTTPS://Catalog.Velmora.fr/y?z"))));
    EXPECT_FALSE(sameOrigin(base, QUrl(QStringLiteral("http://catalog.velmora.fr/x"))));
    EXPECT_FALSE(sameOrigin(base, QUrl(QStringLiteral("https://catalog.velmora.fr:8443/x"))));
    // What stands before "@" is user information, so the host here is evil.example.
    EXPECT_FALSE(sameOrigin(base, QUrl(QStringLiteral("https://catalog.velmora.fr@evil.example/x"))));
}

TEST(ServerAddresses, EnvironmentOverridesAndTrailingSlashesGo)
{
    const QByteArray savedCatalog = qgetenv("VELMORA_CATALOG_URL");
    const QByteArray savedPortal = qgetenv("VELMORA_PORTAL_URL");
    qunsetenv("VELMORA_CATALOG_URL");
    qunsetenv("VELMORA_PORTAL_URL");
    EXPECT_EQ(
        velmora::catalogBaseUrl(), QStringLiteral(VELMORA_CATALOG_URL).remove(QRegularExpression("/+$")));
    EXPECT_EQ(velmora::portalBaseUrl(), QStringLiteral(VELMORA_PORTAL_URL).remove(QRegularExpression("/+$")));
    qputenv("VELMORA_CATALOG_URL", "http://127.0.0.1:8080///");
    qputenv("VELMORA_PORTAL_URL", "http://127.0.0.1:8081/");
    EXPECT_EQ(velmora::catalogBaseUrl(), QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(velmora::portalBaseUrl(), QStringLiteral("http://127.0.0.1:8081"));
    // A null array means the variable was unset, which differs from set but empty.
    savedCatalog.isNull() ? qunsetenv("VELMORA_CATALOG_URL") : qputenv("VELMORA_CATALOG_URL", savedCatalog);
    savedPortal.isNull() ? qunsetenv("VELMORA_PORTAL_URL") : qputenv("VELMORA_PORTAL_URL", savedPortal);
}
