#pragma once
// The shell's ties to the shared providers: the router's view of the session,
// the playing title's report function, and the periodic catalog refresh.
#include "shell/app_window_listener.h"

#include <QStringList>

class QObject;

namespace velmora {

class ProviderContainer;
class Router;

// The router, fed by the catalog token, the selected profile and the signed-in
// user, and told to re-evaluate whenever one of them changes.
Router* createRouter(ProviderContainer& container, QObject* parent);

// The report-progress-now function of the playing title, or an empty one.
ReportNow activeReportNow(ProviderContainer& container);

// Invalidates, in one batch and in this order, the eleven catalog lists that
// the freshness host refreshes.
void invalidateCatalogLists(ProviderContainer& container);

} // namespace velmora
