// libsndfile reads the file through the one descriptor it was opened with, by offset (OpenFile.h,
// SoundFileSource.h); the sound goes through an SDL_AudioStream a block at a time, as the player's music
// does, into a buffer sized once by what it converts to.
#include "audio/WavFile.h"

#include "audio/AudioStream.h"
#include "audio/OpenFile.h"
#include "audio/SoundFileSource.h"
#include "audio/SoundLimits.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace audio {
namespace {

// Frames read and converted at a time: the memory a load takes beside the sound it holds.
constexpr int blockFrames = 1024;

using SoundFile = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

bool isWav(int format)
{
    const int type = format & SF_FORMAT_TYPEMASK;
    return type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX || type == SF_FORMAT_RF64;
}

// Whether the sound data the header announces is all in the file. libsndfile plays a data chunk cut
// short up to the cut, as if the file were meant to end there; a cue that is not all there is refused.
// Its data starts where libsndfile goes to read frame 0.
bool soundIsComplete(SNDFILE* sound, const SoundFileSource& source)
{
    SF_CHUNK_INFO wanted{};
    std::memcpy(wanted.id, "data", 4);
    wanted.id_size = 4;
    SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(sound, &wanted);
    SF_CHUNK_INFO data{};
    if (!chunk || sf_get_chunk_size(chunk, &data) != SF_ERR_NO_ERROR || sf_seek(sound, 0, SEEK_SET) != 0)
        return true;
    return sf_count_t(data.datalen) <= source.file->size() - source.position;
}

// The sound converted to the device's format, exactly as many frames as it lasts at the device's rate.
Samples convert(SNDFILE* sound, const SF_INFO& info, const DeviceFormat& device, std::string& why)
{
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    // Floating-point sound is read as such: libsndfile would read it as integers without scaling.
    const bool floating = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    AudioStream stream(SDL_NewAudioStream(floating ? AUDIO_F32SYS : AUDIO_S16SYS, Uint8(info.channels), info.samplerate,
                                          AUDIO_S16SYS, Uint8(device.channels), device.rateHz),
                       SDL_FreeAudioStream);
    if (!stream) {
        why = std::string("it cannot be converted: ") + SDL_GetError();
        return {};
    }
    const auto frames = std::size_t((info.frames * device.rateHz + info.samplerate / 2) / info.samplerate);
    const auto wanted = frames * std::size_t(device.channels);
    Samples samples;
    // Reserved once, with room for what the resampler adds before the count is cut to the exact one,
    // so that growing never holds the sound twice.
    samples.reserve(wanted + std::size_t(device.rateHz / 50 + blockFrames) * std::size_t(device.channels));
    std::vector<float> floats(floating ? std::size_t(blockFrames) * std::size_t(info.channels) : 0);
    std::vector<std::int16_t> shorts(floating ? 0 : std::size_t(blockFrames) * std::size_t(info.channels));
    for (;;) {
        const sf_count_t got = floating ? sf_readf_float(sound, floats.data(), blockFrames)
                                        : sf_readf_short(sound, shorts.data(), blockFrames);
        if (got <= 0)
            break;
        const std::size_t count = std::size_t(got) * std::size_t(info.channels);
        // A sample that is not a number would play as a full-scale click.
        for (std::size_t i = 0; floating && i < count; ++i)
            if (!std::isfinite(floats[i]))
                floats[i] = 0.0f;
        const void* block = floating ? static_cast<const void*>(floats.data()) : shorts.data();
        const std::size_t bytes = count * (floating ? sizeof(float) : sizeof(std::int16_t));
        if (SDL_AudioStreamPut(stream.get(), block, int(bytes)) != 0) {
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
    SoundFileSource source{std::move(file)};
    SF_INFO info{};
    const SoundFile sound(openSoundSource(source, info), sf_close);
    if (!sound || !isWav(info.format)) {
        why = std::string("not a WAV file libsndfile reads") + (sound ? "" : std::string(": ") + sf_strerror(nullptr));
        return {};
    }
    if (info.samplerate < minFileRateHz || info.samplerate > maxFileRateHz)
        why = "a rate of " + std::to_string(info.samplerate) + " Hz";
    else if (info.channels < 1 || info.channels > maxFileChannels)
        why = std::to_string(info.channels) + " channels";
    else if (!soundIsComplete(sound.get(), source))
        why = "its sound data is cut short";
    else if (info.frames <= 0)
        why = "no sound in it";
    else if (double(info.frames) / info.samplerate > maxSeconds)
        why = "longer than " + std::to_string(maxSeconds) + " seconds";
    if (!why.empty())
        return {};
    Samples samples = convert(sound.get(), info, deviceFormat, why);
    if (samples.empty() && why.empty())
        why = "no sound in it";
    return samples;
}

}  // namespace audio
