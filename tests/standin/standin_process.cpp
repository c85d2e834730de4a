#include "standin_process.h"

#include "standin_paths.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>

#include <stdexcept>

namespace velmora::test {

namespace {

// The clients' sessions read the development CA once, at their first use:
// set it before any test runs.
const bool developmentCaSet = [] {
    // A value that is already set wins over the made certificate.
    if (!qEnvironmentVariableIsSet("VELMORA_DEV_CA_FILE"))
        qputenv("VELMORA_DEV_CA_FILE", QByteArrayLiteral(VELMORA_STANDIN_CERT_DIR "/ca.pem"));
    return true;
}();

// Gives back the old value, or nullopt if there was none. qgetenv() returns an empty array in both
// the unset and the empty case, so the separate check is what lets restoreVariable() unset the
// variable again.
std::optional<QByteArray> swapVariable(const char* name, const QString& value)
{
    std::optional<QByteArray> previous;
    if (qEnvironmentVariableIsSet(name))
        previous = qgetenv(name);
    qputenv(name, value.toUtf8());
    return previous;
}

void restoreVariable(const char* name, const std::optional<QByteArray>& previous)
{
    if (previous)
        qputenv(name, *previous);
    else
        qunsetenv(name);
}

} // namespace

QString StandinProcess::caFile()
{
    return QStringLiteral(VELMORA_STANDIN_CERT_DIR "/ca.pem");
}

QString StandinProcess::mediaDir()
{
    return QStringLiteral(VELMORA_STANDIN_MEDIA_DIR);
}

QString StandinProcess::sampleFile()
{
    return QStringLiteral(VELMORA_STANDIN_SAMPLE_FILE);
}

StandinProcess::StandinProcess(Scheme scheme, QStringList extraArguments)
{
    // Port 0 lets the system pick a free port, so runs side by side do not collide; the real ports
    // are known only from the program's output.
    QStringList arguments = {QStringLiteral("--catalog-port"), QStringLiteral("0"),
        QStringLiteral("--portal-port"), QStringLiteral("0"), QStringLiteral("--media"), mediaDir(),
        QStringLiteral("--sample"), sampleFile(), QStringLiteral("--until-stdin-closes")};
    if (scheme == Scheme::https)
        arguments << QStringLiteral("--tls") << QStringLiteral(VELMORA_STANDIN_CERT_DIR);
    arguments << extraArguments;
    // Both channels end up in output_, so error text also appears in the exception below.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral(VELMORA_STANDIN_BIN), arguments);
    if (!process_.waitForStarted(10'000))
        throw std::runtime_error("stand-in not started: " + process_.errorString().toStdString());

    // The ready lines come once both servers listen.
    const QDeadlineTimer deadline(30'000);
    // Searches the whole buffer each time, so a line split over two reads is still found. The loop
    // also ends on a timeout or when the program quits; the check after it tells these apart from
    // success.
    while (!output_.contains("\nready\n") && !deadline.hasExpired()) {
        if (process_.state() != QProcess::Running)
            break;
        process_.waitForReadyRead(200);
        output_ += process_.readAll();
    }
    // The address is the rest of the line after the word and its space: 8 characters for "catalog
    // ", 7 for "portal ".
    for (const QByteArray& line : output_.split('\n')) {
        if (line.startsWith("catalog "))
            catalogUrl_ = QString::fromUtf8(line.mid(8));
        else if (line.startsWith("portal "))
            portalUrl_ = QString::fromUtf8(line.mid(7));
    }
    if (catalogUrl_.isEmpty() || portalUrl_.isEmpty() || !output_.contains("\nready\n"))
        throw std::runtime_error("stand-in not ready: " + output_.toStdString());
    // Last on purpose: if the constructor throws, the destructor does not run, and changed
    // variables would stay changed.
    previousCatalog_ = swapVariable("VELMORA_CATALOG_URL", catalogUrl_);
    previousPortal_ = swapVariable("VELMORA_PORTAL_URL", portalUrl_);
}

// Objects alive together must go in reverse order, because each puts back the values it found.
StandinProcess::~StandinProcess()
{
    restoreVariable("VELMORA_CATALOG_URL", previousCatalog_);
    restoreVariable("VELMORA_PORTAL_URL", previousPortal_);
    process_.terminate();
    if (!process_.waitForFinished(5'000)) {
        process_.kill();
        process_.waitForFinished(5'000);
    }
}

// Returns all text since the start, not just what is new. The bytes are kept and decoded as a
// whole, so a character split over two reads stays intact.
QString StandinProcess::output()
{
    output_ += process_.readAll();
    return QString::fromUtf8(output_);
}

QByteArray Fetched::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QSslConfiguration trustingStandinCa()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(QSslCertificate::fromPath(StandinProcess::caFile()));
    return tls;
}

Fetched fetch(const QString& url, const QList<std::pair<QByteArray, QByteArray>>& headers,
    std::optional<QSslConfiguration> tls, const QByteArray& method)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (tls)
        request.setSslConfiguration(*tls);
    QNetworkReply* reply =
        method == "GET" ? manager.get(request) : manager.sendCustomRequest(request, method, QByteArray());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
    // A reply that has already finished will not signal again, and the loop would then wait for
    // the 20-second timer.
    if (!reply->isFinished())
        loop.exec();
    Fetched fetched;
    // Stays 0 when no HTTP answer came.
    fetched.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply still running reports no error, so the timeout has to be set by hand.
    fetched.error = reply->isFinished() ? reply->error() : QNetworkReply::TimeoutError;
    fetched.body = reply->readAll();
    fetched.headers = reply->rawHeaderPairs();
    reply->abort();
    delete reply;
    return fetched;
}

} // namespace velmora::test
