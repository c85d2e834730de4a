#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velmora {

// What a route needs as its extra value.
enum class RouteExtra { None, Library, ActorName, Season, Upcoming, Player };

struct RouteDefinition {
    QString pattern; // "/item/:id": a segment beginning with ":" is a parameter
    QString screen; // the screen's QML name; empty when no page is ever built
    RouteExtra extra = RouteExtra::None;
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
