// The voice: a new sound cuts off the one sounding, and the voice rests at its sound's end.
#include "audio/Voice.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(VoiceTest, AVoiceCutsOffItsSoundForTheNextAndRestsAtItsEnd)
{
    audio::Voice voice(2);
    const audio::Samples first(10, 1), second{7, 7, 8, 8};
    std::int16_t out[8] = {};
    EXPECT_FALSE(voice.render(out, 4));
    voice.start(first);
    EXPECT_TRUE(voice.render(out, 2));
    EXPECT_EQ(out[3], 1);
    voice.start(second);
    EXPECT_FALSE(voice.render(out, 4)) << "two frames are all it has";
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[3], 8);
}

}  // namespace
