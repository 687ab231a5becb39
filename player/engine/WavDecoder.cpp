// WAV and FLAC through the one reader of sound files (audio/SoundFile.h): it reads every WAV variant
// (integer, float, A-law, extensible, RF64) and a FLAC's Vorbis comments, and seeks to any frame, so
// the file streams from disk however long it is.
#include "audio/SoundFile.h"
#include "player/engine/AudioDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tunebox {
namespace {

using audio::SoundContainer;
using audio::SoundFault;

// The most frames a byte of FLAC can hold: a block of 65535 frames of one constant sample takes a
// dozen bytes. A header that says more for the file's size is not believed.
constexpr std::int64_t maxFlacFramesPerByte = 8192;

class SoundFileDecoder final : public AudioDecoder {
public:
    SoundFileDecoder(std::unique_ptr<audio::SoundFile> sound, std::shared_ptr<const OpenFile> file,
                     SoundContainer container)
        : sound_(std::move(sound)), file_(std::move(file)), container_(container), length_(sound_->frames())
    {
    }

    AudioFormat format() const override { return {sound_->rateHz(), sound_->channels()}; }
    std::int64_t lengthFrames() const override { return length_; }
    bool lengthIsExact() const override { return exact_; }

    LengthCount countLength() const override
    {
        if (exact_)
            return nullptr;
        return [file = file_, container = container_](const std::atomic<bool>& abort) -> std::vector<StreamSegment> {
            audio::SoundFileRefusal refusal;
            const std::unique_ptr<audio::SoundFile> sound = audio::SoundFile::open(file, container, refusal);
            if (!sound)
                return {};
            std::vector<std::int16_t> block(std::size_t(maxReadFrames) * std::size_t(sound->channels()));
            std::int64_t frames = 0;
            for (std::int64_t got;
                 !abort.load(std::memory_order_relaxed) && (got = sound->read(block.data(), maxReadFrames)) > 0;)
                frames += got;
            if (abort.load())
                return {};
            return {{sound->rateHz(), frames}};
        };
    }

    bool seek(std::int64_t frame) override { return sound_->seek(frame) == frame; }

    int read(std::int16_t* out, int frames) override
    {
        const auto got = int(sound_->read(out, std::min(frames, maxReadFrames)));
        // Where a file of a length not known stops decoding, it was cut: what came before is all it holds.
        return got < 0 && !exact_ ? 0 : got;
    }

    // Whether the header's length is one the file bears out: no more than its bytes can hold, and its
    // last frame there to decode. Otherwise the length is estimated until it is counted.
    void checkLength()
    {
        std::int16_t probe[maxFileChannels];
        const std::int64_t bytes = file_->size();
        exact_ = length_ > 0 && (container_ != SoundContainer::Flac || length_ / maxFlacFramesPerByte <= bytes)
            && (container_ != SoundContainer::Flac || (seek(length_ - 1) && sound_->read(probe, 1) == 1));
        if (exact_)
            return;
        // FLAC keeps about half of what 16-bit sound would take.
        length_ = std::max<std::int64_t>(1, bytes / std::max(1, sound_->channels()));
        // libFLAC does not come back from a seek past the end of what a cut file holds: it starts anew.
        audio::SoundFileRefusal refusal;
        if (std::unique_ptr<audio::SoundFile> again = audio::SoundFile::open(file_, container_, refusal))
            sound_ = std::move(again);
    }

private:
    std::unique_ptr<audio::SoundFile> sound_;
    std::shared_ptr<const OpenFile> file_;
    SoundContainer container_;
    std::int64_t length_;
    bool exact_ = true;
};

Tags readTags(const audio::SoundFile& sound)
{
    Tags tags;
    tags.title = sound.text(SF_STR_TITLE);
    tags.artist = sound.text(SF_STR_ARTIST);
    tags.album = sound.text(SF_STR_ALBUM);
    tags.genre = sound.text(SF_STR_GENRE);
    const int track = std::atoi(sound.text(SF_STR_TRACKNUMBER).c_str());
    tags.trackNumber = track > 0 ? track : 0;
    return tags;
}

std::string reasonFor(const audio::SoundFileRefusal& refusal, SoundContainer container)
{
    const std::string kind = audio::containerName(container);
    switch (refusal.fault) {
    case SoundFault::Unreadable:
        return "not a playable " + kind + " file: " + refusal.libraryError;
    case SoundFault::OtherKind:
        return container == SoundContainer::Ogg ? "an Ogg file that is neither Vorbis nor Opus"
                                                : "not a playable " + kind + " file";
    case SoundFault::Rate:
        return "the " + kind + " sample rate (" + std::to_string(refusal.rateHz) + " Hz) is outside "
            + std::to_string(audio::minFileRateHz) + "-" + std::to_string(audio::maxFileRateHz) + " Hz";
    case SoundFault::Channels:
        return "the " + kind + " has " + std::to_string(refusal.channels) + " channels; at most "
            + std::to_string(maxFileChannels) + " are played";
    case SoundFault::CutShort:
        return "the " + kind + " data is shorter than its header says (truncated)";
    case SoundFault::NoSound:
        break;
    }
    return "the " + kind + " file holds no sound";
}

}  // namespace

std::unique_ptr<AudioDecoder> openSoundFileDecoder(std::shared_ptr<const OpenFile> file, SoundContainer container,
                                                   std::string& error)
{
    audio::SoundFileRefusal refusal;
    std::unique_ptr<audio::SoundFile> sound = audio::SoundFile::open(file, container, refusal);
    if (!sound) {
        error = reasonFor(refusal, container);
        return nullptr;
    }
    const Tags tags = readTags(*sound);
    auto decoder = std::make_unique<SoundFileDecoder>(std::move(sound), file, container);
    // A header alone is not a song: the first frames must decode before the file replaces the loaded one.
    std::int16_t probe[64 * maxFileChannels];
    const bool decodes = decoder->read(probe, 64) > 0;
    if (decodes)
        decoder->checkLength();
    if (!decodes || !decoder->seek(0)) {
        error = "the " + std::string(audio::containerName(container)) + " file holds no decodable sound";
        return nullptr;
    }
    decoder->setTags(tags);
    return decoder;
}

}  // namespace tunebox
