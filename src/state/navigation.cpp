/*
 * Defines the navigation provider; its initial value is a null pointer.
 */
#include "state/navigation.h"

namespace velmora {

const StateProvider<std::shared_ptr<Navigation>> navigationProvider(
    "navigation", [] { return std::shared_ptr<Navigation>(); });

} // namespace velmora
