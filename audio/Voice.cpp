// Tones and the voice.
#include "audio/Voice.h"

#include <algorithm>
#include <cmath>

namespace audio {

Samples makeTone(const DeviceFormat& deviceFormat, std::initializer_list<std::pair<double, int>> notes, double level)
{
    Samples samples;
    for (const auto& [hertz, ms] : notes) {
        const int frames = deviceFormat.rateHz * ms / 1000;
        const int fade = std::max(1, frames / 10);
        for (int i = 0; i < frames; ++i) {
            const double envelope = std::min({1.0, double(i) / fade, double(frames - i) / fade});
            const auto value = std::int16_t(
                std::lround(32767 * level * envelope * std::sin(2 * M_PI * hertz * i / deviceFormat.rateHz)));
            samples.insert(samples.end(), std::size_t(deviceFormat.channels), value);
        }
    }
    return samples;
}

bool Voice::render(std::int16_t* out, int frames)
{
    if (const Samples* next = next_.exchange(nullptr)) {
        sounding_ = next;
        at_ = 0;
    }
    if (sounding_) {
        const std::size_t count = std::min(std::size_t(frames) * std::size_t(channels_), sounding_->size() - at_);
        std::copy_n(sounding_->data() + at_, count, out);
        at_ += count;
        if (at_ >= sounding_->size())
            sounding_ = nullptr;
    }
    busy_.store(sounding_ != nullptr, std::memory_order_relaxed);
    return sounding_ != nullptr;
}

bool Voice::wantsToSound() const
{
    return next_.load() != nullptr || busy_.load(std::memory_order_relaxed);
}

}  // namespace audio
