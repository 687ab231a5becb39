#pragma once
// The decoders behind the media component: a WAV file decoded whole into the device's format, and an
// MP3 file decoded as it plays. Both count in device frames, so a position is exact to one frame.

#include <QString>

#include <cstdint>
#include <memory>

namespace tunebox {

// The shape of the mixer's output: signed 16-bit samples, interleaved.
struct DeviceFormat {
    int rate = 0;
    int channels = 0;
};

// A loaded file, read by the audio callback. Not thread-safe: its owner serialises every call.
class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Length in device frames.
    virtual std::int64_t lengthFrames() const = 0;

    // Moves the read point to a device frame within 0..lengthFrames().
    virtual bool seek(std::int64_t frame) = 0;

    // Writes up to `frames` frames from the read point; fewer only at the end or on a decoding error.
    virtual int read(std::int16_t* out, int frames) = 0;
};

// Opens a WAV or MP3 file, told apart by its content and not its name. Returns null, with the reason in
// `error` when given, for anything that is not a whole, playable file of either kind.
std::unique_ptr<AudioSource> openAudioFile(const QString& path, DeviceFormat format, QString* error = nullptr);

}  // namespace tunebox
