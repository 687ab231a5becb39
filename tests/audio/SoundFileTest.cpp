// Short sounds read from WAV files only after the file has been checked, every file that cannot be a
// cue refused with its reason, at a cost in memory of the sound they hold.
#include "audio/SoundLimits.h"
#include "audio/WavFile.h"
#include "tests/common/PeakMemory.h"
#include "tests/common/WavHeader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
