/*
 * Finds, downloads and starts a newer Windows installer. check() reads the catalog's JSON manifest
 * and returns an offer when its build number exceeds the running one; download() fetches that
 * offer into the temporary folder; installAndQuit() verifies the signature, starts the file and
 * destroys the window. They share one settings object and one HTTP client, both made at first use,
 * and setSettings() replaces the first and drops the second. The download address is judged at the
 * check, before the download and at each redirect. check() turns failures into no offer, while the
 * other two throw.
 */
#include "services/windows_update_service.h"

#include "api/server_addresses.h"
#include "platform/clock.h"
#include "platform/process_launcher.h"
#include "platform/window_manager.h"
#include "services/file_system_error.h"
#include "utils/json_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

using namespace std::chrono_literals;

// Built at first use, which is when the catalog address gets read. Callers that suspend copy it,
// because setSettings() may overwrite it meanwhile.
WindowsUpdateSettings& currentSettings()
{
    static WindowsUpdateSettings settings = WindowsUpdateSettings::fromBuild();
    return settings;
}

// Optional so that setSettings() can empty it; the next updateClient() then builds a session with
// the new certificates, which are read at creation alone.
std::optional<http::HttpSession>& client()
{
    static std::optional<http::HttpSession> session;
    return session;
}

// The update's own client: short limits, no token or profile header.
const http::HttpSession& updateClient()
{
    if (!client()) {
        http::HttpSessionOptions options;
        options.timeouts = {std::chrono::milliseconds(WindowsUpdateService::connectTimeoutMs),
            std::chrono::milliseconds(WindowsUpdateService::sendTimeoutMs),
            std::chrono::milliseconds(WindowsUpdateService::receiveTimeoutMs)};
        options.extraCaCertificates = currentSettings().extraCaCertificates;
        client().emplace(std::move(options));
    }
    return *client();
}

// The value as text: texts as they are, other values as JSON writes them
// (123.0 stays "123.0"); missing or null is the empty text.
QString textForm(const std::optional<JsonValue>& value)
{
    if (!value || value->isNull())
        return {};
    if (value->kind() == JsonValue::Kind::Text)
        return value->toText();
    return QString::fromStdString(value->toOrderedJson().dump());
}

QString trimmedText(const JsonObject& manifest, std::string_view key)
{
    return textForm(manifest.find(key)).trimmed();
}

// Accepts "+12" and "-3", refuses "", "1.0" and "1e3". It says nothing of size: callers still need
// the result of toLongLong() for overflow.
bool isDecimalInteger(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    return pattern.match(text).hasMatch();
}

// The added dot makes the match stop at a label border, so a longer name that merely ends in the
// same letters fails. Both sides must come in lower case.
bool isDomainOrBelow(const QString& host, const QString& domain)
{
    return !domain.isEmpty() &&
        (host == domain || host.endsWith(QLatin1Char('.') + domain, Qt::CaseSensitive));
}

// Keeps scheme, host and port, dropping any path, so manifestUrl() can append its own. An empty
// result makes check() give up.
QString configuredOrigin()
{
    const QUrl base(catalogBaseUrl());
    if (!base.isValid() || base.host().isEmpty())
        return {};
    QUrl origin;
    origin.setScheme(base.scheme().toLower());
    origin.setHost(base.host());
    origin.setPort(base.port());
    return origin.toString(QUrl::FullyEncoded);
}

// Ends a download, through its stop, that falls below the floor rate over a
// window or outlasts the time limit; both fail as the silence does. Times
// come from the process clock.
class DownloadPace {
public:
    DownloadPace(std::shared_ptr<http::ReceiveStop> stop, std::chrono::milliseconds limit)
        : stop_(std::move(stop))
    {
        auto& clock = platform::Clock::instance();
        window_ = clock.startTimer(WindowsUpdateService::downloadFloorWindowMs, true, [this] {
            // 4096 * 60000 / 1000 = 245760 bytes are needed in each window; exactly that many
            // still passes.
            const qint64 floor = WindowsUpdateService::downloadFloorBytesPerSecond *
                WindowsUpdateService::downloadFloorWindowMs / 1000;
            if (total_ - atWindowStart_ < floor) {
                end(QStringLiteral("débit trop faible"));
                return; // the download may have ended, and this with it
            }
            atWindowStart_ = total_;
        });
        overall_ = clock.startTimer(
            int(limit.count()), false, [this] { end(QStringLiteral("téléchargement trop long")); });
    }

    // Bytes of the current hop so far (a redirect's next hop starts again).
    void received(qint64 bytes)
    {
        // Reports are running totals: 5000 then 7000 adds 2000. A smaller figure, say 300, means a
        // new hop and is added whole, giving 7300.
        total_ += bytes >= lastHop_ ? bytes - lastHop_ : bytes;
        lastHop_ = bytes;
    }

private:
    // Both timers are cancelled first, so the one that did not fire cannot end the download a
    // second time.
    void end(const QString& why)
    {
        window_.cancel();
        overall_.cancel();
        // The expiry ends the download at once, which may destroy this and
        // clear the stop's function: call a copy, touching nothing after.
        if (const std::function<void(const QString&)> expire = stop_->expire)
            expire(why);
    }

    std::shared_ptr<http::ReceiveStop> stop_;
    platform::TimerHandle window_;
    platform::TimerHandle overall_;
    qint64 total_ = 0;
    qint64 lastHop_ = 0;
    qint64 atWindowStart_ = 0;
};

} // namespace

// The domains are lowered here because isDomainOrBelow() compares case-sensitively. Certificates
// and time limit keep their defaults: none, and two hours.
WindowsUpdateSettings WindowsUpdateSettings::fromBuild()
{
    WindowsUpdateSettings s;
    s.catalogOrigin = configuredOrigin();
    s.webDomain = QStringLiteral(VELMORA_WEB_DOMAIN).toLower();
    s.formerWebDomain = QStringLiteral(VELMORA_FORMER_WEB_DOMAIN).toLower();
    s.versionText = QStringLiteral(VELMORA_VERSION_TEXT);
    s.tempFolder = QDir::tempPath();
    s.publisher = QStringLiteral(VELMORA_PUBLISHER);
    s.signatureTrusted = platform::hasTrustedSignature;
    return s;
}

QString WindowsUpdateSettings::catalogHost() const
{
    return QUrl(catalogOrigin).host().toLower();
}

QString WindowsUpdateSettings::manifestUrl() const
{
    return catalogOrigin + QStringLiteral("/downloads/windows/version.json");
}

const WindowsUpdateSettings& WindowsUpdateService::settings()
{
    return currentSettings();
}

void WindowsUpdateService::setSettings(WindowsUpdateSettings settings)
{
    currentSettings() = std::move(settings);
    client().reset();
}

// "1.3.87+122" gives 122; no "+", or "+12a", gives 0. The pattern is tested too because
// toLongLong() tolerates surrounding spaces.
qint64 WindowsUpdateService::buildNumber(const QString& versionText)
{
    const qsizetype plus = versionText.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return 0;
    const QString build = versionText.mid(plus + 1);
    bool ok = false;
    const qint64 number = build.toLongLong(&ok, 10);
    return ok && isDecimalInteger(build) ? number : 0;
}

// The text " 122 " gives 122, true gives 0. Twenty nines match the pattern but overflow
// toLongLong(), so they also give 0.
qint64 WindowsUpdateService::asInt(const JsonValue& value)
{
    if (value.kind() == JsonValue::Kind::Integer)
        return value.toWholeNumber();
    const QString text = textForm(value).trimmed();
    if (!isDecimalInteger(text))
        return 0;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok, 10);
    return ok ? number : 0;
}

bool WindowsUpdateService::isAllowedDownloadUrl(const QString& url)
{
    return isAllowedDownloadUrl(url, currentSettings());
}

bool WindowsUpdateService::isAllowedDownloadUrl(const QString& url, const WindowsUpdateSettings& settings)
{
    // Strict mode refuses a malformed address where the default would repair it.
    const QUrl parsed(url, QUrl::StrictMode);
    if (url.isEmpty() || !parsed.isValid())
        return false;
    if (parsed.scheme().toLower() != QLatin1String("https"))
        return false;
    const QString host = parsed.host().toLower();
    // Needed before the comparisons: catalogHost() is empty when no origin is set, and two empty
    // names would match.
    if (host.isEmpty())
        return false;
    // The catalog host itself, not its subdomains; either web domain and any of its subdomains.
    return host == settings.catalogHost() || isDomainOrBelow(host, settings.webDomain) ||
        isDomainOrBelow(host, settings.formerWebDomain);
}

// Version "1.3.87+122" gives "Velmora-Setup-1.3.87_122.exe". The text comes from the manifest;
// with slashes replaced it cannot point outside the download folder.
QString WindowsUpdateService::installerFileName(const QString& version)
{
    QString safe;
    safe.reserve(version.size());
    for (const QChar c : version) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            u == '.' || u == '_' || u == '-';
        safe += kept ? c : QLatin1Char('_');
    }
    return QStringLiteral("Velmora-Setup-") + safe + QStringLiteral(".exe");
}

QString WindowsUpdateService::downloadFolder()
{
    return QDir(currentSettings().tempFolder).filePath(QStringLiteral("Velmora-Update"));
}

QStringList WindowsUpdateService::installerSwitches()
{
    return {QStringLiteral("/SILENT"), QStringLiteral("/CLOSEAPPLICATIONS"),
        QStringLiteral("/RESTARTAPPLICATIONS")};
}

QCoro::Task<std::optional<WindowsUpdateInfo>> WindowsUpdateService::check()
{
    try {
        // A copy, so the origin asked and the rule that judges the answer stay the same across the
        // wait.
        const WindowsUpdateSettings settings = currentSettings();
        // No version information: no way to tell newer from older.
        if (settings.versionText.isEmpty() || settings.catalogOrigin.isEmpty())
            co_return std::nullopt;
        const qint64 running = buildNumber(settings.versionText);

        http::HttpRequest request;
        request.path = settings.manifestUrl();
        // Asked on the request: the session's default headers stay on its own origin.
        request.headers = {{QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}};
        const http::HttpResponse response = co_await updateClient().send(std::move(request));

        const JsonDocument document = JsonDocument::parse(response.body);
        if (document.root().kind() != JsonValue::Kind::Object)
            co_return std::nullopt;
        const JsonObject manifest = document.object();

        const std::optional<JsonValue> buildValue = manifest.find("build");
        const qint64 build = buildValue ? asInt(*buildValue) : 0;
        const QString version = trimmedText(manifest, "version");
        const QString url = trimmedText(manifest, "url");
        // An equal build is no update: with 122 running, 123 is the first to be offered. An absent
        // or unreadable build counts as 0.
        if (build <= running || version.isEmpty() || !isAllowedDownloadUrl(url, settings))
            co_return std::nullopt;

        WindowsUpdateInfo info;
        info.version = version;
        info.url = url;
        info.notes = trimmedText(manifest, "notes");
        info.mandatory = manifest.isTrue("mandatory");
        co_return info;
    } catch (...) {
        // No connection, a time-out, an error status, no JSON: simply no update.
        co_return std::nullopt;
    }
}

QCoro::Task<QString> WindowsUpdateService::download(WindowsUpdateInfo info, http::ProgressCallback onProgress)
{
    const WindowsUpdateSettings settings = currentSettings();
    // Tested again, since the caller may pass an offer that check() never made.
    if (!isAllowedDownloadUrl(info.url, settings))
        throw http::HttpException(http::HttpErrorKind::unknown, "GET", QUrl(info.url).path(), 0, {},
            QStringLiteral("adresse de téléchargement refusée"));

    const QString folder = downloadFolder();
    if (!QDir().mkpath(folder))
        throw FileSystemError(QStringLiteral("Dossier de téléchargement impossible à créer."), folder);
    const QString file = QDir(folder).filePath(installerFileName(info.version));
    // Removing the earlier file means that what is measured after the transfer came from this
    // attempt.
    if (QFileInfo::exists(file) && !QFile::remove(file))
        throw FileSystemError(QStringLiteral("Ancien installateur impossible à supprimer."), file);

    http::HttpRequest request;
    request.path = info.url;
    request.receiveTimeout = std::chrono::milliseconds(downloadReceiveTimeoutMs);
    request.answerLimit = maximumInstallerBytes;
    // Every hop of the download must itself be a trusted address.
    request.allowRedirect = [settings](const QUrl&, const QUrl& to) {
        return isAllowedDownloadUrl(to.toString(QUrl::FullyEncoded), settings);
    };
    request.stop = std::make_shared<http::ReceiveStop>();
    auto pace = std::make_shared<DownloadPace>(request.stop, settings.downloadTimeLimit);
    // The callback owns the pace, so the timers live as long as the transfer keeps its callback.
    // The pace is fed before the caller's function, which may be empty.
    auto watched = [pace, onProgress = std::move(onProgress)](qint64 received, qint64 total) {
        pace->received(received);
        if (onProgress)
            onProgress(received, total);
    };
    auto transfer = updateClient().download(std::move(request), file, std::move(watched));
    co_await transfer;

    const QFileInfo written(file);
    // Below 100 KiB the file is taken for something else than an installer, even though the
    // transfer succeeded.
    if (!written.exists() || written.size() < minimumInstallerBytes)
        throw FileSystemError(QStringLiteral("Installateur téléchargé invalide."));
    co_return file;
}

QCoro::Task<void> WindowsUpdateService::installAndQuit(QString file)
{
    const WindowsUpdateSettings settings = currentSettings();
    // The file checked is the file started: nobody changes it in between.
    auto hold = std::make_unique<platform::ProgramHold>(file);
    // Each condition guards the next: without a hold the file could change after the check, and an
    // empty signatureTrusted refuses the file instead of being called.
    if (!hold->isHeld() || !settings.signatureTrusted ||
        !settings.signatureTrusted(file, settings.publisher)) {
        // Never left where it could be started by hand, or by the next run.
        hold.reset();
        QFile::remove(file);
        throw FileSystemError(QStringLiteral("Signature de l'installateur non reconnue."), file);
    }
    // A refusal to start throws before the window is touched, so the program keeps running.
    if (!platform::ProcessLauncher::instance().startDetached(file, installerSwitches()))
        throw FileSystemError(QStringLiteral("Installateur impossible à lancer."), file);

    // The installer replaces the program: the window goes, and the program with it.
    if (platform::WindowManager* windows = platform::WindowManager::instance()) {
        windows->setPreventClose(false);
        windows->destroyWindow();
    }
    // The one coroutine keyword in the body: through it the throws above are kept in the task and
    // surface where it is awaited.
    co_return;
}

} // namespace velmora
