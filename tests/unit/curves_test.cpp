// Animation curves and the splash timeline, as pure functions.
#include "screens/home/splash_screen.h"
#include "theme/curves.h"

#include <gtest/gtest.h>

using namespace velmora;

// The input is time, the curve's x, not the Bezier parameter: the parameter has to be solved from
// x before y can be read. The 1e-12 tolerance demands a well-converged solution, and the named
// curve must agree with the general function on the same control points.
TEST(Curves, EaseOutBackIsTheCubicBezierItNames)
{
    // Reference values solved independently with exact rational bisection.
    struct Case {
        double t, y;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {0.1, 0.4482614861442979},
        {0.25, 0.8466805122201452},
        {0.5, 1.0675526850696229},
        {0.75, 1.0758749059774693},
        {0.9, 1.036928311039895},
        {1.0, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(curves::easeOutBack(c.t), c.y, 1e-12) << c.t;
        EXPECT_NEAR(curves::cubicBezier(0.175, 0.885, 0.32, 1.275, c.t), c.y, 1e-12) << c.t;
    }
}

TEST(Curves, EaseOutBackOvershootsThenSettlesAtOne)
{
    // Samples a thousand steps for the highest point, hence the looser 1e-4 tolerance. The last
    // checks pin the ends: times beyond 0 and 1 are clamped, not extrapolated.
    double peak = 0;
    for (int i = 0; i <= 1000; ++i)
        peak = std::max(peak, curves::easeOutBack(i / 1000.0));
    EXPECT_NEAR(peak, 1.08686, 1e-4);
    EXPECT_EQ(curves::easeOutBack(1.0), 1.0);
    EXPECT_EQ(curves::easeOutBack(2.0), 1.0);
    EXPECT_EQ(curves::easeOutBack(-1.0), 0.0);
}

TEST(Curves, EaseOut)
{
    struct Case {
        double t, y;
    };
    const Case cases[] = {
        {0.0, 0.0},
        {0.1, 0.16057215423753346},
        {0.25, 0.3781381308251098},
        {0.5, 0.6846431874274607},
        {0.75, 0.9065353492811752},
        {0.9, 0.982973390348437},
        {1.0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(curves::easeOut(c.t), c.y, 1e-12) << c.t;
}

TEST(Curves, LinearBezierIsTheIdentity)
{
    // With both control points on the diagonal x equals y everywhere, so any error left here comes
    // from the solver.
    for (double t : {0.0, 0.125, 0.3, 0.5, 0.77, 1.0})
        EXPECT_NEAR(curves::cubicBezier(1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, t), t, 1e-12) << t;
}

TEST(Curves, Interval)
{
    struct Case {
        double begin, end, t, out;
    };
    // Maps t from begin..end onto 0..1 and clamps outside: in 0 to 0.6, 0.3 gives 0.5 and 0.9
    // gives 1.
    const Case cases[] = {
        {0.0, 0.6, -0.1, 0.0},
        {0.0, 0.6, 0.0, 0.0},
        {0.0, 0.6, 0.3, 0.5},
        {0.0, 0.6, 0.6, 1.0},
        {0.0, 0.6, 0.9, 1.0},
        {0.5, 1.0, 0.25, 0.0},
        {0.5, 1.0, 0.75, 0.5},
        {0.5, 1.0, 1.0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(curves::interval(c.begin, c.end, c.t), c.out)
            << c.begin << " " << c.end << " " << c.t;
}

TEST(Curves, IndeterminateBarSegmentsStayInsideTheBar)
{
    for (int i = 0; i <= 180; ++i) {
        // The four values are two start and end pairs, each of which must stay ordered and within
        // 0..1, or a segment would have negative width or leave the bar.
        const auto s = curves::indeterminateBarSegments(i / 180.0);
        EXPECT_LE(0.0, s[0]);
        EXPECT_LE(s[0], s[1]);
        EXPECT_LE(s[1], 1.0);
        EXPECT_LE(0.0, s[2]);
        EXPECT_LE(s[2], s[3]);
        EXPECT_LE(s[3], 1.0);
    }
    // Something moves at every phase but the cycle's very ends.
    const auto mid = curves::indeterminateBarSegments(0.3);
    EXPECT_GT(mid[1] - mid[0], 0.1);
}

TEST(SplashTimeline, ValuesAlongTheEntrance)
{
    struct Case {
        int ms;
        double scale, logo, bar;
    };
    // 550 ms is half the entrance, so the scale there equals easeOutBack(0.5), already past 1. The
    // logo is opaque from 660 ms, 0.6 of the way, while the bar stays at 0 through the first half.
    const Case cases[] = {
        {0, 0.0, 0.0, 0.0}, {300, 0.8834659388109383, 0.6344845712148588, 0.0},
        {550, 1.0675526850696229, 0.9555017286248488, 0.0},
        {600, 1.0789490895176246, 0.9858041861316369, 0.14656697142055}, // logo almost opaque, bar beginning
        {660, 1.0857870374522554, 1.0, 0.30836606668068683}, {1100, 1.0, 1.0, 1.0},
        {5000, 1.0, 1.0, 1.0}, // stays until the router leaves
    };
    for (const Case& c : cases) {
        // The cast keeps the division fractional, and the minimum holds late times such as 5000 ms
        // at the final state.
        const double entrance = std::min(1.0, double(c.ms) / splash::entranceMs);
        EXPECT_NEAR(splash::logoScale(entrance), c.scale, 1e-12) << c.ms;
        EXPECT_NEAR(splash::logoOpacity(entrance), c.logo, 1e-12) << c.ms;
        EXPECT_NEAR(splash::spinnerOpacity(entrance), c.bar, 1e-12) << c.ms;
    }
}
