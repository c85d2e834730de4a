#pragma once
// A channel of the TV guide as the live-TV page lists it. The guide's channels
// stay untyped maps (servers add fields freely); the row adds the id it is
// kept by.
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class LiveTvChannel {
    Q_GADGET
    QML_VALUE_TYPE(liveTvChannel)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QVariantMap channel MEMBER channel CONSTANT)

public:
    QString id; // the channel's `id` in its text form, else its name and address
    QVariantMap channel;

    bool operator==(const LiveTvChannel&) const = default;
};

} // namespace velmora
