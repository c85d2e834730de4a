#pragma once
// The programme guide's state: the twelve-hour window (moved by six hours or
// back to now by its buttons only), the blocks of a channel's row and the
// contents of a programme's details. No timer: "now" is read when a row or
// the details are built.
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velmora {

class TvGuideState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime windowStart READ windowStart NOTIFY windowChanged)
    Q_PROPERTY(QStringList slotLabels READ slotLabels NOTIFY windowChanged)
    // Bumped at every rebuild of the window, so rows read "now" again.
    Q_PROPERTY(int revision READ revision NOTIFY windowChanged)

public:
    explicit TvGuideState(QObject* parent = nullptr);

    QDateTime windowStart() const { return start_; }
    QStringList slotLabels() const;
    int revision() const { return revision_; }

    Q_INVOKABLE void resetClock();
    Q_INVOKABLE void move(int slotCount);

    // [{index, left, width, title, times, secondLine, onAir}] in list order.
    Q_INVOKABLE QVariantList blocks(const QVariantMap& channel) const;
    // The now line's x, or -1 when now is not strictly inside the window.
    Q_INVOKABLE double nowX() const;
    Q_INVOKABLE QString channelName(const QVariantMap& channel) const;
    Q_INVOKABLE bool isHttps(const QVariant& address) const;
    // {ok, title, channel, times, description, note, onAir}; ok is false when
    // the programme lacks a time.
    Q_INVOKABLE QVariantMap details(const QVariantMap& channel, const QVariantMap& programme) const;

signals:
    void windowChanged();

private:
    QDateTime start_;
    int revision_ = 0;
};

} // namespace velmora
