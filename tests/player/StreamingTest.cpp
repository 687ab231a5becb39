// The media component on real-world streams: MP3s whose headers are missing or lie, odd rates, free
// format and concatenations, each checked to the frame against libmpg123's own count and against what
// reached the device; and WAVs that must be refused at once, leaving the loaded file as it was.
#include "player/MediaPlayer.h"
#include "tests/player/MediaTestFiles.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <mpg123.h>

namespace {

using tunebox::MediaPlayer;

struct Decoded {
    std::int64_t frames = 0;       // device frames, each stream converted from its own rate
    std::int64_t firstSound = -1;  // device frames from the first to the last one that is not silent
    std::int64_t lastSound = -1;
};

// What libmpg123 decodes from a file once it has read every frame header. (A scan that proves an Info
// header wrong turns gapless trimming off, so the lying header's file keeps its encoder delay, as the
// player plays it.)
Decoded decodeWithMpg123(const QString& file)
{
    mpg123_init();
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    Decoded result;
    if (mpg123_open(handle, QFile::encodeName(file).constData()) == MPG123_OK && mpg123_scan(handle) == MPG123_OK
        && mpg123_seek(handle, 0, SEEK_SET) == 0) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        std::int64_t frames = 0;  // at `rate`, since the last change of format
        auto toDevice = [&](std::int64_t native) { return result.frames + (native * deviceRate + rate / 2) / rate; };
        std::vector<std::int16_t> buffer(32768);
        for (;;) {
            std::size_t done = 0;
            const int status = mpg123_read(handle, buffer.data(), buffer.size() * 2, &done);
            for (std::size_t i = 0; i < done / 4; ++i) {
                if (buffer[2 * i] != 0 || buffer[2 * i + 1] != 0) {
                    result.lastSound = toDevice(frames + std::int64_t(i));
                    if (result.firstSound < 0)
                        result.firstSound = result.lastSound;
                }
            }
            frames += std::int64_t(done / 4);
            if (status == MPG123_NEW_FORMAT) {
                if (rate)
                    result.frames = toDevice(frames);
                frames = 0;
                mpg123_getformat(handle, &rate, &channels, &encoding);
            } else if (status != MPG123_OK) {
                break;
            }
        }
        result.frames = toDevice(frames);
    }
    mpg123_delete(handle);
    return result;
}

struct StreamCase {
    const char* file;
    bool exactAtOnce;  // a concatenation of two rates is only known exactly once it has played through
};

class MpegStreamTest : public ::testing::TestWithParam<StreamCase> { };

TEST_P(MpegStreamTest, PlaysEveryFrameAndKnowsItsLengthToTheFrame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(toolkit::openAudio());
    const QString file = fixture(GetParam().file);
    const Decoded decoded = decodeWithMpg123(file);
    const std::int64_t expected = decoded.frames;
    ASSERT_GT(expected, deviceRate / 2);
    auto frames = [](std::optional<double> seconds) { return std::llround(seconds.value_or(-1.0) * deviceRate); };

    std::optional<double> duration;
    std::optional<double> endPosition;
    // About real time, so that even a busy machine or a sanitizer build never leaves the callback without
    // decoded frames: a gap of silence in the middle would count as frames played.
    const auto samples = recordDevice(dir.filePath("out.raw"), 20, [&] {
        MediaPlayer player;
        ASSERT_TRUE(player.setFileName(file)) << player.lastError().toStdString();
        if (GetParam().exactAtOnce) {
            ASSERT_TRUE(waitFor([&] { return player.durationIsExact(); }));
            EXPECT_EQ(frames(player.duration()), expected);
        }
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(waitFor([&] { return player.playState() == 0; }, 20000));
        duration = player.duration();
        endPosition = player.currentPosition();
    });
    EXPECT_EQ(frames(duration), expected);
    EXPECT_EQ(endPosition, duration);

    // Everything from the first to the last frame with sound is there: none lost, none added.
    auto silent = [&](std::size_t frame) { return samples[2 * frame] == 0 && samples[2 * frame + 1] == 0; };
    std::size_t first = 0;
    std::size_t last = samples.size() / 2;
    while (first < last && silent(first))
        ++first;
    while (last > first && silent(last - 1))
        --last;
    // (Converted to another rate, a sound's edges spread by the resampling filter's few frames.)
    EXPECT_NEAR(double(last - first), double(decoded.lastSound + 1 - decoded.firstSound), 16.0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MpegStreamTest,
                         ::testing::Values(StreamCase{"sweep.mp3", true}, StreamCase{"mono22k.mp3", true},
                                           StreamCase{"tone8k.mp3", true}, StreamCase{"tone48k.mp3", true},
                                           StreamCase{"vbr-noxing.mp3", true}, StreamCase{"cbr-noinfo.mp3", true},
                                           StreamCase{"vbr-lying.mp3", true}, StreamCase{"free48k.mp3", true},
                                           StreamCase{"concat.mp3", true}, StreamCase{"mixed-rate.mp3", false}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A WAV with a chunk of `listBytes` between the format and the sound, as tagging programs write.
QByteArray wavWithList(int rate, int channels, int frames, int listBytes)
{
    QByteArray wav = wavBytes(rate, channels, frames, [](int f, int c) { return std::int16_t(1000 + f % 100 + c); });
    QByteArray list = "LIST" + QByteArray(4, '\0') + "INFO" + QByteArray(listBytes - 4, 'x');
    const auto size = quint32(listBytes);
    for (int i = 0; i < 4; ++i)
        list[4 + i] = char((size >> (8 * i)) & 0xFF);
    wav.insert(36, list);
    const auto riff = quint32(wav.size() - 8);
    for (int i = 0; i < 4; ++i)
        wav[4 + i] = char((riff >> (8 * i)) & 0xFF);
    return wav;
}

TEST(WavRefusalTest, ImpossibleOrCutWavsAreRefusedAtOnceAndTheLoadedFileStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(toolkit::openAudio());
    auto tone = [](int f, int) { return sine(440, 8000, f, deviceRate); };
    const QString loaded = dir.filePath("loaded.wav");
    writeFile(loaded, wavBytes(deviceRate, 2, 2 * deviceRate, tone));
    const QByteArray listed = wavWithList(deviceRate, 2, 4 * deviceRate, 70000);
    QByteArray hundredChannels = wavBytes(deviceRate, 1, 100, tone);
    hundredChannels[22] = char(100);
    const std::pair<const char*, QByteArray> refused[] = {
        {"1hz.wav", wavBytes(1, 2, 1, tone)},
        {"6mhz.wav", wavBytes(6000000, 2, 3, tone)},
        {"999hz.wav", wavBytes(999, 1, 2000, tone)},
        {"769khz.wav", wavBytes(768001, 1, 2000, tone)},
        {"100ch.wav", hundredChannels},
        {"cut-after-list.wav", listed.left(listed.size() / 4)},
    };

    MediaPlayer player;
    ASSERT_TRUE(player.setFileName(loaded));
    ASSERT_TRUE(player.setCurrentPosition(0.75));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(player.pause());
    const auto pausedAt = player.currentPosition();
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QString::fromLatin1(name));
        writeFile(file, bytes);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(player.setFileName(file));
        // Bounded work: a refusal never waits on the file's length or rate (was seconds, or a crash).
        EXPECT_LT(timer.elapsed(), 500);
        EXPECT_FALSE(player.lastError().isEmpty());
        EXPECT_EQ(player.fileName(), loaded);
        EXPECT_EQ(player.duration(), 2.0);
        EXPECT_EQ(player.currentPosition(), pausedAt);
        EXPECT_EQ(player.playState(), 1);
    }

    // The same large chunk before a whole data chunk is fine.
    const QString whole = dir.filePath("whole-after-list.wav");
    writeFile(whole, listed);
    ASSERT_TRUE(player.setFileName(whole)) << player.lastError().toStdString();
    EXPECT_EQ(player.duration(), 4.0);
}

TEST(SilentDeviceTest, WithADriverThatCannotOpenFilesStillLoadPositionAndPlay)
{
    toolkit::closeAudio();
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    {
        ASSERT_TRUE(toolkit::openAudio());
        MediaPlayer player;
        ASSERT_TRUE(player.setFileName(fixture("sweep.mp3"))) << player.lastError().toStdString();
        ASSERT_TRUE(player.setCurrentPosition(1.5));
        EXPECT_EQ(player.currentPosition(), 1.5);
        ASSERT_TRUE(player.play());
        EXPECT_TRUE(waitFor([&] { return player.currentPosition() > 1.55; }));
    }
    toolkit::closeAudio();
    qputenv("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(toolkit::openAudio());
}

}  // namespace
