/*
 * Checks the redirect decision as a function of token state, profile flags, location and elapsed
 * time. Each row is turned into a RedirectInputs, passed to velmora::redirect and compared with
 * either "keep" or one target. A decision covers a single step: chains, such as "/server" to
 * "/profiles" and on to "/", are left to the caller that asks again.
 */
#include "shell/router_redirect.h"

#include <gtest/gtest.h>

using velmora::RedirectDecision;
using velmora::RedirectInputs;
using velmora::SessionSnapshot;
using velmora::TokenState;

namespace {

constexpr auto Loading = TokenState::Loading;
constexpr auto Absent = TokenState::Absent;
constexpr auto Present = TokenState::Present;

// The first four fields are in the order in which the test hands them to SessionSnapshot; the
// three bools are easy to swap in a new row without the compiler noticing.
struct Row {
    TokenState token;
    bool profile;
    bool master;
    bool admin;
    const char* location;
    qint64 elapsedMs;
    const char* expected; // "" when the location stays
};

class RedirectTable : public ::testing::TestWithParam<Row> { };

TEST_P(RedirectTable, DecidesTheShownLocation)
{
    const Row& row = GetParam();
    const QString location = QString::fromUtf8(row.location);
    // Path and query are separate inputs, so "/profiles?manage=1" is split into "/profiles" and
    // "manage=1", without the question mark.
    const qsizetype mark = location.indexOf('?');
    RedirectInputs in;
    in.session = SessionSnapshot{row.token, row.profile, row.master, row.admin};
    in.path = mark < 0 ? location : location.left(mark);
    in.query = mark < 0 ? QString() : location.mid(mark + 1);
    in.elapsedMs = row.elapsedMs;
    const QString expected = QString::fromUtf8(row.expected);
    EXPECT_EQ(velmora::redirect(in),
        expected.isEmpty() ? RedirectDecision::keep() : RedirectDecision::to(expected));
}

// Far beyond the 3200 ms of the splash, so these rows depend on the session and the location
// alone.
constexpr qint64 late = 60'000;

// The limit is exclusive: 3199 ms still gives the splash, 3200 ms no longer does. A loading token
// holds the splash however late it is, and an absent token leads to "/login" even with all the
// profile flags set. For "manage" the decoded value must be exactly 1: "%31" passes, "11" and "0"
// don't, and it takes the master profile.
INSTANTIATE_TEST_SUITE_P(Rules, RedirectTable,
    ::testing::Values(
        // splash: token still loading, or less than 3.2 s since the first redirect
        Row{Loading, false, false, false, "/", late, "/splash"},
        Row{Loading, true, true, true, "/register", late, "/splash"},
        Row{Loading, false, false, false, "/splash", 0, ""},
        Row{Absent, false, false, false, "/login", 3199, "/splash"},
        Row{Present, true, false, false, "/item/42", 0, "/splash"},
        Row{Absent, false, false, false, "/splash", 3200, "/login"},
        Row{Present, false, false, false, "/splash", 3200, "/profiles"},
        // "/server" always leads away
        Row{Absent, false, false, false, "/server", late, "/login"},
        Row{Present, false, false, false, "/server", late, "/profiles"},
        Row{Present, true, false, false, "/server", late, "/profiles"},
        // "/register" and "/account" always stay
        Row{Absent, false, false, false, "/register", late, ""},
        Row{Absent, false, false, false, "/account", late, ""},
        Row{Present, false, false, false, "/account", late, ""},
        Row{Present, true, false, false, "/register", late, ""},
        // signed out
        Row{Absent, false, false, false, "/login", late, ""},
        Row{Absent, false, false, false, "/", late, "/login"},
        Row{Absent, true, true, true, "/item/42", late, "/login"},
        Row{Absent, false, false, true, "/admin", late, "/login"},
        Row{Absent, false, false, false, "/nowhere", late, "/login"},
        // signed in without a profile
        Row{Present, false, false, false, "/login", late, "/profiles"},
        Row{Present, false, false, false, "/", late, "/profiles"},
        Row{Present, false, false, false, "/favorites", late, "/profiles"},
        Row{Present, false, false, false, "/item/42", late, "/profiles"},
        Row{Present, false, false, true, "/admin", late, "/profiles"},
        Row{Present, false, false, false, "/profiles", late, ""},
        Row{Present, false, false, false, "/profiles?manage=1", late, ""},
        // signed in with a profile
        Row{Present, true, false, false, "/login", late, "/profiles"},
        Row{Present, true, true, false, "/profiles", late, "/"},
        Row{Present, true, true, false, "/profiles?manage=1", late, ""},
        Row{Present, true, true, false, "/profiles?x=2&manage=%31", late, ""},
        Row{Present, true, true, false, "/profiles?manage=0", late, "/"},
        Row{Present, true, true, false, "/profiles?manage=11", late, "/"},
        Row{Present, true, false, false, "/profiles?manage=1", late, "/"},
        Row{Present, true, false, false, "/", late, ""},
        Row{Present, true, false, false, "/item/42", late, ""},
        Row{Present, true, false, false, "/player", late, ""},
        Row{Present, true, false, false, "/nowhere", late, ""},
        // the console only for administrators
        Row{Present, true, false, true, "/admin", late, ""},
        Row{Present, true, true, false, "/admin", late, "/"}));

} // namespace
