// The game's cues heard through a private PipeWire server: a cue reaches it, natively, at the file's
// level, and cues sound again once a server that went away, or came up after the game, is there.
#include "../ServerFixture.h"
#include "game/CueLoader.h"
#include "game/Module1.h"
#include "testing/audio/AudioDeviceProbe.h"
#include "testing/game/CueLoaderProbe.h"

#include <QDir>

#include <sndfile.h>

#include <cmath>

namespace {

using namespace std::chrono_literals;

const char* const cue = "sounds\\mullo.wav";

// The cue file's RMS over all its channels in dB of full scale, and its length in seconds.
std::pair<double, double> cueFileLevel()
{
    const std::string path = rinkulo::resolveCuePath(cue, {QStringLiteral("."), QStringLiteral("..")});
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {-200, 0};
    std::vector<double> samples(std::size_t(info.frames * info.channels));
    sf_readf_double(file, samples.data(), info.frames);
    sf_close(file);
    double sum = 0;
    for (const double x : samples)
        sum += x * x;
    return {10 * std::log10(sum / double(samples.size())), double(info.frames) / info.samplerate};
}

class GameOnServer : public OnServer {
protected:
    // Asks for the cue and waits until it is heard; when it was, relative to the request.
    std::optional<double> cueHeardAfter(double seconds)
    {
        const double asked = sound::now();
        rinkulo::PlaySoundFile(cue);
        const auto heard = awaitSound(asked, seconds);
        if (!heard)
            return std::nullopt;
        return *heard - asked;
    }
};

TEST_F(GameOnServer, ACueReachesTheServerAtItsLevel)
{
    const auto [fileDb, seconds] = cueFileLevel();
    ASSERT_GT(seconds, 0.5) << "the cue " << cue << " was not found from " << QDir::currentPath().toStdString();
    const double asked = sound::now();
    rinkulo::PlaySoundFile(cue);
    const auto heard = awaitSound(asked, hangSeconds);
    ASSERT_TRUE(heard) << "the cue was not heard within " << hangSeconds << " s of its request\n"
                       << monitor.recording().describe(asked, sound::now(), asked);
    // Natively: through pipewire-pulse the server would spend a second process on every buffer.
    EXPECT_EQ(audio::AudioDeviceProbe(rinkulo::CueLoaderProbe(rinkulo::cueLoader()).device()).driver(), "pipewire");
    pump(*heard + seconds + 0.2 - sound::now());
    const sound::Recording recording = monitor.recording();
    for (int channel : {0, 1}) {
        const double level = recording.levelDb(channel, *heard, *heard + seconds);
        EXPECT_NEAR(level, fileDb, 1.0) << "channel " << channel << " at " << level << " dB, the file at " << fileDb
                                        << " dB\n"
                                        << recording.describe(*heard - 0.1, *heard + seconds, *heard);
    }
}

TEST_F(GameOnServer, CuesSoundAgainAfterTheServerRestarts)
{
    ASSERT_TRUE(cueHeardAfter(hangSeconds)) << "the first cue was not heard";
    takeServerDown();
    rinkulo::PlaySoundFile(cue);  // while it is gone: nothing to hear, nothing to hang
    pump(1.5);
    ASSERT_NO_FATAL_FAILURE(bringServerUp());
    // Whatever sounds once it is back (the cue asked for while it was gone may) ends first, so that
    // each cue below is heard from its own start.
    pump(0.5);
    ASSERT_TRUE(awaitQuiet(0.3, hangSeconds)) << "sound went on for " << hangSeconds << " s after the server's return";
    for (int i = 0; i < 2; ++i) {
        const double askedAfterReturn = sound::now() - serverUpAt;
        const auto after = cueHeardAfter(hangSeconds);
        EXPECT_TRUE(after) << "cue " << i + 1 << " asked for " << askedAfterReturn
                           << " s after the server's return was not heard within " << hangSeconds << " s";
        if (after)
            RecordProperty("cue_" + std::to_string(i + 1) + "_after_request_ms", int(std::lround(1000 * *after)));
        pump(1.2);
    }
    EXPECT_LT(longestHoldSeconds, blockedSeconds) << "the window thread was held for " << longestHoldSeconds << " s";
}

// Its own process: the game's first cue is asked for before the server is there.
TEST_F(GameOnServer, LateServerCuesSoundOnceItComes)
{
    rinkulo::PlaySoundFile(cue);
    pump(3);
    ASSERT_NO_FATAL_FAILURE(bringServerUp());
    pump(0.5);
    ASSERT_TRUE(awaitQuiet(0.3, hangSeconds)) << "sound went on for " << hangSeconds << " s after the server came";
    const double asked = sound::now();
    rinkulo::PlaySoundFile(cue);
    const auto heard = awaitSound(asked, hangSeconds);
    ASSERT_TRUE(heard) << "a cue asked for " << asked - serverUpAt << " s after the server came was not heard within "
                       << hangSeconds << " s\n"
                       << monitor.recording().describe(serverUpAt, sound::now(), serverUpAt);
    RecordProperty("cue_after_request_ms", int(std::lround(1000 * (*heard - asked))));
    EXPECT_LT(longestHoldSeconds, blockedSeconds) << "the window thread was held for " << longestHoldSeconds << " s";
}

}  // namespace
