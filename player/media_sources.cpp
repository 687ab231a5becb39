// Opens WAV and MP3 files for the media component and decodes them into the device's format. A WAV is
// converted whole at load time, which makes seeking to any frame trivial; an MP3 streams through
// libmpg123, whose index seeks to the exact sample.
#include "player/media_sources.h"

#include <QFile>
#include <QFileInfo>

#include <SDL.h>

// libmpg123 is the decoder SDL_mixer itself uses for MP3; it is reached through its symbols at run time,
// as SDL_mixer does, so the player links against nothing beyond SDL_mixer.
#include <mpg123.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace tunebox {
namespace {

// A WAV is held in memory: these caps turn a huge file into a refusal instead of an exhausted machine.
constexpr qint64 maxWavFileBytes = qint64(512) << 20;
// A small file can still pass the file cap and grow when converted: 8-bit mono at 8 kHz becomes 24
// times larger as 16-bit stereo at 48 kHz. The limit is a double because the estimate it is
// compared with is computed in floating point, where it cannot wrap.
constexpr double maxDecodedBytes = double(qint64(1) << 30);
// Scanning an MP3 without a frame count reads every frame header; past this size the estimate stands.
constexpr qint64 maxScanBytes = qint64(256) << 20;
// How far into the file (after any ID3v2 tags) the first MPEG frame may start.
constexpr qint64 sniffBytes = 64 * 1024;
// The largest frame parseMpegHeader can compute: MPEG 2.5 layer II at 160 kbit/s and 8000 Hz gives
// 144 * 160000 / 8000 = 2880, plus one byte of padding.
constexpr int maxMpegFrameBytes = 2881;

// A null pointer means the caller does not want the reason.
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// The bytes are widened before shifting, since a plain uchar becomes a signed int and a top byte
// of 0x80 or more would not fit after the shift by 24. Bytes 01 02 00 00 give 513.
quint32 littleEndian32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// The Xing and VBRI fields are stored most significant byte first, unlike the sizes in a WAV.
quint32 bigEndian32(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// Gives an empty array when the seek fails and fewer bytes than asked near the end of the file, so
// callers check the size before looking at the content.
QByteArray readAt(QFile& file, qint64 offset, qint64 bytes)
{
    if (!file.seek(offset))
        return {};
    return file.read(bytes);
}

// Bytes 4 to 7 hold the RIFF size, which is not compared here; truncation is judged from the data
// chunk instead.
bool isWav(const QByteArray& head)
{
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

// SDL decodes a WAV whose data chunk is cut short up to the cut; the player refuses such a file instead.
bool wavDataComplete(const QByteArray& head, qint64 fileSize)
{
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    // The chunks begin after "RIFF", the four size bytes and "WAVE".
    qint64 pos = 12;
    while (pos + 8 <= head.size()) {
        const quint32 size = littleEndian32(bytes + pos + 4);
        // A data chunk whose header is at 36 with size 1000 needs a file of at least 36 + 8 + 1000
        // = 1044 bytes.
        if (head.mid(pos, 4) == "data")
            return pos + 8 + qint64(size) <= fileSize;
        // Chunks are padded to an even length, so a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
        // The 64-bit sum keeps a size near 4 GiB from wrapping back to an earlier position.
        pos += 8 + qint64(size) + (size & 1);
    }
    // No data chunk header within the bytes at hand is no proof of a cut, so the verdict is left
    // to SDL's loader.
    return true;
}

// What one frame header tells. `bytes` is the length of the whole frame, header included, so
// adding it to a frame's offset gives the offset of the next.
struct MpegFrame {
    int bytes = 0;
    int rate = 0;
    int channels = 0;
    int version = 0;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    int layer = 0;
};

// Reads four bytes, which the caller must have made sure exist. Gives nothing for a header that is
// not valid or whose frame length cannot be computed from it.
std::optional<MpegFrame> parseMpegHeader(const uchar* p)
{
    // A frame starts with eleven set bits: the whole first byte and the top three of the second.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (p[1] >> 3) & 3;
    const int layer = 4 - ((p[1] >> 1) & 3);
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // Version 1 and rate index 3 are reserved and bitrate index 15 is forbidden. Index 0 means
    // free format, which does not state its bitrate, so the next frame could not be located. These
    // checks also keep the table indices below in range.
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;

    // Indexed by MPEG 1 or the later low-rate versions, then layer - 1, then the header's bitrate
    // index, in kbit/s.
    static constexpr int kbps[2][3][15] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                            {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                            {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                           {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                            {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                            {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr int mpeg1Rates[3] = {44100, 48000, 32000};

    const bool mpeg1 = version == 3;
    MpegFrame frame;
    frame.version = version;
    frame.layer = layer;
    // MPEG 2 halves the MPEG 1 rates and MPEG 2.5 quarters them: 44100 becomes 22050 or 11025.
    frame.rate = mpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    frame.channels = (p[3] >> 6) == 3 ? 1 : 2;
    const int bitrate = kbps[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000;
    const int padding = (p[2] >> 1) & 1;
    if (layer == 1)
        frame.bytes = (12 * bitrate / frame.rate + padding) * 4;
    else if (layer == 3 && !mpeg1)
        frame.bytes = 72 * bitrate / frame.rate + padding;
    else
        frame.bytes = 144 * bitrate / frame.rate + padding;
    return frame;
}

// The byte count an encoder's Xing/Info or VBRI header promises for the stream, if it gives one.
std::optional<qint64> promisedStreamBytes(const uchar* frameStart, const MpegFrame& frame, qint64 available)
{
    // The Xing tag sits behind the four header bytes and the side information, whose size depends
    // on version and channel count: MPEG 1 stereo puts it at 4 + 32 = 36.
    const int sideInfo = frame.version == 3 ? (frame.channels == 1 ? 17 : 32) : (frame.channels == 1 ? 9 : 17);
    const qint64 xing = 4 + sideInfo;
    if (xing + 16 <= available
        && (std::memcmp(frameStart + xing, "Xing", 4) == 0 || std::memcmp(frameStart + xing, "Info", 4) == 0)) {
        const quint32 flags = bigEndian32(frameStart + xing + 4);
        // Flag 1 says a frame count is present and flag 2 a byte count. The byte count comes
        // second, so with the tag at 36 it is at 44, or at 48 when a frame count precedes it.
        const qint64 field = xing + 8 + ((flags & 1) ? 4 : 0);
        if ((flags & 2) && field + 4 <= available)
            return bigEndian32(frameStart + field);
        return std::nullopt;
    }
    // Unlike Xing, the VBRI tag has a fixed place, whatever the version and channel count.
    constexpr qint64 vbri = 36;
    if (vbri + 14 <= available && std::memcmp(frameStart + vbri, "VBRI", 4) == 0)
        return bigEndian32(frameStart + vbri + 10);
    return std::nullopt;
}

// Finds the first of two consecutive, consistent MPEG audio frames, which text and other binary data
// practically never contain. Returns false for a file that is not MPEG audio or is cut short of what its
// header promises.
bool looksLikeWholeMp3(QFile& file, qint64 fileSize, QString* error)
{
    qint64 offset = 0;
    // Tags can be stacked, so the walk repeats; the bound keeps a chain of tags from being
    // followed without end.
    for (int tag = 0; tag < 8; ++tag) {
        const QByteArray id3 = readAt(file, offset, 10);
        if (id3.size() < 10 || !id3.startsWith("ID3"))
            break;
        const auto* b = reinterpret_cast<const uchar*>(id3.constData());
        // The four size bytes of an ID3v2 tag use seven bits each. A set top bit means this is no
        // valid tag, and the search for frames starts right here.
        if ((b[6] | b[7] | b[8] | b[9]) & 0x80)
            break;
        // Size bytes 00 00 02 01 give 2 * 128 + 1 = 257. That excludes the ten-byte header, and
        // also the ten-byte footer that flag 0x10 announces, so both are added below.
        const qint64 size = qint64(b[6]) << 21 | qint64(b[7]) << 14 | qint64(b[8]) << 7 | qint64(b[9]);
        offset += 10 + size + ((b[5] & 0x10) ? 10 : 0);
    }
    // The extra two frames' worth lets a frame that starts at the very end of the sniffed range
    // still have its successor's header in the buffer.
    const QByteArray head = readAt(file, offset, sniffBytes + 2 * maxMpegFrameBytes);
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    // Leaves four readable bytes at every position tried. For a buffer shorter than that the limit
    // is negative and the loop does not run.
    const qint64 limit = std::min<qint64>(sniffBytes, head.size() - 4);
    for (qint64 i = 0; i < limit; ++i) {
        const auto first = parseMpegHeader(bytes + i);
        if (!first)
            continue;
        const qint64 next = i + first->bytes;
        // The supposed successor lies beyond the buffer. This may be a chance match with a long
        // computed length, so the search goes on with the next byte.
        if (next + 4 > head.size())
            continue;
        const auto second = parseMpegHeader(bytes + next);
        // Bitrate and padding may change from frame to frame in a real stream, so they are not
        // compared.
        if (!second || second->version != first->version || second->layer != first->layer
            || second->rate != first->rate)
            continue;
        const auto promised = promisedStreamBytes(bytes + i, *first, head.size() - i);
        // The promise counts from the first frame, so the tags and any bytes before it are taken
        // off the file size.
        if (promised && *promised > fileSize - (offset + i)) {
            setError(error, QStringLiteral("the MP3 stream is shorter than its header says (truncated)"));
            return false;
        }
        return true;
    }
    setError(error, QStringLiteral("not a WAV or MP3 file"));
    return false;
}

// ---- WAV -------------------------------------------------------------------------------------------

class WavSource final : public AudioSource {
public:
    // The samples are interleaved in the device's format and `channels` must not be zero. The
    // frame count is taken from the member, which is declared first and so already holds the moved
    // samples.
    WavSource(std::vector<std::int16_t> samples, int channels)
        : samples_(std::move(samples)), channels_(channels), frames_(std::int64_t(samples_.size()) / channels)
    {
    }

    std::int64_t lengthFrames() const override { return frames_; }

    // The end itself is a valid position; a read from there returns 0 frames.
    bool seek(std::int64_t frame) override
    {
        if (frame < 0 || frame > frames_)
            return false;
        next_ = frame;
        return true;
    }

    // Returns fewer frames than asked only when the samples run out, which the engine's mixMusic
    // takes as the end of the file.
    int read(std::int16_t* out, int frames) override
    {
        const int count = int(std::min<std::int64_t>(frames, frames_ - next_));
        std::memcpy(out, samples_.data() + next_ * channels_, std::size_t(count) * channels_ * sizeof(std::int16_t));
        next_ += count;
        return count;
    }

private:
    std::vector<std::int16_t> samples_;
    int channels_;
    std::int64_t frames_;
    // The next frame to hand out, kept between 0 and frames_ by seek and read.
    std::int64_t next_ = 0;
};

// SDL allocated the buffer, so it must go back through SDL's own function.
struct WavBufferDeleter {
    void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

struct AudioStreamDeleter {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};
using AudioStreamPtr = std::unique_ptr<SDL_AudioStream, AudioStreamDeleter>;

// Appends what the stream has ready to `out`. Having nothing ready is a success, as a resampler
// may hold input back until more arrives.
bool drain(SDL_AudioStream* stream, std::vector<std::int16_t>& out)
{
    const int available = SDL_AudioStreamAvailable(stream);
    if (available <= 0)
        return available == 0;
    const std::size_t old = out.size();
    out.resize(old + std::size_t(available) / sizeof(std::int16_t));
    const int got = SDL_AudioStreamGet(stream, out.data() + old, available);
    if (got < 0)
        return false;
    // Room was made for the announced amount; this cuts it to what was delivered, so no zeros are
    // left between chunks.
    out.resize(old + std::size_t(got) / sizeof(std::int16_t));
    return true;
}

std::unique_ptr<AudioSource> openWav(const QString& path, qint64 fileSize, DeviceFormat device, QString* error)
{
    if (fileSize > maxWavFileBytes) {
        setError(error, QStringLiteral("the WAV file is too large to hold in memory"));
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFile(QFile::encodeName(path).constData(), "rb");
    if (!rw) {
        setError(error, QString::fromUtf8(SDL_GetError()));
        return nullptr;
    }
    SDL_AudioSpec wavFormat{};
    Uint8* raw = nullptr;
    Uint32 rawBytes = 0;
    // The 1 hands `rw` to SDL, which closes it on failure too, so it is not closed here.
    if (!SDL_LoadWAV_RW(rw, 1, &wavFormat, &raw, &rawBytes)) {
        setError(error, QString::fromUtf8(SDL_GetError()));
        return nullptr;
    }
    const std::unique_ptr<Uint8, WavBufferDeleter> buffer(raw);
    const int frameBytes = int(SDL_AUDIO_BITSIZE(wavFormat.format) / 8) * wavFormat.channels;
    // An incomplete frame at the end is dropped by the division, and a frame size of zero counts
    // as no sound.
    const Uint32 frames = frameBytes > 0 ? rawBytes / Uint32(frameBytes) : 0;
    if (frames == 0 || wavFormat.freq <= 0) {
        setError(error, QStringLiteral("the WAV file holds no sound"));
        return nullptr;
    }
    // Starting from a double makes the whole product floating point. One second of 44100 Hz mono
    // on a 48000 Hz stereo device gives 48000 * 2 * 2 = 192000 bytes.
    const double decodedBytes = double(frames) * device.rate / wavFormat.freq * device.channels * sizeof(std::int16_t);
    if (decodedBytes > maxDecodedBytes) {
        setError(error, QStringLiteral("the WAV file is too long to hold in memory"));
        return nullptr;
    }

    std::vector<std::int16_t> samples;
    const std::size_t usable = std::size_t(frames) * frameBytes;
    // Samples already in the device's format are copied unchanged, without a pass through the
    // converter.
    if (wavFormat.format == AUDIO_S16SYS && wavFormat.channels == device.channels && wavFormat.freq == device.rate) {
        samples.resize(usable / sizeof(std::int16_t));
        std::memcpy(samples.data(), buffer.get(), usable);
    } else {
        AudioStreamPtr stream(SDL_NewAudioStream(wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                                                 Uint8(device.channels), device.rate));
        if (!stream) {
            setError(error, QString::fromUtf8(SDL_GetError()));
            return nullptr;
        }
        samples.reserve(std::size_t(decodedBytes / sizeof(std::int16_t)) + 4096);
        // SDL takes lengths as int, and converting piece by piece keeps little waiting inside the
        // stream. A chunk is a whole number of frames, and so is the shorter last one.
        const std::size_t chunk = std::size_t(frameBytes) * 16384;
        for (std::size_t offset = 0; offset < usable; offset += chunk) {
            const int bytes = int(std::min(chunk, usable - offset));
            if (SDL_AudioStreamPut(stream.get(), buffer.get() + offset, bytes) < 0 || !drain(stream.get(), samples)) {
                setError(error, QString::fromUtf8(SDL_GetError()));
                return nullptr;
            }
        }
        // SDL's flush drops the resampler's last few frames when the input filled its staging buffer
        // exactly; a tail of silence carries them out, and the length is then cut to the true one.
        const std::vector<Uint8> tail(std::size_t(frameBytes) * 4096, wavFormat.format == AUDIO_U8 ? 0x80 : 0);
        if (SDL_AudioStreamPut(stream.get(), tail.data(), int(tail.size())) < 0
            || SDL_AudioStreamFlush(stream.get()) < 0 || !drain(stream.get(), samples)) {
            setError(error, QString::fromUtf8(SDL_GetError()));
            return nullptr;
        }
        // 1000 frames at 44100 Hz become 1088 at 48000 Hz. Cutting to this length removes the
        // silent tail; the min keeps a shorter result from being stretched with zeros.
        const auto converted = std::size_t(std::llround(double(frames) * device.rate / wavFormat.freq));
        samples.resize(std::min(samples.size(), converted * device.channels));
        samples.resize(samples.size() - samples.size() % std::size_t(device.channels));
        // A tiny file can round to nothing: one frame at 192000 Hz is 0.23 of a frame at 44100 Hz.
        if (samples.empty()) {
            setError(error, QStringLiteral("the WAV file holds no sound"));
            return nullptr;
        }
    }
    return std::make_unique<WavSource>(std::move(samples), device.channels);
}

// ---- MP3 -------------------------------------------------------------------------------------------

#define TUNEBOX_STRINGIFY2(x) #x
// The operator # takes its argument unexpanded, so the name passes through one more macro first to
// have its own renaming applied.
#define TUNEBOX_STRINGIFY(x) TUNEBOX_STRINGIFY2(x)
// The header renames some functions (mpg123_param to mpg123_param2); the symbol is the expanded name.
#define TUNEBOX_MPG123(field, function) field = symbol<decltype(&function)>(library, TUNEBOX_STRINGIFY(function))

// The decoder's entry points, filled in by mpg123(). Taking the types from the header keeps the
// signatures in step with it without creating a link dependency.
struct Mpg123Api {
    decltype(&mpg123_init) init = nullptr;
    decltype(&mpg123_new) create = nullptr;
    decltype(&mpg123_delete) destroy = nullptr;
    decltype(&mpg123_param) param = nullptr;
    decltype(&mpg123_rates) rates = nullptr;
    decltype(&mpg123_format_none) formatNone = nullptr;
    decltype(&mpg123_format) format = nullptr;
    decltype(&mpg123_open) open = nullptr;
    decltype(&mpg123_close) close = nullptr;
    decltype(&mpg123_getformat) getFormat = nullptr;
    decltype(&mpg123_getstate) getState = nullptr;
    decltype(&mpg123_scan) scan = nullptr;
    decltype(&mpg123_length) length = nullptr;
    decltype(&mpg123_read) read = nullptr;
    decltype(&mpg123_seek) seek = nullptr;
    decltype(&mpg123_strerror) strError = nullptr;
    // True once all the symbols were found and the library's init succeeded.
    bool complete = false;
};

template <typename Function>
Function symbol(void* library, const char* name)
{
    // A missing symbol comes back as null and is caught when `complete` is worked out.
    return std::bit_cast<Function>(SDL_LoadFunction(library, name));
}

// Loads the library on first use and gives null when it cannot be used. The outcome is kept either
// way, so a failed load is not tried again.
const Mpg123Api* mpg123()
{
    static const Mpg123Api api = [] {
        Mpg123Api loaded;
        void* library = SDL_LoadObject("libmpg123.so.0");
        if (!library)
            return loaded;
        TUNEBOX_MPG123(loaded.init, mpg123_init);
        TUNEBOX_MPG123(loaded.create, mpg123_new);
        TUNEBOX_MPG123(loaded.destroy, mpg123_delete);
        TUNEBOX_MPG123(loaded.param, mpg123_param);
        TUNEBOX_MPG123(loaded.rates, mpg123_rates);
        TUNEBOX_MPG123(loaded.formatNone, mpg123_format_none);
        TUNEBOX_MPG123(loaded.format, mpg123_format);
        TUNEBOX_MPG123(loaded.open, mpg123_open);
        TUNEBOX_MPG123(loaded.close, mpg123_close);
        TUNEBOX_MPG123(loaded.getFormat, mpg123_getformat);
        TUNEBOX_MPG123(loaded.getState, mpg123_getstate);
        TUNEBOX_MPG123(loaded.scan, mpg123_scan);
        TUNEBOX_MPG123(loaded.length, mpg123_length);
        TUNEBOX_MPG123(loaded.read, mpg123_read);
        TUNEBOX_MPG123(loaded.seek, mpg123_seek);
        TUNEBOX_MPG123(loaded.strError, mpg123_strerror);
        // The init call stands last so that it runs only after every pointer has proved non-null.
        loaded.complete = loaded.init && loaded.create && loaded.destroy && loaded.param && loaded.rates
            && loaded.formatNone && loaded.format && loaded.open && loaded.close && loaded.getFormat && loaded.getState
            && loaded.scan && loaded.length && loaded.read && loaded.seek && loaded.strError
            && loaded.init() == MPG123_OK;
        // The library stays loaded for the life of the program, as SDL_mixer keeps it too.
        return loaded;
    }();
    return api.complete ? &api : nullptr;
}

#undef TUNEBOX_MPG123
#undef TUNEBOX_STRINGIFY
#undef TUNEBOX_STRINGIFY2

// mpg123 always hands over interleaved 16-bit stereo at the file's own rate; an SDL audio stream
// converts it when the device runs at another rate or channel count.
class Mp3Source final : public AudioSource {
public:
    static constexpr int decodedChannels = 2;
    static constexpr int decodedFrameBytes = decodedChannels * int(sizeof(std::int16_t));

    // Takes over the open handle. `samples` counts at the file's rate and is turned into device
    // frames, rounded to nearest: 1000 samples at 44100 Hz make 1088 frames at 48000 Hz. A null
    // `stream` means the decoder's output already fits the device.
    Mp3Source(const Mpg123Api& api, mpg123_handle* handle, long rate, off_t samples, DeviceFormat device,
              AudioStreamPtr stream)
        : api_(api), handle_(handle), rate_(rate), device_(device), stream_(std::move(stream)),
          length_((std::int64_t(samples) * device.rate + rate / 2) / rate)
    {
        if (stream_)
            decoded_.resize(std::size_t(4096) * decodedFrameBytes);
    }

    ~Mp3Source() override
    {
        api_.close(handle_);
        api_.destroy(handle_);
    }

    std::int64_t lengthFrames() const override { return length_; }

    bool seek(std::int64_t frame) override
    {
        if (frame < 0 || frame > length_)
            return false;
        // The position arrives in device frames but mpg123 counts at the file's rate, so frame
        // 48000 on a 48000 Hz device is sample 44100 of a 44100 Hz file.
        const off_t sample = off_t((frame * rate_ + device_.rate / 2) / device_.rate);
        if (api_.seek(handle_, sample, SEEK_SET) < 0)
            return false;
        // Audio converted before the jump is still queued; without this it would be heard at the
        // new position.
        if (stream_)
            SDL_AudioStreamClear(stream_.get());
        // Lets a file that was read to its end be read again.
        decoderDone_ = false;
        return true;
    }

    // Returns whole device frames. Without a stream mpg123 writes straight into `out`; otherwise
    // the stream is emptied first and fed with another decoded block when it has nothing to give.
    int read(std::int16_t* out, int frames) override
    {
        const int frameBytes = device_.channels * int(sizeof(std::int16_t));
        const std::size_t wanted = std::size_t(frames) * frameBytes;
        auto* target = reinterpret_cast<unsigned char*>(out);
        std::size_t filled = 0;
        // Each pass either fills the buffer or decodes more; the bound only guards against a decoder that
        // keeps answering without producing anything.
        for (int pass = 0; filled < wanted && pass < 64; ++pass) {
            if (!stream_) {
                if (decoderDone_)
                    break;
                std::size_t done = 0;
                const int result = api_.read(handle_, target + filled, wanted - filled, &done);
                filled += done;
                decoderDone_ = !keepsDecoding(result, done);
                continue;
            }
            const int got = SDL_AudioStreamGet(stream_.get(), target + filled, int(wanted - filled));
            if (got < 0)
                break;
            filled += std::size_t(got);
            if (got > 0) {
                // Output was produced, so the count starts over and the bound applies to fruitless
                // passes in a row.
                pass = 0;
                continue;
            }
            // Checked after the stream was asked, so what the final flush released is still handed
            // out.
            if (decoderDone_)
                break;
            std::size_t done = 0;
            const int result = api_.read(handle_, decoded_.data(), decoded_.size(), &done);
            // When the stream refuses the block it counts as nothing decoded, which ends the
            // reading after an ordinary result.
            if (done > 0 && SDL_AudioStreamPut(stream_.get(), decoded_.data(), int(done)) < 0)
                done = 0;
            if (!keepsDecoding(result, done)) {
                decoderDone_ = true;
                // The resampler keeps back some samples while it expects more input. The flush
                // releases them for the next pass to collect.
                SDL_AudioStreamFlush(stream_.get());
            }
        }
        return int(filled / std::size_t(frameBytes));
    }

private:
    // mpg123 reports a change of format between concatenated streams; one this source was not set up
    // for ends the playing there.
    bool keepsDecoding(int result, std::size_t done)
    {
        // An OK without data would otherwise be asked for again and again.
        if (result == MPG123_OK)
            return done > 0;
        if (result != MPG123_NEW_FORMAT)
            return false;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        return api_.getFormat(handle_, &rate, &channels, &encoding) == MPG123_OK && rate == rate_
            && channels == decodedChannels && encoding == MPG123_ENC_SIGNED_16;
    }

    // Refers to the static table in mpg123(), which outlives the sources.
    const Mpg123Api& api_;
    mpg123_handle* handle_;
    long rate_;
    DeviceFormat device_;
    AudioStreamPtr stream_;
    // In device frames, like the positions passed to seek, and not in the file's own samples.
    std::int64_t length_;
    std::vector<unsigned char> decoded_;
    // Set when mpg123 has no more to give; converted audio may still be waiting in stream_ at that
    // point.
    bool decoderDone_ = false;
};

// Sets up a handle, has it open and measure the file, proves that it decodes and rewinds it. The
// formats must be chosen before the open. The handle belongs to this function until the Mp3Source
// at the end takes it over.
std::unique_ptr<AudioSource> openMp3(const QString& path, qint64 fileSize, DeviceFormat device, QString* error)
{
    const Mpg123Api* api = mpg123();
    if (!api) {
        setError(error, QStringLiteral("the MP3 decoder (libmpg123) is not available"));
        return nullptr;
    }
    int code = MPG123_OK;
    mpg123_handle* handle = api->create(nullptr, &code);
    if (!handle) {
        setError(error, QStringLiteral("mpg123_new failed"));
        return nullptr;
    }
    // The way out of failures once the handle exists: it frees the handle. The text from
    // mpgError() is built before this runs, while the handle can still be asked.
    auto fail = [&](const QString& why) -> std::unique_ptr<AudioSource> {
        setError(error, why);
        api->close(handle);
        api->destroy(handle);
        return nullptr;
    };
    auto mpgError = [&] { return QString::fromUtf8(api->strError(handle)); };

    if (api->param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0) != MPG123_OK)
        return fail(mpgError());
    // Gapless decoding drops the encoder's padding, so the duration is the recorded one; a library built
    // without it still plays, padding included.
    api->param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0.0);
    // Clears the accepted formats, so that the ones added below are the sole choice and mpg123
    // cannot settle on another encoding.
    if (api->formatNone(handle) != MPG123_OK)
        return fail(mpgError());
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    api->rates(&rates, &rateCount);
    // Each rate is allowed, so mpg123 does not resample, but only as 16-bit stereo: a mono file
    // arrives with its channel doubled.
    for (std::size_t i = 0; i < rateCount; ++i)
        api->format(handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);

    if (api->open(handle, QFile::encodeName(path).constData()) != MPG123_OK)
        return fail(mpgError());
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (api->getFormat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0
        || channels != Mp3Source::decodedChannels || encoding != MPG123_ENC_SIGNED_16)
        return fail(QStringLiteral("no MPEG audio frame could be read"));

    long accurate = 0;
    double unused = 0.0;
    // Without an accurate position the length is an estimate, which can be well off for a variable
    // bitrate. Scanning the whole file settles it.
    if (api->getState(handle, MPG123_ACCURATE, &accurate, &unused) != MPG123_OK || !accurate) {
        if (fileSize <= maxScanBytes && api->scan(handle) != MPG123_OK)
            return fail(mpgError());
    }
    const off_t samples = api->length(handle);
    if (samples <= 0)
        return fail(QStringLiteral("the MP3 file's length is unknown"));

    // A header alone is not a song: one block must decode before the file replaces the loaded one.
    std::array<unsigned char, 4608> probe{};
    std::size_t decoded = 0;
    // A read may report the stream's format without delivering bytes, so an empty first answer is
    // not yet a failure.
    for (int attempt = 0; attempt < 4 && decoded == 0; ++attempt) {
        const int result = api->read(handle, probe.data(), probe.size(), &decoded);
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
            break;
    }
    if (decoded == 0)
        return fail(QStringLiteral("the MP3 file holds no decodable audio"));
    // The probe used up the first block, which would be missing from the start of the song.
    if (api->seek(handle, 0, SEEK_SET) < 0)
        return fail(mpgError());

    AudioStreamPtr stream;
    // A 44100 Hz file on a 44100 Hz stereo device needs no stream; at 48000 Hz or with another
    // channel count it does.
    if (rate != device.rate || device.channels != Mp3Source::decodedChannels) {
        stream.reset(SDL_NewAudioStream(AUDIO_S16SYS, Mp3Source::decodedChannels, int(rate), AUDIO_S16SYS,
                                        Uint8(device.channels), device.rate));
        if (!stream)
            return fail(QString::fromUtf8(SDL_GetError()));
    }
    return std::make_unique<Mp3Source>(*api, handle, rate, samples, device, std::move(stream));
}

}  // namespace

// Tells the kinds apart by content, not by the file name's extension. Returns null on failure,
// with the reason in `error` if that is given.
std::unique_ptr<AudioSource> openAudioFile(const QString& path, DeviceFormat format, QString* error)
{
    if (format.rate <= 0 || format.channels <= 0) {
        setError(error, QStringLiteral("the audio device is not open"));
        return nullptr;
    }
    // Only a regular file: a FIFO would block the reader forever and a device never ends.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        setError(error, QStringLiteral("no such file"));
        return nullptr;
    }
    if (!info.isFile()) {
        setError(error, QStringLiteral("not a regular file"));
        return nullptr;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return nullptr;
    }
    const qint64 size = file.size();
    const QByteArray head = readAt(file, 0, sniffBytes);
    // A failed read ends here too, as readAt gives an empty array for it.
    if (head.isEmpty()) {
        setError(error, QStringLiteral("the file is empty"));
        return nullptr;
    }
    if (isWav(head)) {
        if (!wavDataComplete(head, size)) {
            setError(error, QStringLiteral("the WAV data is shorter than its header says (truncated)"));
            return nullptr;
        }
        // The decoders open the path themselves, so this handle is no longer needed.
        file.close();
        return openWav(path, size, format, error);
    }
    // The reason has already been set inside the check.
    if (!looksLikeWholeMp3(file, size, error))
        return nullptr;
    file.close();
    return openMp3(path, size, format, error);
}

}  // namespace tunebox
