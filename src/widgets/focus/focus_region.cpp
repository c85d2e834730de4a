#include "widgets/focus/focus_region.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QTimer>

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

bool isAncestorOf(const QQuickItem* ancestor, const QQuickItem* item)
{
    for (const QQuickItem* p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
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
            navigator_->remove(this);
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
    } else if (navigator_) {
        navigator_->remove(this);
    }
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

QQuickItem* FocusRegion::currentStop() const
{
    if (window()) {
        for (QQuickItem* item = window()->activeFocusItem(); item; item = item->parentItem())
            if (isStop(item))
                return item;
    }
    return isStop(lastStop_) ? lastStop_.data() : nullptr;
}

// The nearest ancestor inside the region marked `focusLane` (a side rail):
// the up and down arrows neither leave a lane nor enter one, so a rail button
// lying between two rows never takes the focus from them.
static QQuickItem* laneOf(QQuickItem* item, const QQuickItem* region)
{
    for (QQuickItem* p = item; p && p != region; p = p->parentItem()) {
        if (p->property("focusLane").toBool())
            return p;
    }
    return nullptr;
}

bool FocusRegion::move(FocusDirection direction)
{
    const QList<QQuickItem*> all = stops();
    QQuickItem* from = currentStop();
    if (!from) {
        restoreFocus();
        return !all.isEmpty();
    }
    const bool vertical = direction == FocusDirection::Up || direction == FocusDirection::Down;
    QQuickItem* const lane = vertical ? laneOf(from, this) : nullptr;
    QList<QRectF> rects;
    rects.reserve(all.size());
    for (QQuickItem* stop : all) {
        const bool elsewhere = vertical && laneOf(stop, this) != lane;
        rects << (stop == from || elsewhere ? QRectF() : layoutRect(stop));
    }
    const int picked = pickDirectional(layoutRect(from), direction, rects);
    if (picked < 0)
        return false;
    all[picked]->forceActiveFocus(Qt::OtherFocusReason);
    return true;
}

void FocusRegion::restoreFocus()
{
    QQuickItem* target = nullptr;
    if (isStop(lastStop_))
        target = lastStop_;
    else if (isStop(initialStop_))
        target = initialStop_;
    else {
        const QList<QQuickItem*> all = stops();
        QList<QRectF> rects;
        for (QQuickItem* stop : all)
            rects << layoutRect(stop);
        const int first = pickFirst(rects);
        if (first >= 0)
            target = all[first];
    }
    if (target)
        target->forceActiveFocus(Qt::OtherFocusReason);
    else
        forceActiveFocus(Qt::OtherFocusReason);
}

void FocusRegion::noteFocus(QQuickItem* stop)
{
    if (lastStop_ == stop)
        return;
    lastStop_ = stop;
    emit lastStopChanged();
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
        if (!event->isAutoRepeat())
            navigator_->requestBack();
        event->accept();
        return;
    }
    event->ignore();
}

FocusNavigator::FocusNavigator(QQuickWindow* window)
    : QObject(window)
    , window_(window)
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
        if (stack_[i] && isAncestorOf(region, stack_[i])) {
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
        if (QQuickItem* focused = window_->activeFocusItem(); focused && regionOf(focused) == guard)
            return;
        guard->restoreFocus();
    });
}

void FocusNavigator::onActiveFocusItemChanged()
{
    for (QQuickItem* item = window_->activeFocusItem(); item; item = item->parentItem()) {
        FocusRegion* region = regionOf(item);
        if (region && region->isStop(item)) {
            region->noteFocus(item);
            return;
        }
    }
}

bool FocusNavigator::requestBack()
{
    const QList<FocusRegion*> list = regions();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if ((*it)->handlesBack()) {
            emit(*it)->back();
            return true;
        }
    }
    return false;
}

bool FocusNavigator::focusNextInChain(bool forward)
{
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
        if (region->isStop(item)) {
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
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = !(key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && top()) {
            focusNextInChain(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
        // Keys that no region would see: nothing focused, or focus outside every region.
        QQuickItem* focused = window_->activeFocusItem();
        if (FocusRegion* region = top(); region && (!focused || !regionOf(focused))) {
            if (const auto direction = arrowOf(key->key()); direction && plain) {
                region->move(*direction);
                return true;
            }
            if (isBackKey(key->key()) && plain) {
                if (!key->isAutoRepeat())
                    requestBack();
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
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
