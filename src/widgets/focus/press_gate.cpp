#include "widgets/focus/press_gate.h"

#include "platform/clock.h"
#include "widgets/focus/focus_region.h"
#include "widgets/focus/key_activation.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

bool encloses(const QQuickItem* ancestor, const QQuickItem* item)
{
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

bool isBackKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Back;
}

bool isMoveKey(int key)
{
    return (key >= Qt::Key_Left && key <= Qt::Key_Down) || key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// The topmost item the pointer is over that a person sees: the deepest
// visible, not transparent, item at the point, pop-ups included.
QQuickItem* shownAt(QQuickItem* item, const QPointF& scenePoint)
{
    if (!item->isVisible() || item->opacity() <= 0.0)
        return nullptr;
    const QPointF local = item->mapFromScene(scenePoint);
    const bool inside =
        local.x() >= 0 && local.y() >= 0 && local.x() < item->width() && local.y() < item->height();
    if (item->clip() && !inside)
        return nullptr;
    // Painted last, found first: by z, then in the order of the children.
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
        [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (QQuickItem* found = shownAt(*it, scenePoint))
            return found;
    return inside ? item : nullptr;
}

// The stop an item belongs to: its nearest ancestor that takes the focus.
QQuickItem* stopOf(QQuickItem* item)
{
    for (QQuickItem* p = item; p; p = p->parentItem())
        if (p->activeFocusOnTab())
            return p;
    return nullptr;
}

// What a person reads on a stop at a glance: its text, its checked state.
QVariant lookOf(const QQuickItem* stop)
{
    if (!stop)
        return {};
    return QVariantList{stop->isEnabled(), stop->property("text"), stop->property("checked")};
}

} // namespace

PressGate::PressGate(QQuickWindow* window)
    : QObject(window)
    , window_(window)
{
    KeyHoldTracker::instance();
}

qint64 PressGate::now() const
{
    return platform::Clock::instance().elapsedMs();
}

// A clock replaced meanwhile (a test's) cannot tell how long ago it was.
bool PressGate::onSameClock(const void* clock) const
{
    return clock == &platform::Clock::instance();
}

bool PressGate::blocks(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return blocksKey(static_cast<QKeyEvent*>(event));
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return blocksPointer(static_cast<QMouseEvent*>(event));
    default:
        return false;
    }
}

// An activation key the person cannot have aimed: the repeat of a held key
// (whoever would take it), or a press while a focus that moved by itself
// settles. Space types in a text field, and Return repeats in a text area.
// A held back key asks once.
bool PressGate::blocksKey(QKeyEvent* key)
{
    if (key->type() == QEvent::KeyRelease) {
        if (!swallowed_.contains(key->key()))
            return false;
        if (!key->isAutoRepeat())
            swallowed_.remove(key->key());
        return true;
    }
    const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
    const bool repeat = KeyHoldTracker::instance().isRepeat(key);
    if (plain && isBackKey(key->key()) && repeat) {
        swallowed_.insert(key->key());
        return true;
    }
    // Another key between two backs: the second is a press of its own.
    if (!isBackKey(key->key()) && !repeat)
        backPending_ = backEffected_ = false;
    if (!repeat)
        lastPress_ = plain && isBackKey(key->key()) ? Press::Back : Press::Key;
    // An arrow or Tab is the person's own move, whether the focus can move or not.
    if (isMoveKey(key->key()))
        steered();
    QQuickItem* focused = window_->activeFocusItem();
    const bool textArea = focused && focused->inherits("QQuickTextEdit");
    const bool text = textArea || (focused && focused->inherits("QQuickTextInput"));
    const bool space = key->key() == Qt::Key_Space;
    if ((!space && !activatesHere(key)) || !plain) {
        // Typing into a field: the person is there, and aims what follows.
        if (text && !repeat && !key->text().isEmpty())
            steered();
        return false;
    }
    if (!(space && text) && ((repeat && !textArea) || isSettling())) {
        swallowed_.insert(key->key());
        return true;
    }
    if (!key->isAutoRepeat())
        noteActivation();
    return false;
}

bool PressGate::blocksPointer(QMouseEvent* mouse)
{
    const QPointF at = mouse->scenePosition();
    const auto farFrom = [&at](const QPointF& from) { return (at - from).manhattanLength() > kStillPixels; };
    if (mouse->type() == QEvent::MouseMove) {
        // The pointer's motion is the person's own move.
        if (farFrom(movedFrom_)) {
            movedFrom_ = at;
            pressed_ = false;
            steered();
        }
        return false;
    }
    if (pointerSwallowed_ & mouse->button()) {
        if (mouse->type() == QEvent::MouseButtonRelease)
            pointerSwallowed_ &= ~mouse->button();
        return true;
    }
    // Where the pointer puts the focus, the person chose.
    steered();
    if (mouse->type() == QEvent::MouseButtonPress) {
        // A back key after it is a press of its own; a back request the
        // press itself makes (a page's own back button) is not.
        const bool back = mouse->button() == Qt::BackButton;
        if (!back)
            pointerSinceBack_ = true;
        lastPress_ = back ? Press::Back : Press::Pointer;
        pointerPressedOn_ = shownAt(window_->contentItem(), at);
        pointerPressedAt_ = now();
        pointerPressedClock_ = &platform::Clock::instance();
        pressedRegion_ = FocusNavigator::regionOf(pointerPressedOn_);
    }
    if (mouse->type() == QEvent::MouseButtonRelease) {
        noteActivation();
        return false;
    }
    if (mouse->type() == QEvent::MouseButtonPress) {
        movedFrom_ = at;
        if (pressIsUnaimed(mouse)) {
            pointerSwallowed_ |= mouse->button();
            return true;
        }
        notePointerPress(mouse);
    }
    return false;
}

// A press of the pointer held still, in the double-click interval of the one
// before, lands where that press left things: when they changed under it
// (a card slid in, a dialog closed, a button hidden or remade) or on its own
// stop (disabled by its action, its text or state turned), the person cannot
// have aimed it.
bool PressGate::pressIsUnaimed(QMouseEvent* press)
{
    if (!pressed_ || press->button() != Qt::LeftButton)
        return false;
    const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    if (press->timestamp() < pressedTime_ || press->timestamp() - pressedTime_ >= interval)
        return false;
    if ((press->scenePosition() - pressedAt_).manhattanLength() > kStillPixels)
        return false;
    QQuickItem* under = shownAt(window_->contentItem(), press->scenePosition());
    if (under != pressedItem_ || !pressedItem_)
        return true;
    return pressedStopChanged_ || !pressedStop_ || stopOf(under) != pressedStop_ ||
        lookOf(pressedStop_) != pressedLook_;
}

void PressGate::notePointerPress(QMouseEvent* press)
{
    pressed_ = press->button() == Qt::LeftButton;
    pressedAt_ = press->scenePosition();
    pressedTime_ = press->timestamp();
    pressedItem_ = shownAt(window_->contentItem(), pressedAt_);
    pressedStop_ = stopOf(pressedItem_);
    pressedLook_ = lookOf(pressedStop_);
    pressedStopChanged_ = false;
    disconnect(pressedStopWatch_);
    // Disabled and enabled again by its action in the meantime.
    if (pressedStop_)
        pressedStopWatch_ =
            connect(pressedStop_, &QQuickItem::enabledChanged, this, [this] { pressedStopChanged_ = true; });
}

bool PressGate::admitsBack()
{
    const qint64 t = now();
    const bool afterAPointerPress = std::exchange(pointerSinceBack_, false) && lastPress_ != Press::Pointer;
    if (!afterAPointerPress && backEffected_ && onSameClock(backOn_) && t >= backEffectAt_ &&
        t - backEffectAt_ < kBackSettleMs)
        return false;
    backPending_ = true;
    backEffected_ = false;
    backAt_ = t;
    backOn_ = &platform::Clock::instance();
    return true;
}

void PressGate::topChanged()
{
    if (!backPending_)
        return;
    backPending_ = false;
    const qint64 t = now();
    if (!onSameClock(backOn_) || t < backAt_ || t - backAt_ >= kBackEffectMs)
        return;
    backEffected_ = true;
    backEffectAt_ = t;
}

bool PressGate::closedByThePerson(const QQuickItem* popup) const
{
    if (lastPress_ == Press::Back)
        return true;
    if (lastPress_ != Press::Pointer || !popup)
        return false;
    // Pressed on the scrim or the page around it.
    return !(pressedRegion_ && encloses(popup, pressedRegion_));
}

bool PressGate::pointerChoseOutside(const QQuickItem* area) const
{
    if (lastPress_ != Press::Pointer || !pointerPressedOn_ || !area || !onSameClock(pointerPressedClock_))
        return false;
    const qint64 since = now() - pointerPressedAt_;
    return since >= 0 && since < kBackEffectMs && !encloses(area, pointerPressedOn_);
}

void PressGate::focusMovedByItself()
{
    settling_ = true;
    settlingScoped_ = false;
    settlingOn_ = nullptr;
    movedOn_ = &platform::Clock::instance();
    movedAt_ = now();
}

void PressGate::focusMovedOntoAnotherRecord(QQuickItem* stop)
{
    focusMovedByItself();
    awaitingMoveOn_ = stop;
}

void PressGate::focusMovedByItselfIn(QQuickItem* area)
{
    focusMovedByItself();
    settlingScoped_ = true;
    settlingOn_ = area;
}

void PressGate::noteActivation()
{
    activated_ = window_->activeFocusItem();
    activatedOn_ = &platform::Clock::instance();
    activatedAt_ = now();
}

bool PressGate::activatedJustNow(const QQuickItem* stop, const FocusRegion* region) const
{
    if (!activated_ || !stop || !onSameClock(activatedOn_))
        return false;
    const qint64 since = now() - activatedAt_;
    if (since < 0 || since >= kActionStartMs)
        return false;
    if (encloses(stop, activated_))
        return true;
    // A menu or dialog its region's stop opened (it may have closed already):
    // its entry's action disables the opener.
    const FocusRegion* popup = FocusNavigator::regionOf(activated_);
    return popup && region && popup != region && popup->kind() != FocusRegion::Page &&
        region->lastStop() == stop && !encloses(popup, stop);
}

void PressGate::focusChanged()
{
    // The focus left the stop that came back: the person moved on, and a
    // press where it comes to again is aimed anew.
    if (!settlingScoped_)
        return;
    QQuickItem* focused = window_->activeFocusItem();
    if (!settlingOn_ || !focused || !encloses(settlingOn_, focused)) {
        settling_ = false;
        settlingScoped_ = false;
        settlingOn_ = nullptr;
    }
}

void PressGate::steered()
{
    settling_ = false;
    awaitingMoveOn_ = nullptr;
}

bool PressGate::isSettling() const
{
    if (awaitingMoveOn_) {
        QQuickItem* focused = window_->activeFocusItem();
        if (focused && encloses(awaitingMoveOn_, focused))
            return true;
    }
    if (!settling_ || !onSameClock(movedOn_))
        return false;
    if (settlingScoped_) {
        QQuickItem* focused = window_->activeFocusItem();
        if (!settlingOn_ || !focused || !encloses(settlingOn_, focused))
            return false;
    }
    const qint64 since = now() - movedAt_;
    return since >= 0 && since < kSettleMs;
}

} // namespace velmora
