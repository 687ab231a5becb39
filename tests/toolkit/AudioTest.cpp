// The shared audio device: a driver that cannot open falls back to silent output and says so once,
// and a suspended device reopens on the driver that worked.
#include "toolkit/audio.h"

#include <QByteArray>
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = qgetenv("SDL_AUDIODRIVER");
        toolkit::closeAudio();
    }
    void TearDown() override
    {
        toolkit::closeAudio();
        qputenv("SDL_AUDIODRIVER", saved);
    }
    QByteArray saved;
};

TEST_F(AudioTest, ADriverThatCannotOpenFallsBackToSilenceAndSaysSoOnce)
{
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    std::string told;
    for (int attempt = 0; attempt < 2; ++attempt) {
        ::testing::internal::CaptureStderr();
        const bool opened = toolkit::openAudio();
        told += ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(toolkit::audioOpen());
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
        // Both programs go on as with sound: chunks load and channels play.
        EXPECT_EQ(Mix_AllocateChannels(-1), 8);
        toolkit::closeAudio();
    }
    EXPECT_NE(told.find("the no-such-driver audio driver cannot open"), std::string::npos) << told;
    EXPECT_EQ(told.find("sound is silent"), told.rfind("sound is silent")) << "said once: " << told;

    // The fallback does not stick: a driver that opens is used again.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", "/dev/null");
    ASSERT_TRUE(toolkit::openAudio());
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    qunsetenv("SDL_DISKAUDIOFILE");
}

TEST_F(AudioTest, ASuspendedDeviceReopensOnTheDriverThatWorkedInTheFirstFormat)
{
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(toolkit::openAudio(toolkit::AudioFormat::Cues));
    ::testing::internal::GetCapturedStderr();
    const std::optional<toolkit::DeviceFormat> format = toolkit::deviceFormat();
    ASSERT_TRUE(format);

    toolkit::suspendAudio();
    EXPECT_FALSE(toolkit::audioOpen());
    EXPECT_FALSE(toolkit::deviceFormat());
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(toolkit::openAudio(toolkit::AudioFormat::Music));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_EQ(toolkit::deviceFormat(), format);
}

}  // namespace
