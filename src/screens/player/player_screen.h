#pragma once
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace velmora {

// The "/player" route's choice of player, made once after its first frame;
// the built-in player is the only one here.
class PlayerScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // none until the choice is made, then false (the built-in player)
    Q_PROPERTY(QVariant useNativePlayer READ useNativePlayer NOTIFY useNativePlayerChanged)
    // the window whose next frame makes the choice
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)

public:
    using QObject::QObject;
    QVariant useNativePlayer() const { return useNativePlayer_; }
    Q_INVOKABLE void resolvePlayer();
    QQuickWindow* window() const { return window_; }
    void setWindow(QQuickWindow* window);

signals:
    void useNativePlayerChanged();
    void windowChanged();

private:
    QVariant useNativePlayer_;
    QPointer<QQuickWindow> window_;
};

} // namespace velmora
