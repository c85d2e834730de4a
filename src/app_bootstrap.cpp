#include "app_bootstrap.h"

#include "platform/clock.h"
#include "platform/file_services.h"
#include "platform/video_engine.h"
#include "platform/window_manager.h"
#include "services/windows_branding_migration.h"
#include "shell/app_session.h"
#include "shell/app_window_listener.h"
#include "shell/catalog_freshness_host.h"
#include "shell/first_frame_key_store.h"
#include "shell/router.h"
#include "state/app_state.h"
#include "state/provider_container.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"
#include "theme/ui_defaults.h"
#include "utils/log.h"
#include "widgets/network_image.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

extern void qml_register_types_Velmora();

namespace velmora {

namespace {

// The PNG pictures bundled under qrc:/Velmora/assets, as "image://bundled/<name>".
// Read as PNG from the start: given a file, Qt's reader first loads every
// image plugin (SVG, JPEG and their libraries) to ask each whether it reads
// it, and the splash logo is on the first frame.
class BundledImageProvider : public QQuickImageProvider {
public:
    BundledImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    { }

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override
    {
        static const QRegularExpression name(QStringLiteral("^[a-z0-9_]+(/[a-z0-9_]+)*\\.png$"));
        QImage image;
        if (name.match(id).hasMatch()) {
            QImageReader reader(QStringLiteral(":/Velmora/assets/") + id, "png");
            reader.setAutoDetectImageFormat(false);
            const QSize full = reader.size();
            QSize target = full;
            if (full.isValid() && requestedSize.width() > 0 && requestedSize.height() > 0)
                target = full.scaled(requestedSize, Qt::KeepAspectRatio);
            else if (full.isValid() && requestedSize.width() > 0)
                target = full.scaled(requestedSize.width(), full.height(), Qt::KeepAspectRatio);
            else if (full.isValid() && requestedSize.height() > 0)
                target = full.scaled(full.width(), requestedSize.height(), Qt::KeepAspectRatio);
            if (target != full)
                reader.setScaledSize(target);
            image = reader.read();
        }
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

// The scene graph sizes its one texture atlas after the window (2048 x 1024,
// 8 MB, at the first window size) as soon as any small image shows, and
// under software OpenGL that memory is the process's own. The start shows
// two logos; larger images have always had textures of their own, and those
// that no longer fit get one too. Set before the window's first frame; a
// size given in the environment stays.
void AppBootstrap::limitTextureAtlas()
{
    if (qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") || qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT"))
        return;
    qputenv("QSG_ATLAS_WIDTH", "512");
    qputenv("QSG_ATLAS_HEIGHT", "512");
}

AppBootstrap::AppBootstrap(QQuickWindow* window)
    : QObject(window)
    , window_(window)
{ }

void AppBootstrap::prepareEngine(QQmlEngine& engine)
{
    static const bool registered = [] {
        qml_register_types_Velmora();
        return true;
    }();
    (void)registered;
    engine.addImportPath(QStringLiteral("qrc:/"));
    installImageNetworkAccess(engine);
    if (!engine.imageProvider(QStringLiteral("bundled")))
        engine.addImageProvider(QStringLiteral("bundled"), new BundledImageProvider);
}

bool AppBootstrap::start(QQuickWindow* window, const QStringList&)
{
    // The UI framework first: no platform service is used before it.
    limitTextureAtlas();
    {
        // The window exists but shows nothing yet: told that the font database
        // changed, it would lay out every text again at its first frame and
        // load each face a second time on the render thread.
        const QSignalBlocker quiet(QGuiApplication::instance());
        loadApplicationFonts();
    }
    installUiDefaults();
    platform::setFileDialogLook(fileDialogPalette());
    runWindowsBrandingMigration();
    platform::initializeVideoEngine();

    auto* app = new AppBootstrap(window);
    platform::WindowManager::install(window);
    platform::WindowManager* windowManager = platform::WindowManager::instance();
    windowManager->setPreventClose(true);

    // The one container of the process; it lives until the process ends.
    static ProviderContainer container;
    ProviderContainer::setInstance(&container);
    overrideKeyStore(
        container, std::make_shared<FirstFrameKeyStore>(platform::KeyStore::createSystem(), window));

    if (!app->createRootView()) {
        windowManager->setPreventClose(false);
        delete app;
        return false;
    }
    new AppWindowListener(
        *windowManager, [] { return activeReportNow(*ProviderContainer::instance()); }, app);
    return true;
}

bool AppBootstrap::createRootView()
{
    engine_ = new QQmlEngine(this);
    prepareEngine(*engine_);
    QQmlComponent component(engine_, QUrl(QStringLiteral("qrc:/Velmora/AppRoot.qml")));
    ProviderContainer& container = *ProviderContainer::instance();
    router_ = createRouter(container, this);
    new CatalogFreshnessHost(
        platform::Clock::instance(), [] { invalidateCatalogLists(*ProviderContainer::instance()); },
        [] { return activeReportNow(*ProviderContainer::instance()); }, this);
    QObject* object =
        component.createWithInitialProperties({{QStringLiteral("router"), QVariant::fromValue(router_)}});
    root_ = qobject_cast<QQuickItem*>(object);
    if (!root_) {
        qCWarning(lcApp) << "vue racine impossible:" << component.errorString();
        delete object;
        return false;
    }
    root_->setParent(this);
    root_->setParentItem(window_->contentItem());
    const auto fit = [this] { root_->setSize(window_->size()); };
    connect(window_, &QWindow::widthChanged, this, fit);
    connect(window_, &QWindow::heightChanged, this, fit);
    fit();
    root_->forceActiveFocus();
    preloadVideoEngineOnTitleChoice(router_, this, platform::preloadVideoEngine);
    return true;
}

void AppBootstrap::preloadVideoEngineOnTitleChoice(
    Router* router, QObject* owner, std::function<void()> preload)
{
    // The engine's library (about 250 libraries, some 30 MB) loads in the
    // background once the viewer heads for something to play: a title's page,
    // a season, live TV or the player itself. Home and the pages before it go
    // without it; a player made while it loads waits for it.
    const auto chosen = [router] {
        static const QStringList leadToPlayback{QStringLiteral("/item/"), QStringLiteral("/season"),
            QStringLiteral("/live-tv"), QStringLiteral("/player")};
        const QString path = router->location().section(QLatin1Char('?'), 0, 0);
        return std::any_of(leadToPlayback.begin(), leadToPlayback.end(), [&](const QString& start) {
            return path == start || (start.endsWith(QLatin1Char('/')) && path.startsWith(start));
        });
    };
    if (chosen()) {
        preload();
        return;
    }
    // The watch is a child of the owner: it ends with it when nothing is chosen.
    auto* watch = new QObject(owner);
    connect(router, &Router::locationChanged, watch, [chosen, router, watch, preload] {
        if (!chosen())
            return;
        QObject::disconnect(router, nullptr, watch, nullptr);
        watch->deleteLater();
        preload();
    });
}

} // namespace velmora
