/*
 * Declares value records that C++ fills and QML reads: an announcement, the page that carries a
 * list of them, and the row the console shows. The page's fromJson builds its announcements
 * through theirs, while the row has no reader and starts with empty texts and no action. The
 * properties are CONSTANT and have no change signal, so a change reaches QML by replacing the
 * whole value.
 */
#pragma once

// The service's announcements, one page at a time.

#include "models/optional_value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace velmora {

// A forward declaration is enough, as JsonObject appears here only as a reference parameter.
class JsonObject;

class VelmoraAnnouncement {
    Q_GADGET
    QML_VALUE_TYPE(velmoraAnnouncement)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString body MEMBER body CONSTANT)
    Q_PROPERTY(bool important MEMBER important CONSTANT)
    Q_PROPERTY(bool read MEMBER read CONSTANT)
    Q_PROPERTY(QVariant imageUrl READ imageUrlValue CONSTANT)
    Q_PROPERTY(QVariant mediaItemId READ mediaItemIdValue CONSTANT)
    Q_PROPERTY(QVariant publishedAt READ publishedAtValue CONSTANT)
    Q_PROPERTY(QVariant archivedAt READ archivedAtValue CONSTANT)

public:
    QString id;
    QString title;
    QString body;
    bool important = false; // only JSON true counts
    bool read = false;
    // An optional keeps a missing value apart from an empty text.
    std::optional<QString> imageUrl;
    std::optional<QString> mediaItemId;
    std::optional<QDateTime> publishedAt; // in the zone its text carries; none when it does not parse
    std::optional<QDateTime> archivedAt; // none while the announcement is live

    static VelmoraAnnouncement fromJson(const JsonObject& json);

    // QML cannot read a std::optional, so the READ clauses above go through these getters, which
    // give a QVariant.
    QVariant imageUrlValue() const { return optionalValue(imageUrl); }
    QVariant mediaItemIdValue() const { return optionalValue(mediaItemId); }
    QVariant publishedAtValue() const { return optionalValue(publishedAt); }
    QVariant archivedAtValue() const { return optionalValue(archivedAt); }

    // Dates compare as moments, not as written: 10:00+02:00 equals 08:00Z.
    bool operator==(const VelmoraAnnouncement&) const = default;
};

// One announcement as the console lists it: its state's label and the
// actions that state allows.
class AdminAnnouncementRow {
    Q_GADGET
    QML_VALUE_TYPE(adminAnnouncementRow)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString body MEMBER body CONSTANT)
    Q_PROPERTY(QString state MEMBER state CONSTANT)
    Q_PROPERTY(bool canPublish MEMBER canPublish CONSTANT)
    Q_PROPERTY(bool canArchive MEMBER canArchive CONSTANT)

public:
    QString id;
    QString title;
    QString body;
    QString state;
    // Both actions start forbidden, so a row that is only partly filled offers none.
    bool canPublish = false;
    bool canArchive = false;

    bool operator==(const AdminAnnouncementRow&) const = default;
};

class AnnouncementPage {
    Q_GADGET
    QML_VALUE_TYPE(announcementPage)
    Q_PROPERTY(QList<velmora::VelmoraAnnouncement> announcements MEMBER announcements CONSTANT)
    Q_PROPERTY(qint64 unreadCount MEMBER unreadCount CONSTANT)
    Q_PROPERTY(QVariant nextOffset READ nextOffsetValue CONSTANT)

public:
    QList<VelmoraAnnouncement> announcements;
    // Can differ from the number of unread entries in the list above.
    qint64 unreadCount = 0;
    std::optional<qint64> nextOffset; // none on the last page

    static AnnouncementPage fromJson(const JsonObject& json);

    QVariant nextOffsetValue() const { return optionalValue(nextOffset); }

    bool operator==(const AnnouncementPage&) const = default;
};

} // namespace velmora
