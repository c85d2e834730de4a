#pragma once
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace velmora {

// Whether an item that has just received the focus shows the gold focus mark.
// Tab, Shift+Tab and shortcuts show it, a mouse click never does; a focus
// moved by the program (a dialog opening, a page's first field, the window
// coming back) shows it when the user's last input was a key press.
bool focusMarkOnFocusIn(Qt::FocusReason reason, bool lastInputWasKeyboard);

// The kind of the user's last input (key press or pointer press), watched for
// the whole application. Before any input it counts as the keyboard.
class InputModeTracker : public QObject {
    Q_OBJECT
public:
    static InputModeTracker& instance();
    bool lastInputWasKeyboard() const { return keyboard_; }
    void setKeyboard() { keyboard_ = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    InputModeTracker();
    bool keyboard_ = true;
};

// Attached to any item as FocusMark.shown: true while the item holds the
// active focus and received it from the keyboard. Every gold focus mark of the
// controls follows it, so a mouse click does not move the mark.
class FocusMark : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FocusMark is an attached property")
    QML_ATTACHED(FocusMark)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    explicit FocusMark(QObject* attachee);
    static FocusMark* qmlAttachedProperties(QObject* object);

    bool shown() const { return shown_; }
    // What comes next counts as the keyboard's, until the next pointer press:
    // a dialog's opening, so that the stop it opens on shows the mark
    // however it was opened (a click included).
    Q_INVOKABLE void countAsKeyboardInput();
    // Whether the last input was a key press (a menu opened by a key starts
    // on its current row, one opened by the pointer on none).
    Q_INVOKABLE bool lastInputWasKeyboard() const
    {
        return InputModeTracker::instance().lastInputWasKeyboard();
    }

    // Whether a mark shows on the focused item or on an item above it up to
    // its stop; the kind of the last input where none of them has one.
    static bool shownOn(QQuickItem* focused, QQuickItem* stop);
    // A focus that moved by itself: the marks from the focused item up to its
    // stop show as the lost stop's did, whatever the last input was.
    static void follow(QQuickItem* focused, QQuickItem* stop, bool shown);

signals:
    void shownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    QPointer<QQuickItem> item_;
    bool fromKeyboard_ = false;
    bool shown_ = false;
};

} // namespace velmora
