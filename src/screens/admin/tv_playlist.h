#pragma once
// The live-TV panel's file tools, free of any view and of coroutines (the
// fuzz targets build them alone): strict UTF-8, the M3U playlist walk, the HD
// review report and the activation rules, the channel filters.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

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
// A value's text: a text as it stands, anything else in its compact JSON form.
// Values come through the JSON reader, whose depth limit bounds the nesting.
QString jsonValueText(const TvChannel& value);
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
// The file read (at most the playlist limit) and walked. Touches nothing but
// its arguments, so it may run on a worker thread.
std::variant<PlaylistWalk, QString> readPlaylistFile(
    const QString& path, const QSet<QString>& knownAddresses, bool strict);
// "3 nouvelles entrées HTTPS détectées dans liste.m3u (1 doublons, 2 sans preuve FR + 720p ignorées)."
QString playlistSummary(const PlaylistWalk& walk, const QString& fileName);

// The HD review report's entries in file order, or the failure's
// description (without the "Rapport invalide : " prefix). Read with the
// strict JSON reader: nesting past its depth, numbers beyond a double and bad
// UTF-8 are descriptions, never exceptions.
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

} // namespace velmora
