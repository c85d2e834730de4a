/*
 * Checks how the catalog client turns a server path or a full address into one that carries the
 * token and the profile. A path is joined to the base address, a full address of the same origin
 * has its query rewritten, and one of another origin is returned as it came. Each test builds its
 * client through client() and compares whole strings, so the order and encoding of the parameters
 * count too.
 */
#include "api/media_catalog_client.h"

#include <gtest/gtest.h>

#include <stdexcept>

using velmora::CatalogClientSettings;
using velmora::MediaCatalogClient;

namespace {

const QString base = QStringLiteral("https://catalog.velmora.fr");

// The base gets two slashes at its end, while the expected addresses have just one before the
// path: the client must drop them.
std::shared_ptr<MediaCatalogClient> client(std::optional<QString> token, std::optional<QString> profileId)
{
    CatalogClientSettings settings;
    settings.baseUrl = base + QStringLiteral("//");
    return MediaCatalogClient::create(
        std::move(token), [] {}, std::move(profileId), settings);
}

struct Case {
    const char* address;
    const char* expected;
};

} // namespace

TEST(AbsoluteUrl, WithTokenAndProfile)
{
    const auto c = client(QStringLiteral("t"), QStringLiteral("p"));
    // The query is parsed and written again. A repeated key keeps its first place but takes its
    // last value, so a=1&b=2&a=3 gives a=3&b=2. An empty value loses its "=", a part without a key
    // disappears, %20 becomes "+", and the fragment stays last. An old token is replaced, not
    // doubled.
    const Case cases[] = {
        {"/stream/42", "https://catalog.velmora.fr/stream/42?token=t&profileId=p"},
        {"https://catalog.velmora.fr/x?a=1&token=old",
            "https://catalog.velmora.fr/x?a=1&token=t&profileId=p"},
        {"https://catalog.velmora.fr/x?b=x%20y", "https://catalog.velmora.fr/x?b=x+y&token=t&profileId=p"},
        {"/x?a=1&b=2&a=3", "https://catalog.velmora.fr/x?a=3&b=2&token=t&profileId=p"},
        {"/x?flag&c=&=v&&d=1", "https://catalog.velmora.fr/x?flag&c&d=1&token=t&profileId=p"},
        {"/x?q=1%2B1&r=a+b", "https://catalog.velmora.fr/x?q=1%2B1&r=a+b&token=t&profileId=p"},
        {"/x?n=%C3%A9t%C3%A9", "https://catalog.velmora.fr/x?n=%C3%A9t%C3%A9&token=t&profileId=p"},
        {"/x?a=1#t=5", "https://catalog.velmora.fr/x?a=1&token=t&profileId=p#t=5"},
        {"https://catalog.velmora.fr:443/x", "https://catalog.velmora.fr:443/x?token=t&profileId=p"},
        {"https://CATALOG.velmora.fr/x", "https://catalog.velmora.fr/x?token=t&profileId=p"},
        // Other origins come back unchanged, without the token.
        {"https://other.example/x?a=1", "https://other.example/x?a=1"},
        {"http://catalog.velmora.fr/x", "http://catalog.velmora.fr/x"},
        {"https://catalog.velmora.fr:8443/x", "https://catalog.velmora.fr:8443/x"},
        {"https://catalog.velmora.fr@other.example/x", "https://catalog.velmora.fr@other.example/x"},
        {"https://catalog.velmora.fr.other.example/x", "https://catalog.velmora.fr.other.example/x"},
        // "http" is recognised case-sensitively: this one is joined to the base, another host.
        {"HTTPS://catalog.velmora.fr/x", "https://catalog.velmora.frHTTPS://catalog.velmora.fr/x"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c->absoluteUrl(QString::fromUtf8(k.address)), QString::fromUtf8(k.expected)) << k.address;
}

TEST(AbsoluteUrl, TokenAndProfileAreEncoded)
{
    // Left as they are, the "&" and "=" of this token would start a new parameter and its "+"
    // would read as a space.
    const auto c = client(QStringLiteral("a+b/c=d&e f"), QStringLiteral("p é"));
    EXPECT_EQ(c->absoluteUrl(QStringLiteral("/s")),
        QStringLiteral("https://catalog.velmora.fr/s?token=a%2Bb%2Fc%3Dd%26e+f&profileId=p+%C3%A9"));
}

TEST(AbsoluteUrl, WithoutTokenOrProfile)
{
    // The "?" stays even when there is no parameter to add.
    EXPECT_EQ(client(std::nullopt, std::nullopt)->absoluteUrl(QStringLiteral("/x")),
        QStringLiteral("https://catalog.velmora.fr/x?"));
    EXPECT_EQ(client(std::nullopt, QStringLiteral("p1"))->absoluteUrl(QStringLiteral("/x?a=1")),
        QStringLiteral("https://catalog.velmora.fr/x?a=1&profileId=p1"));
    EXPECT_EQ(client(QStringLiteral("t"), std::nullopt)->absoluteUrl(QStringLiteral("/x")),
        QStringLiteral("https://catalog.velmora.fr/x?token=t"));
}

TEST(AbsoluteUrl, AddressWithoutOriginFails)
{
    // These begin with "http", so they are not joined to the base, yet they have no host to
    // compare with it.
    const auto c = client(QStringLiteral("t"), QStringLiteral("p"));
    for (const char* address : {"http://", "http:/x", "httpfoo"})
        EXPECT_THROW(c->absoluteUrl(QString::fromUtf8(address)), std::invalid_argument) << address;
}
