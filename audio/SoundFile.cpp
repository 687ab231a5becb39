// libsndfile reads the file through the one descriptor it was opened with, by offset
// (SoundFileSource.h); a WAV's chunk headers are walked first, so that a data chunk cut short is refused
// and one whose size was left open is read to the end of the file.
#include "audio/SoundFile.h"

#include "audio/SoundFileSource.h"
#include "audio/SoundLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace audio {
namespace {

std::uint64_t bytesToNumber(const unsigned char* p, int count, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= std::uint64_t(p[bigEndian ? count - 1 - i : i]) << (8 * i);
    return value;
}

// What the chunk headers say of the sound. libsndfile plays a data chunk cut short up to the cut, as if
// the file were meant to end there; a WAV whose sound is not all there is refused instead. A writer
// that streams (to a pipe, or a recorder that never finished) cannot know the size when it writes the
// header and puts 0 or all ones there: that sound runs to the end of the file. RIFX has the same
// chunks with big-endian sizes; RF64 writes all ones where the sizes go and keeps the true ones, 64
// bits wide, in a ds64 chunk ahead of the others.
struct DataChunk {
    bool complete = true;
    std::int64_t sizeOffset = -1;  // where a size to end of file replaces the header's, or -1
    std::uint32_t toEndOfFile = 0;
};

DataChunk findDataChunk(const OpenFile& file)
{
    DataChunk chunk;
    unsigned char riff[12];
    if (file.readAt(riff, sizeof riff, 0) != sizeof riff || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return chunk;
    const bool rifx = std::memcmp(riff, "RIFX", 4) == 0;
    const bool rf64 = std::memcmp(riff, "RF64", 4) == 0;
    if (!rifx && !rf64 && std::memcmp(riff, "RIFF", 4) != 0)
        return chunk;
    std::uint64_t riffSize = bytesToNumber(riff + 4, 4, rifx);
    std::uint64_t rf64DataSize = 0;
    // Walks the chunk headers wherever they lie, however large the chunks before the sound are.
    std::int64_t offset = 12;
    for (int count = 0; count < 10000 && offset + 8 <= file.size(); ++count) {
        unsigned char header[8];
        if (file.readAt(header, 8, offset) != 8)
            break;
        std::int64_t size = std::int64_t(bytesToNumber(header + 4, 4, rifx));
        unsigned char sizes[16];
        if (rf64 && std::memcmp(header, "ds64", 4) == 0 && size >= 16 && file.readAt(sizes, 16, offset + 8) == 16) {
            riffSize = bytesToNumber(sizes, 8, false);
            rf64DataSize = bytesToNumber(sizes + 8, 8, false);
        }
        if (std::memcmp(header, "data", 4) == 0) {
            const bool riffUnknown = riffSize == 0 || riffSize == 0xFFFFFFFF;
            const std::int64_t riffEnd = 8 + std::int64_t(std::min<std::uint64_t>(riffSize, INT64_MAX - 8));
            const std::int64_t start = offset + 8;
            if (rf64 && size == 0xFFFFFFFF)
                size = std::int64_t(std::min<std::uint64_t>(rf64DataSize, INT64_MAX / 2));
            const bool sizeUnknown = size == 0xFFFFFFFF || (size == 0 && (riffUnknown || riffEnd <= start));
            if (sizeUnknown && !rifx && !rf64) {
                chunk.sizeOffset = offset + 4;
                chunk.toEndOfFile = std::uint32_t(std::min<std::int64_t>(file.size() - start, 0xFFFFFFFE));
            } else if (!sizeUnknown) {
                chunk.complete = start + size <= file.size() && (riffUnknown || start + size <= riffEnd);
            }
            break;
        }
        offset += 8 + size + (size & 1);
    }
    return chunk;
}

// A FLAC's metadata blocks beyond what the player keeps of tags (pictures, comments, padding and the
// rest, after the stream info, which is always kept) as pieces that leave them out, so that libFLAC
// never reads them; nothing when every block is kept.
std::vector<SoundFileSource::Piece> flacWithoutBigBlocks(const OpenFile& file)
{
    using Piece = SoundFileSource::Piece;
    struct Block {
        std::int64_t offset, bytes;
        unsigned char type;
    };
    std::vector<Block> kept;
    bool dropped = false;
    std::int64_t offset = 4;
    std::int64_t used = 0;
    for (int count = 0; count < 100000; ++count) {
        unsigned char header[4];
        if (file.readAt(header, 4, offset) != 4)
            return {};
        const std::int64_t bytes = std::int64_t(header[1]) << 16 | std::int64_t(header[2]) << 8 | header[3];
        const auto type = static_cast<unsigned char>(header[0] & 0x7F);
        if (type == 0 || used + bytes <= maxTagBytes) {
            kept.push_back({offset, bytes, type});
            used += type == 0 ? 0 : bytes;
        } else {
            dropped = true;
        }
        offset += 4 + bytes;
        if (header[0] & 0x80)
            break;
    }
    if (!dropped || kept.empty() || offset > file.size())
        return {};
    std::vector<Piece> pieces{{0, 4, "fLaC"}};
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Block& block = kept[i];
        const bool last = i + 1 == kept.size();
        std::string header(4, '\0');
        header[0] = char((last ? 0x80 : 0) | block.type);
        header[1] = char(block.bytes >> 16);
        header[2] = char(block.bytes >> 8);
        header[3] = char(block.bytes);
        pieces.push_back({0, 4, header});
        if (block.bytes > 0)
            pieces.push_back({block.offset + 4, block.bytes, {}});
    }
    pieces.push_back({offset, file.size() - offset, {}});
    return pieces;
}

// The kind libsndfile reads the file as, when it is one of ours.
std::optional<SoundKind> kindOf(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return SoundKind::Wav;
    case SF_FORMAT_FLAC:
        return SoundKind::Flac;
    case SF_FORMAT_OGG:
        switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_VORBIS:
            return SoundKind::OggVorbis;
        case SF_FORMAT_OPUS:
            return SoundKind::OggOpus;
        }
        break;
    }
    return std::nullopt;
}

SoundContainer containerOf(SoundKind kind)
{
    switch (kind) {
    case SoundKind::Wav:
        return SoundContainer::Wav;
    case SoundKind::Flac:
        return SoundContainer::Flac;
    case SoundKind::OggVorbis:
    case SoundKind::OggOpus:
        break;
    }
    return SoundContainer::Ogg;
}

}  // namespace

const char* containerName(SoundContainer container)
{
    switch (container) {
    case SoundContainer::Wav:
        return "WAV";
    case SoundContainer::Flac:
        return "FLAC";
    case SoundContainer::Ogg:
        break;
    }
    return "Ogg";
}

std::int16_t sampleFromFloat(float value)
{
    if (!std::isfinite(value))
        return 0;
    // Scaled by 32768 so that -1 is the lowest sample; the highest is 32767.
    return std::int16_t(std::lrint(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

std::unique_ptr<SoundFile> SoundFile::open(std::shared_ptr<const OpenFile> file, SoundContainer container,
                                           SoundFileRefusal& refusal)
{
    refusal = SoundFileRefusal{};
    const DataChunk chunk = container == SoundContainer::Wav ? findDataChunk(*file) : DataChunk{};
    if (!chunk.complete) {
        refusal.fault = SoundFault::CutShort;
        return nullptr;
    }
    // A data size of "to the end of the file" is written in where the header left it open.
    std::vector<SoundFileSource::Piece> pieces =
        container == SoundContainer::Flac ? flacWithoutBigBlocks(*file) : std::vector<SoundFileSource::Piece>{};
    auto source = std::make_unique<SoundFileSource>(
        SoundFileSource{std::move(file), chunk.sizeOffset, chunk.toEndOfFile, std::move(pieces)});
    SF_INFO info{};
    SNDFILE* sound = openSoundSource(*source, info);
    if (!sound) {
        refusal.fault = SoundFault::Unreadable;
        refusal.libraryError = sf_strerror(nullptr);
        return nullptr;
    }
    const std::optional<SoundKind> kind = kindOf(info.format);
    // Owns the handle from here, so every refusal below closes it.
    std::unique_ptr<SoundFile> opened(new SoundFile(std::move(source), sound, info, kind.value_or(SoundKind::Wav)));
    refusal.rateHz = info.samplerate;
    refusal.channels = info.channels;
    if (!kind || containerOf(*kind) != container)
        refusal.fault = SoundFault::OtherKind;
    else if (info.samplerate < minFileRateHz || info.samplerate > maxFileRateHz)
        refusal.fault = SoundFault::Rate;
    else if (info.channels < 1 || info.channels > maxFileChannels)
        refusal.fault = SoundFault::Channels;
    else if (container == SoundContainer::Flac && (info.frames <= 0 || info.frames == SF_COUNT_MAX))
        // A FLAC written to a pipe could not know its length and says 0: its frames tell.
        opened->info_.frames = -1;
    else if (info.frames <= 0 || info.frames == SF_COUNT_MAX)
        refusal.fault = SoundFault::NoSound;
    if (refusal.fault == SoundFault::Unreadable)
        return opened;
    return nullptr;
}

SoundFile::SoundFile(std::unique_ptr<SoundFileSource> source, SNDFILE* sound, const SF_INFO& info, SoundKind kind)
    : source_(std::move(source)), sound_(sound), info_(info), kind_(kind)
{
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    floating_ = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
}

SoundFile::~SoundFile()
{
    sf_close(sound_);
}

std::int64_t SoundFile::read(std::int16_t* out, std::int64_t frames)
{
    if (!floating_) {
        const sf_count_t got = sf_readf_short(sound_, out, sf_count_t(frames));
        return got < 0 ? -1 : std::int64_t(got);
    }
    // Grown to the largest read asked for (a block of the cue loader's or the player's), once the
    // channel count has been checked.
    const std::size_t wanted = std::size_t(frames) * std::size_t(info_.channels);
    if (floats_.size() < wanted)
        floats_.resize(wanted);
    const sf_count_t got = sf_readf_float(sound_, floats_.data(), sf_count_t(frames));
    if (got < 0)
        return -1;
    const std::size_t samples = std::size_t(got) * std::size_t(info_.channels);
    std::transform(floats_.begin(), floats_.begin() + std::ptrdiff_t(samples), out, sampleFromFloat);
    return std::int64_t(got);
}

std::int64_t SoundFile::seek(std::int64_t frame)
{
    return sf_seek(sound_, sf_count_t(frame), SEEK_SET);
}

std::string SoundFile::text(int which) const
{
    const char* s = sf_get_string(sound_, which);
    return s ? std::string(s) : std::string();
}

}  // namespace audio
