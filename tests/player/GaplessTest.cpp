// Queued files played by the engine follow each other on the device with nothing between them: a tone
// cut into two or three files of one kind, or into a cue sheet's tracks of one file, comes out of SDL's
// disk driver as the uncut tone, to the sample where the files are lossless, and within the codec's error for MP3
// (whose encoder delay and padding libmpg123 trims) and across a change of rate and channels.
#include "player/engine/PlaybackEngine.h"
#include "player/engine/RangeDecoder.h"
#include "tests/player/MediaTestFiles.h"

#include <QTemporaryDir>

#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using tunebox::PlaybackEngine;

// The tone, by time, so that a part at another rate holds the same sound: left and right apart, and
// neither zero at its start, so that the first frame played is found in the recording.
double tone(double seconds, int channel)
{
    return channel == 0 ? 8000 * std::sin(2 * pi * 441 * seconds + 0.5) : 6000 * std::sin(2 * pi * 613 * seconds + 1.0);
}

// One part of the cut tone: its kind, rate and channels, and its length in frames at that rate.
struct Part {
    enum Kind { Wav, Flac, Mp3 } kind;
    int rate = deviceRate;
    int channels = 2;
    int frames = 0;
    const char* fixture = nullptr;  // an MP3 made by tools/make_player_fixtures.sh
};

// Writes a part that starts `seconds` into the tone, with the left channel's tone on every channel if
// `leftOnly`; false when it cannot be written.
bool writePart(const Part& part, double seconds, bool leftOnly, const QString& path)
{
    const auto sample = [&](int frame, int channel) {
        return std::int16_t(std::lround(tone(seconds + double(frame) / part.rate, leftOnly ? 0 : channel)));
    };
    if (part.kind == Part::Wav) {
        QFile file(path);
        const QByteArray bytes = wavBytes(part.rate, part.channels, part.frames, sample);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    SF_INFO info{};
    info.samplerate = part.rate;
    info.channels = part.channels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!out)
        return false;
    std::vector<std::int16_t> samples(std::size_t(part.frames) * std::size_t(part.channels));
    for (int frame = 0; frame < part.frames; ++frame) {
        for (int channel = 0; channel < part.channels; ++channel)
            samples[std::size_t(frame * part.channels + channel)] = sample(frame, channel);
    }
    const sf_count_t written = sf_writef_short(out, samples.data(), part.frames);
    sf_close(out);
    return written == part.frames;
}

struct GaplessCase {
    const char* name;
    std::vector<Part> parts;
    // The most a device sample may be off the tone: 0 where every part is lossless at the device's
    // rate; otherwise a bound for the resampler's error or the codec's (which rings a little where a part
    // starts abruptly), well below the tone's level, which a gap or a step at a join exceeds. A frame
    // lost or added anywhere moves the tone's end, which the silence after it shows.
    int tolerance = 0;
    bool mono = false;  // a part is mono: every part and channel carries the left channel's tone
};

// Plays what `openers` open one after another, each handed over as the window does while the one
// before plays, and checks that the device played the first `total` frames of the tone and then silence.
void expectTheTone(const std::vector<tunebox::Track::Opener>& openers, std::int64_t total, int tolerance, bool mono,
                   const QString& recording, const std::vector<std::int64_t>& joins)
{
    int advances = 0;
    const auto samples = recordDevice(recording, 40, [&] {
        PlaybackEngine engine;
        std::string error;
        auto first = openers[0](error);
        ASSERT_TRUE(first) << error;
        engine.load(std::move(first));
        ASSERT_TRUE(engine.play());
        // As the window does: the next file is handed over while one plays, the one after once that one
        // has started.
        for (std::size_t next = 1; next < openers.size(); ++next) {
            engine.preload(openers[next]);
            if (!waitFor([&] { return engine.advance(); }, 10000))
                break;
            ++advances;
            EXPECT_EQ(engine.state(), tunebox::PlayState::Playing);
            EXPECT_LT(engine.positionFrames(), deviceRate);
        }
        EXPECT_TRUE(waitFor([&] { return engine.ended(); }, 10000));
    });
    ASSERT_EQ(advances, int(openers.size()) - 1) << "each next file started";

    const std::size_t frames = samples.size() / 2;
    std::size_t start = 0;
    while (start < frames && samples[2 * start] == 0 && samples[2 * start + 1] == 0)
        ++start;
    ASSERT_GE(frames, start + std::size_t(total)) << "the device played less than the whole tone";
    int worst = 0;
    std::int64_t worstAt = 0;
    for (std::int64_t frame = 0; frame < total; ++frame) {
        for (int channel = 0; channel < 2; ++channel) {
            const double expected = tone(double(frame) / deviceRate, mono ? 0 : channel);
            const int off = std::abs(samples[std::size_t(2 * (std::int64_t(start) + frame) + channel)]
                                     - int(std::lround(expected)));
            if (off > worst) {
                worst = off;
                worstAt = frame;
            }
        }
    }
    std::string joinText;
    for (const std::int64_t join : joins)
        joinText += " " + std::to_string(join);
    EXPECT_LE(worst, tolerance) << "worst at device frame " << worstAt << "; the joins are at" << joinText;
    // Nothing after the tone but silence.
    const std::size_t after = start + std::size_t(total);
    const std::size_t tail = std::min<std::size_t>(frames - after, 4096);
    const auto loud =
        std::count_if(samples.begin() + std::ptrdiff_t(2 * after), samples.begin() + std::ptrdiff_t(2 * (after + tail)),
                      [&](std::int16_t value) { return std::abs(value) > tolerance; });
    EXPECT_EQ(loud, 0) << "sound after the tone's end";
}

tunebox::Track::Opener fileOpener(const std::string& path)
{
    return [path](std::string& error) { return tunebox::openAudioDecoder(path, error); };
}

class GaplessTest : public testing::TestWithParam<GaplessCase> { };

TEST_P(GaplessTest, TheFilesOfACutToneSoundAsTheUncutTone)
{
    const GaplessCase& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<tunebox::Track::Opener> openers;
    std::vector<std::int64_t> joins;  // device frames where each part after the first starts
    double seconds = 0;
    std::int64_t total = 0;
    for (const Part& part : row.parts) {
        if (total > 0)
            joins.push_back(total);
        QString path = dir.filePath(QStringLiteral("part%1").arg(openers.size()));
        if (part.fixture)
            path = fixture(part.fixture);
        else
            ASSERT_TRUE(writePart(part, seconds, row.mono, path));
        openers.push_back(fileOpener(QFile::encodeName(path).toStdString()));
        seconds += double(part.frames) / part.rate;
        total += (std::int64_t(part.frames) * deviceRate + part.rate / 2) / part.rate;
    }
    expectTheTone(openers, total, row.tolerance, row.mono, dir.filePath(QStringLiteral("out.raw")), joins);
}

// A cue sheet's tracks of one file, each handed over as a part of it, sound as the file does.
TEST(GaplessCueTracks, TheTracksOfOneFileSoundAsTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Part whole{Part::Flac, deviceRate, 2, deviceRate * 3 + 1234};
    const QString path = dir.filePath(QStringLiteral("whole.flac"));
    ASSERT_TRUE(writePart(whole, 0, false, path));
    const std::string file = QFile::encodeName(path).toStdString();
    // Tracks starting at 0, 1.2 s and 2 s.
    const std::vector<std::int64_t> cues = {0, 90, 150};
    std::vector<tunebox::Track::Opener> openers;
    std::vector<std::int64_t> joins;
    for (std::size_t i = 0; i < cues.size(); ++i) {
        const tunebox::FileSpan span{cues[i], i + 1 < cues.size() ? cues[i + 1] : -1, {}, {}};
        if (i > 0)
            joins.push_back(cues[i] * deviceRate / tunebox::FileSpan::cueFramesPerSecond);
        openers.push_back([file, span](std::string& error) {
            auto decoder = tunebox::openAudioDecoder(file, error);
            return decoder ? tunebox::openRangeDecoder(std::move(decoder), span, error) : nullptr;
        });
    }
    expectTheTone(openers, whole.frames, 0, false, dir.filePath(QStringLiteral("out.raw")), joins);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, GaplessTest,
    testing::Values(
        // Cut away from any block or buffer boundary of the engine's.
        GaplessCase{"TwoWavs", {{Part::Wav, deviceRate, 2, 20001}, {Part::Wav, deviceRate, 2, 17000}}},
        GaplessCase{
            "ThreeWavs",
            {{Part::Wav, deviceRate, 2, 15013}, {Part::Wav, deviceRate, 2, 3001}, {Part::Wav, deviceRate, 2, 21000}}},
        GaplessCase{"TwoFlacs", {{Part::Flac, deviceRate, 2, 22111}, {Part::Flac, deviceRate, 2, 13000}}},
        GaplessCase{
            "ThreeFlacs",
            {{Part::Flac, deviceRate, 2, 9999}, {Part::Flac, deviceRate, 2, 20480}, {Part::Flac, deviceRate, 2, 7000}}},
        GaplessCase{"AFlacAfterAWav", {{Part::Wav, deviceRate, 2, 18000}, {Part::Flac, deviceRate, 2, 18000}}},
        // 48 kHz mono, then the device's own format: the first part is converted, the second is not.
        GaplessCase{
            "AcrossARateAndChannels", {{Part::Wav, 48000, 1, 24000}, {Part::Flac, deviceRate, 2, 22050}}, 600, true},
        // Two parts at 48 kHz, each converted on its own.
        GaplessCase{"TwoFlacsAtAnotherRate", {{Part::Flac, 48000, 2, 24007}, {Part::Flac, 48000, 2, 20000}}, 600},
        GaplessCase{"ThreeMp3s",
                    {{Part::Mp3, deviceRate, 2, 20000, "cut1.mp3"},
                     {Part::Mp3, deviceRate, 2, 25000, "cut2.mp3"},
                     {Part::Mp3, deviceRate, 2, 21150, "cut3.mp3"}},
                    1500}),
    [](const testing::TestParamInfo<GaplessCase>& info) { return std::string(info.param.name); });

}  // namespace
