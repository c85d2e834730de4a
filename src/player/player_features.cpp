/*
 * Turns positions, durations, chapter data and tracks into the targets, flags and texts of the
 * playback screen, without keeping any state. Chapters go from parseEngineChapters, which keeps
 * the order of the text, to introTargetAt, which sorts a copy of its own, while chapterMarkX
 * places a single start on the seek bar. Times are whole milliseconds. A duration too small to be
 * real counts as unknown, and each function then has its own answer: no end, no card, no mark, or
 * a skip without an upper limit.
 */
#include "player/player_features.h"

#include "player/player_rules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velmora::player {

// A malformed entry throws and the whole list is lost, while an entry whose time mediaTimeMs turns
// down is only left out. A missing or null time counts as 0.
QList<Chapter> parseEngineChapters(const std::optional<QString>& text)
{
    if (!text || text->isEmpty() || *text == QLatin1String("[]"))
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(("JSON illisible: " + error.errorString()).toStdString());
    if (!document.isArray())
        throw std::runtime_error("la liste des chapitres n'est pas une liste");
    QList<Chapter> chapters;
    for (const QJsonValue& entry : document.array()) {
        if (!entry.isObject())
            throw std::runtime_error("entrée de chapitre invalide");
        const QJsonObject object = entry.toObject();
        const QJsonValue time = object.value(QLatin1String("time"));
        if (!time.isUndefined() && !time.isNull() && !time.isDouble())
            throw std::runtime_error("temps de chapitre invalide");
        const std::optional<qint64> startMs = platform::mediaTimeMs(time.toDouble(0));
        if (!startMs)
            continue;
        const QJsonValue title = object.value(QLatin1String("title"));
        Chapter chapter;
        chapter.title = title.isString() && !title.toString().trimmed().isEmpty()
            ? title.toString()
            : QStringLiteral("Chapitre");
        chapter.startMs = *startMs;
        chapters.append(chapter);
    }
    return chapters;
}

// An intro lasts until the next chapter starts, so the last chapter cannot be one. With "Intro" at
// 60000 and the next chapter at 150000, position 100000 gives 150000; at 148000 exactly 2000 ms
// are left and nothing is offered.
std::optional<qint64> introTargetAt(const QList<Chapter>& chapters, qint64 positionMs, bool isEpisode)
{
    if (!isEpisode || chapters.size() < 2)
        return std::nullopt;
    QList<Chapter> sorted = chapters;
    // Chapters with equal starts keep their order; such a pair has s == e and fails the test
    // below.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const Chapter& a, const Chapter& b) { return a.startMs < b.startMs; });
    // Matched against the trimmed, lower-case title. A space or the end must follow the word, so
    // "OP 1" fits and "Opera" does not.
    static const QRegularExpression intro(QStringLiteral("^(intro|introduction|opening|op)(\\s|$)"));
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        if (!intro.match(sorted[i].title.trimmed().toLower()).hasMatch())
            continue;
        const qint64 s = sorted[i].startMs;
        const qint64 e = sorted[i + 1].startMs;
        // Compared without differences that could overflow: the server's
        // starts may be any whole number.
        if (s < e && quint64(e) - quint64(s) <= 360'000 && positionMs >= s && positionMs < e &&
            e - positionMs > 2000)
            return e;
    }
    return std::nullopt;
}

bool endReachedAt(qint64 positionMs, qint64 durationMs)
{
    // Without the one-second floor, an unknown duration of 0 at position 0 would count as an end.
    // A position past the duration does count.
    return wholeSeconds(durationMs) >= 1 && durationMs - positionMs <= kEndToleranceMs;
}

bool nextEpisodeCardAt(qint64 positionMs, qint64 durationMs, bool closing)
{
    // With 10999 ms left this gives 10 and the card shows; with 11000 it gives 11 and it does not.
    // Up to 999 ms past the end still gives 0.
    const qint64 remainingSeconds = (durationMs - positionMs) / 1000; // toward zero
    return !closing && wholeSeconds(durationMs) >= 1 && remainingSeconds >= 0 &&
        remainingSeconds <= kCardSeconds;
}

QString episodeTitle(
    const std::optional<QString>& seriesTitle, const QString& code, const std::optional<QString>& name)
{
    QString episode = code;
    if (name && !name->trimmed().isEmpty())
        episode += QLatin1Char(' ') + *name;
    if (!seriesTitle || seriesTitle->trimmed().isEmpty())
        return episode;
    return *seriesTitle + QStringLiteral(" — ") + episode;
}

QString nextEpisodeLine(const QString& code, const std::optional<QString>& name)
{
    if (name && !name->isEmpty())
        return code + QStringLiteral(" — ") + *name;
    return code;
}

qint64 skipForwardTarget(qint64 positionMs, qint64 durationMs)
{
    const qint64 target = positionMs + kSkipMs;
    // At 595000 of 600000 the target 610000 is cut to 600000. With an unknown duration the plain
    // target is returned.
    return durationMs >= 1 && durationMs < target ? durationMs : target;
}

qint64 skipBackwardTarget(qint64 positionMs)
{
    return std::max<qint64>(0, positionMs - kSkipMs);
}

std::optional<double> boostRateAtStep(int step)
{
    static constexpr double rates[] = {3, 4, 5, 6, 8, 10};
    // The bounds must follow the length of the table: step 1 gives 3, step 6 gives 10, step 7
    // nothing.
    if (step < 1 || step > 6)
        return std::nullopt;
    return rates[step - 1];
}

QString Chapter::timeText() const
{
    return formatDuration(startMs);
}

QString formatDuration(qint64 ms)
{
    const qint64 totalSeconds = std::max<qint64>(0, ms) / 1000;
    const qint64 h = totalSeconds / 3600;
    // For 3723000 ms: 3723 seconds, h = 1, m = 62 - 60 = 2, s = 3723 - 3720 = 3, hence 1:02:03.
    // Negative times show as 0:00.
    const qint64 m = totalSeconds / 60 - 60 * h;
    const qint64 s = totalSeconds - 60 * (totalSeconds / 60);
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h < 1)
        return QStringLiteral("%1:%2").arg(m).arg(ss);
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(ss);
}

QString formatRate(double rate)
{
    QString text = QString::number(rate, 'f', 6);
    // The six decimals guarantee a point, which stops the loop: 1.250000 becomes 1.25, and
    // 10.000000 becomes "10." and then 10.0.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.append(QLatin1Char('0'));
    return text;
}

QString volumeLevel(double percent)
{
    if (percent <= 0)
        return QStringLiteral("muted");
    return percent < 50 ? QStringLiteral("low") : QStringLiteral("high");
}

std::optional<double> chapterMarkX(double width, qint64 startMs, qint64 durationMs)
{
    if (durationMs < 1 || startMs <= 0)
        return std::nullopt;
    const double f = std::clamp(double(startMs) / double(durationMs), 0.0, 1.0);
    // For a width of 1048 and a chapter at a quarter of the duration: 1000 * 0.25 + 24 - 1 = 273.
    return (width - 48) * f + 24 - 1;
}

QList<double> playbackSpeeds()
{
    return {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
}

QString audioLabel(const platform::EngineTrack& track)
{
    if (track.title)
        return *track.title;
    if (track.language)
        return *track.language;
    return track.id;
}

QString subtitleLabel(const platform::EngineTrack& track)
{
    if (track.title)
        return *track.title;
    if (track.language)
        return *track.language;
    // Asked after title and language, so a "no" track that carries either shows it; subtitleInfo
    // asks the id first.
    if (track.id == QLatin1String("no"))
        return QStringLiteral("Désactivés");
    return track.id;
}

QString subtitlePreferenceOf(const platform::EngineTrack& track)
{
    if (track.id == QLatin1String("no"))
        return QStringLiteral("off");
    // The language goes before the title, the reverse of the labels, so that the stored choice can
    // fit another film's track of the same language.
    return track.language.value_or(track.title.value_or(track.id));
}

QString subtitleInfo(const platform::EngineTrack& track)
{
    if (track.id == QLatin1String("no"))
        return QStringLiteral("Désactivés");
    return audioLabel(track);
}

} // namespace velmora::player
