#pragma once
class QObject;

namespace velmora {

class ProviderContainer;
class Router;

// Puts the router behind navigationProvider, so screen states navigate
// through the container. The router outlives every screen; a change asked
// after it is gone is refused.
void installRouterNavigation(ProviderContainer& container, Router& router);

} // namespace velmora
