// MP3 through libmpg123: it finds the first frame past any tags, reads the encoder's Info/Xing and
// LAME headers for the gapless length, decodes free-format and concatenated streams, and seeks to the
// exact sample. What it cannot know without reading the whole file, the length of a VBR stream with no
// or a false header, scanLength() counts.
#include "player/AudioDecoder.h"

#include <mpg123.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace tunebox {
namespace {

constexpr int decodedChannels = 2;
// The lowest bit rate MPEG audio has: a stream cannot play for longer than its bytes allow at it.
constexpr double minBitsPerSecond = 8000.0;

bool libraryReady()
{
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using HandlePtr = std::unique_ptr<mpg123_handle, HandleDeleter>;

// Every rate libmpg123 decodes, always as 16-bit stereo, so only the rate can change between streams.
HandlePtr newHandle(std::string& error)
{
    if (!libraryReady()) {
        error = "the MP3 decoder could not start";
        return nullptr;
    }
    int code = MPG123_OK;
    HandlePtr handle(mpg123_new(nullptr, &code));
    if (!handle) {
        error = mpg123_plain_strerror(code);
        return nullptr;
    }
    // Gapless decoding drops the encoder's padding, so the length is the recorded one.
    if (mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0) != MPG123_OK
        || mpg123_format_none(handle.get()) != MPG123_OK) {
        error = mpg123_strerror(handle.get());
        return nullptr;
    }
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return handle;
}

// A file reader for the length scan that gives up as soon as it is told to, so that loading another
// file never waits for the scan of a long one.
struct AbortableFile {
    int fd = -1;
    const std::atomic<bool>* abort = nullptr;
};

mpg123_ssize_t readAbortable(void* handle, void* buffer, size_t bytes)
{
    auto* file = static_cast<AbortableFile*>(handle);
    if (file->abort->load(std::memory_order_relaxed))
        return -1;
    return ::read(file->fd, buffer, bytes);
}

off_t seekAbortable(void* handle, off_t offset, int whence)
{
    return ::lseek(static_cast<AbortableFile*>(handle)->fd, offset, whence);
}

class Mp3Decoder final : public AudioDecoder {
public:
    Mp3Decoder(HandlePtr handle, std::string path, AudioFormat format, std::int64_t length, bool exact)
        : handle_(std::move(handle)), path_(std::move(path)), first_(format), format_(format), length_(length),
          exact_(exact)
    {
    }

    AudioFormat format() const override { return format_; }
    std::int64_t lengthFrames() const override { return length_; }
    bool lengthIsExact() const override { return exact_; }

    std::int64_t scanLength(const std::atomic<bool>& abort) const override
    {
        std::string error;
        HandlePtr handle = newHandle(error);
        AbortableFile file{::open(path_.c_str(), O_RDONLY | O_CLOEXEC), &abort};
        if (!handle || file.fd < 0) {
            if (file.fd >= 0)
                ::close(file.fd);
            return -1;
        }
        std::int64_t length = -1;
        if (mpg123_replace_reader_handle(handle.get(), readAbortable, seekAbortable, nullptr) == MPG123_OK
            && mpg123_open_handle(handle.get(), &file) == MPG123_OK && mpg123_scan(handle.get()) == MPG123_OK
            && !abort.load())
            length = mpg123_length(handle.get());
        handle.reset();
        ::close(file.fd);
        return length;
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
        // A stream may announce a new format or deliver a frame with no sound; neither ends it.
        for (int attempt = 0; attempt < 64; ++attempt) {
            std::size_t done = 0;
            const int result = mpg123_read(handle_.get(), out, bytes, &done);
            const int got = int(done / (decodedChannels * sizeof(std::int16_t)));
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                if (mpg123_getformat(handle_.get(), &rate, &channels, &encoding) != MPG123_OK)
                    return -1;
                // What comes with the news is the end of the old stream; the new format starts after it.
                if (got > 0) {
                    nextFormat_ = AudioFormat{int(rate), channels};
                    return got;
                }
                format_ = AudioFormat{int(rate), channels};
                continue;
            }
            if (got > 0)
                return got;
            if (result == MPG123_DONE)
                return 0;
            if (result != MPG123_OK)
                return -1;
        }
        return -1;
    }

private:
    HandlePtr handle_;
    std::string path_;
    AudioFormat first_;
    AudioFormat format_;
    AudioFormat nextFormat_;  // announced with the last frames of the stream before it
    std::int64_t length_;
    bool exact_;
};

}  // namespace

std::unique_ptr<AudioDecoder> openMp3Decoder(const std::string& path, std::int64_t fileBytes, std::int64_t scanBytes,
                                             std::string& error)
{
    HandlePtr handle = newHandle(error);
    if (!handle)
        return nullptr;
    if (mpg123_open(handle.get(), path.c_str()) != MPG123_OK) {
        error = mpg123_strerror(handle.get());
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

    // An encoder's Info/Xing header with its LAME extension gives the stream's length; libmpg123 shows it
    // by knowing the encoder delay. (A CBR stream's length, estimated from the file's size, is "accurate"
    // too, but proves nothing about the file's end.)
    long encoderDelay = -1;
    double unused = 0.0;
    const bool headerAccurate =
        mpg123_getstate(handle.get(), MPG123_ENC_DELAY, &encoderDelay, &unused) == MPG123_OK && encoderDelay >= 0;
    const std::int64_t headerLength = mpg123_length(handle.get());
    // The most a stream of this many bytes can hold; a header that promises more is not believed.
    const auto plausible = std::int64_t(double(fileBytes) * 8.0 / minBitsPerSecond * double(rate)) + rate;
    std::int64_t length = std::min(headerLength, plausible);
    bool exact = false;
    if (fileBytes <= scanBytes) {
        if (mpg123_scan(handle.get()) != MPG123_OK) {
            error = mpg123_strerror(handle.get());
            return nullptr;
        }
        length = mpg123_length(handle.get());
        exact = true;
        // A believable header that promises more than the stream holds belongs to a file that lost its end.
        if (headerAccurate && headerLength <= plausible && length < headerLength) {
            error = "the MP3 stream is shorter than its header says (truncated)";
            return nullptr;
        }
    }
    if (length <= 0) {
        error = "the MP3 file's length is unknown";
        return nullptr;
    }
    if (mpg123_seek(handle.get(), 0, SEEK_SET) < 0) {
        error = mpg123_strerror(handle.get());
        return nullptr;
    }
    return std::make_unique<Mp3Decoder>(std::move(handle), path, format, length, exact);
}

}  // namespace tunebox
