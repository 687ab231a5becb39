// The progress thumb's offset on its bar, and the position a place on the bar stands for.
#include "player/ProgressOffset.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tunebox {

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

std::int16_t thumbTravel(double barWidthTwips)
{
    return std::int16_t(std::nearbyint(barWidthTwips / 100.0 * 5.3));
}

std::optional<std::int16_t> tickSeconds(double position)
{
    const double seconds = std::nearbyint(position);
    if (!(seconds >= std::numeric_limits<std::int16_t>::min() && seconds <= std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return std::int16_t(seconds);
}

std::optional<std::int16_t> thumbOffset(double position, double duration, std::int16_t length)
{
    const std::optional<std::int16_t> seconds = tickSeconds(position);
    if (!seconds)
        return std::nullopt;
    return ProgressOffset(*seconds, duration, length);
}

std::optional<double> positionAtOffset(int offset, double duration, std::int16_t length)
{
    if (!(duration > 0) || !std::isfinite(duration) || length <= 0)
        return std::nullopt;
    const int wanted = std::clamp(offset, 0, int(length));
    // The tick floors length × seconds ÷ duration: the first whole second drawn at `wanted` is the
    // ceiling of wanted × duration ÷ length, which is this share's floor or the second after it
    // (either, as the share is computed in floating point).
    const double share = wanted * duration / length;
    const double first = std::floor(share);
    std::optional<double> best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const double candidate : {first, first + 1}) {
        const double position = std::clamp(candidate, 0.0, duration);
        const std::optional<std::int16_t> drawn = thumbOffset(position, duration, length);
        if (!drawn)
            continue;
        const int distance = std::abs(*drawn - wanted);
        if (distance < bestDistance) {
            best = position;
            bestDistance = distance;
        }
    }
    // Past what 16 bits of seconds hold the tick draws nothing; the share of the length is the place.
    return best ? best : std::optional<double>(std::clamp(share, 0.0, duration));
}

}  // namespace tunebox
