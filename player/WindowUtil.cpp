// Stay-on-top, the rounded outline and the thumb's offset.
#include "player/WindowUtil.h"

#include <QGuiApplication>

#include <cmath>
#include <limits>

namespace tunebox {

void StayOnTop(QWidget& window)
{
    // Changing a window's flags hides it; one already shown is shown again where it was.
    const bool shown = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown)
        window.show();
}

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

bool canMoveOwnWindow()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

std::int16_t ProgressOffset(std::int16_t position, double duration, std::int16_t length)
{
    if (duration == 0)
        return 0;
    const double offset = std::floor(length * (position / duration));
    if (!std::isfinite(offset) || offset < std::numeric_limits<std::int16_t>::min()
        || offset > std::numeric_limits<std::int16_t>::max())
        return 0;
    return std::int16_t(offset);
}

}  // namespace tunebox
