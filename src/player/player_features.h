#pragma once
// The player's feature decisions that need neither the engine nor the clock:
// chapters and the intro window, the end of an episode, the overlay's skips,
// boost steps and texts, and the labels and preferences of the menus.
#include "platform/video_engine.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace velmora::player {

// A row of the chapter list; its label is the time when it has no title.
struct Chapter {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(qint64 startMs MEMBER startMs CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString timeText READ timeText CONSTANT)

public:
    QString title;
    qint64 startMs = 0;
    bool operator==(const Chapter&) const = default;

    QString timeText() const;
    QString label() const { return title.isEmpty() ? timeText() : title; }
};

// Chapter times beyond this many seconds, either way, are ignored.
constexpr double kMaxChapterSeconds = platform::maxMediaSeconds;
// The engine's "chapter-list" text. Empty for an absent, empty or "[]" text;
// throws std::runtime_error (French text) for a text of the wrong form.
QList<Chapter> parseEngineChapters(const std::optional<QString>& text);

// The skip-intro target for a position of an episode, or none.
std::optional<qint64> introTargetAt(const QList<Chapter>& chapters, qint64 positionMs, bool isEpisode);

constexpr qint64 kEndToleranceMs = 300;
constexpr qint64 kCardSeconds = 10;
// End by position: a known duration and at most 300 ms left.
bool endReachedAt(qint64 positionMs, qint64 durationMs);
// The next-episode card: shown in the last 10 seconds, never while closing.
bool nextEpisodeCardAt(qint64 positionMs, qint64 durationMs, bool closing);

// The playback title of another episode of the list: "Série — S01E02 Nom",
// without the separator or the space when a part is missing.
QString episodeTitle(
    const std::optional<QString>& seriesTitle, const QString& code, const std::optional<QString>& name);
// The card's line: the code, then " — " and the name when it has one.
QString nextEpisodeLine(const QString& code, const std::optional<QString>& name);

constexpr qint64 kSkipMs = 15'000;
qint64 skipForwardTarget(qint64 positionMs, qint64 durationMs);
qint64 skipBackwardTarget(qint64 positionMs);

// Boost rates after each 900 ms tick (first tick: step 1); none past the list.
std::optional<double> boostRateAtStep(int step);

// 0:05, 12:34, 1:02:03.
QString formatDuration(qint64 ms);
// 1.0, 1.25, 0.5, 2.0.
QString formatRate(double rate);
// "muted" at 0, "low" below 50, "high" from 50.
QString volumeLevel(double percent);

// The left edge of a chapter mark over a seek bar of the given width; none
// for a chapter at 0 or an unknown duration.
std::optional<double> chapterMarkX(double width, qint64 startMs, qint64 durationMs);

QList<double> playbackSpeeds();

QString audioLabel(const platform::EngineTrack& track);
QString subtitleLabel(const platform::EngineTrack& track);
QString subtitlePreferenceOf(const platform::EngineTrack& track);
// The information sheet's subtitle value.
QString subtitleInfo(const platform::EngineTrack& track);

} // namespace velmora::player
