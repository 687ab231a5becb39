// Lengths that a file's header or granules give, believed only as far as the file bears them out: a
// chained Ogg plays every link and says their whole length, a cut one plays what it holds, and one
// whose last granule lies, or a FLAC that does not say its length, plays with the length counted.
#include "player/MediaPlayer.h"
#include "player/engine/AudioDecoder.h"
#include "tests/player/Id3Tag.h"
#include "tests/player/MediaTestFiles.h"
#include "tests/player/SoundFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>

namespace {

using tunebox::AudioDecoder;

QByteArray soundBytes(const QString& path, int format, int rate, int channels, std::int64_t frames)
{
    if (!writeSoundFile(path, format, rate, channels, frames))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file with its last page's granule position set to `granule`.
QByteArray withLastGranule(QByteArray bytes, std::uint64_t granule)
{
    const qsizetype last = bytes.lastIndexOf("OggS");
    for (int i = 0; i < 8; ++i)
        bytes[last + 6 + i] = char(granule >> (8 * i));
    resealPage(bytes, last);
    return bytes;
}

struct Decoded {
    std::map<int, std::int64_t> framesByRate;
    std::map<int, std::int64_t> framesByChannels;
    std::int64_t total = 0;
};

Decoded readAll(AudioDecoder& decoder)
{
    Decoded decoded;
    std::vector<std::int16_t> block(std::size_t(AudioDecoder::maxReadFrames) * tunebox::maxFileChannels);
    for (int got; (got = decoder.read(block.data(), AudioDecoder::maxReadFrames)) > 0;) {
        decoded.framesByRate[decoder.format().rate] += got;
        decoded.framesByChannels[decoder.format().channels] += got;
        decoded.total += got;
    }
    return decoded;
}

// What the count off the window thread finds, converted to `rate` as the track converts each run.
std::int64_t countedAt(const AudioDecoder& decoder, int rate)
{
    const tunebox::LengthCount count = decoder.countLength();
    if (!count)
        return -1;
    const std::atomic<bool> abort{false};
    std::int64_t frames = 0;
    for (const tunebox::StreamSegment& segment : count(abort))
        frames += std::int64_t(std::llround(double(segment.frames) * rate / segment.rate));
    return frames;
}

constexpr int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
constexpr int opus = SF_FORMAT_OGG | SF_FORMAT_OPUS;
constexpr int flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

TEST(StreamLengthsTest, EachFilePlaysWhatItHoldsAndSaysThatLength)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto make = [&](const char* name, int format, int rate, int channels, std::int64_t frames) {
        return soundBytes(dir.filePath(QString::fromLatin1(name)), format, rate, channels, frames);
    };
    const QByteArray vorbisA = make("a.ogg", vorbis, 44100, 2, 44100);
    const QByteArray vorbisB = make("b.ogg", vorbis, 22050, 1, 11025);
    const QByteArray vorbisC = make("c.ogg", vorbis, 32000, 2, 22400);
    const QByteArray opusA = make("a.opus", opus, 48000, 2, 48000);
    const QByteArray opusB = make("b.opus", opus, 48000, 1, 24000);
    const QByteArray flacWhole = make("whole.flac", flac, 44100, 2, 88200);
    ASSERT_FALSE(vorbisA.isEmpty() || vorbisB.isEmpty() || vorbisC.isEmpty() || opusA.isEmpty() || opusB.isEmpty()
                 || flacWhole.isEmpty());
    // A FLAC written to a pipe leaves its total of samples 0 (bytes 18 to 21 of the stream info hold
    // its low 36 bits, with the sample size's last bit before them).
    QByteArray flacNoTotal = flacWhole;
    flacNoTotal[21] = char(flacNoTotal[21] & 0xF0);
    for (int i = 22; i < 26; ++i)
        flacNoTotal[i] = 0;

    // A download that was given its whole size before it came: zeros after the last frame.
    QFile cbrFile(fixture("cbr-noinfo.mp3"));
    ASSERT_TRUE(cbrFile.open(QIODevice::ReadOnly));
    const QByteArray cbr = cbrFile.readAll();
    std::int64_t cbrFrames = 0;
    {
        std::string error;
        const std::unique_ptr<AudioDecoder> decoder =
            tunebox::openAudioDecoder(QFile::encodeName(fixture("cbr-noinfo.mp3")).toStdString(), error);
        ASSERT_TRUE(decoder) << error;
        cbrFrames = readAll(*decoder).total;
    }

    const struct {
        const char* name;
        QByteArray bytes;
        std::map<int, std::int64_t> framesByRate;  // what plays, exactly; empty: some, fewer than `most`
        std::int64_t most;                         // frames at the first rate
        bool exactAtOnce;                          // the length is known as it opens
        std::map<int, std::int64_t> framesByChannels;
    } cases[] = {
        {"chained.ogg",
         vorbisA + vorbisB + vorbisC,
         {{44100, 44100}, {22050, 11025}, {32000, 22400}},
         0,
         false,
         {{2, 44100 + 22400}, {1, 11025}}},
        {"chained.opus", opusA + opusB, {{48000, 72000}}, 0, true, {{2, 48000}, {1, 24000}}},
        {"cut.ogg", vorbisA.left(vorbisA.size() / 2), {}, 44100, true, {}},
        {"cut.opus", opusA.left(opusA.size() / 2), {}, 48000, true, {}},
        // The padding the last granule would cut plays: the length counted is what plays.
        {"lying-granule.ogg", withLastGranule(vorbisA, std::uint64_t(1) << 62), {}, 44100 + 4096, false, {}},
        {"lying-granule.opus", withLastGranule(opusA, std::uint64_t(1) << 62), {}, 48000 + 5760, false, {}},
        {"no-total.flac", flacNoTotal, {{44100, 88200}}, 0, false, {}},
        {"cut.flac", flacWhole.left(flacWhole.size() / 2), {}, 88200, false, {}},
        {"zero-padded.mp3", cbr + QByteArray(100'000, '\0'), {{44100, cbrFrames}}, 0, false, {}},
        {"much-zero-padded.mp3", cbr + QByteArray(10'000'000, '\0'), {{44100, cbrFrames}}, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.bytes);
        std::string error;
        const std::unique_ptr<AudioDecoder> decoder =
            tunebox::openAudioDecoder(QFile::encodeName(path).toStdString(), error);
        ASSERT_TRUE(decoder) << error;
        const int rate = decoder->format().rate;
        EXPECT_EQ(decoder->lengthIsExact(), c.exactAtOnce);
        const std::int64_t counted = countedAt(*decoder, rate);
        const std::int64_t length = c.exactAtOnce ? decoder->lengthFrames() : counted;
        // What the window shows before the count ends is no more than twice what plays.
        const std::int64_t estimate = decoder->lengthFrames();
        const Decoded decoded = readAll(*decoder);
        if (c.framesByRate.empty()) {
            EXPECT_GT(decoded.total, 0);
            EXPECT_LT(decoded.total, c.most);
            EXPECT_EQ(length, decoded.total);
        } else {
            EXPECT_EQ(decoded.framesByRate, c.framesByRate);
            std::int64_t whole = 0;
            for (const auto& [runRate, frames] : c.framesByRate)
                whole += std::int64_t(std::llround(double(frames) * rate / runRate));
            EXPECT_EQ(length, whole);
        }
        EXPECT_LE(estimate, 2 * std::max(decoded.total, c.most)) << "estimate";
        if (!c.framesByChannels.empty()) {
            EXPECT_EQ(decoded.framesByChannels, c.framesByChannels);
        }

        // The component plays it, and its duration is never more than a file this size can hold.
        tunebox::MediaPlayer player;
        ASSERT_TRUE(player.setFileName(path)) << player.lastError().toStdString();
        ASSERT_TRUE(player.duration());
        EXPECT_GT(*player.duration(), 0.0);
        EXPECT_LT(*player.duration(), 60.0);
    }
}

// Tags beyond what the player keeps of them (4 MB in all) are left unread: the file plays, and says what
// the tags within that say.
TEST(StreamLengthsTest, TagsBeyondWhatIsKeptAreSkippedAndTheFilePlays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string huge(std::size_t(5) << 20, 'x');
    SoundFileTags hugeTitle;
    hugeTitle.title = huge.c_str();
    hugeTitle.artist = "Ärtist";
    const QString vorbisPath = dir.filePath(QStringLiteral("huge-title.ogg"));
    ASSERT_TRUE(writeSoundFile(vorbisPath, vorbis, 44100, 2, 44100, hugeTitle));
    // libsndfile cannot write Opus comments this large: they are put in after.
    const QString opusPath = dir.filePath(QStringLiteral("huge-title.opus"));
    const QByteArray opusBytes = withTitleOf(soundBytes(opusPath, opus, 48000, 2, 48000), qsizetype(huge.size()));
    ASSERT_FALSE(opusBytes.isEmpty());
    writeFile(opusPath, opusBytes);
    // A small tag, then one past the cap: the first one's title stays.
    const QByteArray firstFrames = id3::textFrame("TIT2", QStringLiteral("Fïrst"));
    const QByteArray first = id3::retagged(fixture("cbr-noinfo.mp3"), firstFrames);
    const QByteArray second = QByteArray("ID3\4\0\0", 6) + id3::syncsafe(quint32(huge.size() + 10))
        + id3::textFrame("TIT2", QString::fromStdString(huge.substr(0, huge.size() - 1)));
    const qsizetype firstTag = 10 + firstFrames.size();
    const QByteArray twoTags = first.left(firstTag) + second + first.mid(firstTag);
    const QString mp3Path = dir.filePath(QStringLiteral("second-tag.mp3"));
    writeFile(mp3Path, twoTags);
    // Blocks of 3 MB between the stream info and the comments: the first fits, the rest do not, and
    // the comments after them still do.
    SoundFileTags smallTitle;
    smallTitle.title = "Small";
    const QString flacPath = dir.filePath(QStringLiteral("big-blocks.flac"));
    ASSERT_TRUE(writeSoundFile(flacPath, flac, 44100, 2, 44100, smallTitle));
    QFile flacFile(flacPath);
    ASSERT_TRUE(flacFile.open(QIODevice::ReadOnly));
    QByteArray flacBytes = flacFile.readAll();
    flacFile.close();
    ASSERT_FALSE(flacBytes[4] & 0x80);  // the stream info is not the last block
    const int blockBytes = 3 << 20;
    const QByteArray padding = QByteArray(1, '\1') + char(blockBytes >> 16) + char(blockBytes >> 8 & 0xFF)
        + char(blockBytes & 0xFF) + QByteArray(blockBytes, '\0');
    flacBytes.insert(4 + 4 + 34, padding + padding + padding);
    writeFile(flacPath, flacBytes);

    // A WAV whose LIST/INFO title is huge: libsndfile skips it unread.
    QByteArray wav = wavBytes(44100, 2, 44100, [](int frame, int) { return std::int16_t(frame % 2000); });
    const QByteArray name = "INAM" + QByteArray(1, char(huge.size() & 0xFF)) + char(huge.size() >> 8 & 0xFF)
        + char(huge.size() >> 16 & 0xFF) + char(huge.size() >> 24) + QByteArray::fromStdString(huge);
    const auto listBytes = quint32(4 + name.size());
    const QByteArray list = "LIST" + QByteArray(1, char(listBytes & 0xFF)) + char(listBytes >> 8 & 0xFF)
        + char(listBytes >> 16 & 0xFF) + char(listBytes >> 24) + "INFO" + name;
    wav.insert(36, list);
    const auto riffBytes = quint32(wav.size() - 8);
    for (int i = 0; i < 4; ++i)
        wav[4 + i] = char(riffBytes >> (8 * i) & 0xFF);
    const QString wavPath = dir.filePath(QStringLiteral("huge-info.wav"));
    writeFile(wavPath, wav);

    const struct {
        QString path;
        std::string title;
        std::int64_t frames;
    } cases[] = {
        {wavPath, "", 44100},   {vorbisPath, "", 44100},    {opusPath, "", 48000},
        {mp3Path, "Fïrst", -1}, {flacPath, "Small", 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        std::string error;
        const std::unique_ptr<AudioDecoder> decoder =
            tunebox::openAudioDecoder(QFile::encodeName(c.path).toStdString(), error);
        ASSERT_TRUE(decoder) << error;
        EXPECT_EQ(decoder->tags().title, c.title);
        const std::int64_t length =
            decoder->lengthIsExact() ? decoder->lengthFrames() : countedAt(*decoder, decoder->format().rate);
        const std::int64_t played = readAll(*decoder).total;
        EXPECT_GT(played, 0);
        EXPECT_EQ(length, played);
        if (c.frames > 0) {
            EXPECT_EQ(played, c.frames);
        }
    }
}

// Lengths from files convert between rates to the nearest frame, and saturate where a lying one would
// overflow (the sanitizers' build stops at any overflow).
TEST(StreamLengthsTest, FrameCountsConvertBetweenRatesWithoutOverflow)
{
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::int64_t frames;
        int from, to;
        std::int64_t expected;
    } cases[] = {
        {44100, 44100, 48000, 48000},
        {1, 44100, 48000, 1},
        {22050, 44100, 8000, 4000},
        {std::int64_t(1) << 62, 48000, 44100, (std::int64_t(1) << 62) / 48000 * 44100 + 25637},
        {std::int64_t(1) << 62, 8000, 768000, most},
        {most, 44100, 48000, most},
        {most, 48000, 44100, most / 48000 * 44100 + 7173},
        {-5, 44100, 48000, 0},
        {1000, 0, 48000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " at " + std::to_string(c.from) + " to " + std::to_string(c.to));
        EXPECT_EQ(audio::rescaleFrames(c.frames, c.from, c.to), c.expected);
    }
    EXPECT_EQ(audio::addFrames(most - 1, 5), most);
    EXPECT_EQ(audio::addFrames(40, 2), 42);
}

}  // namespace
