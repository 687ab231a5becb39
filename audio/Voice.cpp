// The voice: one sound at a time, handed to the audio thread through an atomic.
#include "audio/Voice.h"

#include <algorithm>

namespace audio {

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
