#pragma once
#include <QObject>
#include <QStringList>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace velmora {
class Router;
}

namespace velmora {

// Start-up of the application inside the host's window: services, state, and
// the root view.
class AppBootstrap : public QObject {
    Q_OBJECT
public:
    // Builds everything inside the window; false when the root view cannot be created.
    static bool start(QQuickWindow* window, const QStringList& arguments);

    // Makes the application's QML module reachable from an engine (the program
    // and the view tests both go through this).
    static void prepareEngine(QQmlEngine& engine);

private:
    explicit AppBootstrap(QQuickWindow* window);
    bool createRootView();
    void preloadVideoEngineOnceSignedIn();

    QQuickWindow* window_;
    QQmlEngine* engine_ = nullptr;
    QQuickItem* root_ = nullptr;
    Router* router_ = nullptr;
};

} // namespace velmora
