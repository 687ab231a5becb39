// WAV, FLAC, Ogg Vorbis and Ogg Opus through the one reader of sound files (audio/SoundFile.h): it
// reads every WAV variant (integer, float, A-law, extensible, RF64) and the Vorbis comments of the
// others, and seeks to any frame, so the file streams from disk however long it is.
#include "audio/SoundFile.h"
#include "player/engine/AudioDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tunebox {
namespace {

using audio::SoundContainer;
using audio::SoundFault;

class SoundFileDecoder final : public AudioDecoder {
public:
    explicit SoundFileDecoder(std::unique_ptr<audio::SoundFile> sound) : sound_(std::move(sound))
    {
        // libsndfile 1.2.0 lands an Ogg seek a short way ahead (under two seconds), or into the last
        // pages, on sound that does not belong there; its search from further away is right. So a seek
        // a little ahead decodes its way there, and any other searches two seconds short of its target
        // and decodes the rest.
        const audio::SoundKind kind = sound_->kind();
        if (kind == audio::SoundKind::OggVorbis || kind == audio::SoundKind::OggOpus) {
            seekRunUp_ = 2 * std::int64_t(sound_->rateHz());
            readAhead_ = 5 * std::int64_t(sound_->rateHz());
        }
    }

    AudioFormat format() const override { return {sound_->rateHz(), sound_->channels()}; }
    std::int64_t lengthFrames() const override { return sound_->frames(); }
    bool lengthIsExact() const override { return true; }
    LengthCount countLength() const override { return nullptr; }

    bool seek(std::int64_t frame) override
    {
        if (seekRunUp_ == 0)
            return sound_->seek(frame) == frame;
        if (!(position_ >= 0 && frame >= position_ && frame - position_ < readAhead_)) {
            position_ = sound_->seek(std::max<std::int64_t>(0, frame - seekRunUp_));
            if (position_ < 0 || position_ > frame) {
                position_ = -1;
                return false;
            }
        }
        runUp_.resize(std::size_t(maxReadFrames) * std::size_t(sound_->channels()));
        while (position_ < frame) {
            const std::int64_t got =
                sound_->read(runUp_.data(), std::min<std::int64_t>(frame - position_, maxReadFrames));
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
        const std::int64_t got = sound_->read(out, std::min(frames, maxReadFrames));
        if (got > 0 && position_ >= 0)
            position_ += got;
        return int(got);
    }

private:
    std::unique_ptr<audio::SoundFile> sound_;
    std::int64_t seekRunUp_ = 0;  // frames decoded and dropped before a seek's target
    std::int64_t readAhead_ = 0;  // a seek ahead by less is decoded through
    std::int64_t position_ = 0;   // the frame the next read returns; -1 once a seek failed
    std::vector<std::int16_t> runUp_;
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
    std::unique_ptr<audio::SoundFile> sound = audio::SoundFile::open(std::move(file), container, refusal);
    if (!sound) {
        error = reasonFor(refusal, container);
        return nullptr;
    }
    const audio::SoundFile& read = *sound;
    auto decoder = std::make_unique<SoundFileDecoder>(std::move(sound));
    // A header alone is not a song: the first frames must decode before the file replaces the loaded one.
    std::int16_t probe[64 * maxFileChannels];
    if (decoder->read(probe, 64) <= 0 || !decoder->seek(0)) {
        error = "the " + std::string(audio::containerName(container)) + " file holds no decodable sound";
        return nullptr;
    }
    decoder->setTags(readTags(read));
    return decoder;
}

}  // namespace tunebox
