#pragma once
#include <QList>
#include <QRectF>

namespace velmora {

enum class FocusDirection { Left, Right, Up, Down };

// The focus stop an arrow reaches from `from`: among the candidates lying in
// the arrow's direction, those of the nearest row (or column) that way; of
// them one facing `from` (overlapping it across the direction), else the one
// whose centre is nearest across. Going down from the 7th tile of a row
// lands on the tile below it, or on the nearest tile of a shorter row below.
// Rectangles are layout rectangles in one coordinate system; -1 when no
// candidate lies that way.
int pickDirectional(const QRectF& from, FocusDirection direction, const QList<QRectF>& candidates);

// The first stop in reading order (top to bottom, then left to right).
int pickFirst(const QList<QRectF>& candidates);

} // namespace velmora
