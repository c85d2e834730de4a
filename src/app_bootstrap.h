#pragma once
#include <QObject>
#include <QStringList>

#include <functional>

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

    // Keeps the scene graph's shared texture atlas small (see the .cpp);
    // called before the window's first frame.
    static void limitTextureAtlas();

    // Starts the video engine's preload (once) when the router first reaches
    // a page that leads to playback; the watch lives as a child of `owner`.
    static void preloadVideoEngineOnTitleChoice(
        Router* router, QObject* owner, std::function<void()> preload);

private:
    explicit AppBootstrap(QQuickWindow* window);
    bool createRootView();

    QQuickWindow* window_;
    QQmlEngine* engine_ = nullptr;
    QQuickItem* root_ = nullptr;
    Router* router_ = nullptr;
};

} // namespace velmora
