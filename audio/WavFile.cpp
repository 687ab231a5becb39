// The file is checked and read by the one reader of sound files (SoundFile.h); the sound goes through
// an SDL_AudioStream a block at a time, as the player's music does, into a buffer sized once by what it
// converts to.
#include "audio/WavFile.h"

#include "audio/AudioStream.h"
#include "audio/OpenFile.h"
#include "audio/SoundFile.h"

#include <SDL.h>

#include <memory>

namespace audio {
namespace {

// Frames read and converted at a time: the memory a load takes beside the sound it holds.
constexpr int blockFrames = 1024;

std::string reasonFor(const SoundFileRefusal& refusal)
{
    switch (refusal.fault) {
    case SoundFault::Unreadable:
        return "not a WAV file libsndfile reads: " + refusal.libraryError;
    case SoundFault::OtherKind:
        return "not a WAV file libsndfile reads";
    case SoundFault::Rate:
        return "a rate of " + std::to_string(refusal.rateHz) + " Hz";
    case SoundFault::Channels:
        return std::to_string(refusal.channels) + " channels";
    case SoundFault::CutShort:
        return "its sound data is cut short";
    case SoundFault::NoSound:
        break;
    }
    return "no sound in it";
}

// The sound converted to the device's format, exactly as many frames as it lasts at the device's rate.
Samples convert(SoundFile& sound, const DeviceFormat& device, std::string& why)
{
    AudioStream stream(SDL_NewAudioStream(AUDIO_S16SYS, Uint8(sound.channels()), sound.rateHz(), AUDIO_S16SYS,
                                          Uint8(device.channels), device.rateHz),
                       SDL_FreeAudioStream);
    if (!stream) {
        why = std::string("it cannot be converted: ") + SDL_GetError();
        return {};
    }
    const auto frames = std::size_t((sound.frames() * device.rateHz + sound.rateHz() / 2) / sound.rateHz());
    const auto wanted = frames * std::size_t(device.channels);
    Samples samples;
    // Reserved once, with room for what the resampler adds before the count is cut to the exact one,
    // so that growing never holds the sound twice.
    samples.reserve(wanted + std::size_t(device.rateHz / 50 + blockFrames) * std::size_t(device.channels));
    std::vector<std::int16_t> block(std::size_t(blockFrames) * std::size_t(sound.channels()));
    for (;;) {
        const std::int64_t got = sound.read(block.data(), blockFrames);
        if (got <= 0)
            break;
        const auto bytes = std::size_t(got) * std::size_t(sound.channels()) * sizeof(std::int16_t);
        if (SDL_AudioStreamPut(stream.get(), block.data(), int(bytes)) != 0) {
            why = std::string("it cannot be converted: ") + SDL_GetError();
            return {};
        }
        drainAudioStream(stream.get(), samples, device.channels);
    }
    SDL_AudioStreamFlush(stream.get());
    drainAudioStream(stream.get(), samples, device.channels);
    samples.resize(wanted, 0);
    return samples;
}

}  // namespace

Samples loadWav(const std::string& path, const DeviceFormat& deviceFormat, std::size_t maxBytes, int maxSeconds,
                std::string& why)
{
    std::shared_ptr<const OpenFile> file = OpenFile::open(path, why);
    if (!file)
        return {};
    if (std::uint64_t(file->size()) > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        return {};
    }
    SoundFileRefusal refusal;
    const std::unique_ptr<SoundFile> sound = SoundFile::open(std::move(file), SoundContainer::Wav, refusal);
    if (!sound) {
        why = reasonFor(refusal);
        return {};
    }
    if (double(sound->frames()) / sound->rateHz() > maxSeconds) {
        why = "longer than " + std::to_string(maxSeconds) + " seconds";
        return {};
    }
    Samples samples = convert(*sound, deviceFormat, why);
    if (samples.empty() && why.empty())
        why = "no sound in it";
    return samples;
}

}  // namespace audio
