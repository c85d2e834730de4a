#include "widgets/focus/directional_pick.h"

#include <cmath>
#include <optional>

namespace velmora {

namespace {

constexpr double kEpsilon = 0.5;

bool horizontal(FocusDirection d)
{
    return d == FocusDirection::Left || d == FocusDirection::Right;
}

// The candidate lies in the direction: it starts beyond the source's near
// edge and reaches beyond its far edge.
bool isCandidate(FocusDirection d, const QRectF& s, const QRectF& r)
{
    switch (d) {
    case FocusDirection::Left:
        return r.right() < s.right() - kEpsilon && r.left() < s.left() - kEpsilon;
    case FocusDirection::Right:
        return r.left() > s.left() + kEpsilon && r.right() > s.right() + kEpsilon;
    case FocusDirection::Up:
        return r.bottom() < s.bottom() - kEpsilon && r.top() < s.top() - kEpsilon;
    case FocusDirection::Down:
        return r.top() > s.top() + kEpsilon && r.bottom() > s.bottom() + kEpsilon;
    }
    return false;
}

bool inBeam(FocusDirection d, const QRectF& s, const QRectF& r)
{
    if (horizontal(d))
        return r.bottom() > s.top() + kEpsilon && r.top() < s.bottom() - kEpsilon;
    return r.right() > s.left() + kEpsilon && r.left() < s.right() - kEpsilon;
}

double majorDistance(FocusDirection d, const QRectF& s, const QRectF& r)
{
    switch (d) {
    case FocusDirection::Left:
        return std::max(0.0, s.left() - r.right());
    case FocusDirection::Right:
        return std::max(0.0, r.left() - s.right());
    case FocusDirection::Up:
        return std::max(0.0, s.top() - r.bottom());
    case FocusDirection::Down:
        return std::max(0.0, r.top() - s.bottom());
    }
    return 0;
}

// The candidate begins before the far edge of the nearest one: both are in
// the same row (or column) as seen from the source.
bool inBand(FocusDirection d, const QRectF& nearest, const QRectF& r)
{
    switch (d) {
    case FocusDirection::Left:
        return r.right() > nearest.left() + kEpsilon;
    case FocusDirection::Right:
        return r.left() < nearest.right() - kEpsilon;
    case FocusDirection::Up:
        return r.bottom() > nearest.top() + kEpsilon;
    case FocusDirection::Down:
        return r.top() < nearest.bottom() - kEpsilon;
    }
    return false;
}

double minorDistance(FocusDirection d, const QRectF& s, const QRectF& r)
{
    if (horizontal(d))
        return std::abs(r.center().y() - s.center().y());
    return std::abs(r.center().x() - s.center().x());
}

} // namespace

namespace {

FocusDirection opposite(FocusDirection d)
{
    switch (d) {
    case FocusDirection::Left:
        return FocusDirection::Right;
    case FocusDirection::Right:
        return FocusDirection::Left;
    case FocusDirection::Up:
        return FocusDirection::Down;
    case FocusDirection::Down:
        return FocusDirection::Up;
    }
    return d;
}

// Left and right stay in the source's row: the nearest stop facing it; none
// at the row's end. A stop alone in its band (a rail button with no row
// beside it) falls through to the general rule.
std::optional<int> pickInRow(const QRectF& from, FocusDirection direction, const QList<QRectF>& candidates)
{
    int best = -1;
    bool rowBehind = false;
    for (int i = 0; i < candidates.size(); ++i) {
        const QRectF& r = candidates[i];
        if (r.isEmpty() || !inBeam(direction, from, r))
            continue;
        if (isCandidate(opposite(direction), from, r))
            rowBehind = true;
        if (!isCandidate(direction, from, r))
            continue;
        const double major = majorDistance(direction, from, r);
        const double bestMajor = best < 0 ? 0 : majorDistance(direction, from, candidates[best]);
        if (best < 0 || major < bestMajor - kEpsilon ||
            (major <= bestMajor + kEpsilon &&
                minorDistance(direction, from, r) < minorDistance(direction, from, candidates[best])))
            best = i;
    }
    if (best >= 0)
        return best;
    if (rowBehind)
        return -1;
    return std::nullopt;
}

} // namespace

int pickDirectional(const QRectF& from, FocusDirection direction, const QList<QRectF>& candidates)
{
    if (horizontal(direction))
        if (const auto inRow = pickInRow(from, direction, candidates))
            return *inRow;
    // The nearest row (or column) in the direction first, so that a shorter
    // row is not jumped over; in it, a stop facing the source, else the one
    // nearest across.
    int nearest = -1;
    for (int i = 0; i < candidates.size(); ++i) {
        const QRectF& r = candidates[i];
        if (r.isEmpty() || !isCandidate(direction, from, r))
            continue;
        if (nearest < 0 ||
            majorDistance(direction, from, r) <
                majorDistance(direction, from, candidates[nearest]) - kEpsilon)
            nearest = i;
    }
    if (nearest < 0)
        return -1;
    int best = -1;
    bool bestFacing = false;
    double bestMinor = 0;
    for (int i = 0; i < candidates.size(); ++i) {
        const QRectF& r = candidates[i];
        if (r.isEmpty() || !isCandidate(direction, from, r) || !inBand(direction, candidates[nearest], r))
            continue;
        const bool facing = inBeam(direction, from, r);
        const double minor = minorDistance(direction, from, r);
        if (best < 0 || (facing && !bestFacing) || (facing == bestFacing && minor < bestMinor - kEpsilon)) {
            best = i;
            bestFacing = facing;
            bestMinor = minor;
        }
    }
    return best;
}

int pickFirst(const QList<QRectF>& candidates)
{
    int best = -1;
    for (int i = 0; i < candidates.size(); ++i) {
        const QRectF& r = candidates[i];
        if (r.isEmpty())
            continue;
        if (best < 0)
            best = i;
        const QRectF& b = candidates[best];
        if (r.top() < b.top() - kEpsilon || (std::abs(r.top() - b.top()) <= kEpsilon && r.left() < b.left()))
            best = i;
    }
    return best;
}

} // namespace velmora
