/*
 * Declares the catalog records as Qt gadgets that C++ and QML share by value. ItemDetail contains
 * the nested ones, from seasons with their episodes to the saga with its films, so a copy carries
 * the whole tree and depends on no parent; LibraryItem stands apart as the shorter entry. Optional
 * data are std::optional in C++ and reach QML through getters ending in Value. The properties are
 * CONSTANT and have no change signal, so an update means a new record. Nested types are declared
 * before the records that hold them, which need them complete.
 */
#pragma once

// Catalog titles: list entries and the full detail of a film or series. Each
// record is an immutable value built by fromJson through the strict reader;
// a failing nested record fails the whole record.

#include "models/optional_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// Enough for the fromJson declarations, which take it by reference; the source file includes the
// real definition.
class JsonObject;

// The type texts are compared exactly, case included. As inline variables they can sit in a header
// without a second definition at link time.
inline const QLatin1String kTypeMovie("MOVIE");
inline const QLatin1String kTypeSeries("SERIES");

// A title as a list shows it, without the overview, stream address and seasons that ItemDetail
// adds. Id, type, title and match status are required; the other fields may be missing.
class LibraryItem {
    Q_GADGET
    QML_VALUE_TYPE(libraryItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant year READ yearValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QString matchStatus MEMBER matchStatus CONSTANT)
    Q_PROPERTY(QStringList genres MEMBER genres CONSTANT)
    Q_PROPERTY(bool isLocked MEMBER isLocked CONSTANT)
    Q_PROPERTY(QVariant voteAverage READ voteAverageValue CONSTANT)
    Q_PROPERTY(QVariant runtimeMinutes READ runtimeMinutesValue CONSTANT)
    Q_PROPERTY(bool isSeries READ isSeries CONSTANT)

public:
    QString id;
    QString type;
    QString title;
    // None when the server gives no year, so that 0 is never shown as one.
    std::optional<qint64> year;
    std::optional<QString> posterUrl;
    // Kept as the server's text; no set of values is enforced.
    QString matchStatus;
    QStringList genres;
    bool isLocked = false;
    std::optional<double> voteAverage;
    // Only the raw minutes; the formatted label belongs to ItemDetail.
    std::optional<qint64> runtimeMinutes;

    static LibraryItem fromJson(const JsonObject& json);

    // A type this code does not know counts as no series.
    bool isSeries() const { return type == kTypeSeries; }

    // The READ clauses above name these getters, so a renamed getter needs its clause changed too.
    QVariant yearValue() const { return optionalValue(year); }
    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
    QVariant voteAverageValue() const { return optionalValue(voteAverage); }
    QVariant runtimeMinutesValue() const { return optionalValue(runtimeMinutes); }

    // Compares each field, the vote exactly and without tolerance; two missing values are equal.
    bool operator==(const LibraryItem&) const = default;
};

// An episode with its own season number, read from its own object, so code() works without the
// season that holds it.
class EpisodeInfo {
    Q_GADGET
    QML_VALUE_TYPE(episodeInfo)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(qint64 seasonNumber MEMBER seasonNumber CONSTANT)
    Q_PROPERTY(qint64 episodeNumber MEMBER episodeNumber CONSTANT)
    Q_PROPERTY(QString streamUrl MEMBER streamUrl CONSTANT)
    Q_PROPERTY(QVariant name READ nameValue CONSTANT)
    Q_PROPERTY(QVariant overview READ overviewValue CONSTANT)
    Q_PROPERTY(QVariant airDate READ airDateValue CONSTANT)
    Q_PROPERTY(QVariant stillUrl READ stillUrlValue CONSTANT)
    Q_PROPERTY(bool isFavorite MEMBER isFavorite CONSTANT)
    Q_PROPERTY(bool watched MEMBER watched CONSTANT)
    Q_PROPERTY(QString code READ code CONSTANT)

public:
    QString id;
    qint64 seasonNumber = 0;
    qint64 episodeNumber = 0;
    // Required here, unlike the stream address of ItemDetail.
    QString streamUrl;
    std::optional<QString> name;
    std::optional<QString> overview;
    std::optional<QString> airDate; // as the server wrote it, not parsed
    std::optional<QString> stillUrl;
    bool isFavorite = false;
    bool watched = false;

    static EpisodeInfo fromJson(const JsonObject& json);

    // S01E05
    QString code() const;

    QVariant nameValue() const { return optionalValue(name); }
    QVariant overviewValue() const { return optionalValue(overview); }
    QVariant airDateValue() const { return optionalValue(airDate); }
    QVariant stillUrlValue() const { return optionalValue(stillUrl); }

    bool operator==(const EpisodeInfo&) const = default;
};

// A season needs only its number; the poster and the episodes may be missing.
class SeasonInfo {
    Q_GADGET
    QML_VALUE_TYPE(seasonInfo)
    Q_PROPERTY(qint64 seasonNumber MEMBER seasonNumber CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QList<velmora::EpisodeInfo> episodes MEMBER episodes CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    qint64 seasonNumber = 0;
    std::optional<QString> posterUrl;
    // Nothing here sorts the episodes, so a position in the list is not an episode number.
    QList<EpisodeInfo> episodes;

    static SeasonInfo fromJson(const JsonObject& json);

    // "Saison 2"
    QString label() const;

    QVariant posterUrlValue() const { return optionalValue(posterUrl); }

    bool operator==(const SeasonInfo&) const = default;
};

// A person of the cast, of whom only the name is required.
class CastMember {
    Q_GADGET
    QML_VALUE_TYPE(castMember)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString character MEMBER character CONSTANT)
    Q_PROPERTY(QVariant profileUrl READ profileUrlValue CONSTANT)

public:
    QString name;
    QString character; // "" when the server gives none
    std::optional<QString> profileUrl;

    static CastMember fromJson(const JsonObject& json);

    QVariant profileUrlValue() const { return optionalValue(profileUrl); }

    bool operator==(const CastMember&) const = default;
};

// A film of a saga, whether or not the catalog has it. It takes no part in ItemDetail's own fields
// and links to a catalog title only through localId.
class SagaMovie {
    Q_GADGET
    QML_VALUE_TYPE(sagaMovie)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant year READ yearValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QVariant localId READ localIdValue CONSTANT)
    Q_PROPERTY(bool isCurrent MEMBER isCurrent CONSTANT)

public:
    QString title;
    std::optional<qint64> year;
    std::optional<QString> posterUrl;
    std::optional<QString> localId; // none when the catalog lacks the film
    // The server's flag, false when missing; it is not worked out by comparing ids.
    bool isCurrent = false;

    static SagaMovie fromJson(const JsonObject& json);

    QVariant yearValue() const { return optionalValue(year); }
    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
    QVariant localIdValue() const { return optionalValue(localId); }

    bool operator==(const SagaMovie&) const = default;
};

// A saga and its films; the name is required, while a missing film list becomes an empty one.
class SagaInfo {
    Q_GADGET
    QML_VALUE_TYPE(sagaInfo)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QList<velmora::SagaMovie> movies MEMBER movies CONSTANT)

public:
    QString name;
    QList<SagaMovie> movies;

    static SagaInfo fromJson(const JsonObject& json);

    bool operator==(const SagaInfo&) const = default;
};

// A suggested title cut down to id, title, poster and year; it carries no type, so it cannot tell
// a film from a series.
class SuggestionItem {
    Q_GADGET
    QML_VALUE_TYPE(suggestionItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QVariant year READ yearValue CONSTANT)

public:
    QString id;
    QString title;
    std::optional<QString> posterUrl;
    std::optional<qint64> year;

    static SuggestionItem fromJson(const JsonObject& json);

    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
    QVariant yearValue() const { return optionalValue(year); }

    bool operator==(const SuggestionItem&) const = default;
};

// The full record of one title, film or series alike. Which parts are filled depends on the answer
// and not on the type, so callers must allow for an empty season list and a missing stream
// address.
class ItemDetail {
    Q_GADGET
    QML_VALUE_TYPE(itemDetail)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant year READ yearValue CONSTANT)
    Q_PROPERTY(QVariant contentRating READ contentRatingValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QVariant overview READ overviewValue CONSTANT)
    Q_PROPERTY(QVariant streamUrl READ streamUrlValue CONSTANT)
    Q_PROPERTY(QList<velmora::SeasonInfo> seasons MEMBER seasons CONSTANT)
    Q_PROPERTY(QVariant runtimeMinutes READ runtimeMinutesValue CONSTANT)
    Q_PROPERTY(QStringList genres MEMBER genres CONSTANT)
    Q_PROPERTY(QVariant tagline READ taglineValue CONSTANT)
    Q_PROPERTY(QVariant voteAverage READ voteAverageValue CONSTANT)
    Q_PROPERTY(QVariant backdropUrl READ backdropUrlValue CONSTANT)
    Q_PROPERTY(QList<velmora::CastMember> cast MEMBER cast CONSTANT)
    Q_PROPERTY(QVariant saga READ sagaValue CONSTANT)
    Q_PROPERTY(QList<velmora::SuggestionItem> suggestions MEMBER suggestions CONSTANT)
    Q_PROPERTY(bool isFavorite MEMBER isFavorite CONSTANT)
    Q_PROPERTY(bool isLocked MEMBER isLocked CONSTANT)
    Q_PROPERTY(bool isSeries READ isSeries CONSTANT)
    Q_PROPERTY(QVariant runtimeLabel READ runtimeLabelValue CONSTANT)

public:
    QString id;
    QString type;
    QString title;
    std::optional<qint64> year;
    std::optional<QString> contentRating;
    std::optional<QString> posterUrl;
    std::optional<QString> overview;
    // May be missing; episodes have addresses of their own.
    std::optional<QString> streamUrl;
    QList<SeasonInfo> seasons;
    // A 0 from the server is kept here, though runtimeLabel() treats it like a missing value.
    std::optional<qint64> runtimeMinutes;
    QStringList genres;
    std::optional<QString> tagline;
    std::optional<double> voteAverage;
    std::optional<QString> backdropUrl;
    QList<CastMember> cast;
    // Held by value, so SagaInfo must be complete at this point.
    std::optional<SagaInfo> saga;
    QList<SuggestionItem> suggestions;
    bool isFavorite = false;
    bool isLocked = false;

    static ItemDetail fromJson(const JsonObject& json);

    bool isSeries() const { return type == kTypeSeries; }
    // "45min", "1h05"; none without a running time.
    std::optional<QString> runtimeLabel() const;

    QVariant yearValue() const { return optionalValue(year); }
    QVariant contentRatingValue() const { return optionalValue(contentRating); }
    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
    QVariant overviewValue() const { return optionalValue(overview); }
    QVariant streamUrlValue() const { return optionalValue(streamUrl); }
    QVariant runtimeMinutesValue() const { return optionalValue(runtimeMinutes); }
    QVariant taglineValue() const { return optionalValue(tagline); }
    QVariant voteAverageValue() const { return optionalValue(voteAverage); }
    QVariant backdropUrlValue() const { return optionalValue(backdropUrl); }
    // Puts the saga record itself in the QVariant, so SagaInfo must remain a type that QVariant
    // can hold.
    QVariant sagaValue() const { return optionalValue(saga); }
    // Computed anew at each read, so it cannot drift from runtimeMinutes.
    QVariant runtimeLabelValue() const { return optionalValue(runtimeLabel()); }

    // Compares the whole tree, down to the episodes and saga films. It relies on the equality of
    // each nested record, so removing one of those breaks this one.
    bool operator==(const ItemDetail&) const = default;
};

} // namespace velmora
