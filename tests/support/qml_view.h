#pragma once
// Loads one of the application's QML files offscreen, inside a real window,
// for view tests: qrc:/Velmora/<path> through the engine start-up prepares.
#include <QList>
#include <QPoint>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>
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

    // The first item (root included, depth first) with this objectName.
    QQuickItem* find(const QString& objectName) const;
    // Every visible text the view shows (Text items' `text`), depth first.
    QStringList visibleTexts() const;
    // The centre of an item in window coordinates.
    static QPoint centreOf(const QQuickItem* item);

private:
    QmlView(QSize size);
    void load(const QUrl& url, const QByteArray* data, const QVariantMap& properties);

    QQmlEngine engine_;
    QQuickWindow window_;
    QQuickItem* root_ = nullptr;
    QString errors_;
    QStringList warnings_;
};

// Every item under root, root included, depth first (Repeater delegates too).
QList<QQuickItem*> allItems(QQuickItem* root);

} // namespace velmora::test
