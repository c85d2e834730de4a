#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmora {

class ProviderContainer;

// The engine's door to the state container. A screen's state made by QML
// (a ScreenState) finds its container here; QML itself never reads providers.
// Each engine gets the process's container when it first asks (tests set
// theirs with ProviderContainer::setInstance before building a view).
class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit AppState(ProviderContainer* container, QObject* parent = nullptr);
    static AppState* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    ProviderContainer* container() const { return container_; }
    // The container of the engine that made object; null outside QML.
    static ProviderContainer* containerOf(const QObject* object);

private:
    ProviderContainer* container_;
};

} // namespace velmora
