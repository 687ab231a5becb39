// WAV, FLAC, Ogg Vorbis and Ogg Opus through libsndfile: it reads every WAV variant (integer, float,
// A-law, extensible, RF64) and the Vorbis comments of the others, and seeks to any frame, so the file
// streams from disk however long it is. libsndfile reads through the one descriptor the file was opened
// with, by offset (toolkit/SoundFileSource.h).
#include "audio/SoundFileSource.h"
#include "player/engine/AudioDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace tunebox {
namespace {

std::uint32_t littleEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// What the chunk headers say of the sound. libsndfile plays a data chunk cut short up to the cut, as if
// the file were meant to end there; a WAV whose sound is not all there is refused instead. A writer
// that streams (to a pipe, or a recorder that never finished) cannot know the size when it writes the
// header and puts 0 or all ones there: that sound runs to the end of the file.
struct DataChunk {
    bool complete = true;
    std::int64_t sizeOffset = -1;  // where a size to end of file replaces the header's, or -1
    std::uint32_t toEndOfFile = 0;
};

DataChunk findDataChunk(const OpenFile& file)
{
    DataChunk chunk;
    unsigned char riff[12];
    if (file.readAt(riff, sizeof riff, 0) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0)
        return chunk;
    const std::uint32_t riffSize = littleEndian32(riff + 4);
    const bool riffUnknown = riffSize == 0 || riffSize == 0xFFFFFFFF;
    const std::int64_t riffEnd = 8 + std::int64_t(riffSize);
    // Walks the chunk headers wherever they lie, however large the chunks before the sound are.
    std::int64_t offset = 12;
    for (int count = 0; count < 10000 && offset + 8 <= file.size(); ++count) {
        unsigned char header[8];
        if (file.readAt(header, 8, offset) != 8)
            break;
        const std::int64_t size = littleEndian32(header + 4);
        if (std::memcmp(header, "data", 4) == 0) {
            const std::int64_t start = offset + 8;
            const bool sizeUnknown = size == 0xFFFFFFFF || (size == 0 && (riffUnknown || riffEnd <= start));
            if (sizeUnknown) {
                chunk.sizeOffset = offset + 4;
                chunk.toEndOfFile = std::uint32_t(std::min<std::int64_t>(file.size() - start, 0xFFFFFFFE));
            } else {
                chunk.complete = start + size <= file.size() && (riffUnknown || start + size <= riffEnd);
            }
            break;
        }
        offset += 8 + size + (size & 1);
    }
    return chunk;
}

class SoundFileDecoder final : public AudioDecoder {
public:
    SoundFileDecoder(std::unique_ptr<audio::SoundFileSource> source, SNDFILE* file, const SF_INFO& info)
        : source_(std::move(source)), file_(file), info_(info)
    {
        const int subtype = info.format & SF_FORMAT_SUBMASK;
        // libsndfile reads floating-point sound as integers without scaling (a full-scale sine becomes
        // -1, 0 and 1); read as such, it keeps its level.
        floating_ = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
        // libsndfile 1.2.0 lands an Ogg seek a short way ahead (under two seconds), or into the last
        // pages, on sound that does not belong there; its search from further away is right. So a seek
        // a little ahead decodes its way there, and any other searches two seconds short of its target
        // and decodes the rest.
        if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG) {
            seekRunUp_ = 2 * std::int64_t(info.samplerate);
            readAhead_ = 5 * std::int64_t(info.samplerate);
        }
    }
    ~SoundFileDecoder() override { sf_close(file_); }

    AudioFormat format() const override { return {info_.samplerate, info_.channels}; }
    std::int64_t lengthFrames() const override { return info_.frames; }
    bool lengthIsExact() const override { return true; }
    LengthCount countLength() const override { return nullptr; }

    bool seek(std::int64_t frame) override
    {
        if (seekRunUp_ == 0)
            return sf_seek(file_, sf_count_t(frame), SEEK_SET) == frame;
        if (!(position_ >= 0 && frame >= position_ && frame - position_ < readAhead_)) {
            position_ = sf_seek(file_, sf_count_t(std::max<std::int64_t>(0, frame - seekRunUp_)), SEEK_SET);
            if (position_ < 0 || position_ > frame) {
                position_ = -1;
                return false;
            }
        }
        runUp_.resize(std::size_t(maxReadFrames) * std::size_t(info_.channels));
        while (position_ < frame) {
            const sf_count_t got =
                sf_readf_short(file_, runUp_.data(), std::min<sf_count_t>(frame - position_, maxReadFrames));
            if (got <= 0) {
                position_ = -1;
                return false;
            }
            position_ += got;
        }
        return true;
    }

    int read(std::int16_t* out, int frames) override
    {
        frames = std::min(frames, maxReadFrames);
        const int got = readFrames(out, frames);
        if (got > 0 && position_ >= 0)
            position_ += got;
        return got;
    }

private:
    int readFrames(std::int16_t* out, int frames)
    {
        if (!floating_) {
            const sf_count_t got = sf_readf_short(file_, out, frames);
            return got < 0 ? -1 : int(got);
        }
        // Sized on the first read, once the channel count has been checked.
        floats_.resize(std::size_t(maxReadFrames) * std::size_t(info_.channels));
        const sf_count_t got = sf_readf_float(file_, floats_.data(), frames);
        if (got < 0)
            return -1;
        const std::size_t samples = std::size_t(got) * std::size_t(info_.channels);
        for (std::size_t i = 0; i < samples; ++i) {
            const float value = floats_[i] * 32768.0f;
            out[i] =
                std::isnan(value) ? std::int16_t(0) : std::int16_t(std::lrint(std::clamp(value, -32768.0f, 32767.0f)));
        }
        return int(got);
    }

    std::unique_ptr<audio::SoundFileSource> source_;
    SNDFILE* file_;
    SF_INFO info_;
    bool floating_ = false;
    std::vector<float> floats_;   // one read of floating-point sound, before it becomes 16-bit
    std::int64_t seekRunUp_ = 0;  // frames decoded and dropped before a seek's target
    std::int64_t readAhead_ = 0;  // a seek ahead by less is decoded through
    std::int64_t position_ = 0;   // the frame the next read returns; -1 once a seek failed
    std::vector<std::int16_t> runUp_;
};

}  // namespace

namespace {

// libsndfile reads a WAV's LIST/INFO chunk and an id3 chunk, and the Vorbis comments of FLAC and Ogg
// files, into its strings.
Tags readTags(SNDFILE* sound)
{
    auto text = [sound](int which) {
        const char* s = sf_get_string(sound, which);
        return s ? std::string(s) : std::string();
    };
    Tags tags;
    tags.title = text(SF_STR_TITLE);
    tags.artist = text(SF_STR_ARTIST);
    tags.album = text(SF_STR_ALBUM);
    tags.genre = text(SF_STR_GENRE);
    const int track = std::atoi(text(SF_STR_TRACKNUMBER).c_str());
    tags.trackNumber = track > 0 ? track : 0;
    return tags;
}

// Opens what libsndfile reads as `kind` ("WAV", "FLAC", "Ogg"), checked as every file from outside is.
std::unique_ptr<AudioDecoder> openSoundFile(std::shared_ptr<const OpenFile> file, const DataChunk& chunk,
                                            const std::string& kind, std::string& error)
{
    // A data size of "to the end of the file" is written in where the header left it open.
    auto source = std::make_unique<audio::SoundFileSource>(
        audio::SoundFileSource{std::move(file), chunk.sizeOffset, chunk.toEndOfFile});
    SF_INFO info{};
    SNDFILE* sound = audio::openSoundSource(*source, info);
    if (!sound) {
        error = "not a playable " + kind + " file: " + sf_strerror(nullptr);
        return nullptr;
    }
    auto decoder = std::make_unique<SoundFileDecoder>(std::move(source), sound, info);
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    const bool expected = kind == "WAV" ? major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64
        : kind == "FLAC"                ? major == SF_FORMAT_FLAC
                         : major == SF_FORMAT_OGG && (subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS);
    if (!expected) {
        error = kind == "Ogg" ? "an Ogg file that is neither Vorbis nor Opus" : "not a playable " + kind + " file";
        return nullptr;
    }
    if (info.samplerate < audio::minFileRateHz || info.samplerate > audio::maxFileRateHz) {
        error = "the " + kind + " sample rate (" + std::to_string(info.samplerate) + " Hz) is outside "
            + std::to_string(audio::minFileRateHz) + "-" + std::to_string(audio::maxFileRateHz) + " Hz";
        return nullptr;
    }
    if (info.channels < 1 || info.channels > maxFileChannels) {
        error = "the " + kind + " has " + std::to_string(info.channels) + " channels; at most "
            + std::to_string(maxFileChannels) + " are played";
        return nullptr;
    }
    if (info.frames <= 0 || info.frames == SF_COUNT_MAX) {
        error = "the " + kind + " file holds no sound";
        return nullptr;
    }
    // A header alone is not a song: the first frames must decode before the file replaces the loaded one.
    std::int16_t probe[64 * maxFileChannels];
    if (decoder->read(probe, 64) <= 0 || !decoder->seek(0)) {
        error = "the " + kind + " file holds no decodable sound";
        return nullptr;
    }
    decoder->setTags(readTags(sound));
    return decoder;
}

}  // namespace

std::unique_ptr<AudioDecoder> openWavDecoder(std::shared_ptr<const OpenFile> file, std::string& error)
{
    const DataChunk chunk = findDataChunk(*file);
    if (!chunk.complete) {
        error = "the WAV data is shorter than its header says (truncated)";
        return nullptr;
    }
    return openSoundFile(std::move(file), chunk, "WAV", error);
}

std::unique_ptr<AudioDecoder> openFlacDecoder(std::shared_ptr<const OpenFile> file, std::string& error)
{
    return openSoundFile(std::move(file), DataChunk{}, "FLAC", error);
}

std::unique_ptr<AudioDecoder> openOggDecoder(std::shared_ptr<const OpenFile> file, std::string& error)
{
    return openSoundFile(std::move(file), DataChunk{}, "Ogg", error);
}

}  // namespace tunebox
