// The player window's rounded outline, built a pixel row at a time.
#include "player/SkinRegion.h"

#include <algorithm>
#include <cmath>

namespace tunebox {

QRegion MakeSkinRegion()
{
    constexpr int left = 2, top = 3, right = 284, bottom = 136;
    constexpr double radiusX = 18 / 2.0, radiusY = 20 / 2.0;
    QRegion region;
    for (int y = top; y < bottom; ++y) {
        // How far the corner ellipse cuts into this row, measured at the row's centre.
        const double fromCentre = std::max({0.0, top + radiusY - (y + 0.5), (y + 0.5) - (bottom - radiusY)});
        const double ratio = fromCentre / radiusY;
        const int inset = int(std::lround(radiusX * (1.0 - std::sqrt(std::max(0.0, 1.0 - ratio * ratio)))));
        region += QRect(left + inset, y, right - left - 2 * inset, 1);
    }
    return region;
}

}  // namespace tunebox
