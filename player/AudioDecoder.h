#pragma once
// The decoders behind the media component. Each reads one file at its own rate and channel count and
// hands out 16-bit interleaved frames; the playback engine converts them to the device's format.
// Qt-free, so that the fuzz targets can drive it without a window system.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace tunebox {

// A sample rate and a channel count: of a file, or of the device.
struct AudioFormat {
    int rate = 0;
    int channels = 0;
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// What a real recording can have; anything outside is refused before any buffer is sized by it.
constexpr int minFileRate = 1000;
constexpr int maxFileRate = 768000;
constexpr int maxFileChannels = 8;

// One open file. Not thread-safe: the engine hands it from the window thread, which opens it, to the
// worker thread, which decodes it; never to both at once.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    // The format of the frames the last read() returned (or of the first frames, before any read). An
    // MP3 made of concatenated streams may change it between reads.
    virtual AudioFormat format() const = 0;

    // Length in frames of the first format. Exact for a WAV; for an MP3 exact once lengthIsExact().
    virtual std::int64_t lengthFrames() const = 0;
    virtual bool lengthIsExact() const = 0;

    // Counts the frames by reading the whole stream, on a handle of its own, so any thread may call it
    // while another decodes. Returns -1 when `abort` is raised or the stream cannot be read.
    virtual std::int64_t scanLength(const std::atomic<bool>& abort) const = 0;

    // Moves the read point to a frame (of the first format).
    virtual bool seek(std::int64_t frame) = 0;

    // Writes up to `frames` frames in format(); returns how many, 0 at the end, -1 on an error.
    virtual int read(std::int16_t* out, int frames) = 0;

    // The most frames one read() can return, and so the buffer size read() needs per channel.
    static constexpr int maxReadFrames = 4608;
};

// Opens a WAV or MP3 file, told apart by its content and not its name, and decodes its first frames.
// Returns null, with the reason in `error`, for anything that is not a whole, playable file of either
// kind. Files no longer than `scanBytes` have their exact length read at once.
std::unique_ptr<AudioDecoder> openAudioDecoder(const std::string& path, std::string& error,
                                               std::int64_t scanBytes = std::int64_t(4) << 20);

// The two formats, for the file type's own checks (see AudioDecoder.cpp).
std::unique_ptr<AudioDecoder> openWavDecoder(const std::string& path, std::int64_t fileBytes, std::string& error);
std::unique_ptr<AudioDecoder> openMp3Decoder(const std::string& path, std::int64_t fileBytes, std::int64_t scanBytes,
                                             std::string& error);

}  // namespace tunebox
