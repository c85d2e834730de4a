#pragma once

#include "models/optional_value.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace velmora {

class JsonObject;

// The moment of reading, for the records whose missing times mean "now";
// the caller's clock, as records read none.
using NowFunction = std::function<QDateTime()>;

// A release that the catalog server detected and may announce.
class AdminUpcomingRelease {
    Q_GADGET
    QML_VALUE_TYPE(adminUpcomingRelease)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QVariant subtitle READ subtitleValue CONSTANT)
    Q_PROPERTY(QVariant imageUrl READ imageUrlValue CONSTANT)
    Q_PROPERTY(QVariant mediaPath READ mediaPathValue CONSTANT)
    Q_PROPERTY(QVariant availableAt READ availableAtValue CONSTANT)
    Q_PROPERTY(QString status MEMBER status CONSTANT)
    Q_PROPERTY(QVariant seasonNumber READ seasonNumberValue CONSTANT)
    Q_PROPERTY(QVariant episodeNumber READ episodeNumberValue CONSTANT)
    Q_PROPERTY(QDateTime detectedAt MEMBER detectedAt CONSTANT)

public:
    QString id;
    QString type = QStringLiteral("MOVIE");
    QString title = QStringLiteral("Sans titre");
    std::optional<QString> subtitle;
    std::optional<QString> imageUrl;
    std::optional<QString> mediaPath; // on the server machine
    std::optional<QDateTime> availableAt; // local time
    QString status = QStringLiteral("PENDING");
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;
    QDateTime detectedAt; // local time; the moment of reading when the server gave none

    bool operator==(const AdminUpcomingRelease&) const = default;

    static AdminUpcomingRelease fromJson(const JsonObject& json, const NowFunction& now);

    QVariant subtitleValue() const { return optionalValue(subtitle); }
    QVariant imageUrlValue() const { return optionalValue(imageUrl); }
    QVariant mediaPathValue() const { return optionalValue(mediaPath); }
    QVariant availableAtValue() const { return optionalValue(availableAt); }
    QVariant seasonNumberValue() const { return optionalValue(seasonNumber); }
    QVariant episodeNumberValue() const { return optionalValue(episodeNumber); }
};

// One card of the pending section: a release alone, or two or more episodes
// of one series and season with the lines the card lists.
class AdminUpcomingCard {
    Q_GADGET
    QML_VALUE_TYPE(adminUpcomingCard)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(bool group MEMBER group CONSTANT)
    Q_PROPERTY(velmora::AdminUpcomingRelease release MEMBER release CONSTANT)
    Q_PROPERTY(QStringList ids MEMBER ids CONSTANT)
    Q_PROPERTY(QString countLine MEMBER countLine CONSTANT)
    Q_PROPERTY(QStringList lines MEMBER lines CONSTANT)
    Q_PROPERTY(QString moreLine MEMBER moreLine CONSTANT)

public:
    QString id; // the release's, or the group's series and season
    bool group = false;
    AdminUpcomingRelease release; // the first one
    QStringList ids;
    QString countLine;
    QStringList lines;
    QString moreLine;

    bool operator==(const AdminUpcomingCard&) const = default;
};

// The whole upcoming-release administration list.
class AdminUpcomingState {
    Q_GADGET
    QML_VALUE_TYPE(adminUpcomingState)
    Q_PROPERTY(QList<velmora::AdminUpcomingRelease> items MEMBER items CONSTANT)
    Q_PROPERTY(bool autoPublishNewMedia MEMBER autoPublishNewMedia CONSTANT)

public:
    QList<AdminUpcomingRelease> items;
    bool autoPublishNewMedia = false;

    // The whole answer, which must be an object.
    bool operator==(const AdminUpcomingState&) const = default;

    static AdminUpcomingState fromJson(const JsonObject& answer, const NowFunction& now);
};

} // namespace velmora
