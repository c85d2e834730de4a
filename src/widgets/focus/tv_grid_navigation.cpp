#include "widgets/focus/tv_grid_navigation.h"

#include <cmath>

namespace velmora {

int tvGridColumnCount(double width)
{
    constexpr double kColumnExtent = 176; // widest tile 160 + 16 px gap
    constexpr int kMaxColumns = 1000;
    // Not finite: no caller passes it; one column is the harmless answer.
    if (!std::isfinite(width))
        return 1;
    const double n = std::ceil(width / kColumnExtent);
    if (n < 1)
        return 1;
    if (n > kMaxColumns)
        return kMaxColumns;
    return int(n);
}

} // namespace velmora
