/*
 * Leads from an object made by QML to the state container: the object's engine is found first,
 * then that engine's AppState singleton.
 */
#include "state/app_state_object.h"

#include "state/provider_container.h"

#include <QQmlEngine>

namespace velmora {

AppState::AppState(ProviderContainer* container, QObject* parent)
    : QObject(parent)
    , container_(container)
{ }

AppState* AppState::create(QQmlEngine*, QJSEngine*)
{
    return new AppState(ProviderContainer::instance());
}

ProviderContainer* AppState::containerOf(const QObject* object)
{
    QQmlEngine* engine = qmlEngine(object);
    if (!engine)
        return nullptr;
    // Looked up once per process, so the type must be registered before the first call.
    static const int type = qmlTypeId("Velmora", 1, 0, "AppState");
    auto* state = engine->singletonInstance<AppState*>(type);
    return state ? state->container() : nullptr;
}

} // namespace velmora
