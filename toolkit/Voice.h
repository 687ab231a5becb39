#pragma once
// Short sounds held whole in memory, in an audio device's format: read from WAV files that are checked
// as any file from outside before SDL reads them, or made as tones; and the voice that plays them.

#include "toolkit/AudioDevice.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace toolkit {

using Samples = std::vector<std::int16_t>;

// What a real recording can have; a file outside is refused before any buffer is sized by it.
constexpr int minFileRateHz = 1000;
constexpr int maxFileRateHz = 768000;
constexpr int maxFileChannels = 8;

// The sound of a WAV file of at most `maxBytes` and `maxSeconds`, in `deviceFormat`; nothing, with the
// reason in `why`, for a file that is not a regular one of that size (a FIFO, a device, a folder),
// whose rate or channels no recording has, whose sound data is cut short, or that SDL cannot read. The
// file is opened once, never waiting on a FIFO, and checked on that descriptor.
Samples loadWav(const std::string& path, const DeviceFormat& deviceFormat, std::size_t maxBytes, int maxSeconds,
                std::string& why);

// A tone in `deviceFormat`: each pair is a frequency in hertz and a length in milliseconds, faded at
// both ends so that it does not click.
Samples makeTone(const DeviceFormat& deviceFormat, std::initializer_list<std::pair<double, int>> notes, double level);

// Plays one sound at a time; a new one cuts off the one sounding, and the same one starts over. The
// samples must outlive their playing.
class Voice final : public AudioSource {
public:
    explicit Voice(int channels) : channels_(channels) { }

    // Any thread; the device's next buffer starts it.
    void start(const Samples& sound) { next_.store(&sound); }

    bool render(std::int16_t* out, int frames) override;

private:
    const int channels_;
    std::atomic<const Samples*> next_{nullptr};
    const Samples* sounding_ = nullptr;  // the audio thread's, as is the next
    std::size_t at_ = 0;
};

}  // namespace toolkit
