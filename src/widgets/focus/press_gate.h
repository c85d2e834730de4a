#pragma once
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QSet>
#include <QVariant>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QQuickItem;
class QQuickWindow;

namespace velmora {

class FocusRegion;

// The one place that decides whether a press of the person's acts, whatever
// its input: activation keys and their repeats, pointer presses, releases and
// double clicks, the back key and the mouse's back button. It watches the
// window before any item does; the regions, the router and the dialogs only
// tell it what happened (a focus moved by itself, a top region changed).
//
// - A held key acts once (the hold tracker, never the repeat flag alone).
// - An activation key within kSettleMs of a focus that moved by itself acts
//   nowhere; on another record's stop, it acts nowhere until the person's own
//   move (an arrow or Tab, moving the focus or not, the pointer) ends the wait.
// - A pointer press with the pointer still, within the double-click interval
//   of the previous press, acts nowhere when what lies under the pointer
//   changed since that press, or that press's action disabled or changed its
//   stop. Its double click and release go with it.
// - A back request within kBackSettleMs of the previous back's effect (the
//   top region changed: a page popped, a dialog, sheet or menu closed) is
//   swallowed. Changes the program makes by itself start no such wait.
class PressGate : public QObject {
    Q_OBJECT
public:
    explicit PressGate(QQuickWindow* window);

    // How long after a focus moved by itself activation keys still act nowhere.
    static constexpr int kSettleMs = 500;
    // How soon after an activation (a key, a click) a stop disabled counts
    // as disabled by it: its action marks itself busy while handling the press,
    // or a few event-loop turns later when it runs from a pop-up closing first.
    static constexpr int kActionStartMs = 250;
    // As long as a page's or a pop-up's transition: a back within it after the
    // previous back's effect is the same press again.
    static constexpr int kBackSettleMs = 400;
    // How long after a back request its effect is still waited for (a player
    // closing its stream first).
    static constexpr int kBackEffectMs = 1000;
    // How far the pointer may drift between two presses and still be still.
    static constexpr int kStillPixels = 4;

    // True when the window's event acts nowhere (the caller drops it).
    bool blocks(QEvent* event);
    // The back request now passing would act (the key or button it came from
    // already passed blocks()); false when it comes too soon after the effect
    // of the previous one.
    bool admitsBack();

    void focusMovedByItself();
    // The focus moved by itself onto the stop of another record than the one
    // the person aimed (its neighbour after a removal, another button of a
    // card remade): no activation acts there until the person moves, however
    // long after.
    void focusMovedOntoAnotherRecord(QQuickItem* stop);
    // The same, held only while the focus stays inside `area`: a stop
    // disabled by its own action that holds the focus again (the press that
    // started it, or one more aimed at it, acts no further there), the page a
    // dialog closed by its answer gave the focus back to (a dialog opened
    // next takes its keys).
    void focusMovedByItselfIn(QQuickItem* area);
    // An activation was aimed at the stop just now: at it, or at a menu or
    // dialog opened from its region while it is the stop that region holds.
    bool activatedJustNow(const QQuickItem* stop, const FocusRegion* region) const;
    // The person moved (an arrow, Tab, the pointer): presses are aimed again.
    void steered();
    // An activation now would act nowhere: a focus that moved by itself settles.
    bool isSettling() const;
    // The last press was the person's way out of the pop-up: a back request,
    // or a pointer press outside it.
    bool closedByThePerson(const QQuickItem* popup) const;
    // The person's last press was the pointer's, just now, on something
    // outside `area` (a section chosen in a sidebar beside it).
    bool pointerChoseOutside(const QQuickItem* area) const;
    // The window's focused item changed.
    void focusChanged();
    // The window's top region changed: the effect of a back just requested.
    void topChanged();

private:
    bool blocksKey(QKeyEvent* key);
    bool blocksPointer(QMouseEvent* mouse);
    bool pressIsUnaimed(QMouseEvent* press);
    void notePointerPress(QMouseEvent* press);
    void noteActivation();
    qint64 now() const;
    bool onSameClock(const void* clock) const;

    QQuickWindow* window_;
    // A focus moved by itself: when, on which clock, and the keys whose
    // press was swallowed (their release goes too).
    bool settling_ = false;
    qint64 movedAt_ = 0;
    const void* movedOn_ = nullptr;
    QSet<int> swallowed_;
    // The stop of another record the focus moved onto by itself: held until
    // the person moves, while the focus stays there.
    QPointer<QQuickItem> awaitingMoveOn_;
    // The settle held only while the focus is on this stop.
    bool settlingScoped_ = false;
    QPointer<QQuickItem> settlingOn_;
    // The last activation: what held the focus, when, and on which clock.
    QPointer<QQuickItem> activated_;
    qint64 activatedAt_ = 0;
    const void* activatedOn_ = nullptr;
    // The last back request, and when its effect came.
    qint64 backAt_ = 0;
    bool backPending_ = false;
    qint64 backEffectAt_ = 0;
    bool backEffected_ = false;
    const void* backOn_ = nullptr;
    // A pointer press came since the last back request.
    bool pointerSinceBack_ = false;
    // The previous pointer press: where, when (the event's own time), what lay
    // under it, its stop and how that stop read then; whether it changed since.
    QPointF pressedAt_;
    QPointF movedFrom_;
    quint64 pressedTime_ = 0;
    bool pressed_ = false;
    QPointer<QQuickItem> pressedItem_;
    QPointer<QQuickItem> pressedStop_;
    QVariant pressedLook_;
    bool pressedStopChanged_ = false;
    QMetaObject::Connection pressedStopWatch_;
    // What the last press was, and the region the pointer pressed in.
    enum class Press { None, Back, Pointer, Key };
    Press lastPress_ = Press::None;
    QPointer<QQuickItem> pressedRegion_;
    QPointer<QQuickItem> pointerPressedOn_;
    qint64 pointerPressedAt_ = 0;
    const void* pointerPressedClock_ = nullptr;
    // A swallowed pointer press: its double click and release go with it.
    Qt::MouseButtons pointerSwallowed_;
};

} // namespace velmora
