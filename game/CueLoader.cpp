// The cue loader: one worker thread owns opening, reopening and closing the audio device, loading
// chunks and freeing those the cache has no room for; the window thread only looks up what is loaded
// and plays it, holding the lock for a few microseconds. Every cue is looked up by its path folded to
// one case with '/' separators.
#include "game/CueLoader.h"

#include "game/Module1.h"
#include "toolkit/audio.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace rinkulo {
namespace {

constexpr int cueChannel = 0;
constexpr int beepChannel = 1;
// A sounds folder holds a few dozen cues; this only bounds the walk of a folder that went wrong.
constexpr int indexLimit = 4096;
// Loaded cues kept for the next request. A cue is 12 to 100 KB (22.05 kHz mono, the device's own
// format, so a chunk is the size of its file's samples). The cues a match repeats (the goals and the
// dodge) take 160 KB, so they always stay, beside the last four or so of those played once a match
// (login, start, opponent, result, stop). A miss costs the worker one file read, under a millisecond
// or two, against the 3 MB that keeping the whole folder took.
constexpr std::size_t cacheBudgetBytes = 512 * 1024;

struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

// A tone in the device's format (16-bit): each pair is a frequency in hertz and a length in
// milliseconds, faded at both ends so it does not click.
struct Tone {
    std::vector<Sint16> samples;  // the chunk points into these
    ChunkPtr chunk;
};

Tone makeTone(std::initializer_list<std::pair<double, int>> notes, double level)
{
    const std::optional<toolkit::DeviceFormat> format = toolkit::deviceFormat();
    if (!format)
        return {};
    const int rate = format->rateHz, channels = format->channels;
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

QString foldedKey(const QStringList& parts)
{
    return parts.join(QLatin1Char('/')).toCaseFolded();
}

// The key of a request: its parts folded to one case, or "" for a path that can name no cue (empty,
// absolute, or climbing out with "..").
std::string keyOf(const std::string& request)
{
    if (request.empty() || request.front() == '/')
        return {};
    QStringList parts;
    for (const QString& part : QString::fromStdString(request)
                                   .split(QLatin1Char('\\'))
                                   .join(QLatin1Char('/'))
                                   .split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts << part;
    }
    return foldedKey(parts).toStdString();
}

bool isUnderSounds(const std::string& key)
{
    return key.rfind("sounds/", 0) == 0;
}

// Every file under each folder's "sounds" folder, by key; a file found under an earlier folder wins.
std::unordered_map<std::string, QString> buildIndex(const QStringList& folders)
{
    std::unordered_map<std::string, QString> index;
    int seen = 0;
    for (const QString& folder : folders) {
        QDir base(folder);
        QString soundsName = base.exists(QStringLiteral("sounds")) ? QStringLiteral("sounds") : QString();
        if (soundsName.isEmpty())
            for (const QString& entry : base.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                if (entry.compare(QLatin1String("sounds"), Qt::CaseInsensitive) == 0) {
                    soundsName = entry;
                    break;
                }
        if (soundsName.isEmpty() || !base.cd(soundsName))
            continue;
        std::unordered_map<std::string, QString> here;
        QDirIterator it(base.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext() && ++seen <= indexLimit) {
            const QString path = it.next();
            const std::string key = foldedKey({QStringLiteral("sounds"), base.relativeFilePath(path)}).toStdString();
            // Two names that differ only in case: the first in name order, as a folder listing gives it.
            auto [slot, added] = here.emplace(key, path);
            if (!added && path < slot->second)
                slot->second = path;
        }
        for (auto& [key, path] : here)
            index.emplace(key, path);
    }
    return index;
}

class Loader {
public:
    ~Loader()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable())
            worker_.join();
    }

    void start()
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
        // The device is opened ahead of the first cue, once: later it opens when a sound needs it.
        if (!started_)
            warmUp_ = true;
        startLocked();
        wake_.notify_all();
    }

    void hold()
    {
        const std::lock_guard lock(mutex_);
        held_ = !started_;
    }

    bool started()
    {
        const std::lock_guard lock(mutex_);
        return started_;
    }

    void play(const std::string& request)
    {
        const std::string key = keyOf(request);
        const std::lock_guard lock(mutex_);
        startLocked();
        if (device_ == Device::Failed)
            return;
        if (device_ == Device::Open && indexed_) {
            if (const std::optional<Mix_Chunk*> chunk = readyChunk(key)) {
                playCue(key, *chunk);
                pending_.reset();
                return;
            }
        }
        // A newer request replaces one still waiting, as it would cut it off once playing.
        pending_ = Pending{request, key};
        wake_.notify_all();
    }

    void playBeep()
    {
        const std::lock_guard lock(mutex_);
        startLocked();
        if (device_ == Device::Failed)
            return;
        if (device_ == Device::Open) {
            playBeepLocked();
            return;
        }
        beepPending_ = true;
        wake_.notify_all();
    }

    void releaseWhenIdle(std::chrono::milliseconds linger)
    {
        const std::lock_guard lock(mutex_);
        linger_ = linger;
        wake_.notify_all();
    }

    bool deviceOpen()
    {
        const std::lock_guard lock(mutex_);
        return device_ == Device::Open;
    }

    bool waitUntilSettled(std::chrono::milliseconds timeout)
    {
        start();
        std::unique_lock lock(mutex_);
        return settled_.wait_for(lock, timeout, [this] { return started_ && !busy(); });
    }

    cues::CacheFigures cacheFigures()
    {
        const std::lock_guard lock(mutex_);
        return {cachedBytes_, budgetBytes_, loads_};
    }

    void setBudget(std::size_t bytes)
    {
        const std::lock_guard lock(mutex_);
        budgetBytes_ = bytes;
        wake_.notify_all();
    }

private:
    enum class Device { Closed, Opening, Open, Closing, Failed };
    enum class Load { NotLoaded, Loaded, Failed };
    struct Cue {
        QString path;
        Load state = Load::NotLoaded;
        ChunkPtr chunk;
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;  // when it was last loaded or played, by useClock_
    };
    struct Pending {
        std::string request;
        std::string key;
    };

    // Starts the worker unless it is held, and (on the window thread) notices that the current directory
    // changed, which only tests do: the folders are indexed again for it.
    void startLocked()
    {
        const QString current = QDir::currentPath();
        if (current != indexedFor_) {
            indexedFor_ = current;
            folders_ = cueSearchFolders();
            indexed_ = false;
            ++generation_;
            wake_.notify_all();
        }
        if (!started_ && !held_) {
            started_ = true;
            worker_ = std::thread([this] {
                run();
                // SDL keeps its error text in memory of each thread that calls it; this thread is not SDL's own.
                SDL_TLSCleanup();
            });
        }
    }

    // The chunk to play for a key, nullptr for the default sound, or nothing while it is not loaded.
    std::optional<Mix_Chunk*> readyChunk(const std::string& key)
    {
        if (const auto it = cues_.find(key); it != cues_.end()) {
            if (it->second.state == Load::NotLoaded)
                return std::nullopt;
            return it->second.chunk.get();
        }
        // Every file under "sounds" is in the index, so any other path there is missing. Paths elsewhere
        // are resolved one by one by the worker.
        if (key.empty() || isUnderSounds(key))
            return nullptr;
        return std::nullopt;
    }

    void playCue(const std::string& key, Mix_Chunk* chunk)
    {
        if (chunk)
            cues_[key].lastUsed = ++useClock_;
        else
            chunk = defaultTone_.chunk.get();
        Mix_HaltChannel(cueChannel);
        if (chunk)
            Mix_PlayChannel(cueChannel, chunk, 0);
        lastSound_ = std::chrono::steady_clock::now();
    }

    void playBeepLocked()
    {
        beepPending_ = false;
        if (beepTone_.chunk)
            Mix_PlayChannel(beepChannel, beepTone_.chunk.get(), 0);
        lastSound_ = std::chrono::steady_clock::now();
    }

    bool isPlaying(const Mix_Chunk* chunk) const
    {
        return device_ == Device::Open && Mix_Playing(cueChannel) && Mix_GetChunk(cueChannel) == chunk;
    }

    void forget(Cue& cue)
    {
        cachedBytes_ -= cue.bytes;
        cue.bytes = 0;
        cue.chunk.reset();
        cue.state = Load::NotLoaded;
    }

    // Frees the least recently used cues until the cache fits its budget. The cue playing is kept: it
    // can only be over the budget alone, and the worker looks again once it has ended.
    void trim()
    {
        while (cachedBytes_ > budgetBytes_) {
            Cue* oldest = nullptr;
            for (auto& [key, cue] : cues_)
                if (cue.chunk && !isPlaying(cue.chunk.get()) && (!oldest || cue.lastUsed < oldest->lastUsed))
                    oldest = &cue;
            if (!oldest)
                return;
            forget(*oldest);
        }
    }

    bool busy() const
    {
        if (!indexed_ || loading_ || device_ == Device::Opening || device_ == Device::Closing)
            return true;
        return device_ != Device::Failed && (pending_ || beepPending_ || (warmUp_ && device_ == Device::Closed));
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (!indexed_) {
                index(lock);
                continue;
            }
            if (device_ == Device::Closed && (pending_ || beepPending_ || warmUp_)) {
                openDevice(lock);
                continue;
            }
            warmUp_ = false;
            if (device_ == Device::Open && (pending_ || beepPending_)) {
                loadOrPlay(lock);
                continue;
            }
            trim();
            settled_.notify_all();
            const auto now = std::chrono::steady_clock::now();
            auto until = std::chrono::steady_clock::time_point::max();
            if (device_ == Device::Open && linger_) {
                // The linger counts from the end of the last sound, looked at once a linger at most.
                if (Mix_Playing(-1) > 0)
                    lastSound_ = now;
                else if (now - lastSound_ >= *linger_) {
                    closeDevice(lock);
                    continue;
                }
                until = lastSound_ + *linger_;
            }
            // Over the budget only while a cue larger than all of it plays: free it soon after it ends.
            if (cachedBytes_ > budgetBytes_)
                until = std::min(until, now + std::chrono::milliseconds(250));
            if (until == std::chrono::steady_clock::time_point::max())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, until);
        }
    }

    void index(std::unique_lock<std::mutex>& lock)
    {
        const QStringList folders = folders_;
        const unsigned generation = generation_;
        lock.unlock();
        std::unordered_map<std::string, QString> found = buildIndex(folders);
        lock.lock();
        if (generation != generation_)
            return;
        cues_.clear();
        cachedBytes_ = 0;
        for (auto& [key, path] : found)
            cues_[key].path = path;
        indexed_ = true;
    }

    void openDevice(std::unique_lock<std::mutex>& lock)
    {
        device_ = Device::Opening;
        lock.unlock();
        const bool opened = toolkit::openAudio(toolkit::AudioFormat::Cues);
        const std::optional<toolkit::DeviceFormat> deviceFormat = toolkit::deviceFormat();
        lock.lock();
        device_ = opened ? Device::Open : Device::Failed;
        if (!opened)
            return;
        // The linger counts from the opening too, so a device opened ahead waits that long for a cue.
        lastSound_ = std::chrono::steady_clock::now();
        Mix_AllocateChannels(8);
        if (deviceFormat != deviceFormat_) {
            // Chunks and tones are in the device's format; another format means making them anew.
            deviceFormat_ = deviceFormat;
            defaultTone_ = makeTone({{880, 90}, {660, 140}}, 0.4);
            beepTone_ = makeTone({{1200, 45}}, 0.3);
            for (auto& [key, cue] : cues_)
                forget(cue);
        }
    }

    void closeDevice(std::unique_lock<std::mutex>& lock)
    {
        device_ = Device::Closing;
        lock.unlock();
        toolkit::suspendAudio();
        lock.lock();
        device_ = Device::Closed;
    }

    // Plays what waits if its chunk is loaded, else loads that chunk first.
    void loadOrPlay(std::unique_lock<std::mutex>& lock)
    {
        if (beepPending_)
            playBeepLocked();
        if (!pending_)
            return;
        if (const std::optional<Mix_Chunk*> chunk = readyChunk(pending_->key)) {
            playCue(pending_->key, *chunk);
            pending_.reset();
            return;
        }
        const std::string key = pending_->key;
        const unsigned generation = generation_;
        QString path = cues_[key].path;
        if (path.isEmpty()) {
            // Resolving lists folders on disk: not while a request from the window thread may wait.
            const std::string request = pending_->request;
            lock.unlock();
            path = QString::fromStdString(resolveCuePath(request));
            lock.lock();
            if (generation != generation_ || !pending_ || pending_->request != request)
                return;
            cues_[key].path = path;
        }
        loading_ = true;
        lock.unlock();
        ChunkPtr chunk(path.isEmpty() ? nullptr : Mix_LoadWAV(QFile::encodeName(path).constData()));
        lock.lock();
        loading_ = false;
        ++loads_;
        const auto it = cues_.find(key);
        if (generation != generation_ || it == cues_.end() || it->second.path != path
            || it->second.state != Load::NotLoaded)
            return;
        // Kept even when a newer request took its place meanwhile: it was asked for, so likely again.
        Cue& cue = it->second;
        cue.state = chunk ? Load::Loaded : Load::Failed;
        cue.bytes = chunk ? chunk->alen : 0;
        cue.lastUsed = ++useClock_;
        cue.chunk = std::move(chunk);
        cachedBytes_ += cue.bytes;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable settled_;
    std::thread worker_;
    bool started_ = false;
    bool stopping_ = false;

    QString indexedFor_;
    QStringList folders_;
    unsigned generation_ = 0;
    bool indexed_ = false;
    std::unordered_map<std::string, Cue> cues_;
    std::size_t cachedBytes_ = 0;
    std::size_t budgetBytes_ = cacheBudgetBytes;
    std::uint64_t useClock_ = 0;
    unsigned loads_ = 0;
    bool loading_ = false;

    Device device_ = Device::Closed;
    std::optional<toolkit::DeviceFormat> deviceFormat_;
    Tone defaultTone_;
    Tone beepTone_;
    std::optional<Pending> pending_;
    bool beepPending_ = false;
    bool warmUp_ = false;
    bool held_ = false;
    std::optional<std::chrono::milliseconds> linger_;
    std::chrono::steady_clock::time_point lastSound_{};
};

Loader& loader()
{
    static Loader instance;
    return instance;
}

}  // namespace

QStringList cueSearchFolders()
{
    const QString beside = QCoreApplication::applicationDirPath();
    return {QDir::currentPath(), beside, QDir::cleanPath(beside + QStringLiteral("/../share/rinkulo"))};
}

namespace cues {

void start()
{
    loader().start();
}

void holdUntilStarted()
{
    loader().hold();
}

bool started()
{
    return loader().started();
}

void play(const std::string& request)
{
    loader().play(request);
}

void playBeep()
{
    loader().playBeep();
}

void releaseDeviceWhenIdle(std::chrono::milliseconds linger)
{
    loader().releaseWhenIdle(linger);
}

bool deviceOpen()
{
    return loader().deviceOpen();
}

bool waitUntilSettled(std::chrono::milliseconds timeout)
{
    return loader().waitUntilSettled(timeout);
}

CacheFigures cacheFigures()
{
    return loader().cacheFigures();
}

void setCacheBudget(std::size_t bytes)
{
    loader().setBudget(bytes);
}

}  // namespace cues
}  // namespace rinkulo
