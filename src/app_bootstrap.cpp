#include "app_bootstrap.h"

#include "platform/window_manager.h"
#include "state/provider_container.h"
#include "theme/app_fonts.h"
#include "theme/ui_defaults.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtDebug>

extern void qml_register_types_Velmora();

namespace velmora {

AppBootstrap::AppBootstrap(QQuickWindow* window) : QObject(window), window_(window) {}

void AppBootstrap::prepareEngine(QQmlEngine& engine)
{
    static const bool registered = [] {
        qml_register_types_Velmora();
        return true;
    }();
    (void)registered;
    engine.addImportPath(QStringLiteral("qrc:/"));
}

bool AppBootstrap::start(QQuickWindow* window, const QStringList&)
{
    loadApplicationFonts();
    installUiDefaults();
    auto* app = new AppBootstrap(window);
    platform::WindowManager::install(window);
    // The one state container, outside the view tree; it lives until the process ends.
    if (!ProviderContainer::instance())
        ProviderContainer::setInstance(new ProviderContainer);
    if (!app->createRootView()) {
        delete app;
        return false;
    }
    return true;
}

bool AppBootstrap::createRootView()
{
    engine_ = new QQmlEngine(this);
    prepareEngine(*engine_);
    QQmlComponent component(engine_, QUrl(QStringLiteral("qrc:/Velmora/AppRoot.qml")));
    QObject* object = component.create();
    root_ = qobject_cast<QQuickItem*>(object);
    if (!root_) {
        qWarning() << "Velmora: vue racine impossible:" << component.errorString();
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
    return true;
}

} // namespace velmora
