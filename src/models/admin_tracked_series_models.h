#pragma once

#include "models/optional_value.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmora {

class JsonObject;

// An aired episode that the catalog lacks.
class MissingEpisode {
    Q_GADGET
    QML_VALUE_TYPE(missingEpisode)
    Q_PROPERTY(qint64 seasonNumber MEMBER seasonNumber CONSTANT)
    Q_PROPERTY(qint64 episodeNumber MEMBER episodeNumber CONSTANT)
    Q_PROPERTY(QVariant name READ nameValue CONSTANT)
    Q_PROPERTY(QDateTime airDate MEMBER airDate CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    qint64 seasonNumber = 0;
    qint64 episodeNumber = 0;
    std::optional<QString> name;
    QDateTime airDate; // the calendar day as written, with the text's own offset

    // "S01E05 · Le départ", or the code alone without a name.
    QString label() const;

    bool operator==(const MissingEpisode&) const = default;

    static MissingEpisode fromJson(const JsonObject& json);

    QVariant nameValue() const { return optionalValue(name); }
};

// A series followed for missing episodes. The console also builds copies of
// one field by field, with a shorter missing-episode list.
class TrackedSeriesItem {
    Q_GADGET
    QML_VALUE_TYPE(trackedSeriesItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant year READ yearValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QVariant tmdbStatus READ tmdbStatusValue CONSTANT)
    Q_PROPERTY(QVariant nextEpisodeAirDate READ nextEpisodeAirDateValue CONSTANT)
    Q_PROPERTY(QVariant nextEpisodeLabel READ nextEpisodeLabelValue CONSTANT)
    Q_PROPERTY(qint64 missingEpisodesCount MEMBER missingEpisodesCount CONSTANT)
    Q_PROPERTY(QList<velmora::MissingEpisode> missingEpisodes MEMBER missingEpisodes CONSTANT)

public:
    QString id; // catalog item id of the series
    QString title;
    std::optional<qint64> year;
    std::optional<QString> posterUrl;
    std::optional<QString> tmdbStatus;
    std::optional<QDateTime> nextEpisodeAirDate; // as written, like airDate
    std::optional<QString> nextEpisodeLabel;
    qint64 missingEpisodesCount = 0;
    QList<MissingEpisode> missingEpisodes;

    bool operator==(const TrackedSeriesItem&) const = default;

    static TrackedSeriesItem fromJson(const JsonObject& json);

    QVariant yearValue() const { return optionalValue(year); }
    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
    QVariant tmdbStatusValue() const { return optionalValue(tmdbStatus); }
    QVariant nextEpisodeAirDateValue() const { return optionalValue(nextEpisodeAirDate); }
    QVariant nextEpisodeLabelValue() const { return optionalValue(nextEpisodeLabel); }
};

// A season that an administrator chose to ignore.
class IgnoredMissingSeason {
    Q_GADGET
    QML_VALUE_TYPE(ignoredMissingSeason)
    Q_PROPERTY(QString mediaItemId MEMBER mediaItemId CONSTANT)
    Q_PROPERTY(QString seriesTitle MEMBER seriesTitle CONSTANT)
    Q_PROPERTY(qint64 seasonNumber MEMBER seasonNumber CONSTANT)
    Q_PROPERTY(qint64 stillMissingCount MEMBER stillMissingCount CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    QString mediaItemId;
    QString seriesTitle;
    qint64 seasonNumber = 0;
    qint64 stillMissingCount = 0;

    // "Saison 04": the number on at least two digits.
    QString label() const;

    bool operator==(const IgnoredMissingSeason&) const = default;

    static IgnoredMissingSeason fromJson(const JsonObject& json);
};

// An episode that an administrator chose to ignore.
class IgnoredMissingEpisode {
    Q_GADGET
    QML_VALUE_TYPE(ignoredMissingEpisode)
    Q_PROPERTY(QString mediaItemId MEMBER mediaItemId CONSTANT)
    Q_PROPERTY(QString seriesTitle MEMBER seriesTitle CONSTANT)
    Q_PROPERTY(qint64 seasonNumber MEMBER seasonNumber CONSTANT)
    Q_PROPERTY(qint64 episodeNumber MEMBER episodeNumber CONSTANT)
    Q_PROPERTY(bool stillMissing MEMBER stillMissing CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    QString mediaItemId;
    QString seriesTitle;
    qint64 seasonNumber = 0;
    qint64 episodeNumber = 0;
    bool stillMissing = true;

    // "S02E10".
    QString label() const;

    bool operator==(const IgnoredMissingEpisode&) const = default;

    static IgnoredMissingEpisode fromJson(const JsonObject& json);
};

} // namespace velmora
