#pragma once
// The player's decisions that need neither the engine nor the clock: which
// progress positions are sent, and which audio and subtitle tracks fit the
// viewer's preferences.
#include "platform/video_engine.h"

#include <QString>

#include <optional>

namespace velmora::player {

// Seconds, truncated, of a position or duration in milliseconds.
inline qint64 wholeSeconds(qint64 ms)
{
    return ms / 1000;
}

struct ProgressInputs {
    bool profileSelected = false;
    qint64 positionSeconds = 0;
    std::optional<qint64> resumeTargetSeconds; // none without a resume
    bool protectionActive = false;
    bool protectionExpired = false; // a deadline is set and lies behind
};

enum class ProgressDecision {
    Nothing, // no profile, or no position yet
    StrayPosition, // the engine still reports the start while a resume is due
    SmallPosition, // a position near the start while a late resume holds
    Send,
};

// The first matching row decides.
ProgressDecision decideProgress(const ProgressInputs& in);

// The engine's French tracks: by language code, or by a title naming French.
bool isFrenchTrack(const std::optional<QString>& language, const std::optional<QString>& title);
// A track fits a preference when its language, else its title, equals it (case ignored).
bool matchesPreference(const platform::EngineTrack& track, const QString& preference);

// The audio track for a preference: the first matching one, or without a
// preference the first French one; none when nothing fits.
std::optional<platform::EngineTrack> chooseAudioTrack(
    const QList<platform::EngineTrack>& audio, const std::optional<QString>& preference);
// What the audio preference becomes once a track was chosen.
QString audioPreferenceOf(const platform::EngineTrack& track);

// The subtitle track to set, or none to leave the engine's choice.
std::optional<QString> chooseSubtitleTrack(const QList<platform::EngineTrack>& subtitles,
    const std::optional<QString>& preference, const std::optional<platform::EngineTrack>& chosenAudio);

// The player's play/pause keys: the activation keys (game-pad A on Windows
// included) and the media play/pause key.
bool togglesPlayback(int key, quint32 nativeVirtualKey, bool windows);

// Real audio tracks: all but the pseudo-tracks "auto" and "no".
int realTrackCount(const QList<platform::EngineTrack>& tracks);

} // namespace velmora::player
