// The one reader of sound files, as the game's cue loader and the player's decoder use it: every file
// that cannot be a cue refused with its reason before it is read, a cue costing the memory of the sound
// it holds, and floating-point samples that are not numbers read as silence by both.
#include "audio/SoundLimits.h"
#include "audio/WavFile.h"
#include "player/engine/AudioDecoder.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/WavHeader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr audio::DeviceFormat deviceFormat{22050, 1, 256};

// A WAV file's header and data: `rate`, `channels`, and how many data bytes the header claims beside
// how many follow it.
QByteArray wave(quint32 rate, quint16 channels, quint32 claimed, quint32 present)
{
    return wavHeader(rate, channels, claimed) + QByteArray(int(present), '\x10');
}

// Half a second of floating-point samples that are not numbers (NaN, infinities).
QByteArray notNumbers()
{
    const float values[] = {std::nanf(""), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    QByteArray data;
    for (int i = 0; i < 11025; ++i)
        data.append(reinterpret_cast<const char*>(&values[i % 3]), sizeof(float));
    return wavHeader(22050, 1, quint32(data.size()), 32, WavSamples::Float) + data;
}

TEST(SoundFiles, EveryFileThatCannotBeACueIsRefusedWithItsReasonBeforeItIsRead)
{
    QTemporaryDir folder;
    const auto path = [&](const char* name) {
        return QFile::encodeName(folder.filePath(QLatin1String(name))).toStdString();
    };
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("good.wav", wave(11025, 2, 4000, 4000));
    write("long.wav", wave(1000, 1, 200'000, 200'000));
    write("1hz.wav", wave(1, 1, 500'000, 500'000));
    write("6mhz.wav", wave(6'000'000, 1, 4000, 4000));
    write("nine.wav", wave(22050, 9, 4000, 4000));
    write("truncated.wav", wave(22050, 1, 40000, 4000));
    write("empty.wav", {});
    write("text.wav", "not a sound at all");
    write("sparse.wav", wave(22050, 1, 4000, 4000));
    ASSERT_EQ(truncate(path("sparse.wav").c_str(), off_t(2) << 30), 0);
    ASSERT_EQ(mkfifo(path("fifo.wav").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", path("zero.wav").c_str()), 0);
    QDir(folder.path()).mkdir(QStringLiteral("folder.wav"));
    write("twofmt.wav", wavWithTwoFormats());
    write("emptydata.wav", wave(22050, 1, 0, 0));

    const struct {
        const char* name;
        const char* why;
    } refused[] = {
        {"1hz.wav", "a rate of 1 Hz"},        {"6mhz.wav", "a rate of 6000000 Hz"},
        {"nine.wav", "9 channels"},           {"long.wav", "longer than 60 seconds"},
        {"truncated.wav", "cut short"},       {"empty.wav", "empty"},
        {"text.wav", "not a WAV file"},       {"sparse.wav", "larger than"},
        {"fifo.wav", "not a regular file"},   {"zero.wav", "not a regular file"},
        {"folder.wav", "not a regular file"}, {"missing.wav", "No such file"},
        {"twofmt.wav", "not a WAV file"},     {"emptydata.wav", "no sound"},
    };
    for (const auto& file : refused) {
        std::string why;
        EXPECT_TRUE(
            audio::loadWav(path(file.name), deviceFormat, audio::maxCueBytes, audio::maxCueSeconds, why).empty())
            << file.name;
        EXPECT_NE(why.find(file.why), std::string::npos) << file.name << ": " << why;
    }
    std::string why;
    const audio::Samples good =
        audio::loadWav(path("good.wav"), deviceFormat, audio::maxCueBytes, audio::maxCueSeconds, why);
    EXPECT_EQ(why, "");
    // 1000 stereo frames at 11.025 kHz are about 2000 mono frames at 22.05 kHz.
    EXPECT_EQ(good.size(), 2000u);
}

TEST(SoundFiles, SamplesThatAreNotNumbersPlayAsSilence)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("nan.wav"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(notNumbers());
    out.close();
    std::string why;
    const audio::Samples sound = audio::loadWav(QFile::encodeName(file).toStdString(), deviceFormat, audio::maxCueBytes,
                                                audio::maxCueSeconds, why);
    EXPECT_EQ(why, "");
    EXPECT_EQ(sound.size(), 11025u);
    EXPECT_EQ(std::count(sound.begin(), sound.end(), 0), std::ptrdiff_t(sound.size())) << "no click";
}

// A minute of 8-bit sound in 8 channels at 1 kHz is 480 KB on disk, and a minute at the device's rate in
// memory: what converting it takes beside that is a block's worth, whatever the ratio of the rates.
TEST(SoundFiles, ACueCostsTheMemoryOfTheSoundItHolds)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("low.wav"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(wavHeader(1000, 8, 480'000, 8) + QByteArray(480'000, '\x90'));
    out.close();
    if (!resetPeak())
        GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    const std::int64_t before = peakBytes();
    std::string why;
    const audio::Samples sound = audio::loadWav(QFile::encodeName(file).toStdString(), deviceFormat, audio::maxCueBytes,
                                                audio::maxCueSeconds, why);
    const std::int64_t raised = peakBytes() - before;
    EXPECT_EQ(why, "");
    EXPECT_EQ(sound.size(), 60u * 22050u);
    const std::int64_t soundBytes = std::int64_t(sound.size() * sizeof(std::int16_t));
    EXPECT_LT(raised, soundBytes + (2 << 20)) << "raised by " << raised << " bytes for " << soundBytes;
}

// The two readers of sound files from outside that share the one check and conversion: the game's cue
// loader and the player's decoder, each giving the file's samples or, with its reason, nothing.
struct Reader {
    const char* name;
    std::function<std::vector<std::int16_t>(const std::string& path, std::string& why)> read;
    const char* cutShort;  // what its reason says of sound data cut short
};

const Reader readers[] = {
    {"the cue loader",
     [](const std::string& path, std::string& why) {
         // At the file's own rate and channels, so that no resampling stands between file and sound.
         return audio::loadWav(path, deviceFormat, audio::maxCueBytes, audio::maxCueSeconds, why);
     },
     "cut short"},
    {"the player's decoder",
     [](const std::string& path, std::string& why) {
         const std::unique_ptr<tunebox::AudioDecoder> decoder = tunebox::openAudioDecoder(path, why);
         std::vector<std::int16_t> sound;
         if (!decoder)
             return sound;
         EXPECT_EQ(decoder->format(), (tunebox::AudioFormat{deviceFormat.rateHz, 1}));
         std::vector<std::int16_t> block(tunebox::AudioDecoder::maxReadFrames);
         for (int got; (got = decoder->read(block.data(), tunebox::AudioDecoder::maxReadFrames)) > 0;)
             sound.insert(sound.end(), block.begin(), block.begin() + got);
         return sound;
     },
     "truncated"},
};

// Floating-point sound with infinities and NaN among ordinary samples, in both widths, read by both
// readers from the same file: where a sample is not a number both hear silence (the player played an
// infinity at full scale), and every other sample comes through as the one conversion makes it,
// clipped beyond full scale.
TEST(SoundFiles, BothReadersPlaySamplesThatAreNotNumbersAsSilenceAndKeepTheRest)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float in;
        std::int16_t out;
    } pattern[] = {
        {0.5f, 16384},   {inf, 0},  {-0.25f, -8192}, {nan, 0},       {1.5f, 32767},   {-inf, 0},
        {-1.0f, -32768}, {-nan, 0}, {0.0001f, 3},    {1e30f, 32767}, {-2.0f, -32768}, {0.0f, 0},
    };
    // Three blocks of the cue loader's and more than one read of the player's.
    constexpr int frames = 5000;
    std::vector<std::int16_t> expected;
    for (int i = 0; i < frames; ++i)
        expected.push_back(pattern[std::size_t(i) % std::size(pattern)].out);

    QTemporaryDir folder;
    for (const int bits : {32, 64}) {
        QByteArray data;
        for (int i = 0; i < frames; ++i) {
            const float value = pattern[std::size_t(i) % std::size(pattern)].in;
            const double wide = value;
            data.append(bits == 32 ? reinterpret_cast<const char*>(&value) : reinterpret_cast<const char*>(&wide),
                        bits / 8);
        }
        const QString file = folder.filePath(QStringLiteral("hostile%1.wav").arg(bits));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(wavHeader(quint32(deviceFormat.rateHz), 1, quint32(data.size()), quint16(bits), WavSamples::Float)
                  + data);
        out.close();
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(reader.name) + ", " + std::to_string(bits) + "-bit");
            std::string why;
            const std::vector<std::int16_t> sound = reader.read(QFile::encodeName(file).toStdString(), why);
            EXPECT_EQ(why, "");
            ASSERT_EQ(sound.size(), expected.size());
            const auto differs = std::mismatch(sound.begin(), sound.end(), expected.begin());
            EXPECT_EQ(differs.first, sound.end()) << "sample " << (differs.first - sound.begin()) << " is "
                                                  << *differs.first << ", not " << *differs.second;
        }
    }
}

// Every container a WAV comes in, as libsndfile writes it: whole, each reader plays all of it; cut in
// half, each refuses it as cut short. (RF64 keeps its sizes in a chunk of their own and RIFX writes
// them big-endian: a cue of either was refused whole or played cut.)
TEST(SoundFiles, BothReadersPlayEveryWholeWavAndRefuseOneCutShort)
{
    const struct {
        const char* name;
        int format;
    } containers[] = {
        {"riff.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"rifx.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG},
        {"wavex.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16},
        {"rf64.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
    };
    constexpr int frames = 4000;
    std::vector<std::int16_t> tone(frames);
    for (int i = 0; i < frames; ++i)
        tone[std::size_t(i)] = std::int16_t(std::lround(8000 * std::sin(0.1 * i)));
    QTemporaryDir folder;
    for (const auto& container : containers) {
        const QString whole = folder.filePath(QLatin1String(container.name));
        SF_INFO info{};
        info.samplerate = deviceFormat.rateHz;
        info.channels = 1;
        info.format = container.format;
        SNDFILE* written = sf_open(QFile::encodeName(whole).constData(), SFM_WRITE, &info);
        ASSERT_TRUE(written) << container.name << ": " << sf_strerror(nullptr);
        EXPECT_EQ(sf_write_short(written, tone.data(), frames), frames);
        sf_close(written);
        QFile in(whole);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const QString cut = folder.filePath(QStringLiteral("cut-") + QLatin1String(container.name));
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() / 2));
        out.close();
        for (const Reader& reader : readers) {
            SCOPED_TRACE(std::string(reader.name) + ", " + container.name);
            std::string why;
            EXPECT_EQ(reader.read(QFile::encodeName(whole).toStdString(), why), tone) << why;
            why.clear();
            EXPECT_TRUE(reader.read(QFile::encodeName(cut).toStdString(), why).empty());
            EXPECT_NE(why.find(reader.cutShort), std::string::npos) << why;
        }
    }
}

}  // namespace
