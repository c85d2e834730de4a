#pragma once

#include "models/optional_value.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmora {

class JsonObject;

// One title found when a user looks for something to request.
class ContentSearchResult {
    Q_GADGET
    QML_VALUE_TYPE(contentSearchResult)
    Q_PROPERTY(qint64 tmdbId MEMBER tmdbId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QVariant year READ yearValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(bool alreadyRequested MEMBER alreadyRequested CONSTANT)
    Q_PROPERTY(QVariant episodesAvailable READ episodesAvailableValue CONSTANT)
    Q_PROPERTY(QVariant episodesTotal READ episodesTotalValue CONSTANT)
    Q_PROPERTY(bool isAvailable READ isAvailable CONSTANT)
    Q_PROPERTY(bool isPartial READ isPartial CONSTANT)

public:
    qint64 tmdbId = 0;
    QString title;
    QString type; // "MOVIE" for a film, anything else a series
    std::optional<qint64> year;
    std::optional<QString> posterUrl;
    QString status; // "AVAILABLE", "PARTIAL", or missing from the catalog
    bool alreadyRequested = false;
    std::optional<qint64> episodesAvailable;
    std::optional<qint64> episodesTotal;

    bool isAvailable() const { return status == QLatin1String("AVAILABLE"); }
    bool isPartial() const { return status == QLatin1String("PARTIAL"); }

    bool operator==(const ContentSearchResult&) const = default;

    static ContentSearchResult fromJson(const JsonObject& json);

    QVariant yearValue() const { return optionalValue(year); }
    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
    QVariant episodesAvailableValue() const { return optionalValue(episodesAvailable); }
    QVariant episodesTotalValue() const { return optionalValue(episodesTotal); }
};

// One content request, the user's own or, for administrators, anyone's.
class ContentRequestItem {
    Q_GADGET
    QML_VALUE_TYPE(contentRequestItem)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QVariant tmdbId READ tmdbIdValue CONSTANT)
    Q_PROPERTY(QVariant year READ yearValue CONSTANT)
    Q_PROPERTY(QVariant posterUrl READ posterUrlValue CONSTANT)
    Q_PROPERTY(QVariant notes READ notesValue CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QVariant userEmail READ userEmailValue CONSTANT)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(QString detailLine READ detailLine CONSTANT)
    Q_PROPERTY(QString notesText READ notesText CONSTANT)
    Q_PROPERTY(QString typeIcon READ typeIcon CONSTANT)

public:
    QString id;
    QString title;
    QString type; // "MOVIE" or "SERIES"
    std::optional<qint64> tmdbId;
    std::optional<qint64> year;
    std::optional<QString> posterUrl;
    std::optional<QString> notes;
    QString status; // "PENDING", "APPROVED", "REJECTED" or "FULFILLED"
    std::optional<QString> userEmail;
    QDateTime createdAt; // in the zone its text carries

    // The same request with another status (after an administrator's change).
    ContentRequestItem withStatus(const QString& newStatus) const;
    // "Film · 2021 · lea@example.fr · 05/03/2026": type, year and e-mail when known, date.
    QString detailLine() const;
    // The notes, "" when there are none.
    QString notesText() const { return notes.value_or(QString()); }
    // "tv" for a series, "movie" otherwise.
    QString typeIcon() const;

    bool operator==(const ContentRequestItem&) const = default;

    static ContentRequestItem fromJson(const JsonObject& json);

    QVariant tmdbIdValue() const { return optionalValue(tmdbId); }
    QVariant yearValue() const { return optionalValue(year); }
    QVariant posterUrlValue() const { return optionalValue(posterUrl); }
    QVariant notesValue() const { return optionalValue(notes); }
    QVariant userEmailValue() const { return optionalValue(userEmail); }
};

} // namespace velmora
