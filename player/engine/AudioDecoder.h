#pragma once
// The decoders behind the media component. Each reads one file at its own rate and channel count and
// hands out 16-bit interleaved frames; the playback engine converts them to the device's format.
// Qt-free, so that the fuzz targets can drive it without a window system.

#include "audio/OpenFile.h"
#include "audio/SoundFile.h"
#include "audio/SoundLimits.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tunebox {

// A sample rate and a channel count: of a file, or of the device.
struct AudioFormat {
    int rate = 0;
    int channels = 0;
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

// The most channels a file the player takes has (audio/SoundLimits.h holds every bound on a file).
using audio::maxFileChannels;

// Every decoder reads the file through the one descriptor it was opened with (audio/OpenFile.h).
using audio::OpenFile;

// What a file says about itself, read with its first frames: the texts as the tags hold them (UTF-8,
// or Latin-1 in older tags), empty where a tag is missing; and the first embedded picture.
struct Tags {
    std::string title, artist, album, genre;
    int trackNumber = 0;  // 0 for none
    std::vector<unsigned char> picture;
};

// A run of the file at one rate, as it plays: a concatenated MP3 may have several.
struct StreamSegment {
    int rate = 0;
    std::int64_t frames = 0;
};

// Counts what a file plays by reading all of it, on any thread, independently of its decoder (which may
// be gone by the time it finishes). Returns nothing when `abort` is raised or the stream cannot be read.
using LengthCount = std::function<std::vector<StreamSegment>(const std::atomic<bool>& abort)>;

// One open file. Not thread-safe: the engine hands it from the window thread, which opens it, to the
// worker thread, which decodes it; never to both at once.
class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    // The format of the frames the last read() returned (or of the first frames, before any read). An
    // MP3 made of concatenated streams may change it between reads.
    virtual AudioFormat format() const = 0;

    // Length in frames of the first format: exact for a WAV; for an MP3 an estimate from its header or
    // size, which countLength() makes exact.
    virtual std::int64_t lengthFrames() const = 0;
    virtual bool lengthIsExact() const = 0;

    // The count of the whole stream, for a length that is not exact yet; null when it is.
    virtual LengthCount countLength() const = 0;

    // Moves the read point to a frame (of the first format).
    virtual bool seek(std::int64_t frame) = 0;

    // Writes up to `frames` frames in format(); returns how many, 0 at the end, -1 on an error.
    virtual int read(std::int16_t* out, int frames) = 0;

    // The most frames one read() can return, and so the buffer size read() needs per channel.
    static constexpr int maxReadFrames = 4608;

    const Tags& tags() const { return tags_; }
    void setTags(Tags tags) { tags_ = std::move(tags); }

private:
    Tags tags_;
};

// Opens a WAV, MP3, FLAC, Ogg Vorbis or Ogg Opus file, told apart by its content and not its name, and
// decodes its first frames. Returns null, with the reason in `error`, for anything that is not a whole,
// playable file of one of these kinds. Reads only the file's first frames (and, to tell a cut MP3, a
// few near its end).
std::unique_ptr<AudioDecoder> openAudioDecoder(const std::string& path, std::string& error);

// What libsndfile reads (WAV and FLAC) as `container`, which the file's first bytes name; Ogg Vorbis
// and Ogg Opus through libvorbisfile and libopusfile; and MP3 through libmpg123 (see AudioDecoder.cpp).
std::unique_ptr<AudioDecoder> openSoundFileDecoder(std::shared_ptr<const OpenFile> file,
                                                   audio::SoundContainer container, std::string& error);
std::unique_ptr<AudioDecoder> openOggDecoder(std::shared_ptr<const OpenFile> file, std::string& error);
std::unique_ptr<AudioDecoder> openMp3Decoder(std::shared_ptr<const OpenFile> file, std::string& error);

}  // namespace tunebox
