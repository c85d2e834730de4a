/*
 * Turns a held key into a single activation by remembering which keys are down across the
 * application. An application-wide event filter notes presses and releases in one shared table,
 * and a timer drops a key once its release has lasted. Each KeyActivation filters the events of
 * its target item and asks that table before it emits. The order matters: the table is updated on
 * the window's copy of an event, before the item's copy reaches the target's filter.
 */
#include "widgets/focus/key_activation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QWindow>

#include <algorithm>

namespace velmora {

KeyHoldTracker::KeyHoldTracker()
{
    settle_.setSingleShot(true);
    settle_.setInterval(kReleaseSettleMs);
    connect(&settle_, &QTimer::timeout, this, &KeyHoldTracker::settle);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // A press in another window is never the repeat of a key released in the
    // one before: a new window starts with no key settling.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Only keys waiting out their release are dropped; one still down stays in the table and
        // goes on reading as a repeat.
        connect(gui, &QGuiApplication::focusWindowChanged, this,
            [this] { held_.removeIf([](QHash<int, Held>::iterator it) { return it->releasing; }); });
    }
}

KeyHoldTracker& KeyHoldTracker::instance()
{
    // Built on the first call, which has to come after the application object exists: the
    // constructor runs once and installs its filter only on an application it finds.
    static KeyHoldTracker tracker;
    return tracker;
}

bool KeyHoldTracker::isRepeat(const QKeyEvent* press) const
{
    return isRepeat(press->key(), press->isAutoRepeat());
}

bool KeyHoldTracker::isRepeat(int key, bool markedAsRepeat) const
{
    if (markedAsRepeat)
        return true;
    const auto it = held_.constFind(key);
    return it != held_.constEnd() && it->repeat;
}

bool KeyHoldTracker::repeating() const
{
    return std::any_of(held_.cbegin(), held_.cend(), [](const Held& h) { return h.repeat && !h.releasing; });
}

bool KeyHold::isRepeat(QObject* keyEvent) const
{
    if (!keyEvent)
        return false;
    // A QML KeyEvent is not a QKeyEvent, so both values are read by property name.
    return KeyHoldTracker::instance().isRepeat(
        keyEvent->property("key").toInt(), keyEvent->property("isAutoRepeat").toBool());
}

bool KeyHoldTracker::eventFilter(QObject* watched, QEvent* event)
{
    // Only the window's own copy: the same event is then sent to each item
    // of the focus chain.
    const auto type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWindowType()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyPress) {
            // Looked up before the insertion below, which would make every key look held. A key
            // released 20 ms ago is still in the table, so its next press counts as a repeat.
            auto it = held_.find(key->key());
            const bool wasHeld = it != held_.end();
            Held& h = wasHeld ? *it : held_[key->key()];
            h.repeat = key->isAutoRepeat() || wasHeld;
            h.releasing = false;
        } else if (!key->isAutoRepeat()) {
            auto it = held_.find(key->key());
            if (it != held_.end()) {
                it->releasing = true;
                it->releasedAt = QDateTime::currentMSecsSinceEpoch();
                settle_.start();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyHoldTracker::settle()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    bool pending = false;
    for (auto it = held_.begin(); it != held_.end();) {
        // The 5 ms allow for a timer that fires a little early: a key released at 1000 is dropped
        // at 1057, since 57 >= 55.
        if (it->releasing && now - it->releasedAt >= kReleaseSettleMs - 5) {
            it = held_.erase(it);
            continue;
        }
        pending = pending || it->releasing;
        ++it;
    }
    // Each release restarts the timer, so even the latest is normally old enough here; one that is
    // not, as after the wall clock was set back, gets another round.
    if (pending)
        settle_.start();
}

KeyActivation::KeyActivation(QObject* parent)
    : QObject(parent)
{
    // Starts the tracker before the first key goes down; started by the first lookup, it would
    // have missed that press and taken its repeat for a new one.
    KeyHoldTracker::instance();
}

void KeyActivation::setTarget(QQuickItem* target)
{
    if (target_ == target)
        return;
    if (target_)
        target_->removeEventFilter(this);
    target_ = target;
    if (target_)
        target_->installEventFilter(this);
    emit targetChanged();
}

void KeyActivation::componentComplete()
{
    // QML has set the properties by now, so a given target wins over the parent. A parent that is
    // not an item leaves the target null.
    if (!target_)
        setTarget(qobject_cast<QQuickItem*>(parent()));
}

bool activatesHere(const QKeyEvent* event)
{
#ifdef Q_OS_WIN
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    return isActivationKey(event->key(), event->nativeVirtualKey(), windows);
}

bool KeyActivation::handles(const QKeyEvent* event) const
{
    return activatesHere(event) || (space_ && event->key() == Qt::Key_Space);
}

bool KeyActivation::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (watched != target_ || !enabled_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries KeypadModifier and still activates; Shift+Return or
    // Ctrl+Return passes on to the item.
    if (!handles(key) || key->modifiers() & ~(Qt::KeypadModifier))
        return QObject::eventFilter(watched, event);
    // Returning true keeps the event from the target, and accepting it keeps it from being offered
    // to the target's parents.
    key->accept();
    if (type == QEvent::KeyPress && !KeyHoldTracker::instance().isRepeat(key))
        emit activated();
    return true;
}

} // namespace velmora
