/*
 * Declares the records as QML value types that C++ fills and QML reads. A record is normally made
 * by its static fromJson; its plain fields are exposed directly, while optional ones pass through
 * a fooValue() adaptor that turns none into undefined. The properties are CONSTANT and have no
 * change signals, so new data reaches QML as a new record, not as an edit of an old one. The
 * defaulted operator== compares all fields, which lets callers tell whether a record differs.
 * Report reasons are a C++ enum beside the records, and ReportEntry connects the two through its
 * label.
 */
#pragma once

// The catalog's lists around the titles: library tiles, grouped film tiles,
// favorites, upcoming releases, chapter markers and problem reports.

#include "models/media_models.h"
#include "models/optional_value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace velmora {

// Used only by reference here, so a forward declaration is enough; code that calls fromJson needs
// the full type.
class JsonObject;

class LibrarySummary {
    Q_GADGET
    QML_VALUE_TYPE(librarySummary)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qint64 itemCount MEMBER itemCount CONSTANT)
    Q_PROPERTY(QVariant coverUrl READ coverUrlValue CONSTANT)
    Q_PROPERTY(qint64 movieCount MEMBER movieCount CONSTANT)
    Q_PROPERTY(qint64 seriesCount MEMBER seriesCount CONSTANT)

public:
    QString id;
    QString name;
    // The three counts are read with intOrZero and start at 0, so a 0 does not tell an empty
    // library from a count that was not given.
    qint64 itemCount = 0;
    std::optional<QString> coverUrl;
    qint64 movieCount = 0;
    qint64 seriesCount = 0;

    static LibrarySummary fromJson(const JsonObject& json);

    QVariant coverUrlValue() const { return optionalValue(coverUrl); }

    bool operator==(const LibrarySummary&) const = default;
};

// Carries no id of its own. Two collections with the same name, poster and movie ids, in the same
// order, therefore compare equal.
class CollectionSummary {
    Q_GADGET
    QML_VALUE_TYPE(collectionSummary)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QStringList movieIds MEMBER movieIds CONSTANT)

public:
    QString name;
    std::optional<QString> posterUrl;
    QStringList movieIds;

    static CollectionSummary fromJson(const JsonObject& json);

    QVariant posterUrlValue() const { return optionalValue(posterUrl); }

    bool operator==(const CollectionSummary&) const = default;
};

// One tile of the grouped film grid: a single film or a collection.
class GroupedTile {
    Q_GADGET
    QML_VALUE_TYPE(groupedTile)
    Q_PROPERTY(QVariant item READ itemValue CONSTANT)
    Q_PROPERTY(QVariant collection READ collectionValue CONSTANT)

public:
    // fromJson fills exactly one of these two, and QML finds out which by testing for undefined. A
    // default-constructed tile has neither, so code that builds tiles by hand must set one itself.
    std::optional<LibraryItem> item;
    std::optional<CollectionSummary> collection;

    static GroupedTile fromJson(const JsonObject& json);

    QVariant itemValue() const { return optionalValue(item); }
    QVariant collectionValue() const { return optionalValue(collection); }

    bool operator==(const GroupedTile&) const = default;
};

// A favorite of a profile: a whole title, or one episode (kind "EPISODE").
// The fields the kind does not read are none.
class FavoriteEntry {
    Q_GADGET
    QML_VALUE_TYPE(favoriteEntry)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(QVariant id READ idValue CONSTANT)
    Q_PROPERTY(QVariant type READ typeValue CONSTANT)
    Q_PROPERTY(QVariant title READ titleValue CONSTANT)
    Q_PROPERTY(QVariant episodeId READ episodeIdValue CONSTANT)
    Q_PROPERTY(QVariant mediaItemId READ mediaItemIdValue CONSTANT)
    Q_PROPERTY(QVariant seriesTitle READ seriesTitleValue CONSTANT)
    Q_PROPERTY(QVariant seasonNumber READ seasonNumberValue CONSTANT)
    Q_PROPERTY(QVariant episodeNumber READ episodeNumberValue CONSTANT)
    Q_PROPERTY(QVariant episodeName READ episodeNameValue CONSTANT)
    Q_PROPERTY(QVariant streamUrl READ streamUrlValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(bool isEpisode READ isEpisode CONSTANT)
    Q_PROPERTY(QVariant episodeCode READ episodeCodeValue CONSTANT)

public:
    // The raw text from the JSON. It decides which of the fields below were read, so changing it
    // afterwards would leave isEpisode() out of step with them.
    QString kind;
    // id, type and title belong to title favorites. An episode favorite leaves them none and is
    // identified by episodeId, with mediaItemId beside it.
    std::optional<QString> id;
    std::optional<QString> type;
    std::optional<QString> title;
    std::optional<QString> episodeId;
    std::optional<QString> mediaItemId;
    std::optional<QString> seriesTitle;
    // Optional so that a title favorite has no number at all, rather than a 0 that episodeCode()
    // would take for a real season.
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;
    std::optional<QString> episodeName;
    std::optional<QString> streamUrl;
    // Read for both kinds, unlike the fields above it apart from kind.
    std::optional<QString> posterUrl;

    static FavoriteEntry fromJson(const JsonObject& json);

    // The comparison is case-sensitive: "EPISODE" is an episode, while "episode" or any other text
    // is treated as a title.
    bool isEpisode() const { return kind == QLatin1String("EPISODE"); }
    // S01E04, for an episode favorite; none for a title favorite.
    std::optional<QString> episodeCode() const;

    // The adaptors return QVariant because QML cannot read std::optional; each one must stay
    // paired with the READ name in its Q_PROPERTY.
    QVariant idValue() const { return optionalValue(id); }
    QVariant typeValue() const { return optionalValue(type); }
    QVariant titleValue() const { return optionalValue(title); }
    QVariant episodeIdValue() const { return optionalValue(episodeId); }
    QVariant mediaItemIdValue() const { return optionalValue(mediaItemId); }
    QVariant seriesTitleValue() const { return optionalValue(seriesTitle); }
    QVariant seasonNumberValue() const { return optionalValue(seasonNumber); }
    QVariant episodeNumberValue() const { return optionalValue(episodeNumber); }
    QVariant episodeNameValue() const { return optionalValue(episodeName); }
    QVariant streamUrlValue() const { return optionalValue(streamUrl); }
    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
    // Has no field behind it: the code is worked out from the two numbers on each read.
    QVariant episodeCodeValue() const { return optionalValue(episodeCode()); }

    bool operator==(const FavoriteEntry&) const = default;
};

class UpcomingRelease {
    Q_GADGET
    QML_VALUE_TYPE(upcomingRelease)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant subtitle READ subtitleValue CONSTANT)
    Q_PROPERTY(QVariant imageUrl READ imageUrlValue CONSTANT)
    Q_PROPERTY(QVariant sourceMediaItemId READ sourceMediaItemIdValue CONSTANT)
    Q_PROPERTY(QDateTime availableAt MEMBER availableAt CONSTANT)

public:
    QString id;
    QString type;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> imageUrl;
    // Optional, so QML has to check for undefined before using it to refer to a media item.
    std::optional<QString> sourceMediaItemId;
    QDateTime availableAt; // always local time

    static UpcomingRelease fromJson(const JsonObject& json);

    QVariant subtitleValue() const { return optionalValue(subtitle); }
    QVariant imageUrlValue() const { return optionalValue(imageUrl); }
    QVariant sourceMediaItemIdValue() const { return optionalValue(sourceMediaItemId); }

    bool operator==(const UpcomingRelease&) const = default;
};

class PlaybackChapter {
    Q_GADGET
    QML_VALUE_TYPE(playbackChapter)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(qint64 startMs MEMBER startMs CONSTANT)
    Q_PROPERTY(QVariant endMs READ endMsValue CONSTANT)
    Q_PROPERTY(QVariant type READ typeValue CONSTANT)

public:
    // Stays in place when the JSON title is missing or blank, so a chapter read by fromJson never
    // has an empty title. toJson then writes this default like any other title.
    QString title = QStringLiteral("Chapitre");
    qint64 startMs = 0;
    // None is not the same as 0: toJson leaves the key out for none but writes an end of 0.
    std::optional<qint64> endMs;
    std::optional<QString> type;

    static PlaybackChapter fromJson(const JsonObject& json);
    // title and startMs always, then endMs and type when they have a value.
    nlohmann::ordered_json toJson() const;

    QVariant endMsValue() const { return optionalValue(endMs); }
    QVariant typeValue() const { return optionalValue(type); }

    bool operator==(const PlaybackChapter&) const = default;
};

// The reasons of a problem report, in the order the report dialog offers them.
enum class ReportReason { WrongMatch, PlaybackIssue, MissingSubtitles, AudioIssue, Other };

// Returns a reference to one shared list that lives until the program ends, so callers need not
// copy it.
const QList<ReportReason>& reportReasons();
// The value sent and stored, e.g. "WRONG_MATCH".
QString reportReasonValue(ReportReason reason);
// The French label, e.g. "Problème de son".
QString reportReasonLabel(ReportReason reason);
// Exact match on the value; anything else is Other.
ReportReason reportReasonFromValue(const QString& value);

class ReportEntry {
    Q_GADGET
    QML_VALUE_TYPE(reportEntry)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString mediaItemId MEMBER mediaItemId CONSTANT)
    Q_PROPERTY(QString itemTitle MEMBER itemTitle CONSTANT)
    Q_PROPERTY(QString itemType MEMBER itemType CONSTANT)
    Q_PROPERTY(QString profileName MEMBER profileName CONSTANT)
    Q_PROPERTY(QString reason MEMBER reason CONSTANT)
    Q_PROPERTY(QVariant comment READ commentValue CONSTANT)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(QString reasonLabel READ reasonLabel CONSTANT)

public:
    QString id;
    QString mediaItemId;
    QString itemTitle;
    QString itemType;
    QString profileName;
    // The stored value, such as "AUDIO_ISSUE", not the label; it may be a text that no
    // ReportReason matches.
    QString reason;
    std::optional<QString> comment;
    QDateTime createdAt; // in the zone its text carries

    static ReportEntry fromJson(const JsonObject& json);

    // Goes from text to enum to label: "AUDIO_ISSUE" becomes AudioIssue and then "Problème de
    // son". An unknown text shows as "Autre problème", while reason still holds the original.
    QString reasonLabel() const { return reportReasonLabel(reportReasonFromValue(reason)); }

    QVariant commentValue() const { return optionalValue(comment); }

    // QDateTime compares moments, not zones, so a createdAt of 12:00 UTC equals one of
    // 13:00+01:00.
    bool operator==(const ReportEntry&) const = default;
};

} // namespace velmora
