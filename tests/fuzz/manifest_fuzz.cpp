// The update manifest's values as the update check reads them: the build,
// the version that names the installer and the download address. An address
// the rule lets through is the address the HTTP session opens (same scheme,
// same host, and it passes the rule again as each redirect hop does); the
// installer's name stays a plain file name inside its folder. The input is
// also tried whole as an address.
#include "fuzz_check.h"
#include "api/http/http_session.h"
#include "services/windows_update_service.h"
#include "utils/json_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

using namespace velmora;

namespace {

const WindowsUpdateSettings& settings()
{
    static const WindowsUpdateSettings s = [] {
        WindowsUpdateSettings out;
        out.catalogOrigin = QStringLiteral("https://catalog.velmora.fr");
        out.webDomain = QStringLiteral("velmora.fr");
        out.formerWebDomain = QStringLiteral("korvale.fr");
        out.versionText = QStringLiteral("1.3.87+122");
        out.tempFolder = QStringLiteral("/tmp/fuzz");
        return out;
    }();
    return s;
}

// The value as the check reads it: a text as it is, anything else in its JSON form.
QString textForm(const std::optional<JsonValue>& value)
{
    if (!value || value->isNull())
        return {};
    if (value->kind() == JsonValue::Kind::Text)
        return value->toText();
    return QString::fromStdString(value->toOrderedJson().dump());
}

void checkAddress(const QString& url)
{
    if (!WindowsUpdateService::isAllowedDownloadUrl(url, settings()))
        return;
    static const http::HttpSession session;
    http::HttpRequest request;
    request.path = url;
    const QUrl opened = session.resolve(request);
    const QUrl judged(url, QUrl::StrictMode);
    FUZZ_CHECK(opened.isValid());
    FUZZ_CHECK(opened.scheme() == QLatin1String("https"));
    FUZZ_CHECK(!opened.host().isEmpty() && opened.host().toLower() == judged.host().toLower());
    FUZZ_CHECK(opened.port(443) == judged.port(443));
    FUZZ_CHECK(WindowsUpdateService::isAllowedDownloadUrl(opened.toString(QUrl::FullyEncoded), settings()));
}

void checkInstallerName(const QString& version)
{
    const QString name = WindowsUpdateService::installerFileName(version);
    FUZZ_CHECK(name.startsWith(QLatin1String("Velmora-Setup-")) && name.endsWith(QLatin1String(".exe")));
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            u == '.' || u == '_' || u == '-';
        FUZZ_CHECK(plain);
    }
    const QDir folder(settings().tempFolder);
    const QString path = folder.filePath(name);
    FUZZ_CHECK(QDir::cleanPath(path) == path);
    FUZZ_CHECK(QFileInfo(path).absolutePath() == folder.absolutePath());
    FUZZ_CHECK(QFileInfo(path).fileName() == name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString whole = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size));
    checkAddress(whole.trimmed());
    checkInstallerName(whole);
    (void)WindowsUpdateService::buildNumber(whole);

    try {
        const JsonDocument document = JsonDocument::parse(bytes);
        if (document.root().kind() != JsonValue::Kind::Object)
            return 0;
        const JsonObject manifest = document.object();
        if (const std::optional<JsonValue> build = manifest.find("build")) {
            const qint64 number = WindowsUpdateService::asInt(*build);
            if (build->kind() == JsonValue::Kind::Integer)
                FUZZ_CHECK(number == build->toWholeNumber());
        }
        checkAddress(textForm(manifest.find("url")).trimmed());
        checkInstallerName(textForm(manifest.find("version")).trimmed());
    } catch (const JsonError&) { }
    return 0;
}
