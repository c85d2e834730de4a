#pragma once

// The stand-in servers as a test peer: starts tools/standin's program on free
// loopback ports (plain HTTP or HTTPS with the made certificate), points the
// clients' addresses at it, and stops it at the end of the test.

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>

#include <optional>
#include <utility>

namespace velmora::test {

class StandinProcess {
public:
    enum class Scheme { http, https };
    explicit StandinProcess(Scheme scheme = Scheme::http, QStringList extraArguments = {});
    ~StandinProcess();
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    const QString& catalogUrl() const { return catalogUrl_; }
    const QString& portalUrl() const { return portalUrl_; }
    // What the stand-ins wrote so far (codes, verification links).
    QString output();

    static QString caFile(); // the made CA certificate
    static QString mediaDir(); // the made media
    static QString sampleFile(); // the sample catalog

private:
    QProcess process_;
    QString catalogUrl_;
    QString portalUrl_;
    QByteArray output_;
    std::optional<QByteArray> previousCatalog_, previousPortal_;
};

// A plain Qt request's outcome, for what the clients do not fetch themselves
// (streams, pictures).
struct Fetched {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray header(const QByteArray& name) const;
};

// A request without body (GET unless told), with optional extra headers;
// `tls` replaces the request's TLS settings.
Fetched fetch(const QString& url, const QList<std::pair<QByteArray, QByteArray>>& headers = {},
    std::optional<QSslConfiguration> tls = std::nullopt, const QByteArray& method = "GET");
// TLS settings trusting the stand-in's CA on top of the system's.
QSslConfiguration trustingStandinCa();

} // namespace velmora::test
