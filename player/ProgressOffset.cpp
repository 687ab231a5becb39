// The progress thumb's offset on its bar.
#include "player/ProgressOffset.h"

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

}  // namespace tunebox
