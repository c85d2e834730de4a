#include "state/app_state_object.h"

#include "state/provider_container.h"

namespace velmora {

AppState::AppState(ProviderContainer* container, QObject* parent)
    : QObject(parent)
    , container_(container)
{ }

AppState* AppState::create(QQmlEngine*, QJSEngine*)
{
    return new AppState(ProviderContainer::instance());
}

} // namespace velmora
