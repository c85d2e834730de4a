#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velmora {

// What a route needs as its extra value.
enum class RouteExtra { None, Library, ActorName, Season, Upcoming, Player };

// What a matched location offers its screen.
struct RouteInputs {
    const QVariantMap& params; // percent-decoded path parameters by name
    const QString& query; // the raw query, without "?"
    const QVariant& extra;
};
// The screen's inputs, named as the screen's properties.
using ScreenArgs = QVariantMap (*)(const RouteInputs&);

struct RouteDefinition {
    QString pattern; // "/item/:id": a segment beginning with ":" is a parameter
    // The screen's QML file in the module ("screens/home/HomeScreen.qml");
    // empty when no page is ever built.
    QString screen;
    RouteExtra extra = RouteExtra::None;
    ScreenArgs args = nullptr; // none: the screen takes no inputs
    bool animated = true; // false: shown and removed without transition
};

// Every route, in declaration order; all are top-level and match the whole path.
const QList<RouteDefinition>& routeTable();

struct RouteMatch {
    const RouteDefinition* route = nullptr;
    QVariantMap params; // percent-decoded path parameters by name
};

// The first route matching the path (without query), or none.
std::optional<RouteMatch> matchRoute(const QString& path);

} // namespace velmora
