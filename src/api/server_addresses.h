#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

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

} // namespace velmora
