// The cue loader. Each cue loads on a thread of its own the first time it is asked for, so that a file
// that hangs (on a network that stopped answering) holds up no other cue. The loader's state is shared
// with those threads; the window thread joins each once it has finished, and closing joins them all,
// waiting a second at most for one that hangs. Cues are kept by their path folded to one case with '/'
// separators.
#include "game/CueLoader.h"

#include "game/Module1.h"
#include "toolkit/Voice.h"

#include <QCoreApplication>
#include <QDir>
#include <SDL.h>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>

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
// How long closing waits for a cue still loading: a hung read may last minutes, and the game's exit
// must not.
constexpr std::chrono::seconds closeWait{1};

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
    if (cues::cueLoadSeam && !cue->file.empty())
        cues::cueLoadSeam(cue->file);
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

    ~Loader()
    {
        // Each has finished, or was left to end with the process, or is this thread, the last to let the
        // loader go.
        for (Load& load : loads) {
            if (load.thread.get_id() == std::this_thread::get_id())
                load.thread.detach();
            else if (load.thread.joinable())
                load.thread.join();
        }
    }

    // Lets requests load, unless they are held.
    void start()
    {
        if (started || held)
            return;
        started = true;
        if (!folders)
            folders = cueSearchFolders();
        if (pending)
            load(*pending);
        if (beepPending)
            beep();
    }

    // Starts loading a cue, unless it is loading already.
    void load(const Request& asked)
    {
        if (!inFlight.insert(asked.key).second)
            return;
        Load& entry = loads.emplace_back();
        ++loading;
        entry.thread = std::thread([self = shared_from_this(), &entry, asked, from = *folders, mine = generation] {
            self->run(entry, asked, from, mine);
        });
    }

    // Joins the threads that have finished, and forgets those left to end with the process once they
    // have. Their last act under the mutex was to say so, so none waits.
    void reap()
    {
        for (auto it = loads.begin(); it != loads.end();) {
            if (!it->done) {
                ++it;
                continue;
            }
            if (it->thread.joinable())
                it->thread.join();
            it = loads.erase(it);
        }
    }

    // From here on no load under way plays or keeps what it loads.
    void forgetLoads()
    {
        ++generation;
        inFlight.clear();
    }

    // Joins every thread within closeWait; one still reading then is left to end with the process, and
    // its entry stays until it has said it is done.
    void joinAll(std::unique_lock<std::mutex>& lock)
    {
        changed.wait_for(lock, closeWait, [this] {
            return std::all_of(loads.begin(), loads.end(),
                               [](const Load& load) { return load.done || !load.thread.joinable(); });
        });
        reap();
        bool leaving = false;
        for (Load& load : loads) {
            if (load.thread.joinable()) {
                load.thread.detach();  // it holds the loader, and what it loads is forgotten
                leaving = true;
            }
        }
        if (leaving)
            std::fprintf(stderr, "rinkulo: a cue file does not answer; the game closes without it\n");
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

    struct Load {
        std::thread thread;
        bool done = false;
    };

    // The sounds, then the voices that play them, then the device whose callback reads the voices: the
    // device is destroyed first, and closes before anything it reads goes.
    const toolkit::Samples defaultSound = toolkit::makeTone(cueFormat, {{880, 90}, {660, 140}}, 0.4);
    const toolkit::Samples beepSound = toolkit::makeTone(cueFormat, {{1200, 45}}, 0.3);
    std::unordered_map<std::string, std::unique_ptr<Cue>> cues;
    std::vector<std::unique_ptr<Cue>> forgotten;  // a voice may still be playing them
    toolkit::Voice cueVoice{cueFormat.channels};
    toolkit::Voice beepVoice{cueFormat.channels};
    toolkit::AudioDevice device{cueFormat, idleLinger};

    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool held = false;
    std::optional<Request> pending;  // the newest request not loaded yet
    bool beepPending = false;
    std::optional<QStringList> folders;
    std::list<Load> loads;                     // the threads not joined yet, and those left to end that have not
    std::unordered_set<std::string> inFlight;  // the keys loading for this generation
    int loading = 0;                           // loads under way (of an older generation too)
    cues::Figures figures{};
    std::string lastStarted;

private:
    void run(Load& entry, const Request& asked, const QStringList& from, unsigned mine)
    {
        std::unique_ptr<Cue> cue = loadCue(asked.path, from);
        {
            const std::lock_guard lock(mutex);
            --loading;
            if (generation == mine) {
                inFlight.erase(asked.key);
                ++figures.loads;
                figures.bytes += cue->sound.size() * sizeof(std::int16_t);
                const Cue& loaded = *(cues[asked.key] = std::move(cue));
                // Kept even when a newer request took its place meanwhile: it was asked for, so likely again.
                if (pending && pending->key == asked.key) {
                    pending.reset();
                    play(loaded);
                }
            }
            entry.done = true;
            changed.notify_all();
        }
        // SDL keeps its error text in memory of each thread that calls it; this thread is not SDL's own.
        SDL_TLSCleanup();
    }

    unsigned generation = 0;  // a load of an older generation forgets what it loaded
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
    l.reap();
    const Request asked{request, keyOf(request)};
    if (const auto it = l.cues.find(asked.key); l.started && it != l.cues.end()) {
        l.pending.reset();
        l.play(*it->second);
        return;
    }
    // A newer request replaces one still waiting, as it would cut it off once playing.
    l.pending = asked;
    if (l.started)
        l.load(asked);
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
    std::unique_lock lock(l.mutex);
    l.forgetLoads();
    l.started = false;
    l.pending.reset();
    l.beepPending = false;
    lock.unlock();
    l.device.close();
    lock.lock();
    l.joinAll(lock);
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
    // What loads for the old folders is forgotten; a request still waiting loads anew from these.
    l.forgetLoads();
    if (l.started && l.pending)
        l.load(*l.pending);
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
    l.reap();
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
