#pragma once
// Short sounds held whole in memory, in an audio device's format: read from WAV files (WavFile.h) or
// made as tones; and the voice that plays them.

#include "audio/AudioDevice.h"
#include "audio/WavFile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace audio {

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
    // A sound waits to start or was cut off by a lost device: only then does the device keep trying.
    bool wantsToSound() const override;

private:
    const int channels_;
    std::atomic<const Samples*> next_{nullptr};
    std::atomic<bool> busy_{false};      // told by the audio thread: a sound is under way
    const Samples* sounding_ = nullptr;  // the audio thread's, as is the next
    std::size_t at_ = 0;
};

}  // namespace audio
