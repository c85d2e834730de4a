#include "app_bootstrap.h"

#include "platform/clock.h"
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

extern void qml_register_types_Velmora();

namespace velmora {

namespace {

// The scene graph sizes its one texture atlas after the window (2048 x 1024,
// 8 MB, at the first window size) as soon as any small image shows, and
// under software OpenGL that memory is the process's own. The start shows
// two logos; larger images have always had textures of their own, and those
// that no longer fit get one too. Set before the window's first frame; a
// size given in the environment stays.
void limitTextureAtlas()
{
    if (qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") || qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT"))
        return;
    qputenv("QSG_ATLAS_WIDTH", "512");
    qputenv("QSG_ATLAS_HEIGHT", "512");
}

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
    preloadVideoEngineOnceSignedIn();
    return true;
}

void AppBootstrap::preloadVideoEngineOnceSignedIn()
{
    // The engine's library (about 250 libraries, tens of MB) loads in the
    // background once a signed-in page shows: nothing plays before that, and
    // the first frame and the sign-in pages go without it.
    const auto signedIn = [router = router_] {
        static const QStringList beforeSignIn{QStringLiteral("/splash"), QStringLiteral("/server"),
            QStringLiteral("/login"), QStringLiteral("/register")};
        const QString location = router->location();
        return !location.isEmpty() && !beforeSignIn.contains(location.section(QLatin1Char('?'), 0, 0));
    };
    if (signedIn()) {
        platform::preloadVideoEngine();
        return;
    }
    // The watch is a child: it ends with the bootstrap when no one signs in.
    auto* watch = new QObject(this);
    Router* router = router_;
    connect(router_, &Router::locationChanged, watch, [signedIn, router, watch] {
        if (!signedIn())
            return;
        QObject::disconnect(router, nullptr, watch, nullptr);
        watch->deleteLater();
        platform::preloadVideoEngine();
    });
}

} // namespace velmora
