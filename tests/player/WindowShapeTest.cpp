// The thumb's offset on the progress bar and the window's rounded outline.
#include "player/ProgressOffset.h"
#include "player/SkinRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using tunebox::MakeSkinRegion;
using tunebox::ProgressOffset;

TEST(WindowShapeTest, ProgressOffsetIsTheFlooredShareOfTheTravelOrZero)
{
    struct Case {
        std::int16_t position;
        double duration;
        std::int16_t length;
        std::int16_t offset;
    };
    const Case cases[] = {
        {0, 180, 153, 0},
        {90, 180, 153, 76},  // 76.5, rounded down
        {180, 180, 153, 153},
        {200, 180, 153, 170},  // past the end is not held back
        {-90, 180, 153, -77},  // down is toward minus infinity
        {1, 3, 153, 51},
        {0, 0, 153, 0},  // no duration
        {5, 0, 153, 0},
        {32767, 1, 153, 0},  // does not fit 16 bits
        {-32768, 1, 153, 0},
        {10, std::numeric_limits<double>::quiet_NaN(), 153, 0},
        {10, std::numeric_limits<double>::infinity(), 153, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressOffset(c.position, c.duration, c.length), c.offset)
            << c.position << " of " << c.duration << " over " << c.length;
}

// A place on the bar gives back a position the progress tick draws there, or as near as its whole
// seconds allow, never outside the file.
TEST(WindowShapeTest, PositionAtOffsetIsTheTicksDrawingTurnedRound)
{
    using tunebox::positionAtOffset;
    using tunebox::thumbOffset;
    EXPECT_EQ(tunebox::thumbTravel(2895), 153);
    for (const double duration : {153.0, 180.0, 1000.0, 154.9, 200.5, 60.25, 7.3, 1.0, 0.2}) {
        SCOPED_TRACE(duration);
        double previous = 0;
        for (int offset = -5; offset <= 160; ++offset) {
            const std::optional<double> position = positionAtOffset(offset, duration, 153);
            ASSERT_TRUE(position) << offset;
            EXPECT_GE(*position, previous) << offset;
            EXPECT_LE(*position, duration) << offset;
            previous = *position;
            const int wanted = std::clamp(offset, 0, 153);
            const int drawn = thumbOffset(*position, duration, 153).value();
            // No whole second of the file, nor its end, is drawn nearer. (The tick's own arithmetic
            // skips a pixel now and then: 7 of 153 seconds is 6.99999... pixels.)
            for (int second = 0; second <= int(duration) + 1; ++second) {
                const int other = thumbOffset(std::min<double>(second, duration), duration, 153).value();
                EXPECT_LE(std::abs(drawn - wanted), std::abs(other - wanted)) << offset << " " << second;
            }
        }
    }
    // Past 16 bits of seconds the tick draws nothing; the place is the share of the length.
    EXPECT_DOUBLE_EQ(positionAtOffset(51, 90000, 153).value(), 30000);
    EXPECT_DOUBLE_EQ(positionAtOffset(153, 90000, 153).value(), 90000);
    for (const double duration :
         {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(positionAtOffset(10, duration, 153), std::nullopt) << duration;
}

TEST(WindowShapeTest, SkinRegionIsTheRoundedRectangleInFixedPixels)
{
    const QRegion skin = MakeSkinRegion();
    EXPECT_EQ(skin.boundingRect(), QRect(QPoint(2, 3), QPoint(283, 135)));
    struct Case {
        QPoint at;
        bool inside;
    };
    const Case cases[] = {
        {{2, 70}, true},
        {{1, 70}, false},
        {{283, 70}, true},
        {{284, 70}, false},
        {{140, 3}, true},
        {{140, 2}, false},
        {{140, 135}, true},
        {{140, 136}, false},
        // The corners are cut by the 18 x 20 ellipse; just inside them the window shows.
        {{2, 3}, false},
        {{283, 3}, false},
        {{2, 135}, false},
        {{283, 135}, false},
        {{4, 5}, false},
        {{7, 8}, true},
        {{11, 3}, true},
        {{2, 13}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skin.contains(c.at), c.inside) << c.at.x() << ", " << c.at.y();
    // Symmetric across both axes of the rectangle.
    for (int y = 3; y < 136; ++y)
        for (int x = 2; x < 284; ++x)
            ASSERT_EQ(skin.contains({x, y}), skin.contains({2 + 283 - x, 3 + 135 - y})) << x << ", " << y;
}

}  // namespace
