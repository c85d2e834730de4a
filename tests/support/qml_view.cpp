#include "qml_view.h"

#include "app_bootstrap.h"
#include "theme/app_fonts.h"
#include "theme/ui_defaults.h"

#include "widgets/focus/focus_mark.h"
#include "widgets/focus/key_activation.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>

// Qt's own test entry for window-system key events: the only way to mark a
// key event as an auto-repeat, as X11 does for a held key.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
    Qt::KeyboardModifiers modifiers, const QString& text, bool autorep, ushort count);

namespace velmora::test {

QList<QQuickItem*> allItems(QQuickItem* root)
{
    QList<QQuickItem*> items;
    if (!root)
        return items;
    items << root;
    for (QQuickItem* child : root->childItems())
        items << allItems(child);
    return items;
}

QQuickItem* findIn(QQuickItem* root, const QString& objectName)
{
    for (QQuickItem* item : allItems(root))
        if (item->objectName() == objectName)
            return item;
    return nullptr;
}

int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance)
{
    const QRect inside = area & image.rect();
    int n = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                tolerance;
        }
    return n;
}

QmlView::QmlView(QSize size)
{
    loadApplicationFonts();
    installUiDefaults();
    // A view starts as the program does, before any input: the kind of the
    // last one is process-wide, and an earlier test's pointer press would
    // otherwise hide this view's focus marks.
    InputModeTracker::instance().setKeyboard();
    AppBootstrap::prepareEngine(engine_);
    QObject::connect(&engine_, &QQmlEngine::warnings, [this](const QList<QQmlError>& warnings) {
        for (const QQmlError& warning : warnings)
            warnings_ << warning.toString();
    });
    window_.resize(size);
}

QmlView::QmlView(const QString& path, const QVariantMap& properties, QSize size)
    : QmlView(size)
{
    load(QUrl(QStringLiteral("qrc:/Velmora/") + path), nullptr, properties);
}

std::unique_ptr<QmlView> QmlView::fromSource(const QByteArray& qml, QSize size)
{
    std::unique_ptr<QmlView> view(new QmlView(size));
    view->load(QUrl(QStringLiteral("qrc:/Velmora/test_inline.qml")), &qml, {});
    return view;
}

QmlView::~QmlView()
{
    delete root_;
}

void QmlView::load(const QUrl& url, const QByteArray* data, const QVariantMap& properties)
{
    QQmlComponent component(&engine_);
    if (data)
        component.setData(*data, url);
    else
        component.loadUrl(url);
    // Qt 6.4 crashes creating a component that has errors: report them instead.
    if (!component.isReady()) {
        errors_ = component.errorString();
        return;
    }
    QObject* object = component.createWithInitialProperties(properties);
    root_ = qobject_cast<QQuickItem*>(object);
    if (!root_) {
        errors_ = component.errorString();
        delete object;
        return;
    }
    root_->setParentItem(window_.contentItem());
    root_->setSize(window_.size());
    window_.show();
    if (!QTest::qWaitForWindowExposed(&window_))
        errors_ = QStringLiteral("window not exposed");
    window_.requestActivate();
    if (!QTest::qWaitForWindowActive(&window_))
        errors_ = QStringLiteral("window not active");
}

namespace {

// A pop-up (dialog, sheet, menu) is no item: its name stays on the QObject
// declared inside an item, and the window holds its own item instead. The
// pop-up's item stands for it, so that it can be found and its visibility read.
// The name is matched inside Qt: some children come from libraries built
// without type information (the web engine's own items), and a call on one of
// them from here fails the undefined-behaviour checker's type check.
QObject* popupNamed(const QQuickItem* declaring, const QString& objectName)
{
    const QList<QObject*> named = declaring->findChildren<QObject*>(objectName, Qt::FindDirectChildrenOnly);
    for (QObject* child : named)
        if (!qobject_cast<QQuickItem*>(child) && child->inherits("QQuickPopup"))
            return child;
    return nullptr;
}

QQuickItem* popupItemNamed(const QQuickItem* declaring, const QString& objectName)
{
    QObject* popup = popupNamed(declaring, objectName);
    auto* content = popup ? popup->property("contentItem").value<QQuickItem*>() : nullptr;
    return content ? content->parentItem() : nullptr;
}

} // namespace

QQuickItem* QmlView::find(const QString& objectName) const
{
    const QList<QQuickItem*> found = findAll(objectName);
    return found.isEmpty() ? nullptr : found.first();
}

QObject* QmlView::popup(const QString& objectName) const
{
    for (QQuickItem* item : allItems(window_.contentItem()))
        if (QObject* found = popupNamed(item, objectName))
            return found;
    return nullptr;
}

QList<QQuickItem*> QmlView::findAll(const QString& objectName) const
{
    QList<QQuickItem*> found;
    for (QQuickItem* item : allItems(window_.contentItem())) {
        if (item->objectName() == objectName)
            found << item;
        if (QQuickItem* popup = popupItemNamed(item, objectName))
            found << popup;
    }
    return found;
}

QQuickItem* QmlView::focused() const
{
    return window_.activeFocusItem();
}

QString QmlView::focusedName() const
{
    for (QQuickItem* item = focused(); item; item = item->parentItem())
        if (!item->objectName().isEmpty())
            return item->objectName();
    return {};
}

bool QmlView::focusIsOnAnotherStopThan(const QQuickItem* stop) const
{
    QQuickItem* held = focused();
    for (QQuickItem* p = held; p; p = p->parentItem())
        if (p == stop)
            return false;
    return held && held->activeFocusOnTab();
}

namespace {
// Keys whose hold the program reads through the hold tracker: the next press
// of one counts as a new press only once its release has settled.
bool readAsHeld(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select || key == Qt::Key_Space ||
        key == Qt::Key_Escape || key == Qt::Key_Back;
}
} // namespace

void QmlView::key(int key, Qt::KeyboardModifiers modifiers)
{
    // An arrow picks its stop from the items' places, which rows, columns and
    // layouts set at the next polish: a person presses it once they are shown.
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
        (void)QQuickTest::qWaitForPolish(&window_, 1000);
    QTest::keyClick(&window_, Qt::Key(key), modifiers);
    settle(readAsHeld(key) ? velmora::KeyHoldTracker::kReleaseSettleMs + 40 : 20);
}

void QmlView::keys(const QList<int>& list)
{
    for (int k : list)
        key(k);
}

void QmlView::holdKey(int key, int repeats, bool markedAsRepeats, const std::function<void()>& eachRepeat)
{
    const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r") : QString();
    // As for a single arrow: each repeat comes once the last step's places are set.
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (arrow)
        (void)QQuickTest::qWaitForPolish(&window_, 1000);
    qt_handleKeyEvent(&window_, QEvent::KeyPress, key, Qt::NoModifier, text, false, 1);
    QCoreApplication::processEvents();
    for (int i = 0; i < repeats; ++i) {
        if (arrow)
            (void)QQuickTest::qWaitForPolish(&window_, 1000);
        qt_handleKeyEvent(&window_, QEvent::KeyRelease, key, Qt::NoModifier, text, markedAsRepeats, 1);
        qt_handleKeyEvent(&window_, QEvent::KeyPress, key, Qt::NoModifier, text, markedAsRepeats, 1);
        QCoreApplication::processEvents();
        if (eachRepeat)
            eachRepeat();
    }
    qt_handleKeyEvent(&window_, QEvent::KeyRelease, key, Qt::NoModifier, text, false, 1);
    settle(velmora::KeyHoldTracker::kReleaseSettleMs + 40);
}

void QmlView::typeText(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(&window_, c.toLatin1());
    settle(20);
}

QPoint QmlView::pointOn(const QQuickItem* item)
{
    // Rows, columns and layouts place their children at the next polish: a
    // point read before it may be where another item lands.
    (void)QQuickTest::qWaitForPolish(&window_, 1000);
    return centreOf(item);
}

void QmlView::click(const QQuickItem* item, Qt::MouseButton button)
{
    QTest::mouseClick(&window_, button, {}, pointOn(item));
    settle(20);
}

void QmlView::hover(const QQuickItem* item)
{
    // A move to where the pointer already is gives no hover (a test before
    // may have left it there): come to the centre from a pixel beside it.
    const QPoint point = pointOn(item);
    QTest::mouseMove(&window_, point + QPoint(1, 1));
    QTest::mouseMove(&window_, point);
    settle(20);
}

void QmlView::hoverAway()
{
    QTest::mouseMove(&window_, QPoint(window_.width() - 2, window_.height() - 2));
    settle(20);
}

void QmlView::mouseBack()
{
    QTest::mouseClick(&window_, Qt::BackButton, {}, QPoint(window_.width() / 2, window_.height() / 2));
    settle(20);
}

void QmlView::settle(int ms)
{
    QTest::qWait(ms);
}

QString QmlView::screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return window_.grabWindow().save(path) ? path : QString();
}

QStringList QmlView::visibleTexts() const
{
    QStringList texts;
    for (QQuickItem* item : allItems(window_.contentItem())) {
        if (!item->isVisible() || !item->inherits("QQuickText"))
            continue;
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

QPoint QmlView::centreOf(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace velmora::test
