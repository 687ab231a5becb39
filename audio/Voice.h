#pragma once
// The voice that plays short sounds held whole in memory (read from WAV files, WavFile.h, or made as
// tones, Tone.h) through an audio device.

#include "audio/AudioDevice.h"
#include "audio/Samples.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace audio {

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
