#include "widgets/focus/focus_region.h"

#include "widgets/focus/focus_mark.h"
#include "widgets/focus/key_activation.h"
#include "widgets/focus/scroll_into_view.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

std::optional<FocusDirection> arrowOf(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return FocusDirection::Left;
    case Qt::Key_Right:
        return FocusDirection::Right;
    case Qt::Key_Up:
        return FocusDirection::Up;
    case Qt::Key_Down:
        return FocusDirection::Down;
    default:
        return std::nullopt;
    }
}

bool isBackKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Back;
}

// Whether the item or one above it declares `takesAllKeys` (a web view).
bool insideKeyTaker(const QQuickItem* item)
{
    for (; item; item = item->parentItem())
        if (item->property("takesAllKeys").toBool())
            return true;
    return false;
}

int scrollMsOf(const QQuickItem* stop)
{
    const QVariant duration = stop->property("focusScrollMs");
    return duration.isValid() ? duration.toInt() : 200;
}

double alignmentOf(const QQuickItem* stop)
{
    const QVariant alignment = stop->property("focusAlignment");
    return alignment.isValid() ? alignment.toDouble() : 0.5;
}

bool encloses(const QQuickItem* ancestor, const QQuickItem* item)
{
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

// A stop that shows a record of a list: inside a delegate a view or a
// Repeater made, which it places in the scene with no object parent.
bool showsARecord(const QQuickItem* stop, const QQuickItem* region)
{
    for (const QQuickItem* p = stop; p && p != region; p = p->parentItem())
        if (!p->parent() && p->parentItem())
            return true;
    return false;
}

// The nearest ancestor inside the region marked `focusLane` (a side rail, a
// sidebar, the panel beside it): the up and down arrows neither leave a lane
// nor enter one from beside, so a rail button lying between two rows never
// takes the focus from them.
QQuickItem* laneOf(QQuickItem* item, const QQuickItem* region)
{
    for (QQuickItem* p = item; p && p != region; p = p->parentItem()) {
        if (p->property("focusLane").toBool())
            return p;
    }
    return nullptr;
}

// The item lies in a row that scrolls sideways (a horizontal list of cards):
// at the row's ends the sideways arrows stay in it.
bool liesInSidewaysRow(const QQuickItem* item, const QQuickItem* region)
{
    constexpr int kHorizontalFlick = 1;
    for (const QQuickItem* p = item->parentItem(); p && p != region; p = p->parentItem()) {
        if (p->inherits("QQuickListView"))
            return p->property("orientation").toInt() == Qt::Horizontal;
        if (p->inherits("QQuickFlickable"))
            return p->property("flickableDirection").toInt() == kHorizontalFlick;
    }
    return false;
}

// `far` lies wholly beyond `near` the arrow's way, across from it for up and
// down: a title bar above a lane, or the lane below a title bar's button.
bool liesBeyond(FocusDirection d, const QRectF& near, const QRectF& far)
{
    constexpr double kEpsilon = 0.5;
    if (d == FocusDirection::Up || d == FocusDirection::Down) {
        if (far.right() <= near.left() + kEpsilon || far.left() >= near.right() - kEpsilon)
            return false;
        return d == FocusDirection::Up ? far.bottom() <= near.top() + kEpsilon
                                       : far.top() >= near.bottom() - kEpsilon;
    }
    return d == FocusDirection::Left ? far.right() <= near.left() + kEpsilon
                                     : far.left() >= near.right() - kEpsilon;
}

double gapBetween(FocusDirection d, const QRectF& near, const QRectF& far)
{
    switch (d) {
    case FocusDirection::Left:
        return near.left() - far.right();
    case FocusDirection::Right:
        return far.left() - near.right();
    case FocusDirection::Up:
        return near.top() - far.bottom();
    case FocusDirection::Down:
        return far.top() - near.bottom();
    }
    return 0;
}

// Drawn fully transparent (a faded overlay): no stop for Tab, whatever it holds.
bool transparentIn(const QQuickItem* item, const QQuickItem* region)
{
    for (const QQuickItem* p = item; p && p != region; p = p->parentItem())
        if (p->opacity() <= 0.0)
            return true;
    return false;
}

// An item that lines stops up: a list or grid, a row, a column, a layout, a lane.
bool linesUpStops(const QQuickItem* item)
{
    return item->inherits("QQuickItemView") || item->inherits("QQuickBasePositioner") ||
        item->inherits("QQuickLayout") || item->property("focusLane").toBool();
}

} // namespace

FocusRegion::FocusRegion(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
}

FocusRegion::~FocusRegion()
{
    if (navigator_)
        navigator_->remove(this);
}

void FocusRegion::setActive(bool active)
{
    if (active_ == active)
        return;
    active_ = active;
    emit activeChanged();
    updateLive();
}

bool FocusRegion::isLive() const
{
    return active_ && isVisible() && window() && isComponentComplete();
}

void FocusRegion::componentComplete()
{
    QQuickItem::componentComplete();
    updateLive();
}

void FocusRegion::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        if (navigator_ && (!data.window || navigator_->parent() != data.window)) {
            leaveStack();
            navigator_ = nullptr;
        }
        updateLive();
    } else if (change == ItemVisibleHasChanged) {
        updateLive();
    }
}

void FocusRegion::updateLive()
{
    if (isLive()) {
        if (!navigator_)
            navigator_ = FocusNavigator::of(window());
        navigator_->raise(this);
        if (!frames_)
            frames_ = connect(window(), &QQuickWindow::afterAnimating, this, &FocusRegion::checkFocus);
    } else {
        leaveStack();
        disconnect(frames_);
        frames_ = {};
        // A pop-up opened again starts afresh; a page only covered does not.
        if (kind_ != Page)
            forgetStops();
    }
}

// A pop-up reopened (for another record, say) starts at its initial stop:
// neither the region nor Qt's focus scope around it keeps the stop it held.
void FocusRegion::forgetStops()
{
    hadStop_ = false;
    recentStops_.clear();
    lastRect_ = {};
    lastKey_ = {};
    aimedStop_ = nullptr;
    aimedKey_ = {};
    lastLanes_.clear();
    lastFocusLane_ = nullptr;
    lastInFocusLane_ = false;
    lostKey_ = {};
    standIn_ = nullptr;
    emptiedLane_ = nullptr;
    disabledByItsAction_ = false;
    disconnect(reenabled_);
    reenabled_ = {};
    for (QQuickItem* scope = parentItem(); scope; scope = scope->parentItem()) {
        if (!scope->isFocusScope())
            continue;
        // Only while the focus is elsewhere: this changes no active focus.
        QQuickItem* remembered = scope->scopedFocusItem();
        if (remembered && encloses(this, remembered) && !remembered->hasActiveFocus())
            remembered->setFocus(false);
        break;
    }
    if (lastStop_) {
        lastStop_ = nullptr;
        emit lastStopChanged();
    }
}

// A dialog or sheet closed by anything but the person's back or a click
// outside it (its answer, its own buttons, a request's end): the focus it
// hands back moved by itself.
void FocusRegion::leaveStack()
{
    if (!navigator_)
        return;
    const bool popup = kind_ == Dialog || kind_ == Sheet;
    // One opened over it meanwhile (the dialog its answer opened) has the keys.
    const bool byItself = popup && navigator_->top() == this && !navigator_->closedByThePerson(this);
    navigator_->remove(this);
    if (byItself && navigator_->top())
        navigator_->focusMovedByItselfIn(navigator_->top());
}

void FocusRegion::closingByItself()
{
    if (FocusNavigator* navigator = navigator_ ? navigator_.data() : FocusNavigator::of(window()))
        navigator->focusMovedByItself();
}

PressGate* FocusRegion::pressGate() const
{
    FocusNavigator* navigator = FocusNavigator::of(window());
    return navigator ? navigator->gate() : nullptr;
}

void FocusRegion::setOnTop(bool onTop)
{
    if (onTop_ == onTop)
        return;
    onTop_ = onTop;
    emit onTopChanged();
}

bool FocusRegion::isStop(QQuickItem* item) const
{
    if (!item || item == this || !item->activeFocusOnTab() || !item->isVisible() || !item->isEnabled())
        return false;
    if (item->width() <= 0 || item->height() <= 0)
        return false;
    return FocusNavigator::regionOf(item) == this;
}

// A control of its own faded out (its visible, enabled state aside): the
// page's controls are hidden, to be shown by a key.
bool FocusRegion::hidesControls() const
{
    QList<QQuickItem*> pending = childItems();
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (!item->isVisible() || qobject_cast<FocusRegion*>(item))
            continue;
        if (item->opacity() <= 0.0) {
            QList<QQuickItem*> inside = item->childItems();
            while (!inside.isEmpty()) {
                QQuickItem* control = inside.takeFirst();
                if (!control->isVisible() || qobject_cast<FocusRegion*>(control))
                    continue;
                if (control->activeFocusOnTab())
                    return true;
                inside << control->childItems();
            }
            continue;
        }
        pending << item->childItems();
    }
    return false;
}

QList<QQuickItem*> FocusRegion::stops() const
{
    QList<QQuickItem*> found;
    QList<QQuickItem*> pending = childItems();
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        if (!item->isVisible() || qobject_cast<FocusRegion*>(item))
            continue;
        if (isStop(item))
            found << item;
        pending << item->childItems();
    }
    return found;
}

QRectF FocusRegion::layoutRect(QQuickItem* item) const
{
    // The item's own geometry without its own scale: where layout put it.
    QQuickItem* parent = item->parentItem();
    const QRectF geometry(item->position(), item->size());
    return parent ? mapRectFromItem(parent, geometry) : geometry;
}

// A card's own button counts as the card where the focus must land when it
// goes: the card itself when only the button went, its neighbour with it.
QQuickItem* FocusRegion::outermostStop(QQuickItem* stop) const
{
    QQuickItem* outer = stop;
    for (QQuickItem* p = stop->parentItem(); p && p != this; p = p->parentItem())
        if (isStop(p))
            outer = p;
    return outer;
}

QQuickItem* FocusRegion::heldStop() const
{
    QQuickItem* focused = window() ? window()->activeFocusItem() : nullptr;
    if (!focused || !focused->isVisible() || !focused->isEnabled())
        return nullptr;
    for (QQuickItem* p = focused; p && p != this; p = p->parentItem())
        if (isStop(p))
            return p;
    return nullptr;
}

// Nothing of this region that a key could sensibly go to holds the focus:
// the region itself, a scope left behind by a removed stop, a hidden or
// disabled item. A plain item of the region that takes keys itself (a
// player's key surface) is not adrift.
bool FocusRegion::focusIsAdrift() const
{
    QQuickItem* focused = window() ? window()->activeFocusItem() : nullptr;
    if (!focused)
        return true;
    if (!encloses(this, focused) || heldStop())
        return false;
    // A region naming itself its first stop holds the focus on purpose (a
    // form whose fields wait for Tab).
    if (focused == this)
        return initialStop_ != this;
    return !focused->isVisible() || !focused->isEnabled() || focused->isFocusScope();
}

QQuickItem* FocusRegion::initialTarget() const
{
    if (!initialStop_ || initialStop_ == this)
        return nullptr;
    return firstStopIn(initialStop_);
}

// The item itself when it is a stop; for an area (a grid, a list, a panel),
// its first stop in reading order.
QQuickItem* FocusRegion::firstStopIn(QQuickItem* area) const
{
    if (isStop(area))
        return area;
    QList<QQuickItem*> inside;
    QList<QRectF> rects;
    for (QQuickItem* stop : stops()) {
        if (encloses(area, stop)) {
            inside << stop;
            rects << layoutRect(stop);
        }
    }
    const int first = pickFirst(rects);
    return first >= 0 ? inside[first] : nullptr;
}

// The stop nearest in reading order to where a lost one was: the next one of
// its row (at its place or after it), else the previous one of its row, else
// the next one of the candidates, else the previous one.
QQuickItem* FocusRegion::nearestAmong(const QRectF& lost, const QList<QQuickItem*>& candidates) const
{
    constexpr double kRowTolerance = 1.0;
    const auto before = [](const QRectF& a, const QRectF& b) {
        if (std::abs(a.top() - b.top()) > kRowTolerance)
            return a.top() < b.top();
        return a.left() < b.left() - kRowTolerance;
    };
    const auto sameRow = [&lost](const QRectF& r) {
        return r.top() < lost.bottom() - kRowTolerance && r.bottom() > lost.top() + kRowTolerance;
    };
    struct Pick {
        QQuickItem* stop = nullptr;
        QRectF rect;
    };
    Pick next, previous, nextInRow, previousInRow;
    const auto keep = [&before](Pick& pick, QQuickItem* stop, const QRectF& r, bool earliest) {
        if (!pick.stop || (earliest ? before(r, pick.rect) : before(pick.rect, r)))
            pick = {stop, r};
    };
    for (QQuickItem* stop : candidates) {
        const QRectF r = layoutRect(stop);
        // One that took its place (partly, as a row lays itself out anew) counts as next.
        const bool after = !before(r, lost) || (sameRow(r) && r.intersects(lost));
        keep(after ? next : previous, stop, r, after);
        if (sameRow(r))
            keep(after ? nextInRow : previousInRow, stop, r, after);
    }
    if (nextInRow.stop)
        return nextInRow.stop;
    if (previousInRow.stop)
        return previousInRow.stop;
    // The next (or previous) row: its stop nearest across to the lost one,
    // the same kind of button in the next record, whether or not the rows
    // have closed up yet.
    for (const Pick* pick : {&next, &previous}) {
        if (!pick->stop)
            continue;
        const QRectF band = pick->rect;
        QQuickItem* best = pick->stop;
        double bestAcross = std::abs(band.center().x() - lost.center().x());
        for (QQuickItem* stop : candidates) {
            const QRectF r = layoutRect(stop);
            const bool inBand =
                r.top() < band.bottom() - kRowTolerance && r.bottom() > band.top() + kRowTolerance;
            if (!inBand || sameRow(r) || (pick == &next) != (!before(r, lost)))
                continue;
            const double across = std::abs(r.center().x() - lost.center().x());
            if (across < bestAcross - kRowTolerance) {
                best = stop;
                bestAcross = across;
            }
        }
        return best;
    }
    return nullptr;
}

// The stop a sideways arrow lands on in a lane naming its `focusEntry` (a
// stop, or an area of the lane whose first stop in reading order is meant).
QQuickItem* FocusRegion::entryOf(QQuickItem* lane) const
{
    if (!lane)
        return nullptr;
    auto* entry = qobject_cast<QQuickItem*>(lane->property("focusEntry").value<QObject*>());
    return entry ? firstStopIn(entry) : nullptr;
}

// Of the lanes holding the stops other than `except`, the one nearest to
// `rect` that has an entry; its entry.
QQuickItem* FocusRegion::nearestEntry(const QRectF& rect, const QQuickItem* except) const
{
    QQuickItem* best = nullptr;
    double bestDistance = 0;
    QSet<QQuickItem*> seen;
    for (QQuickItem* stop : stops()) {
        QQuickItem* lane = laneOf(stop, this);
        if (!lane || lane == except || seen.contains(lane))
            continue;
        seen.insert(lane);
        QQuickItem* entry = entryOf(lane);
        if (!entry)
            continue;
        const QRectF box = layoutRect(lane);
        const double dx = std::max({0.0, box.left() - rect.right(), rect.left() - box.right()});
        const double dy = std::max({0.0, box.top() - rect.bottom(), rect.top() - box.bottom()});
        const double distance = std::hypot(dx, dy);
        if (!best || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    return best;
}

// The lost stop's successor comes from its own lane: the innermost row or
// list that held it and still holds a stop, else the rest of its side lane
// (or of the content outside every side lane); when its lane has none left,
// another lane's entry (the sidebar's open section), else another lane's
// nearest stop.
QQuickItem* FocusRegion::nearestTo(const QRectF& lost) const
{
    QList<QQuickItem*> all, lane;
    for (QQuickItem* stop : stops()) {
        if (outermostStop(stop) != stop)
            continue; // a card's own button: the card stands for it
        all << stop;
        QQuickItem* side = laneOf(stop, this);
        if (lastInFocusLane_ ? side && side == lastFocusLane_ : !side)
            lane << stop;
    }
    for (const QPointer<QQuickItem>& holder : lastLanes_) {
        if (!holder)
            continue;
        QList<QQuickItem*> inside;
        for (QQuickItem* stop : std::as_const(lane))
            if (encloses(holder, stop))
                inside << stop;
        if (QQuickItem* nearest = nearestAmong(lost, inside))
            return nearest;
    }
    if (QQuickItem* nearest = nearestAmong(lost, lane))
        return nearest;
    if (lastInFocusLane_)
        if (QQuickItem* entry = nearestEntry(lost, lastFocusLane_))
            return entry;
    return nearestAmong(lost, all);
}

void FocusRegion::noteLanes(QQuickItem* stop)
{
    QQuickItem* outer = outermostStop(stop);
    lastLanes_.clear();
    for (QQuickItem* p = outer->parentItem(); p && p != this; p = p->parentItem())
        if (linesUpStops(p))
            lastLanes_ << p;
    lastFocusLane_ = laneOf(outer, this);
    lastInFocusLane_ = lastFocusLane_ != nullptr;
}

QQuickItem* FocusRegion::stopWithKey(const QVariant& key) const
{
    for (QQuickItem* stop : stops())
        if (stop->property("focusKey") == key)
            return stop;
    return nullptr;
}

// A stop disabled for a moment (its action running) while it still shows:
// it stays the focused stop, the region holding the keys for it meanwhile.
bool FocusRegion::isWaiting(QQuickItem* stop) const
{
    return stop && stop->isVisible() && !stop->isEnabled() && stop->activeFocusOnTab() && stop->width() > 0 &&
        stop->height() > 0 && FocusNavigator::regionOf(stop) == this;
}

// The region, or a scope inside it, holds the focus for no stop.
bool FocusRegion::holdsFocusForNoStop() const
{
    QQuickItem* focused = window() ? window()->activeFocusItem() : nullptr;
    return focused && !heldStop() && (focused == this || focusIsAdrift());
}

QQuickItem* FocusRegion::focusTarget() const
{
    if (isStop(lastStop_))
        return lastStop_;
    // Nothing else takes its place (a dialog closing on it, say).
    if (isWaiting(lastStop_))
        return nullptr;
    if (!lastRect_.isNull())
        if (QQuickItem* nearest = nearestTo(lastRect_))
            return nearest;
    if (QQuickItem* initial = initialTarget())
        return initial;
    // A named first stop not built yet (a grid still loading) is waited for;
    // a page names none (null) where its first stop in reading order will do.
    if (initialStop_)
        return nullptr;
    const QList<QQuickItem*> all = stops();
    QList<QRectF> rects;
    for (QQuickItem* stop : all)
        rects << layoutRect(stop);
    const int first = pickFirst(rects);
    return first >= 0 ? all[first] : nullptr;
}

// Run once per frame while the region is live: follows where the focused
// stop is, and gives the focus a stop when it was left adrift (at opening, or
// after the focused stop was removed or hidden).
void FocusRegion::checkFocus()
{
    if (!onTop_ || !window())
        return;
    if (QQuickItem* held = heldStop()) {
        lastRect_ = layoutRect(outermostStop(held));
        lastKey_ = outermostStop(held)->property("focusKey");
        lastShown_ = FocusMark::shownOn(window()->activeFocusItem(), held);
        if (emptiedLane_ && held == standIn_) {
            // The lane it left empty has stops again (its list loaded): the
            // focus goes back there, by itself too.
            QList<QQuickItem*> inLane;
            for (QQuickItem* stop : stops())
                if (outermostStop(stop) == stop && laneOf(stop, this) == emptiedLane_)
                    inLane << stop;
            QQuickItem* entry = emptiedByThePointer_ ? entryOf(emptiedLane_) : nullptr;
            if (QQuickItem* back = entry && !inLane.isEmpty() ? entry : nearestAmong(emptiedAt_, inLane)) {
                movingByItself_ = true;
                back->forceActiveFocus(Qt::OtherFocusReason);
                movingByItself_ = false;
                return;
            }
        }
        if (lostKey_.isValid() && held == standIn_) {
            if (QQuickItem* back = stopWithKey(lostKey_); back && back != held) {
                // Remade by a reload: a move by itself too.
                movingByItself_ = true;
                back->forceActiveFocus(Qt::OtherFocusReason);
                movingByItself_ = false;
            }
        }
        return;
    }
    if (!focusIsAdrift() || recoveryPending_)
        return;
    // After what is already queued, so that a page's own choice (made
    // later in this turn of the event loop) goes first.
    recoveryPending_ = true;
    QTimer::singleShot(0, this, [this] {
        recoveryPending_ = false;
        if (onTop_ && window() && !heldStop() && focusIsAdrift())
            recoverFocus();
    });
}

void FocusRegion::recoverFocus()
{
    // A stop disabled for a moment (an action running) takes the focus back
    // when it is enabled again; the arrows move on from its place meanwhile.
    if (isWaiting(lastStop_))
        return;
    QQuickItem* target = focusTarget();
    if (!target)
        return;
    // The pointer chose what took the stop away, outside its lane (a section
    // in the sidebar beside the panel): the lane is entered at its entry, as
    // by the arrow, not where the stop was.
    const bool byThePointer =
        lastInFocusLane_ && lastFocusLane_ && navigator_ && navigator_->pointerChoseOutside(lastFocusLane_);
    if (QQuickItem* entry = byThePointer ? entryOf(lastFocusLane_) : nullptr;
        entry && laneOf(target, this) == lastFocusLane_)
        target = entry;
    if (!lastRect_.isNull() && target != lastStop_) {
        const bool keyed = lastKey_.isValid() && !lastKey_.isNull() && !lastKey_.toString().isEmpty();
        lostKey_ = keyed ? lastKey_ : QVariant();
        standIn_ = keyed ? target : nullptr;
        // Its lane left empty (a panel reloading): the stand-in holds the
        // focus until the lane has a stop again.
        emptiedLane_ = nullptr;
        if (lastInFocusLane_ && lastFocusLane_ && laneOf(target, this) != lastFocusLane_) {
            emptiedLane_ = lastFocusLane_;
            emptiedAt_ = lastRect_;
            emptiedByThePointer_ = byThePointer;
            standIn_ = target;
        }
    }
    target->forceActiveFocus(Qt::OtherFocusReason);
}

QQuickItem* FocusRegion::currentStop() const
{
    if (window()) {
        for (QQuickItem* item = window()->activeFocusItem(); item; item = item->parentItem())
            if (isStop(item))
                return item;
    }
    return isStop(lastStop_) ? lastStop_.data() : nullptr;
}

bool FocusRegion::move(FocusDirection direction)
{
    const FocusNavigator::Steering steering(navigator_);
    // A region holding the focus itself on purpose (a form waiting, a menu
    // opened by the pointer) shows no current stop: the first arrow enters
    // it at its first stop.
    if (initialStop_ == this && window() && window()->activeFocusItem() == this) {
        if (QQuickItem* first = firstStopIn(this)) {
            first->forceActiveFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    const QList<QQuickItem*> all = stops();
    QQuickItem* from = currentStop();
    if (!from && lastRect_.isNull()) {
        restoreFocus();
        return !all.isEmpty();
    }
    if (from) {
        // A stop's own buttons (a card's remove button) lie above it: up
        // enters them, down from one of them comes back to its stop.
        if (direction == FocusDirection::Up) {
            QList<QQuickItem*> inner;
            QList<QRectF> innerRects;
            for (QQuickItem* stop : all) {
                if (stop != from && encloses(from, stop)) {
                    inner << stop;
                    innerRects << layoutRect(stop);
                }
            }
            if (const int first = pickFirst(innerRects); first >= 0) {
                inner[first]->forceActiveFocus(Qt::OtherFocusReason);
                return true;
            }
        } else if (direction == FocusDirection::Down) {
            for (QQuickItem* p = from->parentItem(); p && p != this; p = p->parentItem()) {
                if (isStop(p)) {
                    p->forceActiveFocus(Qt::OtherFocusReason);
                    return true;
                }
            }
        }
    }
    // Without a focused stop (the last one disabled), the move starts where it was.
    const QRectF origin = from ? layoutRect(from) : lastRect_;
    QQuickItem* const lane = from ? laneOf(from, this) : lastInFocusLane_ ? lastFocusLane_.data() : nullptr;
    QList<QQuickItem*> lanes;
    lanes.reserve(all.size());
    for (QQuickItem* stop : all)
        lanes << laneOf(stop, this);
    const auto pick = [&](const auto& allowed) {
        QList<QRectF> rects;
        rects.reserve(all.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            rects << (all[i] == from || !allowed(i) ? QRectF() : layoutRect(all[i]));
        return pickDirectional(origin, direction, rects);
    };
    QQuickItem* target = nullptr;
    if (direction == FocusDirection::Up || direction == FocusDirection::Down) {
        // Up and down stay in a lane. They cross only its own top or bottom
        // edge, between it and what lies beyond outside every lane (the title
        // bar above a sidebar), never into a lane beside.
        int picked = pick([&](qsizetype i) {
            return lanes[i] == lane ||
                (!lane && lanes[i] && liesBeyond(direction, origin, layoutRect(lanes[i])));
        });
        if (picked < 0 && lane) {
            const QRectF box = layoutRect(lane);
            picked = pick(
                [&](qsizetype i) { return !lanes[i] && liesBeyond(direction, box, layoutRect(all[i])); });
        }
        target = picked >= 0 ? all[picked] : nullptr;
    } else {
        // Its own lane's stop facing it first; else into the nearest lane that
        // way naming its entry, at that entry (a sidebar's open section, a
        // panel's first control), whatever it faces; else the general rule.
        const auto facing = [&](qsizetype i) {
            const QRectF r = layoutRect(all[i]);
            return r.bottom() > origin.top() + 0.5 && r.top() < origin.bottom() - 0.5;
        };
        if (const int picked = pick([&](qsizetype i) { return lanes[i] == lane && facing(i); }); picked >= 0)
            target = all[picked];
        double nearest = 0;
        for (qsizetype i = 0; !target && i < all.size(); ++i) {
            if (!lanes[i] || lanes[i] == lane)
                continue;
            const QRectF box = layoutRect(lanes[i]);
            QQuickItem* entry = liesBeyond(direction, origin, box) ? entryOf(lanes[i]) : nullptr;
            if (entry && (!target || gapBetween(direction, origin, box) < nearest)) {
                target = entry;
                nearest = gapBetween(direction, origin, box);
            }
        }
        // From a row of cards, only what faces it or a lane beside (a rail):
        // never a title bar's button above, nor the far end of the next row.
        const bool inRow = from && liesInSidewaysRow(from, this);
        if (!target) {
            if (const int picked =
                    pick([&](qsizetype i) { return !inRow || (lanes[i] && lanes[i] != lane) || facing(i); });
                picked >= 0) {
                target = all[picked];
                if (lanes[picked] != lane)
                    if (QQuickItem* entry = entryOf(lanes[picked]))
                        target = entry;
            }
        }
    }
    if (!target || target == from)
        return false;
    target->forceActiveFocus(Qt::OtherFocusReason);
    return true;
}

void FocusRegion::restoreFocus()
{
    if (QQuickItem* target = focusTarget())
        target->forceActiveFocus(Qt::OtherFocusReason);
    else
        forceActiveFocus(Qt::OtherFocusReason);
}

void FocusRegion::focusOutside(QQuickItem* area)
{
    const auto outside = [this, area](
                             QQuickItem* stop) { return isStop(stop) && !(area && encloses(area, stop)); };
    for (const QPointer<QQuickItem>& stop : std::as_const(recentStops_)) {
        if (outside(stop)) {
            stop->forceActiveFocus(Qt::OtherFocusReason);
            return;
        }
    }
    QQuickItem* target = initialTarget();
    if (!outside(target)) {
        QList<QQuickItem*> candidates;
        QList<QRectF> rects;
        for (QQuickItem* stop : stops()) {
            if (outside(stop)) {
                candidates << stop;
                rects << layoutRect(stop);
            }
        }
        const int first = pickFirst(rects);
        target = first >= 0 ? candidates[first] : nullptr;
    }
    if (target)
        target->forceActiveFocus(Qt::OtherFocusReason);
    else
        forceActiveFocus(Qt::OtherFocusReason);
}

bool FocusRegion::noteFocus(QQuickItem* stop)
{
    // The focused stop went (removed, hidden, disabled, out of the region)
    // and no arrow, Tab or pointer chose where the focus went instead.
    const bool byItself = movingByItself_ ||
        (hadStop_ && stop != lastStop_ && !isStop(lastStop_) && !(navigator_ && navigator_->isSteering()));
    hadStop_ = true;
    const QVariant key = stop->property("focusKey");
    if (byItself) {
        FocusMark::follow(window() ? window()->activeFocusItem() : stop, stop, lastShown_);
        const bool keyed = key.isValid() && !key.isNull() && !key.toString().isEmpty();
        const bool sameStop = stop == aimedStop_ || (keyed && key == aimedKey_);
        if (navigator_ && (sameStop || !showsARecord(stop, this)))
            navigator_->focusMovedByItself();
        else if (navigator_)
            navigator_->focusMovedOntoAnotherRecord(stop);
    } else {
        aimedStop_ = stop;
        aimedKey_ = key;
    }
    noteLanes(stop);
    lastRect_ = layoutRect(outermostStop(stop));
    lastKey_ = outermostStop(stop)->property("focusKey");
    // The user moved on: a stop coming back no longer takes the focus.
    if (stop != standIn_) {
        lostKey_ = {};
        standIn_ = nullptr;
        emptiedLane_ = nullptr;
    }
    constexpr qsizetype kRecentStops = 8;
    recentStops_.removeAll(nullptr);
    recentStops_.removeAll(stop);
    recentStops_.prepend(stop);
    if (recentStops_.size() > kRecentStops)
        recentStops_.resize(kRecentStops);
    if (lastStop_ == stop)
        return byItself;
    lastStop_ = stop;
    disabledByItsAction_ = false;
    disconnect(reenabled_);
    reenabled_ = connect(stop, &QQuickItem::enabledChanged, this, &FocusRegion::stopEnabledChanged);
    emit lastStopChanged();
    return byItself;
}

// Only a stop its own press disabled starts the settle when enabled again: one
// disabled while loading, or by another stop's action, comes back as it went.
void FocusRegion::stopEnabledChanged()
{
    if (!lastStop_)
        return;
    if (!lastStop_->isEnabled()) {
        disabledByItsAction_ = navigator_ && navigator_->activatedJustNow(lastStop_, this);
        return;
    }
    giveBackWhenEnabled();
}

// The focused stop enabled again after its action: it gets the focus back,
// unless the user moved on meanwhile (or Qt already gave it back).
void FocusRegion::giveBackWhenEnabled()
{
    QTimer::singleShot(0, this, [this] {
        if (onTop_ && isStop(lastStop_) && holdsFocusForNoStop())
            lastStop_->forceActiveFocus(Qt::OtherFocusReason);
        const bool byItsAction = std::exchange(disabledByItsAction_, false);
        if (byItsAction && navigator_ && isStop(lastStop_) && heldStop() == lastStop_)
            navigator_->focusMovedByItselfIn(lastStop_);
    });
}

void FocusRegion::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & ~(Qt::KeypadModifier)) {
        event->ignore();
        return;
    }
    if (const auto direction = arrowOf(event->key())) {
        // Arrows never leave the region, even where no stop lies that way.
        move(*direction);
        event->accept();
        return;
    }
    if (isBackKey(event->key()) && navigator_) {
        navigator_->requestBack();
        event->accept();
        return;
    }
    // While the focused stop's action runs, Enter is its own: nothing else acts.
    if ((activatesHere(event) || event->key() == Qt::Key_Space) && isWaiting(lastStop_) &&
        holdsFocusForNoStop()) {
        event->accept();
        return;
    }
    event->ignore();
}

FocusNavigator::FocusNavigator(QQuickWindow* window)
    : QObject(window)
    , window_(window)
    , gate_(new PressGate(window))
{
    setObjectName(QStringLiteral("focusNavigator"));
    window->installEventFilter(this);
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusNavigator::onActiveFocusItemChanged);
}

FocusNavigator* FocusNavigator::of(QQuickWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* existing = window->findChild<FocusNavigator*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new FocusNavigator(window);
}

QList<FocusRegion*> FocusNavigator::regions() const
{
    QList<FocusRegion*> list;
    for (const auto& region : stack_)
        if (region)
            list << region.data();
    return list;
}

FocusRegion* FocusNavigator::top() const
{
    for (auto it = stack_.crbegin(); it != stack_.crend(); ++it)
        if (*it)
            return it->data();
    return nullptr;
}

FocusRegion* FocusNavigator::regionOf(QQuickItem* item)
{
    for (QQuickItem* p = item; p; p = p->parentItem())
        if (auto* region = qobject_cast<FocusRegion*>(p))
            return region;
    return nullptr;
}

void FocusNavigator::raise(FocusRegion* region)
{
    FocusRegion* previous = top();
    if (stack_.contains(region))
        return;
    // A region enclosing live ones stays below them, whatever order they
    // joined the window in.
    qsizetype at = stack_.size();
    for (qsizetype i = 0; i < stack_.size(); ++i) {
        if (stack_[i] && encloses(region, stack_[i])) {
            at = i;
            break;
        }
    }
    stack_.insert(at, region);
    topChanged(previous);
}

void FocusNavigator::remove(FocusRegion* region)
{
    FocusRegion* previous = top();
    stack_.removeAll(region);
    stack_.removeAll(nullptr);
    topChanged(previous == region ? nullptr : previous);
}

void FocusNavigator::topChanged(FocusRegion* previous)
{
    FocusRegion* now = top();
    if (now == previous)
        return;
    gate_->topChanged();
    if (previous)
        previous->setOnTop(false);
    if (!now)
        return;
    now->setOnTop(true);
    // The new top takes the focus unless it already holds it (a dialog that
    // chose its own first stop); after the current change has settled.
    QPointer<FocusRegion> guard(now);
    QTimer::singleShot(0, this, [this, guard] {
        if (!guard || top() != guard)
            return;
        // A stop of its own, or an item of its own that takes the keys,
        // keeps the focus; the region holding it itself does not.
        QQuickItem* focused = window_->activeFocusItem();
        if (focused && encloses(guard, focused) && !guard->focusIsAdrift())
            return;
        guard->restoreFocus();
    });
}

void FocusNavigator::onActiveFocusItemChanged()
{
    gate_->focusChanged();
    // A page covered by another (hidden below it, its own code giving the
    // focus once its rows loaded) never takes it: the page on top keeps it.
    QQuickItem* focused = window_->activeFocusItem();
    FocusRegion* now = top();
    FocusRegion* owner = focused ? regionOf(focused) : nullptr;
    if (now && owner && owner != now && owner->kind() == FocusRegion::Page &&
        now->kind() == FocusRegion::Page && !stack_.contains(owner) && !encloses(owner, now)) {
        now->restoreFocus();
        return;
    }
    for (QQuickItem* item = window_->activeFocusItem(); item; item = item->parentItem()) {
        FocusRegion* region = regionOf(item);
        if (region && region->isStop(item)) {
            bringIntoView(item, region->noteFocus(item));
            return;
        }
    }
}

// Every stop that gains the focus is brought into view, at the place it asks
// for (`focusAlignment`, `focusScrollMs`), unless it is in sight and asks to
// stay (`focusScrolls` false), got the focus by itself or back; a step along
// a row in sight scrolls only that row. While it keeps the focus, a view
// whose content grows or shrinks before it (a row loaded above it) scrolls by
// as much, so that it and what lies around it stay in place.
void FocusNavigator::bringIntoView(QQuickItem* stop, bool byItself)
{
    // A stop in sight may take the focus where it lies (`focusScrolls` false):
    // a page's first focus, which must not move the page under it. Nor does
    // one that took the place of a stop removed, or the same stop getting the
    // focus back (its page on top again): the person moved nothing.
    const QVariant scrolls = stop->property("focusScrolls");
    const bool stays = byItself || stop == shown_ || (scrolls.isValid() && !scrolls.toBool());
    // Where it lies once the rows and columns around it placed their
    // children: a row just emptied above it still takes room until then.
    for (QQuickItem* p = stop->parentItem(); p; p = p->parentItem())
        p->ensurePolished();
    const QList<QQuickItem*> views = enclosingScrollViews(stop);
    const bool inSight = std::all_of(
        views.begin(), views.end(), [stop](QQuickItem* view) { return whollyShownIn(view, stop); });
    // A move along a row (innermost view) scrolls that row alone while the
    // views around it show it: the page does not shift under a sideways step.
    const bool alongItsRow =
        shown_ && !views.isEmpty() && enclosingScrollViews(shown_).value(0) == views.first();
    if (!stays || !inSight) {
        for (QQuickItem* view : views) {
            if (alongItsRow && view != views.first() && whollyShownIn(view, stop))
                continue;
            centreInScrollView(view, stop, scrollMsOf(stop), alignmentOf(stop));
        }
    }
    for (const auto& connection : std::as_const(watching_))
        disconnect(connection);
    watching_.clear();
    placed_.clear();
    shown_ = stop;
    for (QQuickItem* view : views) {
        placed_.append({view, placeInScrollView(view, stop)});
        watching_.append(connect(view, SIGNAL(contentWidthChanged()), this, SLOT(recentreIfMoved())));
        watching_.append(connect(view, SIGNAL(contentHeightChanged()), this, SLOT(recentreIfMoved())));
    }
}

void FocusNavigator::recentreIfMoved()
{
    if (!shown_ || !shown_->hasActiveFocus())
        return;
    for (Placed& placed : placed_) {
        if (!placed.view)
            continue;
        const QPointF now = placeInScrollView(placed.view, shown_);
        if (std::abs(now.x() - placed.at.x()) <= 0.5 && std::abs(now.y() - placed.at.y()) <= 0.5)
            continue;
        // The view follows the stop by as much as it moved: the rows around
        // it stay where the person saw them (a row added above is not left
        // cut at the view's edge).
        shiftScrollView(placed.view, now - placed.at);
        placed.at = now;
        if (!whollyShownIn(placed.view, shown_))
            centreInScrollView(placed.view, shown_, scrollMsOf(shown_), alignmentOf(shown_));
    }
}

bool FocusNavigator::requestBack()
{
    if (!gate_->admitsBack())
        return true;
    const QList<FocusRegion*> list = regions();
    // A page still shown under the one that covers it (its push transition
    // runs) takes no back request: only the uppermost page and the regions
    // enclosing it do, below what is open over it.
    const FocusRegion* page = nullptr;
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if ((*it)->kind() == FocusRegion::Page) {
            if (page && !encloses(*it, page))
                continue;
            if (!page)
                page = *it;
        }
        if ((*it)->handlesBack()) {
            emit(*it)->back();
            return true;
        }
    }
    return false;
}

FocusNavigator::Steering::Steering(FocusNavigator* navigator)
    : navigator_(navigator)
{
    if (navigator_) {
        ++navigator_->steering_;
        navigator_->steered();
    }
}

FocusNavigator::Steering::~Steering()
{
    if (navigator_)
        --navigator_->steering_;
}

bool FocusNavigator::focusNextInChain(bool forward)
{
    const Steering steering(this);
    FocusRegion* region = top();
    if (!region)
        return false;
    QQuickItem* start = window_->activeFocusItem();
    if (!start || FocusNavigator::regionOf(start) != region) {
        region->restoreFocus();
        return true;
    }
    QQuickItem* item = start;
    for (int i = 0; i < 10000; ++i) {
        item = item->nextItemInFocusChain(forward);
        if (!item || item == start)
            return true;
        if (region->isStop(item) && !transparentIn(item, region)) {
            item->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

bool FocusNavigator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    if (gate_->blocks(event))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && top()) {
            // Where the page's controls are hidden (the player's overlay), Tab
            // is a key like the others to what holds the focus: it shows them.
            if (top()->hidesControls() && !top()->heldStop()) {
                if (QQuickItem* focused = window_->activeFocusItem())
                    QCoreApplication::sendEvent(focused, key);
                return true;
            }
            focusNextInChain(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        QQuickItem* focused = window_->activeFocusItem();
        // An embedded web page keeps every key it is given: the back request
        // is taken before it reaches the page.
        if (isBackKey(key->key()) && plain && insideKeyTaker(focused)) {
            requestBack();
            return true;
        }
        // Keys that no region would see: nothing focused, or focus outside every region.
        if (FocusRegion* region = top(); region && (!focused || !regionOf(focused))) {
            if (const auto direction = arrowOf(key->key()); direction && plain) {
                region->move(*direction);
                return true;
            }
            if (isBackKey(key->key()) && plain) {
                requestBack();
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        if (!pointerSteering_) {
            pointerSteering_ = true;
            QTimer::singleShot(0, this, [this] { pointerSteering_ = false; });
        }
        if (static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
            if (event->type() == QEvent::MouseButtonPress)
                requestBack();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
