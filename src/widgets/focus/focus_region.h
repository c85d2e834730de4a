#pragma once
#include "widgets/focus/directional_pick.h"
#include "widgets/focus/press_gate.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace velmora {

class FocusNavigator;

// One focus region of a window (a page, a dialog, a sheet, a menu, the search
// layer): an item whose focus stops (visible, enabled items that take the
// focus on Tab) the arrows move between. Regions stack per window in the
// order they became active; only the top one takes the arrows, Tab and the
// back request. Each remembers its last focused stop and gets it back when it
// is on top again. The back request (Escape, the system back key, the mouse
// back button) goes to the topmost region that handles it.
//
// The region on top always has a stop focused when it has one: at opening its
// `initialStop` (a stop, or an item whose first stop in reading order is
// meant; the region itself where it holds the focus on purpose), else its
// first stop, as soon as that stop exists; when the focused stop is removed
// or hidden, the nearest stop of its own lane (its row, its list, its side
// lane; the next, else the previous), another lane's only when its own has
// none left (that lane's `focusEntry` first; the focus goes back once its own
// lane has a stop again, while the user has not moved on).
//
// A container marked `focusLane` (a rail, a sidebar, the panel beside it)
// keeps the up and down arrows inside it; they cross only its top or bottom
// edge, to or from stops outside every lane lying beyond it (a title bar).
// A lane naming its `focusEntry` (a stop, or an area whose first stop is
// meant) is entered there by the left and right arrows, from its row's end
// too; one naming none at the stop the arrow faces. Such a move by itself is told to the navigator, which
// keeps activation keys from acting until the person can have seen the new place, and the gold mark shows
// there as it did on the lost stop. A stop that comes back with the same `focusKey` (a removal undone) gets
// the focus back while the user has not moved on. A stop disabled for a moment (its action running) stays the
// focused one: the region holds the keys for it (Enter acts nowhere else) and gives it the focus back once it
// is enabled again. When its own press disabled it (its action, or a menu or dialog it opened), holding the
// focus again is a move by itself: that press, or the next one aimed at it, acts no more there for a moment.
class FocusRegion : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind MEMBER kind_ NOTIFY kindChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool handlesBack MEMBER handlesBack_ NOTIFY handlesBackChanged)
    Q_PROPERTY(QQuickItem* initialStop MEMBER initialStop_ NOTIFY initialStopChanged)
    Q_PROPERTY(QQuickItem* lastStop READ lastStop NOTIFY lastStopChanged)
    Q_PROPERTY(bool onTop READ onTop NOTIFY onTopChanged)
public:
    enum Kind { Page, Dialog, Sheet, Menu, SearchLayer };
    Q_ENUM(Kind)

    explicit FocusRegion(QQuickItem* parent = nullptr);
    ~FocusRegion() override;

    Kind kind() const { return kind_; }
    bool active() const { return active_; }
    void setActive(bool active);
    bool handlesBack() const { return handlesBack_; }
    QQuickItem* lastStop() const { return lastStop_; }
    bool onTop() const { return onTop_; }
    // Active, shown and in a window: part of the window's stack.
    bool isLive() const;

    // The stops of this region (not those of regions inside it).
    QList<QQuickItem*> stops() const;
    bool isStop(QQuickItem* item) const;
    // Some of its controls are faded out (the player's overlay).
    bool hidesControls() const;
    // Moves the focus one stop in the direction; false when none lies there.
    bool move(FocusDirection direction);
    // Focuses the last stop, else the stop nearest to where a lost one was,
    // else the initial one, else the first.
    Q_INVOKABLE void restoreFocus();
    // Gives the focus back to the region's content outside `area` (a bar whose
    // search closes): the newest stop it held there that is still a stop, else
    // its initial one, else its first one outside `area` in reading order.
    Q_INVOKABLE void focusOutside(QQuickItem* area);
    // The stop of this region holding the active focus (or an item inside it).
    Q_INVOKABLE QQuickItem* heldStop() const;
    // No stop holds the focus and nothing else of the region that takes keys.
    bool focusIsAdrift() const;

    // What a dialog's action answered after it closed moved the focus by
    // itself (its closing by an answer counts so by itself).
    Q_INVOKABLE void closingByItself();
    // The press gate of the region's window (null outside one).
    Q_INVOKABLE velmora::PressGate* pressGate() const;

    // Records the stop that gained the focus; true when the focus went there
    // by itself (its predecessor removed or hidden), not by the person.
    bool noteFocus(QQuickItem* stop);
    void setOnTop(bool onTop);

signals:
    void back();
    void kindChanged();
    void activeChanged();
    void handlesBackChanged();
    void initialStopChanged();
    void lastStopChanged();
    void onTopChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void componentComplete() override;

private:
    void updateLive();
    void forgetStops();
    void leaveStack();
    QRectF layoutRect(QQuickItem* item) const;
    QQuickItem* currentStop() const;
    QQuickItem* focusTarget() const;
    QQuickItem* initialTarget() const;
    QQuickItem* firstStopIn(QQuickItem* area) const;
    QQuickItem* nearestTo(const QRectF& lost) const;
    QQuickItem* entryOf(QQuickItem* lane) const;
    QQuickItem* nearestEntry(const QRectF& rect, const QQuickItem* except) const;
    QQuickItem* nearestAmong(const QRectF& lost, const QList<QQuickItem*>& candidates) const;
    void noteLanes(QQuickItem* stop);
    QQuickItem* stopWithKey(const QVariant& key) const;
    QQuickItem* outermostStop(QQuickItem* stop) const;
    void checkFocus();
    void recoverFocus();
    bool isWaiting(QQuickItem* stop) const;
    bool holdsFocusForNoStop() const;
    void stopEnabledChanged();
    void giveBackWhenEnabled();

    Kind kind_ = Page;
    bool active_ = true;
    bool handlesBack_ = false;
    bool onTop_ = false;
    QPointer<QQuickItem> initialStop_;
    QPointer<QQuickItem> lastStop_;
    // The stops it held, newest first (a few).
    QList<QPointer<QQuickItem>> recentStops_;
    QPointer<FocusNavigator> navigator_;
    QMetaObject::Connection frames_;
    QMetaObject::Connection reenabled_;
    // Where the focused stop last was, in this region's coordinates.
    QRectF lastRect_;
    QVariant lastKey_;
    // The stop the person last put the focus on, and the record it showed:
    // a focus that moves by itself onto another stop of a list's records
    // lands where the person did not aim (another record, or another of the
    // record's buttons in the place of the one pressed).
    QPointer<QQuickItem> aimedStop_;
    QVariant aimedKey_;
    // The rows, lists and lanes that held the focused stop, innermost first,
    // and its side lane (`focusLane`) if any: its successor is looked for there.
    QList<QPointer<QQuickItem>> lastLanes_;
    QPointer<QQuickItem> lastFocusLane_;
    bool lastInFocusLane_ = false;
    // Whether the focused stop showed the gold mark, and whether the region
    // had a focused stop since it opened.
    bool lastShown_ = false;
    bool hadStop_ = false;
    bool movingByItself_ = false;
    // The last stop was disabled by its own activation (its action started):
    // the focus it holds again once enabled came back by itself.
    bool disabledByItsAction_ = false;
    // A stop lost while focused: its key, and the stop that took over.
    QVariant lostKey_;
    QPointer<QQuickItem> standIn_;
    // A lane the lost stop left empty, and where that stop was: the stand-in
    // hands the focus back there once the lane has a stop again.
    QPointer<QQuickItem> emptiedLane_;
    QRectF emptiedAt_;
    // The pointer emptied it, choosing what fills it next (a section in the
    // sidebar): it is entered at its entry, as by the arrow.
    bool emptiedByThePointer_ = false;
    bool recoveryPending_ = false;
};

// The region stack of one window, and the window-wide keys: Tab and
// Shift+Tab follow the focus chain inside the top region, the mouse back
// button and keys that reach no region go to the top region.
class FocusNavigator : public QObject {
    Q_OBJECT
public:
    static FocusNavigator* of(QQuickWindow* window);

    FocusRegion* top() const;
    QList<FocusRegion*> regions() const;
    // The innermost region holding the item.
    static FocusRegion* regionOf(QQuickItem* item);
    // Gives the back request to the topmost region that handles it.
    bool requestBack();

    void raise(FocusRegion* region);
    void remove(FocusRegion* region);

    static constexpr int kSettleMs = PressGate::kSettleMs;
    static constexpr int kActionStartMs = PressGate::kActionStartMs;
    // What the window's press gate is told: see PressGate.
    void focusMovedByItself() { gate_->focusMovedByItself(); }
    void focusMovedOntoAnotherRecord(QQuickItem* stop) { gate_->focusMovedOntoAnotherRecord(stop); }
    void focusMovedByItselfIn(QQuickItem* area) { gate_->focusMovedByItselfIn(area); }
    bool activatedJustNow(const QQuickItem* stop, const FocusRegion* region) const
    {
        return gate_->activatedJustNow(stop, region);
    }
    // The person moved the focus (an arrow, Tab, the pointer): presses are aimed again.
    void steered() { gate_->steered(); }
    bool isSteering() const { return steering_ > 0 || pointerSteering_; }
    bool isSettling() const { return gate_->isSettling(); }
    bool closedByThePerson(const QQuickItem* popup) const { return gate_->closedByThePerson(popup); }
    bool pointerChoseOutside(const QQuickItem* area) const { return gate_->pointerChoseOutside(area); }
    PressGate* gate() const { return gate_; }
    // Marks the focus moves made meanwhile as the person's own.
    class Steering {
    public:
        explicit Steering(FocusNavigator* navigator);
        ~Steering();
        Steering(const Steering&) = delete;
        Steering& operator=(const Steering&) = delete;

    private:
        QPointer<FocusNavigator> navigator_;
    };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void recentreIfMoved();

private:
    explicit FocusNavigator(QQuickWindow* window);
    void onActiveFocusItemChanged();
    void topChanged(FocusRegion* previous);
    bool focusNextInChain(bool forward);
    void bringIntoView(QQuickItem* stop, bool byItself);

    QQuickWindow* window_;
    QList<QPointer<FocusRegion>> stack_;
    // The focused stop last brought into view, and where it lay in each view
    // that scrolls it.
    struct Placed {
        QPointer<QQuickItem> view;
        QPointF at;
    };
    QPointer<QQuickItem> shown_;
    QList<Placed> placed_;
    QList<QMetaObject::Connection> watching_;
    PressGate* gate_;
    int steering_ = 0;
    bool pointerSteering_ = false;
};

} // namespace velmora
