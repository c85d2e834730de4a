#pragma once
// The live-TV panel's file tools, free of any view: strict UTF-8, the M3U
// playlist walk, the HD review report and the activation rules, the channel
// filters, and the two bulk steps with their progress.
#include "api/http/friendly_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <variant>

namespace velmora {

using TvChannel = nlohmann::ordered_json;

inline constexpr qint64 maxPlaylistBytes = 10'000'000;
inline constexpr qint64 maxReportBytes = 2'000'000;
inline constexpr int maxPlaylistEntries = 5000;
inline constexpr int maxReportEntries = 5000;

// Strict UTF-8: overlong forms, surrogates, code points past U+10FFFF and a
// sequence cut at the end are refused. A leading byte-order mark is dropped,
// once. None when the bytes are not valid.
std::optional<QString> decodeStrictUtf8(const QByteArray& bytes, qsizetype* badOffset = nullptr);

// A local file read whole, refused (none) when unreadable or larger than
// limit bytes: the size is checked before reading and again while reading.
std::optional<QByteArray> readLimitedFile(const QString& path, qint64 limit);

// The resolution a name advertises ("1080p", "720 P"), none otherwise.
std::optional<int> advertisedQuality(const QString& name);
// FR, France, français or French as a word of the name, or else the category.
bool hasFrenchHint(const TvChannel& channel);
// A text value of the channel, empty when absent or not a text.
QString channelText(const TvChannel& channel, const char* key);
bool channelIsActive(const TvChannel& channel);

// The value of attribute="…" in an info line, searched case-insensitively.
QString m3uAttr(const QString& infoLine, const QString& attribute);
bool isFrenchM3u(const QString& infoLine);
// The channel category of a playlist group title.
QString m3uGroup(const QString& groupTitle);

struct PlaylistWalk {
    QList<TvChannel> entries;
    int duplicates = 0;
    int excluded = 0;
};
// The playlist read from its bytes, or the French error line.
std::variant<PlaylistWalk, QString> walkPlaylist(
    const QByteArray& bytes, const QSet<QString>& knownAddresses, bool strict);
// "3 nouvelles entrées HTTPS détectées dans liste.m3u (1 doublons, 2 sans preuve FR + 720p ignorées)."
QString playlistSummary(const PlaylistWalk& walk, const QString& fileName);

// The HD review report's entries in file order, or the failure's
// description (without the "Rapport invalide : " prefix).
std::variant<QList<TvChannel>, QString> readHdReport(const QByteArray& bytes);
// "1080", "?" when absent.
QString reviewHeight(const TvChannel& entry);
// The review entries whose channel may be switched on, first entry of an id
// winning, in report order.
QList<TvChannel> activatableHdChannels(const QList<TvChannel>& review, const QList<TvChannel>& channels);

inline const QStringList reviewCategories = {QStringLiteral("Autres"), QStringLiteral("Toutes"),
    QStringLiteral("Démonstration"), QStringLiteral("Informations"), QStringLiteral("Musique"),
    QStringLiteral("Sport"), QStringLiteral("Films"), QStringLiteral("Séries"),
    QStringLiteral("Documentaires"), QStringLiteral("Régionales"), QStringLiteral("Religieuses"),
    QStringLiteral("Généralistes"), QStringLiteral("Jeunesse"), QStringLiteral("Divertissement"),
    QStringLiteral("Art de vivre")};
inline const QStringList classifyCategories = {QStringLiteral("Sport"), QStringLiteral("Documentaires"),
    QStringLiteral("Films"), QStringLiteral("Séries"), QStringLiteral("Informations"),
    QStringLiteral("Jeunesse"), QStringLiteral("Musique"), QStringLiteral("Généralistes"),
    QStringLiteral("Régionales"), QStringLiteral("Religieuses"), QStringLiteral("Divertissement"),
    QStringLiteral("Art de vivre"), QStringLiteral("Autres")};

// A bulk step's failure. Its text is the error line as it stands (how many
// were done, and why it stopped), not a generic sentence for a request.
class BulkStepError : public MessageError {
public:
    using MessageError::MessageError;
};

using ChannelSend = std::function<QCoro::Task<void>(TvChannel)>;
using ProgressShown = std::function<void(int done, int total)>;

// Creates each entry with the rights note added, one at a time; progress
// every 20 channels and at the last one. Throws BulkStepError at the first
// failure. The number created.
QCoro::Task<int> importChannels(
    QList<TvChannel> entries, QString rightsNote, ChannelSend create, ProgressShown progress);
// Switches on each entry's channel ({id, isActive: true}), progress after
// each one. Throws BulkStepError at the first failure.
QCoro::Task<int> activateChannels(QList<TvChannel> eligible, ChannelSend update, ProgressShown progress);

} // namespace velmora
