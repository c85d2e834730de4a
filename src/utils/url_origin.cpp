/*
 * Reduces two URLs to lowercased scheme, lowercased host and effective port, so https without a
 * port equals https on 443.
 */
#include "utils/url_origin.h"

namespace velmora {

namespace {

int defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    // Two URLs of another scheme, both without a port, still match on -1.
    return -1;
}

} // namespace

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const QString scheme = a.scheme().toLower();
    return scheme == b.scheme().toLower() && a.host().toLower() == b.host().toLower() &&
        a.port(defaultPort(scheme)) == b.port(defaultPort(scheme));
}

} // namespace velmora
