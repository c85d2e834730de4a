/*
 * Maps animation progress to eased values by solving Bézier curves. cubicBezier does the work: it
 * finds the parameter s whose x equals t, then reads y at that s. The easings fix its control
 * points, while indeterminateBarSegments first uses interval to cut one cycle into overlapping
 * time windows. Nothing is kept between calls.
 */
#include "theme/curves.h"

#include <algorithm>
#include <cmath>

namespace velmora::curves {

namespace {

// One coordinate of the Bézier with end points 0 and 1 at parameter s.
double bezier(double p1, double p2, double s)
{
    const double r = 1.0 - s;
    return 3.0 * r * r * s * p1 + 3.0 * r * s * s * p2 + s * s * s;
}

double bezierSlope(double p1, double p2, double s)
{
    const double r = 1.0 - s;
    return 3.0 * r * r * p1 + 6.0 * r * s * (p2 - p1) + 3.0 * s * s * (1.0 - p2);
}

} // namespace

double cubicBezier(double x1, double y1, double x2, double y2, double t)
{
    // Written as a negation so that NaN also gives 0.
    if (!(t > 0.0))
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    // x(s) rises monotonically for x1, x2 in 0..1: Newton steps kept inside a
    // shrinking bracket, bisection when a step would leave it.
    double lo = 0.0;
    double hi = 1.0;
    double s = t;
    for (int i = 0; i < 100; ++i) {
        const double x = bezier(x1, x2, s) - t;
        if (std::abs(x) < 1e-14)
            break;
        if (x < 0.0)
            lo = s;
        else
            hi = s;
        const double slope = bezierSlope(x1, x2, s);
        // A nearly flat curve would make the Newton step huge; -1 lies outside the bracket and so
        // forces bisection.
        double next = slope > 1e-12 ? s - x / slope : -1.0;
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (hi - lo < 1e-16)
            break;
        s = next;
    }
    return bezier(y1, y2, s);
}

double easeOut(double t)
{
    return cubicBezier(0.0, 0.0, 0.58, 1.0, t);
}

double easeOutBack(double t)
{
    return cubicBezier(0.175, 0.885, 0.32, 1.275, t);
}

double interval(double begin, double end, double t)
{
    if (t <= begin)
        return 0.0;
    if (t >= end)
        return 1.0;
    // The tests above leave only begin < t < end, so the divisor is not zero.
    return (t - begin) / (end - begin);
}

std::array<double, 4> indeterminateBarSegments(double phase)
{
    constexpr double cycle = 1800.0;
    // Keeps the fraction: phase 2.25 gives 0.25, which is 450 ms into the cycle. There head1 has
    // run 450/750 = 0.6 of its window, and the second segment is still empty at 0.
    const double p = phase - std::floor(phase);
    const auto at = [p](double fromMs, double toMs, double x1, double y1, double x2, double y2) {
        return cubicBezier(x1, y1, x2, y2, interval(fromMs / cycle, toMs / cycle, p));
    };
    const double head1 = at(0, 750, 0.2, 0.0, 0.8, 1.0);
    const double tail1 = at(333, 1083, 0.4, 0.0, 1.0, 1.0);
    const double head2 = at(1000, 1567, 0.0, 0.0, 0.65, 1.0);
    const double tail2 = at(1267, 1800, 0.1, 0.0, 0.45, 1.0);
    return {tail1, head1, tail2, head2};
}

} // namespace velmora::curves
