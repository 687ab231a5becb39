#pragma once
// The one reader of sound files through libsndfile, for the game's cues and the player's music alike:
// it checks a file from outside (its kind, the bounds of SoundLimits.h, a data chunk that is all there)
// before anything is sized by it, and reads it as 16-bit frames, floating-point sound converted once.

#include "audio/OpenFile.h"

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

struct SoundFileSource;

// What a file holds, as libsndfile reads it.
enum class SoundKind { Wav, Flac, OggVorbis, OggOpus };

// What a file's first bytes say it is, and so which kinds it may turn out to be: a WAV (RIFF, RIFX or
// RF64, of any sample format), a FLAC, or an Ogg holding Vorbis or Opus.
enum class SoundContainer { Wav, Flac, Ogg };

// "WAV", "FLAC" or "Ogg", for the reasons a caller gives.
const char* containerName(SoundContainer container);

// Why a file is not read; each caller words it for its own readers.
enum class SoundFault {
    Unreadable,  // libsndfile cannot read it (libraryError says why)
    OtherKind,   // it reads, but as something other than the container expected
    Rate,        // a rate no recording has
    Channels,    // more channels than a recording has, or none
    CutShort,    // the sound data the header announces is not all in the file
    NoSound,     // no frames, or a count libsndfile could not tell
};

struct SoundFileRefusal {
    SoundFault fault = SoundFault::Unreadable;
    int rateHz = 0;
    int channels = 0;
    std::string libraryError;
};

// A sample of floating-point sound as a 16-bit one: full scale is ±1, what lies beyond is clipped, and
// what is not a number (NaN, infinities) is silence, as it would otherwise play as a full-scale click.
std::int16_t sampleFromFloat(float value);

// One file open for reading. Not thread-safe: one thread at a time reads it.
class SoundFile {
public:
    // The file as libsndfile reads it, checked; null, with the reason in `refusal`, for a file that is
    // not of `container`, whose rate or channels no recording has, whose sound data is cut short or that
    // holds no frames (a FLAC that does not say how many it holds is let through). A WAV whose writer could not know
    // the data size (0, or all ones, as streaming writers put) plays to the end of the file.
    static std::unique_ptr<SoundFile> open(std::shared_ptr<const OpenFile> file, SoundContainer container,
                                           SoundFileRefusal& refusal);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    SoundKind kind() const { return kind_; }
    int rateHz() const { return info_.samplerate; }
    int channels() const { return info_.channels; }
    // As the header says it; -1 for a FLAC whose header does not say (which open() lets through).
    std::int64_t frames() const { return info_.frames; }

    // Writes up to `frames` interleaved 16-bit frames; returns how many, 0 at the end, -1 on an error.
    std::int64_t read(std::int16_t* out, std::int64_t frames);
    // Moves the read point to `frame`; returns the frame it landed on, -1 on an error.
    std::int64_t seek(std::int64_t frame);
    // One of libsndfile's texts (SF_STR_TITLE, ...): a WAV's LIST/INFO or id3 chunk, the Vorbis comments
    // of FLAC and Ogg; empty where the file has none.
    std::string text(int which) const;

private:
    SoundFile(std::unique_ptr<SoundFileSource> source, SNDFILE* sound, const SF_INFO& info, SoundKind kind);

    std::unique_ptr<SoundFileSource> source_;  // what libsndfile reads through, so it outlives `sound_`
    SNDFILE* sound_;
    SF_INFO info_;
    SoundKind kind_;
    // libsndfile reads floating-point sound as integers without scaling (a full-scale sine becomes -1, 0
    // and 1); read as such, it keeps its level.
    bool floating_;
    std::vector<float> floats_;  // one read of floating-point sound, before it becomes 16-bit
};

}  // namespace audio
