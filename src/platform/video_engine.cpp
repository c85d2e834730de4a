/*
 * Prepares the video engine, makes its players and turns settings and log text into the form they
 * need. createVideoEngine() asks an installed factory first and otherwise builds an MpvVideoEngine
 * with the caller's certificate rule. The two log helpers take secrets out of engine lines and
 * addresses before they are written.
 */
#include "video_engine.h"

#include "video_engine_mpv.h"

#include "utils/log.h"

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
        // The major version sits above the low 16 bits: 0x20001 gives 2 and passes, 0x10005 gives
        // 1 and warns. The 0 reported without libmpv warns too.
        if ((version >> 16) < 2)
            qCWarning(lcPlayer, "moteur vidéo trop ancien");
        return true;
    }();
    (void)done;
}

std::unique_ptr<VideoEngine> createVideoEngine(CaFileRule caFileFor)
{
    // An installed factory takes no arguments, so caFileFor is dropped here.
    if (factory())
        return factory()();
    MpvVideoEngine::Options options;
    options.caFileFor = std::move(caFileFor);
    return std::make_unique<MpvVideoEngine>(std::move(options));
}

void setVideoEngineFactory(VideoEngineFactory f)
{
    factory() = std::move(f);
}

QList<std::pair<QByteArray, QByteArray>> subtitleStyleOptions(const SubtitleStyle& style)
{
    // QByteArray::number ignores the locale, so 1.5 is written with a point, as mpv expects.
    const auto number = [](double value) { return QByteArray::number(value, 'g', 6); };
    return {
        {"sub-visibility", "yes"},
        // Sizes in window pixels: the engine would otherwise scale them with
        // the window's height.
        {"sub-scale-by-window", "no"},
        {"sub-font-size", number(style.fontSizePx)},
        {"sub-bold", style.bold ? "yes" : "no"},
        {"sub-color", style.color.toLatin1()},
        {"sub-border-color", style.outlineColor.toLatin1()},
        {"sub-border-size", number(style.outlinePx)},
        {"sub-shadow-offset", "0"},
        {"sub-blur", number(style.blur)},
        {"sub-ass-line-spacing", number(style.lineSpacingPx)},
        {"sub-align-x", "center"},
        {"sub-align-y", "bottom"},
        {"sub-margin-x", QByteArray::number(style.marginXPx)},
        {"sub-margin-y", QByteArray::number(style.marginBottomPx)},
    };
}

QString sanitizeEngineLog(const QString& line)
{
    // The name and its "=" (or "%3D") are kept as group 1 and the value is masked up to the next
    // separator: "token=abc&x=1" becomes "token=***&x=1".
    static const QRegularExpression secrets(QStringLiteral("((?:token|profileId)(?:=|%3D))[^&\\s\"'<>]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString safe = line;
    safe.replace(secrets, QStringLiteral("\\1***"));
    return safe;
}

QString addressForLog(const QString& url)
{
    const QUrl parsed(url);
    // Without a scheme there is no address to take apart: the text is cut at the first "?" and
    // then masked.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return sanitizeEngineLog(url.section(QLatin1Char('?'), 0, 0));
    return parsed.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

} // namespace velmora::platform
