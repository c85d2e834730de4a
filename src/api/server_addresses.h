#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <optional>

namespace velmora {

// The servers' addresses: build settings, overridden at run time by the
// environment variables of the same names (development and tests), with every
// trailing "/" removed.
QString catalogBaseUrl();
QString portalBaseUrl();

// The certificates of the file named by VELMORA_DEV_CA_FILE (empty when unset
// or unreadable).
QList<QSslCertificate> developmentCaCertificates();

// Whether a connection to url may trust the development CA: only while an
// address override is in use, and only for the origin it names.
bool trustsDevelopmentCa(const QUrl& url);

// The same rule for the video engine, which takes a file: the development CA's
// file for an address that trustsDevelopmentCa allows, empty otherwise.
QString developmentCaFileFor(const QString& url);

// The TLS settings of a request to url: the system's authorities plus `extra`,
// plus the development CA where trustsDevelopmentCa allows. None when the
// defaults serve unchanged. Every HTTP request of the program is set up by
// it; a redirect keeps the development CA only to an address that
// trustsDevelopmentCa allows too.
std::optional<QSslConfiguration> tlsConfigurationFor(
    const QUrl& url, const QList<QSslCertificate>& extra = {});

} // namespace velmora
