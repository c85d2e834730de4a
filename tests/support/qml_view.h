#pragma once
// The UI harness: shows one of the application's QML files (or inline QML) in
// a real window (under the virtual display in CI, offscreen without one),
// through the engine set-up the program uses, and drives it as a user would:
// real key and mouse events through the window, items found by objectName
// (delegates and pop-ups included), the active-focus owner, and a screenshot
// of the window when VELMORA_SCREENSHOTS names a folder.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class QQuickItem;

namespace velmora::test {

class QmlView {
public:
    // path: relative to the module, e.g. "screens/home/SplashScreen.qml".
    explicit QmlView(const QString& path, const QVariantMap& properties = {}, QSize size = {1280, 720});
    // Loads inline QML text (it may `import Velmora`), for a control under test.
    static std::unique_ptr<QmlView> fromSource(const QByteArray& qml, QSize size = {1280, 720});
    ~QmlView();

    bool ok() const { return root_ != nullptr; }
    QString errors() const { return errors_; }
    // QML warnings the engine reported since loading began.
    QStringList warnings() const { return warnings_; }
    QQuickItem* root() const { return root_; }
    QQuickWindow* window() { return &window_; }
    QQmlEngine& engine() { return engine_; }

    // The first item of the window (root, delegates and pop-ups included,
    // depth first) with this objectName; all of them.
    QQuickItem* find(const QString& objectName) const;
    QList<QQuickItem*> findAll(const QString& objectName) const;
    // The pop-up itself (dialog, sheet, menu) with this objectName, for its
    // own properties; find() gives the item that shows it.
    QObject* popup(const QString& objectName) const;
    // The item holding the active focus, and the objectName of it or of its
    // nearest named ancestor ("" when none).
    QQuickItem* focused() const;
    QString focusedName() const;
    // A stop other than `stop` (and than the items inside it) has the focus.
    bool focusIsOnAnotherStopThan(const QQuickItem* stop) const;

    // A key press and release, as a user types it; activation and back keys wait for
    // the release to settle, so the next press is a new one.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void keys(const QList<int>& keys);
    // A key held down: the press, then `repeats` release+press pairs as X11
    // sends them (marked as repeats or not), then the release; `eachRepeat`
    // runs after each repeat is handled, while the key is still down.
    void holdKey(
        int key, int repeats, bool markedAsRepeats = true, const std::function<void()>& eachRepeat = {});
    void typeText(const QString& text);
    void click(const QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);
    void hover(const QQuickItem* item);
    void hoverAway();
    // The mouse's back button, anywhere in the window.
    void mouseBack();
    // Lets pending events and short animations run.
    void settle(int ms = 50);
    // Saves the window as <VELMORA_SCREENSHOTS>/<name>.png when that folder is
    // given; returns the file written or "".
    QString screenshot(const QString& name);
    // Every visible text the window shows (Text items' `text`, pop-ups
    // included), depth first.
    QStringList visibleTexts() const;
    // The centre of an item in window coordinates.
    static QPoint centreOf(const QQuickItem* item);

private:
    QmlView(QSize size);
    // The item's centre once the window's pending layout is done.
    QPoint pointOn(const QQuickItem* item);
    void load(const QUrl& url, const QByteArray* data, const QVariantMap& properties);

    QQmlEngine engine_;
    QQuickWindow window_;
    QQuickItem* root_ = nullptr;
    QString errors_;
    QStringList warnings_;
};

// Every item under root, root included, depth first (Repeater delegates too).
QList<QQuickItem*> allItems(QQuickItem* root);
// The first of them with this objectName, or null.
QQuickItem* findIn(QQuickItem* root, const QString& objectName);
// How many pixels of the image's area are within `tolerance` of the colour
// (the sum of the channels' distances), for a look checked in pixels.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 40);

} // namespace velmora::test
