/*
 * Builds a router whose session source reports an absent token each time it is asked; the other
 * functions return empty values or do nothing.
 */
#include "app_session.h"

#include "router.h"
#include "state/provider_container.h"

namespace velmora {

Router* createRouter(ProviderContainer&, QObject* parent)
{
    Router::Sources sources;
    sources.session = [] { return SessionSnapshot{TokenState::Absent, false, false, false}; };
    return new Router(std::move(sources), parent);
}

ReportNow activeReportNow(ProviderContainer&) { return {}; }

QStringList catalogListNames() { return {}; }

void invalidateCatalogLists(ProviderContainer&) {}

} // namespace velmora
