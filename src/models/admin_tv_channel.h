#pragma once

// Live-TV channels of the administration stay untyped JSON objects; only
// their id is read here, since servers send it as a text or as a number.

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json_fwd.hpp>

namespace velmora {

// The text form of a channel's `id`: a text unchanged, a number as written
// (5 gives "5", 5.0 gives "5.0"), a flag as "true" or "false"; the empty text
// when the key is missing or null or the channel is no object.
QString tvChannelIdText(const nlohmann::ordered_json& channel);

// Whether the channel's id, in its text form, is `id`.
bool hasTvChannelId(const nlohmann::ordered_json& channel, const QString& id);

// A channel as the console lists it.
class AdminTvChannelRow {
    Q_GADGET
    QML_VALUE_TYPE(adminTvChannelRow)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(bool isActive MEMBER isActive CONSTANT)

public:
    QString id;
    QString title;
    QString subtitle; // category, source type and state
    bool isActive = false;

    bool operator==(const AdminTvChannelRow&) const = default;
};

// An entry of a loaded HD report as the console lists it, with the action
// it allows ("Classer") or why it has none.
class AdminTvReviewRow {
    Q_GADGET
    QML_VALUE_TYPE(adminTvReviewRow)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(QString action MEMBER action CONSTANT)

public:
    QString id;
    QString title;
    QString subtitle; // suggested category and height
    QString action;

    bool operator==(const AdminTvReviewRow&) const = default;
};

} // namespace velmora
