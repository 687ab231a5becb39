// The cue loader. Its state is shared with the loader thread, which is never joined: closing the game
// must not wait for a file being read, so the thread keeps the state alive until it is done with it.
// Cues are kept by their path folded to one case with '/' separators.
#include "game/CueLoader.h"

#include "game/Module1.h"
#include "toolkit/Voice.h"

#include <QCoreApplication>
#include <QDir>
#include <SDL.h>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace rinkulo {
namespace {

// 22.05 kHz mono, the cues' own format: loaded cues need no resampling and take little memory.
constexpr toolkit::DeviceFormat cueFormat{22050, 1, 512};
// Once no sound has played this long the device closes, so its thread stops waking the game.
constexpr std::chrono::seconds idleLinger{2};
// A cue is 12 to 100 KB, a few seconds; a file many times that is not one, and is refused before it is
// read or converted.
constexpr std::size_t maxCueBytes = 4 << 20;
constexpr int maxCueSeconds = 60;

struct Cue {
    std::string file;        // "" for a missing cue
    toolkit::Samples sound;  // empty for a missing or refused one: the default sound plays
};

struct Request {
    std::string path;  // as the caller passed it
    std::string key;
};

// The key of a request, or "" for a path that can name no cue (empty, absolute, or climbing out).
std::string keyOf(const std::string& path)
{
    const QStringList parts = QString::fromStdString(path)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (path.empty() || path.front() == '/' || parts.contains(QStringLiteral("..")))
        return {};
    return parts.join(QLatin1Char('/')).toCaseFolded().toStdString();
}

std::unique_ptr<Cue> loadCue(const std::string& path, const QStringList& folders)
{
    auto cue = std::make_unique<Cue>();
    cue->file = resolveCuePath(path, folders);
    std::string why;
    if (!cue->file.empty())
        cue->sound = toolkit::loadWav(cue->file, cueFormat, maxCueBytes, maxCueSeconds, why);
    if (!why.empty())
        std::fprintf(stderr, "rinkulo: the cue %s is refused (%s); the default sound plays instead\n",
                     cue->file.c_str(), why.c_str());
    return cue;
}

class Loader : public std::enable_shared_from_this<Loader> {
public:
    Loader()
    {
        device.add(cueVoice);
        device.add(beepVoice);
    }

    // Starts the loader thread, unless it runs or is held.
    void start()
    {
        if (started || held)
            return;
        started = true;
        if (!folders)
            folders = cueSearchFolders();
        std::thread([self = shared_from_this(), mine = generation] { self->run(mine); }).detach();
        if (beepPending)
            beep();
    }

    // Lets the loader thread go (it stops once it has finished what it is doing).
    void stop()
    {
        ++generation;
        started = false;
        changed.notify_all();
    }

    void play(const Cue& cue)
    {
        cueVoice.start(cue.sound.empty() ? defaultSound : cue.sound);
        lastStarted = cue.sound.empty() ? std::string() : cue.file;
        device.wake();
    }

    void beep()
    {
        beepPending = false;
        beepVoice.start(beepSound);
        ++figures.beeps;
        device.wake();
    }

    toolkit::AudioDevice device{cueFormat, idleLinger};
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool held = false;
    std::optional<Request> pending;  // the newest request not loaded yet
    bool beepPending = false;
    std::optional<QStringList> folders;
    std::unordered_map<std::string, std::unique_ptr<Cue>> cues;
    std::vector<std::unique_ptr<Cue>> forgotten;  // a voice may still be playing them
    int loading = 0;  // loads under way (a thread of an older generation may still finish one)
    cues::Figures figures{};
    std::string lastStarted;

private:
    void run(unsigned mine)
    {
        std::unique_lock lock(mutex);
        while (generation == mine) {
            if (!pending) {
                changed.notify_all();
                changed.wait(lock);
                continue;
            }
            const Request asked = *pending;
            const QStringList from = *folders;
            ++loading;
            lock.unlock();
            std::unique_ptr<Cue> cue = loadCue(asked.path, from);
            lock.lock();
            --loading;
            if (generation != mine)
                break;
            ++figures.loads;
            figures.bytes += cue->sound.size() * sizeof(std::int16_t);
            const Cue& loaded = *(cues[asked.key] = std::move(cue));
            // Kept even when a newer request took its place meanwhile: it was asked for, so likely again.
            if (pending && pending->key == asked.key) {
                pending.reset();
                play(loaded);
            }
        }
        changed.notify_all();
        lock.unlock();
        // SDL keeps its error text in memory of each thread that calls it; this thread is not SDL's own.
        SDL_TLSCleanup();
    }

    unsigned generation = 0;  // a loader thread of an older generation stops
    toolkit::Voice cueVoice{cueFormat.channels};
    toolkit::Voice beepVoice{cueFormat.channels};
    const toolkit::Samples defaultSound = toolkit::makeTone(cueFormat, {{880, 90}, {660, 140}}, 0.4);
    const toolkit::Samples beepSound = toolkit::makeTone(cueFormat, {{1200, 45}}, 0.3);
};

Loader& loader()
{
    static const std::shared_ptr<Loader> instance = std::make_shared<Loader>();
    return *instance;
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
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    l.held = false;
    l.start();
}

void holdUntilStarted()
{
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    l.held = !l.started;
}

bool started()
{
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    return l.started;
}

void play(const std::string& request)
{
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    l.start();
    const Request asked{request, keyOf(request)};
    if (const auto it = l.cues.find(asked.key); l.started && it != l.cues.end()) {
        l.pending.reset();
        l.play(*it->second);
        return;
    }
    // A newer request replaces one still waiting, as it would cut it off once playing.
    l.pending = asked;
    l.changed.notify_all();
}

void playBeep()
{
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    l.start();
    if (l.started)
        l.beep();
    else
        l.beepPending = true;
}

void close()
{
    Loader& l = loader();
    {
        const std::lock_guard lock(l.mutex);
        l.stop();
        l.pending.reset();
        l.beepPending = false;
    }
    l.device.close();
}

void useFolders(const QStringList& folders)
{
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    l.folders = folders;
    for (auto& [key, cue] : l.cues)
        l.forgotten.push_back(std::move(cue));
    l.cues.clear();
    l.figures.bytes = 0;
    if (l.started) {
        // The thread loading for the old folders lets go; a new one loads for these.
        l.stop();
        l.start();
    }
}

toolkit::AudioDevice& device()
{
    return loader().device;
}

bool waitUntilSettled(std::chrono::milliseconds timeout)
{
    start();
    Loader& l = loader();
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(l.mutex);
    if (!l.changed.wait_until(lock, until, [&l] { return !l.pending && l.loading == 0; }))
        return false;
    lock.unlock();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return l.device.settle(std::max(left, std::chrono::milliseconds(0)));
}

Figures figures()
{
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    return l.figures;
}

std::string lastStarted()
{
    Loader& l = loader();
    const std::lock_guard lock(l.mutex);
    return l.lastStarted;
}

}  // namespace cues
}  // namespace rinkulo
