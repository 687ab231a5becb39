// FLAC through libsndfile, Ogg Vorbis and Ogg Opus through libvorbisfile and libopusfile: each opens by its
// content with its true length, lands every seek on the frame asked for (near the end too), reads its Vorbis
// comments, and refuses a cut or foreign file with a reason.
#include "player/MediaPlayer.h"
#include "player/engine/AudioDecoder.h"
#include "tests/player/MediaTestFiles.h"
#include "tests/player/SoundFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using tunebox::AudioDecoder;

struct Format {
    const char* name;
    int format;
    int rate;
    int channels;
    int playedRate;  // libopusfile decodes Opus at 48 kHz, whatever rate it was made from
};

const Format formats[] = {
    {"stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100},
    {"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 44100},
    {"mono22k.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 22050},
    {"stereo.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 48000},
    {"mono16k.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 16000, 1, 48000},
};

class SoundFileFormatTest : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        frames = std::int64_t(GetParam().rate) * 3 + 321;
        file = dir.filePath(QString::fromLatin1(GetParam().name));
        ASSERT_TRUE(writeSoundFile(file, GetParam().format, GetParam().rate, GetParam().channels, frames,
                                   {"Tïtle", "Ärtist", "Album", "Genre", "7"}));
    }

    std::unique_ptr<AudioDecoder> open()
    {
        std::string error;
        std::unique_ptr<AudioDecoder> decoder = tunebox::openAudioDecoder(QFile::encodeName(file).toStdString(), error);
        EXPECT_TRUE(decoder) << error;
        return decoder;
    }

    static std::vector<std::int16_t> readAll(AudioDecoder& decoder)
    {
        std::vector<std::int16_t> samples;
        std::vector<std::int16_t> block(std::size_t(AudioDecoder::maxReadFrames) * tunebox::maxFileChannels);
        const int channels = decoder.format().channels;
        for (int got; (got = decoder.read(block.data(), AudioDecoder::maxReadFrames)) > 0;)
            samples.insert(samples.end(), block.begin(), block.begin() + got * channels);
        return samples;
    }

    QTemporaryDir dir;
    QString file;
    std::int64_t frames = 0;
};

TEST_P(SoundFileFormatTest, OpensWithItsTrueLengthFormatAndTags)
{
    const std::unique_ptr<AudioDecoder> decoder = open();
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->format(), (tunebox::AudioFormat{GetParam().playedRate, GetParam().channels}));
    const std::int64_t played = frames * GetParam().playedRate / GetParam().rate;
    EXPECT_EQ(decoder->lengthFrames(), played);
    EXPECT_TRUE(decoder->lengthIsExact());
    EXPECT_EQ(std::int64_t(readAll(*decoder).size()), played * GetParam().channels);
    EXPECT_EQ(decoder->tags().title, "Tïtle");
    EXPECT_EQ(decoder->tags().artist, "Ärtist");
    EXPECT_EQ(decoder->tags().album, "Album");
    EXPECT_EQ(decoder->tags().genre, "Genre");
    EXPECT_EQ(decoder->tags().trackNumber, 7);

    // The component's duration is that length, at the device's rate.
    tunebox::MediaPlayer player;
    ASSERT_TRUE(player.setFileName(file)) << player.lastError().toStdString();
    EXPECT_NEAR(player.duration().value(), double(frames) / GetParam().rate, 1.0 / GetParam().rate);
    EXPECT_EQ(player.tags().title, QStringLiteral("Tïtle"));
}

// Seeks back, far ahead, a little ahead and into the last pages, each from wherever the last one left
// the decoder, against the samples of one read from the start.
TEST_P(SoundFileFormatTest, EverySeekLandsOnTheFrameAskedFor)
{
    const std::unique_ptr<AudioDecoder> decoder = open();
    ASSERT_TRUE(decoder);
    const std::vector<std::int16_t> whole = readAll(*decoder);
    const int channels = GetParam().channels;
    const std::int64_t rate = GetParam().rate;
    const std::int64_t targets[] = {
        frames / 2,        1000, rate / 2 + 17, frames - 300,  frames / 3,           frames / 3 + 5000,
        frames - rate / 2, 0,    frames - 40,   frames - rate, frames - 2 * rate + 1};
    std::vector<std::int16_t> block(std::size_t(AudioDecoder::maxReadFrames) * tunebox::maxFileChannels);
    for (const std::int64_t target : targets) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(decoder->seek(target));
        const int wanted = int(std::min<std::int64_t>(256, frames - target));
        int got = 0;
        while (got < wanted) {
            const int read = decoder->read(block.data() + got * channels, wanted - got);
            ASSERT_GT(read, 0);
            got += read;
        }
        int worst = 0;
        for (int i = 0; i < wanted * channels; ++i)
            worst = std::max(worst, std::abs(block[std::size_t(i)] - whole[std::size_t(target * channels + i)]));
        EXPECT_LE(worst, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(FlacVorbisOpus, SoundFileFormatTest, ::testing::ValuesIn(formats), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

TEST(SoundFileRefusalTest, ACutOrForeignFileIsRefusedWithItsReasonAndTheLoadedFileStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good.flac"));
    ASSERT_TRUE(writeSoundFile(good, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100));
    const QString vorbis = dir.filePath(QStringLiteral("good.ogg"));
    ASSERT_TRUE(writeSoundFile(vorbis, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 44100));
    QFile flacFile(good), oggFile(vorbis);
    ASSERT_TRUE(flacFile.open(QIODevice::ReadOnly) && oggFile.open(QIODevice::ReadOnly));
    const QByteArray flac = flacFile.readAll(), ogg = oggFile.readAll();
    // A Vorbis setup whose first codebook has lost its sync pattern: the decoder cannot be set up, and
    // what was made of it before must all be freed (the sanitizers' build checks for leaks).
    QByteArray badSetup = ogg;
    const qsizetype codebook = badSetup.indexOf("BCV", badSetup.indexOf("\x05vorbis"));
    ASSERT_GT(codebook, 0);
    badSetup.replace(codebook, 3, "XYZ");
    resealPage(badSetup, badSetup.lastIndexOf("OggS", codebook));

    const struct {
        const char* name;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"header.flac", flac.left(4), "not a playable FLAC file"},
        {"noise.flac", QByteArray("fLaC") + QByteArray(4000, '\x5A'), "not a playable FLAC file"},
        {"header.ogg", ogg.left(60), "not a playable Ogg file"},
        {"noise.ogg", QByteArray("OggS") + QByteArray(4000, '\x5A'), "not a playable Ogg file"},
        {"bad-setup.ogg", badSetup, "not a playable Ogg file: its Vorbis headers do not decode"},
    };
    tunebox::MediaPlayer player;
    ASSERT_TRUE(player.setFileName(good));
    for (const auto& [name, bytes, why] : cases) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        writeFile(path, bytes);
        EXPECT_FALSE(player.setFileName(path));
        EXPECT_TRUE(player.lastError().startsWith(QLatin1String(why))) << player.lastError().toStdString();
        EXPECT_FALSE(player.lastError().contains(QLatin1Char('\n')));
        EXPECT_EQ(player.fileName(), good);
    }
}

}  // namespace
