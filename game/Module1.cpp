// The cue routine over SDL_mixer: one channel for cues, one for the wall beep, and the two sounds
// the program carries itself (the default sound and the beep), made as tones when first needed.
#include "game/Module1.h"

#include "toolkit/audio.h"
#include "toolkit/sound.h"

#include <QRegularExpression>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <SDL_mixer.h>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rinkulo {
namespace {

constexpr int cueChannel = 0;
constexpr int beepChannel = 1;

// Chunks live until the program ends; freeing them then halts any channel still playing them.
struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

// A tone in the device's format (16-bit stereo): each pair is a frequency in hertz and a length in
// milliseconds, faded at both ends so it does not click.
struct Tone {
    std::vector<Sint16> samples;  // the chunk points into these
    ChunkPtr chunk;
};

Tone makeTone(std::initializer_list<std::pair<double, int>> notes, double level)
{
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS)
        return {};
    Tone tone;
    std::vector<Sint16>& samples = tone.samples;
    for (const auto& [hertz, ms] : notes) {
        const int frames = rate * ms / 1000;
        const int fade = std::max(1, frames / 10);
        for (int i = 0; i < frames; ++i) {
            const double envelope = std::min({1.0, double(i) / fade, double(frames - i) / fade});
            const auto value = Sint16(std::lround(32767 * level * envelope * std::sin(2 * M_PI * hertz * i / rate)));
            for (int c = 0; c < channels; ++c)
                samples.push_back(value);
        }
    }
    tone.chunk.reset(
        Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()), Uint32(samples.size() * sizeof(Sint16))));
    return tone;
}

Mix_Chunk* defaultSound()
{
    static const Tone tone = makeTone({{880, 90}, {660, 140}}, 0.4);
    return tone.chunk.get();
}

Mix_Chunk* beepSound()
{
    static const Tone tone = makeTone({{1200, 45}}, 0.3);
    return tone.chunk.get();
}

// The entry of a folder whose name matches without regard to case, preferring an exact match.
QString matchEntry(const QDir& folder, const QString& name)
{
    if (folder.exists(name))
        return name;
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

QString resolveUnder(const QString& base, const QStringList& parts)
{
    QDir folder(base);
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // A cue never leaves the folders it is looked up in.
            return {};
        }
        const QString entry = matchEntry(folder, part);
        if (entry.isEmpty())
            return {};
        if (i + 1 == parts.size()) {
            const QFileInfo file(folder.filePath(entry));
            return file.isFile() ? file.filePath() : QString();
        }
        if (!folder.cd(entry))
            return {};
    }
    return {};
}

Mix_Chunk* chunkFor(const std::string& fileName)
{
    static std::unordered_map<std::string, ChunkPtr> cache;
    const std::string key =
        QString::fromStdString(fileName).toLower().replace(QLatin1Char('\\'), QLatin1Char('/')).toStdString();
    if (auto it = cache.find(key); it != cache.end())
        return it->second.get();
    // A file that is missing or cannot be played is remembered too, so it is looked for only once.
    const std::string path = resolveCuePath(fileName);
    ChunkPtr chunk(path.empty() ? nullptr : Mix_LoadWAV(path.c_str()));
    return cache.emplace(key, std::move(chunk)).first->second.get();
}

}  // namespace

std::string resolveCuePath(const std::string& fileName)
{
    const QStringList parts = QString::fromStdString(fileName).split(QRegularExpression(QStringLiteral("[\\\\/]")));
    if (QDir::isAbsolutePath(QString::fromStdString(fileName)))
        return {};
    for (const QString& base : {QDir::currentPath(), QCoreApplication::applicationDirPath()}) {
        const QString found = resolveUnder(base, parts);
        if (!found.isEmpty())
            return found.toStdString();
    }
    return {};
}

void PlaySoundFile(const std::string& fileName)
{
    toolkit::reportCue(fileName);
    if (!toolkit::openAudio())
        return;
    Mix_Chunk* chunk = chunkFor(fileName);
    if (!chunk)
        chunk = defaultSound();
    Mix_HaltChannel(cueChannel);
    if (chunk)
        Mix_PlayChannel(cueChannel, chunk, 0);
}

void beep()
{
    toolkit::reportCue("<beep>");
    if (!toolkit::openAudio())
        return;
    if (Mix_Chunk* chunk = beepSound())
        Mix_PlayChannel(beepChannel, chunk, 0);
}

}  // namespace rinkulo
