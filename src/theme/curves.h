#pragma once
#include <array>

// Animation curves as pure functions of the animation's progress (0 to 1).
namespace velmora::curves {

// The cubic Bézier from (0, 0) to (1, 1) with control points (x1, y1) and
// (x2, y2), read as y at the point of the curve whose x is t (x1 and x2 in
// 0..1). Solved to double precision, not approximated.
double cubicBezier(double x1, double y1, double x2, double y2, double t);

// Ease-out: the Bézier (0, 0, 0.58, 1).
double easeOut(double t);
// Ease-out-back: the Bézier (0.175, 0.885, 0.32, 1.275); overshoots 1 before settling.
double easeOutBack(double t);

// t mapped onto [begin, end]: 0 before begin, 1 after end, linear between.
double interval(double begin, double end, double t);

// The two moving segments of an indeterminate linear progress bar at a phase
// of its 1.8 s cycle: {start1, end1, start2, end2} as fractions of the width.
std::array<double, 4> indeterminateBarSegments(double phase);

} // namespace velmora::curves
