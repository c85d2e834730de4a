#pragma once
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The "/player" route's choice of player, made once after its first frame;
// the built-in player is the only one here.
class PlayerScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // none until the choice is made, then false (the built-in player)
    Q_PROPERTY(QVariant useNativePlayer READ useNativePlayer NOTIFY useNativePlayerChanged)

public:
    using QObject::QObject;
    QVariant useNativePlayer() const { return useNativePlayer_; }
    Q_INVOKABLE void resolvePlayer();

signals:
    void useNativePlayerChanged();

private:
    QVariant useNativePlayer_;
};

} // namespace velmora
