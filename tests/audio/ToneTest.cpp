// Built-in tones: their length, channels, pitch, level and the fades that keep them from clicking.
#include "audio/Tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace {

// Renders tones with audio::makeTone and measures the samples themselves instead of comparing them
// with stored sound. The parameterized test takes one note per device format and checks size,
// channel agreement, peak, fades and zero crossings. The other test compares a two-note tone with
// its notes rendered singly.
struct ToneCase {
    audio::DeviceFormat format;
    double hertz;
    int ms;
    double level;
};

class ToneTest : public ::testing::TestWithParam<ToneCase> { };

TEST_P(ToneTest, SoundsItsPitchForItsLengthOnEveryChannelFadedAtBothEnds)
{
    const ToneCase c = GetParam();
    const audio::Samples tone = audio::makeTone(c.format, {{c.hertz, c.ms}}, c.level);
    // Integer division drops a partial frame: 22050 * 45 / 1000 gives 992, not 992.25.
    const int frames = c.format.rateHz * c.ms / 1000;
    // Fatal on a mismatch, since the indexing below relies on this size.
    ASSERT_EQ(tone.size(), std::size_t(frames * c.format.channels));

    int crossings = 0;
    int peak = 0;
    for (int i = 0; i < frames; ++i) {
        // Samples are interleaved, so a frame starts at its number times the channel count.
        const std::int16_t first = tone[std::size_t(i * c.format.channels)];
        for (int channel = 1; channel < c.format.channels; ++channel)
            ASSERT_EQ(tone[std::size_t(i * c.format.channels + channel)], first) << "frame " << i;
        peak = std::max(peak, std::abs(int(first)));
        // Zero counts as positive, so a wave that lands exactly on zero while changing sign is
        // counted once.
        if (i > 0 && (tone[std::size_t((i - 1) * c.format.channels)] < 0) != (first < 0))
            ++crossings;
    }
    // The second frame of the fade in and the last of the fade out are within a fade step of silence.
    const int fade = frames / 10;
    // At level 0.3 with 992 frames, the fade is 99 frames and the bound 9830.1 / 99 + 1, about
    // 100.
    EXPECT_LE(std::abs(int(tone[std::size_t(c.format.channels)])), 32767 * c.level / fade + 1)
        << "starts next to silence";
    EXPECT_LE(std::abs(int(tone.back())), 32767 * c.level / fade + 1) << "ends next to silence";
    EXPECT_LE(peak, int(32767 * c.level) + 1);
    EXPECT_GE(peak, int(32767 * c.level * 0.99));
    const double expected = 2 * c.hertz * c.ms / 1000;
    EXPECT_NEAR(crossings, expected, 2) << "a sine at its frequency crosses zero twice a period";
}

INSTANTIATE_TEST_SUITE_P(Formats, ToneTest,
                         ::testing::Values(ToneCase{{22050, 1, 256}, 1200, 45, 0.3},
                                           ToneCase{{44100, 2, 512}, 880, 90, 0.4},
                                           ToneCase{{48000, 2, 1024}, 660, 140, 1.0}));

TEST(ToneNotesTest, NotesFollowOneAnotherEachFadedOnItsOwn)
{
    const audio::DeviceFormat format{22050, 1, 256};
    const audio::Samples two = audio::makeTone(format, {{880, 90}, {660, 140}}, 0.4);
    const audio::Samples first = audio::makeTone(format, {{880, 90}}, 0.4);
    const audio::Samples second = audio::makeTone(format, {{660, 140}}, 0.4);
    // Must hold before the comparisons below, which would otherwise run past the end of the
    // shorter tone.
    ASSERT_EQ(two.size(), first.size() + second.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), two.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), two.begin() + std::ptrdiff_t(first.size())));
    EXPECT_TRUE(audio::makeTone(format, {}, 0.4).empty());
}

}  // namespace
