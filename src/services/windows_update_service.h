#pragma once
#include "api/http/http_session.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace velmora {

class JsonValue;

// A newer Windows build that may be installed.
struct WindowsUpdateInfo {
    QString version; // never empty
    QString url; // passed the download-address rule
    QString notes; // may be empty
    bool mandatory = false; // no "Plus tard"

    bool operator==(const WindowsUpdateInfo&) const = default;
};

// Where updates come from and what runs them: build-time values, replaced by tests.
struct WindowsUpdateSettings {
    // Scheme, host and port of the catalog server; the manifest is asked there.
    QString catalogOrigin;
    QString webDomain;
    QString formerWebDomain;
    // The program's version, "1.3.87+122": the part after "+" is the build.
    QString versionText;
    // The user's temporary folder.
    QString tempFolder;
    QList<QSslCertificate> extraCaCertificates;
    // Subject name of the certificate that signs the installer.
    QString publisher;
    // Checked on the downloaded installer before it is started: signed by
    // `publisher`, nothing of its chain revoked. A refused file is deleted.
    std::function<bool(const QString& file, const QString& publisher)> signatureTrusted;
    // The longest an installer download may last, however steadily it comes.
    std::chrono::milliseconds downloadTimeLimit{std::chrono::hours(2)};

    // The values of this build (the catalog address as configured at run time).
    static WindowsUpdateSettings fromBuild();

    QString catalogHost() const; // lower case
    QString manifestUrl() const;
};

// The Windows update: the manifest check, the installer download and the
// hand-off to the installer. Class operations only; one HTTP client of its own,
// made at first use and kept for the process.
class WindowsUpdateService {
public:
    WindowsUpdateService() = delete;

    static constexpr qint64 minimumInstallerBytes = 102400;
    // Far above any real installer; a larger answer is refused as it comes.
    static constexpr qint64 maximumInstallerBytes = qint64(512) << 20;
    static constexpr int connectTimeoutMs = 4000;
    static constexpr int sendTimeoutMs = 6000;
    static constexpr int receiveTimeoutMs = 6000;
    static constexpr int downloadReceiveTimeoutMs = 600000;
    // Beyond its silences, a download that brings less than this many bytes a
    // second over a window counts as stalled: a host sending a byte now and
    // then would otherwise hold the modal dialog for good.
    static constexpr qint64 downloadFloorBytesPerSecond = 4096;
    static constexpr int downloadFloorWindowMs = 60000;

    // The offer, or none when there is nothing newer, nothing trusted, or the
    // check failed in any way. Never throws.
    static QCoro::Task<std::optional<WindowsUpdateInfo>> check();

    // The installer's path in the temporary folder. Throws the HTTP client's
    // error when the transfer fails (the partial file is removed), and a
    // FileSystemError when the folder cannot be made or the file is too small
    // (which then stays until the next attempt).
    static QCoro::Task<QString> download(WindowsUpdateInfo info, http::ProgressCallback onProgress = {});

    // Starts the installer without waiting for it, then destroys the window.
    // Throws a FileSystemError when its signature is not trusted or it cannot start.
    static QCoro::Task<void> installAndQuit(QString file);

    static bool isAllowedDownloadUrl(const QString& url);
    static bool isAllowedDownloadUrl(const QString& url, const WindowsUpdateSettings& settings);
    // A JSON integer as it is; anything else through its text form as a
    // decimal integer; 0 when that does not parse.
    static qint64 asInt(const JsonValue& value);
    // The build after "+", or 0.
    static qint64 buildNumber(const QString& versionText);
    // "Velmora-Setup-<version>.exe", every unsafe character made "_".
    static QString installerFileName(const QString& version);
    static QString downloadFolder();
    static QStringList installerSwitches();

    static const WindowsUpdateSettings& settings();
    // Tests: replaces the settings and drops the HTTP client made with the old ones.
    static void setSettings(WindowsUpdateSettings settings);
};

} // namespace velmora
