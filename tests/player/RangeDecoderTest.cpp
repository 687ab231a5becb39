// A cue sheet's track as its own decoder: it starts on the frame its index names, ends on the next
// one's, seeks within itself and refuses a part that lies outside its file.
#include "player/engine/RangeDecoder.h"
#include "player/engine/AudioDecoder.h"
#include "tests/player/MediaTestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using tunebox::FileSpan;

// Each frame holds its own number, so where a read lands shows in the samples.
std::int16_t numbered(int frame, int channel)
{
    return std::int16_t(frame % 30000 + channel);
}

class RangeDecoderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("album.wav")).toStdString();
        writeFile(QString::fromStdString(path), wavBytes(rate, 2, frames, numbered));
    }

    std::unique_ptr<tunebox::AudioDecoder> open(const FileSpan& span, std::string& error) const
    {
        auto whole = tunebox::openAudioDecoder(path, error);
        return whole ? tunebox::openRangeDecoder(std::move(whole), span, error) : nullptr;
    }

    // Every frame the decoder hands out from where it stands, left channel only.
    static std::vector<std::int16_t> readAll(tunebox::AudioDecoder& decoder)
    {
        std::vector<std::int16_t> left;
        std::vector<std::int16_t> buffer(tunebox::AudioDecoder::maxReadFrames * 2);
        for (int got; (got = decoder.read(buffer.data(), tunebox::AudioDecoder::maxReadFrames)) > 0;)
            for (int i = 0; i < got; ++i)
                left.push_back(buffer[size_t(i) * 2]);
        return left;
    }

    static constexpr int rate = 7500;  // 100 frames to a cue frame
    static constexpr int frames = 3 * rate;
    QTemporaryDir dir;
    std::string path;
};

TEST_F(RangeDecoderTest, APartPlaysFromItsStartToItsEndExactly)
{
    const struct {
        std::int64_t startCue, endCue;
        std::int64_t firstFrame, length;
    } cases[] = {
        {0, 75, 0, rate},
        {75, 150, rate, rate},
        {10, -1, 1000, frames - 1000},
        {200, 9999, 20000, frames - 20000},
    };
    for (const auto& [startCue, endCue, firstFrame, length] : cases) {
        std::string error;
        const auto part = open({startCue, endCue, "Title", "Artist"}, error);
        ASSERT_TRUE(part) << error;
        EXPECT_EQ(part->lengthFrames(), length) << startCue;
        EXPECT_EQ(part->tags().title, "Title");
        EXPECT_EQ(part->tags().artist, "Artist");
        const std::vector<std::int16_t> left = readAll(*part);
        ASSERT_EQ(std::int64_t(left.size()), length) << startCue;
        EXPECT_EQ(left.front(), numbered(int(firstFrame), 0)) << startCue;
        EXPECT_EQ(left.back(), numbered(int(firstFrame + length - 1), 0)) << startCue;
        // A seek is within the part: frame 0 is its first.
        ASSERT_TRUE(part->seek(length / 2));
        const std::vector<std::int16_t> rest = readAll(*part);
        ASSERT_EQ(std::int64_t(rest.size()), length - length / 2);
        EXPECT_EQ(rest.front(), numbered(int(firstFrame + length / 2), 0));
    }
}

TEST_F(RangeDecoderTest, APartOutsideItsFileIsRefusedWithItsReason)
{
    const struct {
        std::int64_t startCue, endCue;
        const char* why;
    } cases[] = {
        {225, -1, "starts past the end of its file"},
        {99 * 60 * 75, -1, "starts past the end of its file"},
        {100, 100, "ends before it starts"},
        {100, 50, "ends before it starts"},
    };
    for (const auto& [startCue, endCue, why] : cases) {
        std::string error;
        EXPECT_FALSE(open({startCue, endCue, {}, {}}, error)) << startCue;
        EXPECT_NE(error.find(why), std::string::npos) << startCue << ": " << error;
    }
}

}  // namespace
