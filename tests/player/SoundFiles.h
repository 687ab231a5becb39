#pragma once
// FLAC, Ogg Vorbis and Ogg Opus files made to order for the player's tests, written by libsndfile with
// Vorbis comments: a known number of frames of a sound that never repeats, so that where a seek lands
// shows in the samples.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct SoundFileTags {
    const char* title = nullptr;
    const char* artist = nullptr;
    const char* album = nullptr;
    const char* genre = nullptr;
    const char* trackNumber = nullptr;
};

// A rising tone with a little noise, left and right apart.
inline std::vector<std::int16_t> neverRepeating(int rate, int channels, std::int64_t frames)
{
    std::vector<std::int16_t> samples(std::size_t(frames * channels));
    std::uint32_t noise = 12345;
    double phase = 0;
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        phase += 2 * 3.14159265358979 * (200.0 + 3000.0 * double(frame) / double(frames)) / rate;
        for (int channel = 0; channel < channels; ++channel) {
            noise = noise * 1664525u + 1013904223u;
            const double value = 9000 * std::sin(phase + channel) + double(int(noise >> 20) - 2048);
            samples[std::size_t(frame * channels + channel)] = std::int16_t(std::lround(value));
        }
    }
    return samples;
}

// `format` is SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS or
// SF_FORMAT_OGG | SF_FORMAT_OPUS. Returns whether the whole file was written.
inline bool writeSoundFile(const QString& path, int format, int rate, int channels, std::int64_t frames,
                           const SoundFileTags& tags = {})
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* out = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!out)
        return false;
    const std::pair<int, const char*> texts[] = {{SF_STR_TITLE, tags.title},
                                                 {SF_STR_ARTIST, tags.artist},
                                                 {SF_STR_ALBUM, tags.album},
                                                 {SF_STR_GENRE, tags.genre},
                                                 {SF_STR_TRACKNUMBER, tags.trackNumber}};
    for (const auto& [which, text] : texts) {
        if (text)
            sf_set_string(out, which, text);
    }
    const std::vector<std::int16_t> samples = neverRepeating(rate, channels, frames);
    const sf_count_t written = sf_writef_short(out, samples.data(), frames);
    sf_close(out);
    return written == frames;
}

}  // namespace
