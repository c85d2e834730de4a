/*
 * Picks the server addresses from the environment or the build settings and decides which
 * connections may use the development certificates. tlsConfigurationFor and developmentCaFileFor
 * both ask trustsDevelopmentCa, so requests and the video engine follow one rule. Variables are
 * read on each call; only loaded certificates are cached, under a mutex.
 */
#include "api/server_addresses.h"

#include "api/http/url_encoding.h"

#include "utils/log.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace velmora {
namespace {

QString withoutTrailingSlashes(QString address)
{
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    return address.remove(trailingSlashes);
}

QString configured(const char* variable, const char* builtIn)
{
    QString address = qEnvironmentVariable(variable);
    // A variable set to empty text counts as unset.
    if (address.isEmpty())
        address = QString::fromUtf8(builtIn);
    return withoutTrailingSlashes(address);
}

} // namespace

QString catalogBaseUrl()
{
    return configured("VELMORA_CATALOG_URL", VELMORA_CATALOG_URL);
}

QString portalBaseUrl()
{
    return configured("VELMORA_PORTAL_URL", VELMORA_PORTAL_URL);
}

QList<QSslCertificate> developmentCaCertificates()
{
    // Read once per file name: tests change the variable between cases. The
    // image loading threads ask too.
    static QMutex mutex;
    static QHash<QString, QList<QSslCertificate>> loaded;
    const QString file = qEnvironmentVariable("VELMORA_DEV_CA_FILE");
    if (file.isEmpty())
        return {};
    // Held while the file is read, so a second thread waits for the result instead of loading it
    // again.
    const QMutexLocker lock(&mutex);
    const auto found = loaded.constFind(file);
    if (found != loaded.constEnd())
        return *found;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file, QSsl::Pem);
    if (certificates.isEmpty())
        qCDebug(lcHttp) << "VELMORA_DEV_CA_FILE: aucun certificat lu";
    // An empty result is stored too, so an unreadable file is tried and logged once per name.
    loaded.insert(file, certificates);
    return certificates;
}

bool trustsDevelopmentCa(const QUrl& url)
{
    if (url.scheme() != QLatin1String("https"))
        return false;
    for (const char* variable : {"VELMORA_CATALOG_URL", "VELMORA_PORTAL_URL"}) {
        // Read straight from the environment, not through catalogBaseUrl, because a built-in
        // address must not count as an override.
        const QString override = withoutTrailingSlashes(qEnvironmentVariable(variable));
        if (!override.isEmpty() && http::sameOrigin(QUrl(override), url))
            return true;
    }
    return false;
}

QString developmentCaFileFor(const QString& url)
{
    const QString file = qEnvironmentVariable("VELMORA_DEV_CA_FILE");
    if (file.isEmpty() || !QFileInfo(file).isReadable())
        return {};
    return trustsDevelopmentCa(QUrl(url)) ? file : QString();
}

std::optional<QSslConfiguration> tlsConfigurationFor(const QUrl& url, const QList<QSslCertificate>& extra)
{
    QList<QSslCertificate> authorities = extra;
    if (trustsDevelopmentCa(url))
        authorities += developmentCaCertificates();
    // None lets the caller keep its defaults.
    if (authorities.isEmpty())
        return std::nullopt;
    // Starts from the default configuration so the added authorities extend the usual ones instead
    // of replacing them.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(authorities);
    return tls;
}

} // namespace velmora
