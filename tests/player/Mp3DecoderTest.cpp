// The MP3 decoder's open, which takes every file that is not WAV, FLAC or Ogg: one that is not MP3 is
// refused with a reason after a look at its first bytes, in a few reads of the file whatever its size,
// while a real stream behind the junk libmpg123 tolerates still opens and plays every frame.
#include "player/engine/AudioDecoder.h"
#include "tests/player/Id3Tag.h"
#include "tests/player/MediaTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

using tunebox::AudioDecoder;
using tunebox::OpenFile;

QByteArray randomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

QByteArray fixtureBytes(const char* name)
{
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::int64_t framesPlayed(AudioDecoder& decoder)
{
    std::vector<std::int16_t> block(std::size_t(AudioDecoder::maxReadFrames) * tunebox::maxFileChannels);
    std::int64_t frames = 0;
    for (int got; (got = decoder.read(block.data(), AudioDecoder::maxReadFrames)) > 0;)
        frames += got;
    return frames;
}

TEST(Mp3DecoderTest, AFileThatIsNotMp3IsRefusedAfterAFewReadsOfItsStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray sweep = fixtureBytes("sweep.mp3");
    ASSERT_FALSE(sweep.isEmpty());
    QByteArray text;
    while (text.size() < (1 << 20))
        text += "These are notes about a song, not the song itself.\n";
    // A header of MPEG-1 layer III at 128 kbit/s, over and over, with no frame between.
    QByteArray headers;
    while (headers.size() < (1 << 20))
        headers += QByteArray("\xFF\xFB\x90\x00", 4);

    const struct {
        const char* name;
        QByteArray bytes;
        qint64 size;  // the file's size, the rest never written (sparse zeros)
    } cases[] = {
        {"random.mp3", randomBytes(1 << 20, 7), 0},
        {"notes.mp3", text, 0},
        {"headers.mp3", headers, 0},
        {"zeros.mp3", {}, qint64(64) << 20},
        // Cut inside the encoder's Info frame, before any sound.
        {"cut-header.mp3", sweep.left(300), 0},
        // A whole stream, but behind more junk than libmpg123 looks through for a first frame (64 KB).
        {"far-behind-junk.mp3", randomBytes(70'000, 3) + sweep, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.bytes);
        if (c.size > 0) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.resize(c.size));
        }
        std::string error;
        const std::shared_ptr<const OpenFile> file = OpenFile::open(QFile::encodeName(path).toStdString(), error);
        ASSERT_TRUE(file) << error;
        EXPECT_FALSE(tunebox::openMp3Decoder(file, error));
        EXPECT_EQ(error, "not a WAV or MP3 file");
        // libmpg123 steps through its 64 KB of junk a byte at a time; the reader answers it from a
        // window of the file, so a few reads of the start (and of the end, for an ID3v1 tag) suffice.
        EXPECT_LE(file->reads().calls, 16);
        EXPECT_LE(file->reads().bytes, 256 * 1024);
    }
}

TEST(Mp3DecoderTest, AStreamBehindJunkOrTagsOpensAndPlaysEveryFrame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray sweep = fixtureBytes("sweep.mp3");
    ASSERT_FALSE(sweep.isEmpty());
    std::string error;
    const std::unique_ptr<AudioDecoder> plain =
        tunebox::openAudioDecoder(QFile::encodeName(fixture("sweep.mp3")).toStdString(), error);
    ASSERT_TRUE(plain) << error;
    const std::int64_t expected = framesPlayed(*plain);
    ASSERT_GT(expected, 0);
    const QByteArray tag = QByteArray("ID3\4\0\0", 6) + id3::syncsafe(20'000) + QByteArray(20'000, '\0');

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"junk.mp3", randomBytes(60'000, 3) + sweep},
        {"tag-and-junk.mp3", tag + randomBytes(1000, 4) + sweep},
        {"zeros-on-both-sides.mp3", QByteArray(20'000, '\0') + sweep + QByteArray(100'000, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        writeFile(path, c.bytes);
        const std::unique_ptr<AudioDecoder> decoder =
            tunebox::openAudioDecoder(QFile::encodeName(path).toStdString(), error);
        ASSERT_TRUE(decoder) << error;
        EXPECT_EQ(decoder->format().rate, 44100);
        EXPECT_EQ(framesPlayed(*decoder), expected);
    }
}

}  // namespace
