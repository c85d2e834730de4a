#include "video_engine.h"

#include "video_engine_mpv.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QtDebug>

#include <clocale>
#include "platform/mpv_library.h"

namespace velmora::platform {

namespace {
VideoEngineFactory& factory()
{
    static VideoEngineFactory current;
    return current;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
        a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
        a.port(a.scheme() == QLatin1String("https") ? 443 : 80) ==
        b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}
} // namespace

void initializeVideoEngine()
{
    // libmpv refuses to start unless numbers are formatted the C way.
    static const bool done = [] { return std::setlocale(LC_NUMERIC, "C") != nullptr; }();
    (void)done;
}

void preloadVideoEngine()
{
    preloadMpvLibrary();
}

void checkVideoEngineVersion()
{
    static const bool done = [] {
        const unsigned long version = mpvLibrary().client_api_version();
        if ((version >> 16) < 2)
            qWarning("[player] moteur vidéo trop ancien");
        return true;
    }();
    (void)done;
}

std::unique_ptr<VideoEngine> createVideoEngine()
{
    if (factory())
        return factory()();
    return std::make_unique<MpvVideoEngine>();
}

void setVideoEngineFactory(VideoEngineFactory f)
{
    factory() = std::move(f);
}

QString sanitizeEngineLog(const QString& line)
{
    static const QRegularExpression secrets(QStringLiteral("((?:token|profileId)(?:=|%3D))[^&\\s\"'<>]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString safe = line;
    safe.replace(secrets, QStringLiteral("\\1***"));
    return safe;
}

QString addressForLog(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return sanitizeEngineLog(url.section(QLatin1Char('?'), 0, 0));
    return parsed.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

QString developmentCaFileFor(const QString& url)
{
    // The same rule as the HTTP session: the development authority is trusted
    // only for an address overridden in the environment.
    const QString overridden = qEnvironmentVariable("VELMORA_CATALOG_URL");
    const QString file = qEnvironmentVariable("VELMORA_DEV_CA_FILE");
    if (overridden.isEmpty() || file.isEmpty() || !QFileInfo(file).isReadable())
        return {};
    return sameOrigin(QUrl(url), QUrl(overridden)) ? file : QString();
}

} // namespace velmora::platform
