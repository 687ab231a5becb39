// MP3 through libmpg123: it finds the first frame past any tags, reads the encoder's Info/Xing and
// LAME headers for the gapless length, decodes free-format and concatenated streams, and seeks to the
// exact sample. Where the encoder's delay and padding are cut is libmpg123's own judgement, the one
// the mpg123 program makes too; the length count (Mp3Length.cpp), which runs off the window thread,
// follows the same judgement, so the file plays exactly as long as it says.
#include "player/engine/AudioDecoder.h"
#include "player/engine/Mp3Handle.h"
#include "player/engine/Mp3Length.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tunebox {

using namespace mp3;

namespace {

// The lowest bit rate MPEG audio has: a stream cannot play for longer than its bytes allow at it.
constexpr double minBitsPerSecond = 8000.0;

// ID3v1 texts are Latin-1 in fixed fields padded with NULs or spaces.
std::string latin1Field(const char* field, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size && field[i] != '\0'; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c < 0x80) {
            text += char(c);
        } else {
            text += char(0xC0 | c >> 6);
            text += char(0x80 | (c & 0x3F));
        }
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string text(const mpg123_string* s)
{
    return s && s->p && s->fill > 0 ? std::string(s->p, strnlen(s->p, s->fill)) : std::string();
}

// The tags libmpg123 has read by the first frame: the ID3v2 tag at the start and the ID3v1 tag at the
// end, the newer winning field by field. ID3v2 texts come as UTF-8.
Tags readTags(mpg123_handle* handle)
{
    Tags tags;
    mpg123_id3v1* v1 = nullptr;
    mpg123_id3v2* v2 = nullptr;
    if (!(mpg123_meta_check(handle) & MPG123_ID3) || mpg123_id3(handle, &v1, &v2) != MPG123_OK)
        return tags;
    if (v1) {
        tags.title = latin1Field(v1->title, sizeof v1->title);
        tags.artist = latin1Field(v1->artist, sizeof v1->artist);
        tags.album = latin1Field(v1->album, sizeof v1->album);
        // ID3v1.1 keeps the track number in the comment's last byte, after a NUL.
        if (v1->comment[28] == '\0' && v1->comment[29] != '\0')
            tags.trackNumber = static_cast<unsigned char>(v1->comment[29]);
    }
    if (v2) {
        auto take = [](std::string& field, const mpg123_string* s) {
            if (std::string value = text(s); !value.empty())
                field = std::move(value);
        };
        take(tags.title, v2->title);
        take(tags.artist, v2->artist);
        take(tags.album, v2->album);
        take(tags.genre, v2->genre);
        for (std::size_t i = 0; i < v2->texts; ++i) {
            if (std::memcmp(v2->text[i].id, "TRCK", 4) == 0) {
                // "3" or "3/12".
                const std::string number = text(&v2->text[i].text);
                const int track = std::atoi(number.c_str());
                if (track > 0)
                    tags.trackNumber = track;
            }
        }
        // The front cover if there is one, else the first picture.
        const mpg123_picture* chosen = nullptr;
        for (std::size_t i = 0; i < v2->pictures; ++i)
            if (!chosen || v2->picture[i].type == mpg123_id3_pic_front_cover)
                chosen = &v2->picture[i];
        if (chosen && chosen->data && chosen->size > 0)
            tags.picture.assign(chosen->data, chosen->data + chosen->size);
    }
    // The decoder keeps the handle open while it plays: the tag's memory goes now.
    mpg123_meta_free(handle);
    return tags;
}

// How many errors in a row a stream may have: libmpg123 resyncs after junk and plays on, and so do
// the count and the decoder.
constexpr int maxErrorsInARow = 64;

class Mp3Decoder final : public AudioDecoder {
public:
    Mp3Decoder(HandlePtr handle, std::unique_ptr<SharedReader> reader, long flags, AudioFormat format,
               std::int64_t length)
        : reader_(std::move(reader)), handle_(std::move(handle)), flags_(flags), first_(format), format_(format),
          length_(length)
    {
    }

    AudioFormat format() const override { return format_; }
    std::int64_t lengthFrames() const override { return length_; }
    bool lengthIsExact() const override { return false; }

    LengthCount countLength() const override
    {
        return [file = reader_->file, span = reader_->span, flags = flags_](const std::atomic<bool>& abort) {
            return countMp3Length(file, span, flags, maxErrorsInARow, abort);
        };
    }

    bool seek(std::int64_t frame) override
    {
        if (mpg123_seek(handle_.get(), off_t(frame), SEEK_SET) < 0)
            return false;
        format_ = first_;
        nextFormat_ = {};
        return true;
    }

    int read(std::int16_t* out, int frames) override
    {
        if (nextFormat_.rate) {
            format_ = nextFormat_;
            nextFormat_ = {};
        }
        const std::size_t bytes = std::size_t(std::min(frames, maxReadFrames)) * decodedChannels * sizeof(std::int16_t);
        // A stream may announce a new format, deliver a frame with no sound or meet junk it has to resync
        // after; none of these ends it.
        for (int attempt = 0; attempt < maxErrorsInARow; ++attempt) {
            std::size_t done = 0;
            const int result = mpg123_read(handle_.get(), out, bytes, &done);
            const int got = int(done / (decodedChannels * sizeof(std::int16_t)));
            if (result == MPG123_NEW_FORMAT) {
                const int rate = rateOf(handle_.get());
                if (rate <= 0)
                    return -1;
                // What comes with the news is the end of the old stream; the new format starts after it.
                if (got > 0) {
                    nextFormat_ = AudioFormat{rate, decodedChannels};
                    return got;
                }
                format_ = AudioFormat{rate, decodedChannels};
                continue;
            }
            if (got > 0)
                return got;
            if (result == MPG123_DONE)
                return 0;
        }
        return -1;
    }

private:
    std::unique_ptr<SharedReader> reader_;  // what the handle reads through, so it outlives the handle
    HandlePtr handle_;
    long flags_;
    AudioFormat first_;
    AudioFormat format_;
    AudioFormat nextFormat_;  // announced with the last frames of the stream before it
    std::int64_t length_;
};

// The stream's size in bytes as its encoder's Info/Xing header gives it, or -1. libmpg123 reads the
// header but keeps the size to itself; told to take the header for a frame like any other, it hands
// over the frame's bytes.
std::int64_t headerStreamBytes(const std::shared_ptr<const OpenFile>& file, const StreamSpan& span)
{
    SharedReader reader{file, span};
    HandlePtr handle = openShared(reader, MPG123_SKIP_ID3V2 | MPG123_IGNORE_INFOFRAME);
    if (!handle)
        return -1;
    const int result = mpg123_framebyframe_next(handle.get());
    unsigned long header = 0;
    unsigned char* body = nullptr;
    std::size_t size = 0;
    if ((result != MPG123_OK && result != MPG123_NEW_FORMAT)
        || mpg123_framedata(handle.get(), &header, &body, &size) != MPG123_OK || !body)
        return -1;
    auto bigEndian32 = [](const unsigned char* p) {
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
    };
    // The tag follows the side information, whose size depends on the MPEG version and the channels.
    for (std::size_t at = 0; at + 16 <= std::min<std::size_t>(size, 64); ++at) {
        if (std::memcmp(body + at, "Xing", 4) != 0 && std::memcmp(body + at, "Info", 4) != 0)
            continue;
        const std::uint32_t fields = bigEndian32(body + at + 4);
        const std::size_t bytesAt = at + 8 + ((fields & 1) ? 4 : 0);
        if (!(fields & 2) || bytesAt + 4 > size)
            return -1;
        return bigEndian32(body + bytesAt);
    }
    return -1;
}

// Empty when the stream in `span` holds MPEG audio by libmpg123's judgement, read as the decoder's own
// handle reads it, else why not: a first frame within the junk libmpg123 tolerates before one (64 KB
// past the tags, a bound its resync limit can raise but not lower), whose next header follows where the
// frame ends. Only the stream's first bytes are read, and its last 128, for an ID3v1 tag (without that
// look at the end libmpg123 takes the stream for one it cannot seek in, and then neither looks ahead
// for the next header nor finds a free format's frame size).
std::string whyNoFrames(const std::shared_ptr<const OpenFile>& file, const StreamSpan& span)
{
    SharedReader reader{file, span};
    HandlePtr handle = openShared(reader, MPG123_SKIP_ID3V2);
    if (!handle)
        return "the MP3 decoder could not start";
    const int result = mpg123_framebyframe_next(handle.get());
    return result == MPG123_OK || result == MPG123_NEW_FORMAT ? std::string() : "not a WAV or MP3 file";
}

}  // namespace

std::unique_ptr<AudioDecoder> openMp3Decoder(std::shared_ptr<const OpenFile> file, std::string& error)
{
    // A file that is not MP3 is refused after a look at its first bytes, however large it is.
    const StreamSpan start = findStreamStart(*file);
    if (std::string why = whyNoFrames(file, start); !why.empty()) {
        error = std::move(why);
        return nullptr;
    }
    // The stream as every handle reads it: tags beyond what is kept of them, and zeros after the last
    // frame, are not there. Later tags in the stream are skipped by every handle.
    auto reader = std::make_unique<SharedReader>(SharedReader{file, withoutTrailingZeros(*file, start)});
    const std::int64_t fileBytes = reader->span.size();
    const long flags = MPG123_SKIP_ID3V2;
    // Only this handle reads the leading tags, with an embedded picture, for the desktop's media
    // controls; it skips any later ones once they are read.
    HandlePtr handle = openShared(*reader, MPG123_PICTURE);
    if (!handle) {
        error = "the MP3 decoder could not start";
        return nullptr;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0
        || channels != decodedChannels || encoding != MPG123_ENC_SIGNED_16) {
        error = "not a WAV or MP3 file";
        return nullptr;
    }
    const AudioFormat format{int(rate), channels};

    // A header alone is not a song: the first frames must decode before the file replaces the loaded one.
    std::int16_t probe[AudioDecoder::maxReadFrames * decodedChannels];
    std::size_t decoded = 0;
    for (int attempt = 0; attempt < 4 && decoded == 0; ++attempt) {
        const int result = mpg123_read(handle.get(), probe, sizeof probe, &decoded);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
    }
    if (decoded == 0) {
        error = "the MP3 file holds no decodable audio";
        return nullptr;
    }
    Tags tags = readTags(handle.get());
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_SKIP_ID3V2, 0.0);

    // The length until the count has read the whole stream: the encoder's Info/Xing header's, or
    // libmpg123's guess from the file's size. A header that promises more than a stream of this many
    // bytes can hold is not believed; then the first frame's bit rate makes the guess.
    const std::int64_t headerLength = mpg123_length(handle.get());
    const auto plausible = std::int64_t(double(fileBytes) * 8.0 / minBitsPerSecond * double(rate)) + rate;
    std::int64_t length = headerLength;
    if (headerLength > plausible) {
        mpg123_frameinfo frame{};
        length = mpg123_info(handle.get(), &frame) == MPG123_OK && frame.bitrate > 0
            ? std::int64_t(double(fileBytes) * 8.0 / (frame.bitrate * 1000.0) * double(rate))
            : plausible;
    }
    if (length <= 0) {
        error = "the MP3 file's length is unknown";
        return nullptr;
    }
    // An encoder's LAME header (libmpg123 shows it by knowing the encoder delay) makes the length a
    // promise, and the header's stream size with it: a believable one the file does not hold belongs to
    // a file that lost its end. (A CBR stream's length, guessed from the file's size, promises nothing.)
    long encoderDelay = -1;
    double unused = 0.0;
    const bool headerAccurate =
        mpg123_getstate(handle.get(), MPG123_ENC_DELAY, &encoderDelay, &unused) == MPG123_OK && encoderDelay >= 0;
    if (headerAccurate && headerLength <= plausible) {
        // Compared with the whole file: an encoder that counted the tags in is not taken for a cut.
        const std::int64_t streamBytes = headerStreamBytes(file, reader->span);
        if (streamBytes > 0 && file->size() < streamBytes) {
            error = "the MP3 stream is shorter than its header says (truncated)";
            return nullptr;
        }
    }
    if (mpg123_seek(handle.get(), 0, SEEK_SET) < 0) {
        error = mpg123_strerror(handle.get());
        return nullptr;
    }
    auto decoder = std::make_unique<Mp3Decoder>(std::move(handle), std::move(reader), flags, format, length);
    decoder->setTags(std::move(tags));
    return decoder;
}

}  // namespace tunebox
