/*
 * Decides which progress positions are worth sending and which audio and subtitle tracks suit the
 * viewer. The functions keep no state, and PlayerState gathers their inputs and carries out the
 * results. In both areas the order of the tests is the rule: an earlier test hides the later ones.
 */
#include "player/player_rules.h"

#include "utils/activation_keys.h"

#include <QRegularExpression>

namespace velmora::player {

ProgressDecision decideProgress(const ProgressInputs& in)
{
    if (!in.profileSelected || in.positionSeconds < 1)
        return ProgressDecision::Nothing;
    const auto& target = in.resumeTargetSeconds;
    // With a target of 600 s under protection, position 12 is stray: sending it would overwrite
    // the saved place with the start of the film.
    if (in.protectionActive && target && *target >= 30 && in.positionSeconds < 30)
        return ProgressDecision::StrayPosition;
    // Once protection is off, 12 is sent for that same target, but 5 is held back until the
    // deadline has expired.
    if (!target || *target < 30 || in.positionSeconds >= 10 || in.protectionExpired)
        return ProgressDecision::Send;
    return ProgressDecision::SmallPosition;
}

bool isFrenchTrack(const std::optional<QString>& language, const std::optional<QString>& title)
{
    const QString l = language.value_or(QString()).trimmed().toLower();
    const QString t = title.value_or(QString()).toLower();
    if (l == QLatin1String("fr") || l == QLatin1String("fre") || l == QLatin1String("fra"))
        return true;
    // The separator is required: "fr-CA" fits, another code that merely begins with "fr" does not.
    if (l.startsWith(QLatin1String("fr-")) || l.startsWith(QLatin1String("fr_")))
        return true;
    if (t.contains(QStringLiteral("français")) || t.contains(QLatin1String("francais")) ||
        t.contains(QLatin1String("french")))
        return true;
    // Whole word only: "VF 5.1" fits, "VFF" does not. The Unicode option makes accented letters
    // count as part of a word.
    static const QRegularExpression vf(
        QStringLiteral("\\bvf\\b"), QRegularExpression::UseUnicodePropertiesOption);
    return vf.match(t).hasMatch();
}

bool matchesPreference(const platform::EngineTrack& track, const QString& preference)
{
    const QString wanted = preference.toLower();
    return track.language.value_or(QString()).toLower() == wanted ||
        track.title.value_or(QString()).toLower() == wanted;
}

std::optional<platform::EngineTrack> chooseAudioTrack(
    const QList<platform::EngineTrack>& audio, const std::optional<QString>& preference)
{
    for (const auto& track : audio) {
        // A stored preference that fits no track does not fall back to French.
        if (preference ? matchesPreference(track, *preference) : isFrenchTrack(track.language, track.title))
            return track;
    }
    return std::nullopt;
}

QString audioPreferenceOf(const platform::EngineTrack& track)
{
    if (track.language)
        return *track.language;
    if (track.title)
        return *track.title;
    return track.id;
}

std::optional<QString> chooseSubtitleTrack(const QList<platform::EngineTrack>& subtitles,
    const std::optional<QString>& preference, const std::optional<platform::EngineTrack>& chosenAudio)
{
    // Comes before the search, so "off" is never compared with the tracks' languages and titles.
    if (preference == QLatin1String("off"))
        return QStringLiteral("no");
    if (preference) {
        for (const auto& track : subtitles) {
            if (matchesPreference(track, *preference))
                return track.id;
        }
        return std::nullopt;
    }
    // Reached without a preference only: French audio needs no subtitles, and anything else is
    // left to the engine.
    if (chosenAudio && isFrenchTrack(chosenAudio->language, chosenAudio->title))
        return QStringLiteral("no");
    return std::nullopt;
}

int realTrackCount(const QList<platform::EngineTrack>& tracks)
{
    int n = 0;
    for (const auto& track : tracks)
        n += track.id != QLatin1String("auto") && track.id != QLatin1String("no");
    return n;
}

bool togglesPlayback(int key, quint32 nativeVirtualKey, bool windows)
{
    return isActivationKey(key, nativeVirtualKey, windows) || key == Qt::Key_MediaTogglePlayPause;
}

} // namespace velmora::player
