// WAV files read under checks, tones and the voice.
#include "toolkit/Voice.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace toolkit {
namespace {

// Reads WAV files into 16-bit samples in the device's format, generates tones, and copies a sound
// out in blocks. loadWav() sends a file through readFile() and checkWave() before SDL parses it,
// then converts the result; a failure at any step gives empty samples and a reason in `why`.
// Voice::render() picks up a new sound from next_ and keeps its position between calls.
std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The whole file, or nothing with the reason in `why`.
std::vector<std::uint8_t> readFile(const std::string& path, std::size_t maxBytes, std::string& why)
{
    // O_NONBLOCK: opening a FIFO returns at once, and the check below refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return {};
    }
    std::vector<std::uint8_t> bytes;
    struct stat info { };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        why = "not a regular file";
    else if (info.st_size == 0)
        why = "the file is empty";
    else if (std::uint64_t(info.st_size) > maxBytes)
        why = "larger than " + std::to_string(maxBytes) + " bytes";
    else {
        bytes.resize(std::size_t(info.st_size));
        // read() may deliver less than asked, so it is repeated from where it stopped. It ends the
        // loop with 0 at the end of a file that has shrunk or -1 on an error, and max() keeps that
        // -1 from being added to the count.
        std::size_t got = 0;
        for (ssize_t n = 1; got < bytes.size() && n > 0; got += std::size_t(std::max<ssize_t>(n, 0)))
            n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (got != bytes.size()) {
            why = "it cannot be read whole";
            bytes.clear();
        }
    }
    ::close(fd);
    return bytes;
}

// A RIFF WAVE whose format has a rate and channels a recording can have, and whose sound data lies
// within the file. SDL checks the rest of the format as it reads it.
bool checkWave(const std::vector<std::uint8_t>& bytes, std::string& why)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0
        || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        why = "not a WAV file";
        return false;
    }
    std::optional<std::pair<std::uint32_t, unsigned>> format;  // rate, channels
    // Walks the chunks, each an 8-byte header and its body. The first data chunk settles the
    // outcome, so a format that follows it does not count.
    for (std::size_t offset = 12; offset + 8 <= bytes.size();) {
        const std::uint8_t* chunk = bytes.data() + offset;
        const std::size_t size = le32(chunk + 4);
        // The body starts at chunk + 8, with the channels 2 bytes into it and the rate 4 bytes in.
        // A format chunk that is too short or overruns the file is passed over as if absent.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && offset + 8 + size <= bytes.size())
            format = {le32(chunk + 12), unsigned(chunk[10] | chunk[11] << 8)};
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format)
                why = "no format before the sound data";
            else if (format->first < minFileRateHz || format->first > maxFileRateHz)
                why = "a rate of " + std::to_string(format->first) + " Hz";
            else if (format->second < 1 || format->second > maxFileChannels)
                why = std::to_string(format->second) + " channels";
            else if (offset + 8 + size > bytes.size())
                why = "its sound data is cut short";
            // This works only if `why` was empty on entry; a leftover reason would reject a good
            // file.
            return why.empty();
        }
        // Chunks are padded to an even length: a body of 5 bytes moves the offset by 8 + 5 + 1 =
        // 14.
        offset += 8 + size + (size & 1);
    }
    why = "no sound data";
    return false;
}

}  // namespace

Samples loadWav(const std::string& path, const DeviceFormat& deviceFormat, std::size_t maxBytes, int maxSeconds,
                std::string& why)
{
    std::vector<std::uint8_t> bytes = readFile(path, maxBytes, why);
    if (bytes.empty() || !checkWave(bytes, why))
        return {};
    SDL_AudioSpec format{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &format, &data, &length)) {
        why = SDL_GetError();
        return {};
    }
    // SDL has put the sound in its own buffer, so the file's bytes can go before the conversion
    // buffer is allocated.
    bytes = {};
    // One frame is a sample for each channel: 16-bit stereo takes 4 bytes, so 176400 bytes at
    // 44100 Hz last 1 second.
    const int frameBytes = SDL_AUDIO_BITSIZE(format.format) / 8 * format.channels;
    const double seconds = double(length) / frameBytes / format.freq;
    Samples samples;
    SDL_AudioCVT cvt;
    if (seconds > maxSeconds)
        why = "longer than " + std::to_string(maxSeconds) + " seconds";
    else if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS,
                               Uint8(deviceFormat.channels), deviceFormat.rateHz)
             < 0)
        why = SDL_GetError();
    else {
        // Converted in place, in a buffer large enough for every step of the conversion.
        std::vector<Uint8> buffer(std::size_t(length) * std::size_t(std::max(cvt.len_mult, 1)));
        std::memcpy(buffer.data(), data, length);
        cvt.buf = buffer.data();
        cvt.len = int(length);
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
            why = SDL_GetError();
        else
            samples.assign(reinterpret_cast<const std::int16_t*>(buffer.data()),
                           reinterpret_cast<const std::int16_t*>(buffer.data())
                               + (cvt.needed ? cvt.len_cvt : cvt.len) / int(sizeof(std::int16_t)));
    }
    // Reached on the failure branches above as well, so SDL's buffer is released whether or not
    // samples came out.
    SDL_FreeWAV(data);
    if (samples.empty() && why.empty())
        why = "no sound in it";
    return samples;
}

// The notes follow one another, and each value is repeated for every channel of the frame. `level`
// must stay within 0 to 1 for the values to fit 16 bits.
Samples makeTone(const DeviceFormat& deviceFormat, std::initializer_list<std::pair<double, int>> notes, double level)
{
    Samples samples;
    for (const auto& [hertz, ms] : notes) {
        const int frames = deviceFormat.rateHz * ms / 1000;
        // A tenth of the note fades in and a tenth fades out, which avoids clicks where notes
        // meet: 100 ms at 44100 Hz is 4410 frames with fades of 441. The minimum of 1 prevents a
        // division by zero in notes under 10 frames.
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

// Returns true while part of the sound is left for the next call, so the call that copies the last
// samples already returns false.
bool Voice::render(std::int16_t* out, int frames)
{
    // The exchange empties next_, so a sound is taken up once; it cuts off whatever was sounding.
    // Only the pointer is kept, so the samples must outlive their playing.
    if (const Samples* next = next_.exchange(nullptr)) {
        sounding_ = next;
        at_ = 0;
    }
    if (!sounding_)
        return false;
    // The last block can be short, and the rest of `out` is left untouched. With 300 samples left
    // and 256 stereo frames asked, 300 of the 512 values are written.
    const std::size_t count = std::min(std::size_t(frames) * std::size_t(channels_), sounding_->size() - at_);
    std::copy_n(sounding_->data() + at_, count, out);
    at_ += count;
    if (at_ < sounding_->size())
        return true;
    sounding_ = nullptr;
    return false;
}

}  // namespace toolkit
