#pragma once
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace velmora {

// The decisions of the exit guard of a root screen. A back request there asks
// first: the guard's own back action when the screen gives one (the search
// layer closing), else the exit dialog, at most one at a time and only while
// the guard is on screen. "Quitter" asks the window to close, which goes
// through the application's close path (the final playback report first);
// every other answer leaves everything as it was.
class TvExitGuardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* guard MEMBER guard_ NOTIFY guardChanged)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogOpenChanged)
public:
    using QObject::QObject;

    bool dialogOpen() const { return dialogOpen_; }

    // Returns true when the exit dialog should be shown now.
    Q_INVOKABLE bool confirmExit();
    // The dialog closed, by any means; confirmed only for "Quitter".
    Q_INVOKABLE void dialogClosed(bool confirmed);

signals:
    void guardChanged();
    void dialogOpenChanged();

private:
    QPointer<QQuickItem> guard_;
    bool dialogOpen_ = false;
};

} // namespace velmora
