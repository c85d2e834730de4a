#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velmora::platform {

// One-time preparation of the video engine, before any player exists.
void initializeVideoEngine();
// Starts loading the engine's library in the background (after the window's
// first frame); a player made earlier waits for it.
void preloadVideoEngine();
// Warns once when the loaded library is too old.
void checkVideoEngineVersion();

// An audio or subtitle track as the engine reports it. The lists begin with
// the pseudo-tracks "auto" (the engine chooses) and "no" (none).
struct EngineTrack {
    QString id;
    std::optional<QString> title;
    std::optional<QString> language;
    bool operator==(const EngineTrack&) const = default;
};

struct EngineTracks {
    QList<EngineTrack> audio;
    QList<EngineTrack> subtitles;
};

struct EngineChapter {
    QString title;
    qint64 startMs = 0;
};

// Media times beyond this many seconds, either way, are ignored.
inline constexpr double maxMediaSeconds = 1e9;

// A number from the engine as a whole number; none for one that is not finite
// or that no qint64 holds (2^63 is exact as a double).
inline std::optional<qint64> checkedInteger(double value)
{
    if (!std::isfinite(value) || std::abs(value) >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(std::llround(value));
}

// A media time (a chapter's start, the position, the duration) in
// milliseconds; none for a time that is not finite or lies beyond any film,
// which has no place on the seek bar and whose milliseconds would not fit.
inline std::optional<qint64> mediaTimeMs(double seconds)
{
    if (!std::isfinite(seconds) || std::abs(seconds) > maxMediaSeconds)
        return std::nullopt;
    return checkedInteger(seconds * 1000.0);
}

// How the engine draws subtitles: centred white bold text on a soft black
// outline, in window pixels whatever the window's size.
struct SubtitleStyle {
    double fontSizePx = 20;
    bool bold = true;
    QString color = QStringLiteral("#FFFFFF");
    QString outlineColor = QStringLiteral("#000000");
    double outlinePx = 1.5;
    double blur = 1.5; // the engine's blur is about half a blur radius
    double lineSpacingPx = 6; // line height 1.3 at 20 px
    int marginXPx = 24;
    int marginBottomPx = 36;
    bool operator==(const SubtitleStyle&) const = default;
};

// The engine options that give the style, in the order they are set.
QList<std::pair<QByteArray, QByteArray>> subtitleStyleOptions(const SubtitleStyle& style);

// A failure of the engine (refused address, unreadable stream, engine gone).
// Its text never holds the address.
class VideoEngineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One player of the video engine. Its streams are the signals below; every
// call happens on the Qt event loop.
class VideoEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~VideoEngine() override = default;

    // Volume of the engine itself, in percent.
    virtual void setVolume(double percent) = 0;
    // Opens the address without starting playback; completes once the engine
    // has loaded it, fails with VideoEngineError otherwise.
    virtual QCoro::Task<void> open(QString url) = 0;
    // Starts reading the address ahead of its open(), which takes it over:
    // nothing is decoded or shown before then. Without effect where the
    // engine cannot read ahead.
    virtual void prepare(const QString& url) { Q_UNUSED(url); }
    virtual QCoro::Task<void> play() = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> stop() = 0;
    // Completes when the engine accepted the seek.
    virtual QCoro::Task<void> seek(qint64 positionMs) = 0;
    virtual void setRate(double rate) = 0;

    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isBuffering() const = 0;
    virtual bool isCompleted() const = 0;

    virtual EngineTracks tracks() const = 0;
    virtual QString currentAudioTrack() const = 0; // "no" when none
    virtual QString currentSubtitleTrack() const = 0;
    virtual void setAudioTrack(const QString& id) = 0;
    virtual void setSubtitleTrack(const QString& id) = 0; // "no": subtitles off
    virtual QList<EngineChapter> chapters() const = 0;
    // The "chapter-list" property as JSON text; none while unknown.
    virtual std::optional<QString> chapterListText() const = 0;
    virtual void setSubtitleStyle(const SubtitleStyle& style) = 0;

    // The picture will be drawn by a video output (hardware decoding where it
    // works); opening waits until that output is attached.
    virtual void createVideoOutput() = 0;
    virtual bool hasVideoOutput() const = 0;

    // Ends the player: pending operations fail, no signal follows.
    virtual void dispose() = 0;

signals:
    void playingChanged(bool playing);
    void completedChanged(bool completed);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void bufferingChanged(bool buffering);
    void tracksChanged();
    void chaptersChanged();
    // The first frame after an opening or a seek was handed to the video output.
    void playbackRestarted();
    // An error the engine reports after opening (text without the address).
    void errorOccurred(const QString& message);
};

// The certificate file a player adds to its trust for an address; empty for
// the system's store alone. The rule is the caller's: the engine knows no
// server.
using CaFileRule = std::function<QString(const QString& url)>;

// Makes the players of the process; tests install a scripted one.
using VideoEngineFactory = std::function<std::unique_ptr<VideoEngine>()>;
std::unique_ptr<VideoEngine> createVideoEngine(CaFileRule caFileFor = {});
void setVideoEngineFactory(VideoEngineFactory factory); // empty: the real engine

// An engine log line made safe to log: the values of `token` and `profileId`
// replaced, wherever they appear.
QString sanitizeEngineLog(const QString& line);
// The address without its query and fragment, for log lines and error texts.
QString addressForLog(const QString& url);

} // namespace velmora::platform
