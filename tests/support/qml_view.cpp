#include "qml_view.h"

#include "app_bootstrap.h"
#include "theme/app_fonts.h"
#include "theme/ui_defaults.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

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

QmlView::QmlView(QSize size)
{
    loadApplicationFonts();
    installUiDefaults();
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

QQuickItem* QmlView::find(const QString& objectName) const
{
    for (QQuickItem* item : allItems(root_))
        if (item->objectName() == objectName)
            return item;
    return nullptr;
}

QStringList QmlView::visibleTexts() const
{
    QStringList texts;
    for (QQuickItem* item : allItems(root_)) {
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
