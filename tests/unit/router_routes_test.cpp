/*
 * Checks how a path is matched to a route pattern and what the route table holds. The first test
 * compares pattern and parameters for one path at a time; the second looks at the whole table, so
 * a new route means adjusting its count.
 */
#include "shell/router_routes.h"

#include <gtest/gtest.h>

namespace {

struct RouteRow {
    const char* path;
    const char* pattern; // "" when no route matches
    const char* param; // name=value, or ""
};

class RouteTable : public ::testing::TestWithParam<RouteRow> { };

TEST_P(RouteTable, MatchesTheWholePath)
{
    const RouteRow& row = GetParam();
    const auto match = velmora::matchRoute(QString::fromUtf8(row.path));
    if (QByteArray(row.pattern).isEmpty()) {
        // The message dereferences match, which works because gtest evaluates the streamed part
        // only when the expectation fails, that is when there is a match.
        EXPECT_FALSE(match.has_value()) << match->route->pattern.toStdString();
        return;
    }
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->route->pattern, QString::fromUtf8(row.pattern));
    // Splitting an empty text still gives one empty part, so size 2 tells a name=value pair from
    // no parameter.
    const QStringList param = QString::fromUtf8(row.param).split('=');
    if (param.size() == 2)
        EXPECT_EQ(match->params, (QVariantMap{{param[0], param[1]}}));
    else
        EXPECT_TRUE(match->params.isEmpty());
}

// Segments are separated before they are decoded: "a%2Fb%20c" stays one segment and becomes "a/b
// c". A plus sign isn't turned into a space. Trailing slashes, other letter case and a missing
// leading slash don't match.
INSTANTIATE_TEST_SUITE_P(Paths, RouteTable,
    ::testing::Values(RouteRow{"/", "/", ""}, RouteRow{"/splash", "/splash", ""},
        RouteRow{"/content-request", "/content-request", ""},
        RouteRow{"/content-request/mine", "/content-request/mine", ""},
        RouteRow{"/tv/libraries", "/tv/libraries", ""}, RouteRow{"/item/42", "/item/:id", "id=42"},
        RouteRow{"/item/a%2Fb%20c", "/item/:id", "id=a/b c"}, RouteRow{"/item/a+b", "/item/:id", "id=a+b"},
        RouteRow{"/library/lib-7", "/library/:libraryId", "libraryId=lib-7"},
        RouteRow{"/upcoming/whatever", "/upcoming/:id", "id=whatever"}, RouteRow{"/player", "/player", ""},
        RouteRow{"/item", "", ""}, RouteRow{"/item/", "", ""}, RouteRow{"/item/1/2", "", ""},
        RouteRow{"/favorites/", "", ""}, RouteRow{"/Favorites", "", ""}, RouteRow{"/nowhere", "", ""},
        RouteRow{"item/1", "", ""}, RouteRow{"", "", ""}));

TEST(RouteTable, HoldsEveryRouteOnceWithItsScreen)
{
    const auto& table = velmora::routeTable();
    ASSERT_EQ(table.size(), 21);
    QStringList patterns;
    for (const auto& route : table)
        patterns << route.pattern;
    patterns.removeDuplicates();
    // The same number after removing duplicates proves that no pattern occurs twice.
    EXPECT_EQ(patterns.size(), 21);
    for (const auto& route : table) {
        EXPECT_EQ(route.animated, route.pattern != "/player") << route.pattern.toStdString();
        EXPECT_EQ(route.screen.isEmpty(), route.pattern == "/server") << route.pattern.toStdString();
    }
}

} // namespace
