// WAV through libsndfile: it reads every variant (integer, float, A-law, extensible, RF64) and seeks
// to any frame, so the file streams from disk however long it is.
#include "player/AudioDecoder.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>

namespace tunebox {
namespace {

std::uint32_t littleEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// libsndfile plays a data chunk cut short up to the cut, as if the file were meant to end there; a WAV
// whose sound is not all there is refused instead. Walks the chunk headers wherever they lie, however
// large the chunks before the sound are.
bool dataChunkComplete(const std::string& path, std::int64_t fileBytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    unsigned char riff[12];
    bool complete = true;
    if (std::fread(riff, 1, sizeof riff, file) == sizeof riff && std::memcmp(riff, "RIFF", 4) == 0) {
        const std::int64_t riffEnd = 8 + std::int64_t(littleEndian32(riff + 4));
        std::int64_t offset = 12;
        for (int chunk = 0; chunk < 10000 && offset + 8 <= fileBytes; ++chunk) {
            unsigned char header[8];
            if (std::fseek(file, long(offset), SEEK_SET) != 0 || std::fread(header, 1, 8, file) != 8)
                break;
            const std::int64_t size = littleEndian32(header + 4);
            if (std::memcmp(header, "data", 4) == 0) {
                const std::int64_t end = offset + 8 + size;
                // A RIFF size of 0 or all ones is what a recorder that never finished writes; then only
                // the file's own size can be checked.
                const bool riffUnknown = littleEndian32(riff + 4) == 0 || littleEndian32(riff + 4) == 0xFFFFFFFF;
                complete = end <= fileBytes && (riffUnknown || end <= riffEnd);
                break;
            }
            offset += 8 + size + (size & 1);
        }
    }
    std::fclose(file);
    return complete;
}

class WavDecoder final : public AudioDecoder {
public:
    WavDecoder(SNDFILE* file, const SF_INFO& info) : file_(file), info_(info) { }
    ~WavDecoder() override { sf_close(file_); }

    AudioFormat format() const override { return {info_.samplerate, info_.channels}; }
    std::int64_t lengthFrames() const override { return info_.frames; }
    bool lengthIsExact() const override { return true; }
    std::int64_t scanLength(const std::atomic<bool>&) const override { return info_.frames; }

    bool seek(std::int64_t frame) override { return sf_seek(file_, sf_count_t(frame), SEEK_SET) == frame; }

    int read(std::int16_t* out, int frames) override
    {
        const sf_count_t got = sf_readf_short(file_, out, std::min(frames, maxReadFrames));
        return got < 0 ? -1 : int(got);
    }

private:
    SNDFILE* file_;
    SF_INFO info_;
};

}  // namespace

std::unique_ptr<AudioDecoder> openWavDecoder(const std::string& path, std::int64_t fileBytes, std::string& error)
{
    if (!dataChunkComplete(path, fileBytes)) {
        error = "the WAV data is shorter than its header says (truncated)";
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = std::string("not a playable WAV file: ") + sf_strerror(nullptr);
        return nullptr;
    }
    auto decoder = std::make_unique<WavDecoder>(file, info);
    if (info.samplerate < minFileRate || info.samplerate > maxFileRate) {
        error = "the WAV sample rate (" + std::to_string(info.samplerate) + " Hz) is outside "
            + std::to_string(minFileRate) + "-" + std::to_string(maxFileRate) + " Hz";
        return nullptr;
    }
    if (info.channels < 1 || info.channels > maxFileChannels) {
        error = "the WAV has " + std::to_string(info.channels) + " channels; at most " + std::to_string(maxFileChannels)
            + " are played";
        return nullptr;
    }
    if (info.frames <= 0) {
        error = "the WAV file holds no sound";
        return nullptr;
    }
    // A header alone is not a song: the first frames must decode before the file replaces the loaded one.
    std::int16_t probe[64 * maxFileChannels];
    if (decoder->read(probe, 64) <= 0 || !decoder->seek(0)) {
        error = "the WAV file holds no decodable sound";
        return nullptr;
    }
    return decoder;
}

}  // namespace tunebox
