/*
 * Settles whether a focused item shows its mark from two facts: why the focus came, and whether a
 * key or a pointer was used last. One application-wide event filter keeps the second; each mark
 * filters its own item's FocusIn, stores the verdict and lets update() combine it with active
 * focus. The static walks read or overwrite the marks between a focused item and its stop.
 */
#include "widgets/focus/focus_mark.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace velmora {

bool focusMarkOnFocusIn(Qt::FocusReason reason, bool lastInputWasKeyboard)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    case Qt::MouseFocusReason:
        return false;
    // Programmatic moves with Qt::OtherFocusReason land here: true after a key press, false after
    // a click.
    default:
        return lastInputWasKeyboard;
    }
}

InputModeTracker::InputModeTracker()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

InputModeTracker& InputModeTracker::instance()
{
    static InputModeTracker tracker;
    return tracker;
}

bool InputModeTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        keyboard_ = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        keyboard_ = false;
        break;
    // Releases, moves and wheel turns leave the kind as it was.
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

FocusMark::FocusMark(QObject* attachee)
    : QObject(attachee)
    , item_(qobject_cast<QQuickItem*>(attachee))
{
    // Created before any early return, because the tracker sees only input that arrives after it
    // is installed.
    InputModeTracker::instance();
    if (!item_)
        return;
    item_->installEventFilter(this);
    connect(item_, &QQuickItem::activeFocusChanged, this, &FocusMark::update);
    // An item already focused when its mark is attached gets no new FocusIn, so the last input
    // decides.
    fromKeyboard_ = item_->hasActiveFocus() && InputModeTracker::instance().lastInputWasKeyboard();
    update();
}

FocusMark* FocusMark::qmlAttachedProperties(QObject* object)
{
    return new FocusMark(object);
}

void FocusMark::countAsKeyboardInput()
{
    InputModeTracker::instance().setKeyboard();
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == item_ && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        fromKeyboard_ = focusMarkOnFocusIn(reason, InputModeTracker::instance().lastInputWasKeyboard());
        update();
    }
    return QObject::eventFilter(watched, event);
}

namespace {

template <typename F>
void forEachMark(QQuickItem* focused, QQuickItem* stop, F&& f)
{
    for (QQuickItem* item = focused; item; item = item->parentItem()) {
        // Passing false looks a mark up without creating one; items without a mark are skipped.
        if (auto* mark = qobject_cast<FocusMark*>(qmlAttachedPropertiesObject<FocusMark>(item, false)))
            if (!f(mark))
                return;
        // Tested after the stop's own mark was visited, so the stop is included.
        if (item == stop)
            return;
    }
}

} // namespace

bool FocusMark::shownOn(QQuickItem* focused, QQuickItem* stop)
{
    bool any = false, shown = false;
    forEachMark(focused, stop, [&](FocusMark* mark) {
        any = true;
        shown = mark->shown_;
        // Ends the walk at the first mark that shows.
        return !shown;
    });
    return any ? shown : InputModeTracker::instance().lastInputWasKeyboard();
}

void FocusMark::follow(QQuickItem* focused, QQuickItem* stop, bool shown)
{
    forEachMark(focused, stop, [shown](FocusMark* mark) {
        mark->fromKeyboard_ = shown;
        mark->update();
        return true;
    });
}

void FocusMark::update()
{
    // fromKeyboard_ outlives a focus loss; hasActiveFocus() is what hides the mark then.
    const bool shown = item_ && item_->hasActiveFocus() && fromKeyboard_;
    if (shown == shown_)
        return;
    shown_ = shown;
    emit shownChanged();
}

} // namespace velmora
