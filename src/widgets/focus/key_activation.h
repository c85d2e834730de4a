#pragma once
#include "utils/activation_keys.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

namespace velmora {

// An activation key on this platform (select, return, enter, game-pad A on Windows).
bool activatesHere(const QKeyEvent* event);

// Which keys are held down, watched for the whole application at the window.
// X11 sends a held key as release + press pairs, some of them not marked as
// repeats: a release only counts once no press of the same key follows within
// a short moment, so a held key reads as one press however it arrives.
class KeyHoldTracker : public QObject {
    Q_OBJECT
public:
    static constexpr int kReleaseSettleMs = 60;
    static KeyHoldTracker& instance();

    // True when the press being delivered now repeats a key already held.
    bool isRepeat(const QKeyEvent* press) const;
    bool isRepeat(int key, bool markedAsRepeat) const;
    // Some key is held down and its latest press repeated it.
    bool repeating() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyHoldTracker();
    struct Held {
        bool repeat = false; // the latest press of the key was a repeat
        bool releasing = false;
        qint64 releasedAt = 0;
    };
    QHash<int, Held> held_;
    QTimer settle_;
    void settle();
};

// The hold tracker for QML key handlers: `KeyHold.isRepeat(event)` in place
// of `event.isAutoRepeat`, which the X server leaves unset on some repeats.
class KeyHold : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The press being delivered (a QML KeyEvent) repeats a key already held.
    Q_INVOKABLE bool isRepeat(QObject* keyEvent) const;
};

// Activation from the keyboard for one item (its parent unless `target` is
// given): the key-down of an activation key emits activated() once, repeats
// and key-ups do nothing; all three are consumed so that a held key cannot
// act anywhere else either. Every other key (the arrows first) passes on.
class KeyActivation : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool enabled MEMBER enabled_ NOTIFY enabledChanged)
    // The space bar too (buttons; tiles do not take it).
    Q_PROPERTY(bool space MEMBER space_ NOTIFY spaceChanged)
public:
    explicit KeyActivation(QObject* parent = nullptr);

    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);

    void classBegin() override { }
    void componentComplete() override;

signals:
    void activated();
    void targetChanged();
    void enabledChanged();
    void spaceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handles(const QKeyEvent* event) const;

    QPointer<QQuickItem> target_;
    bool enabled_ = true;
    bool space_ = false;
};

} // namespace velmora
