// The cue loader. Each cue loads on a thread of its own the first time it is asked for, so that a file
// that hangs (on a network that stopped answering) holds up no other cue. The loader's state is shared
// with those threads; the window thread joins each once it has finished, and closing joins them all,
// waiting a second at most for one that hangs. Cues are kept by their key (game/CuePath.h).
#include "game/CueLoader.h"
#include "toolkit/Printable.h"

#include "audio/SoundLimits.h"
#include "audio/Tone.h"
#include "audio/WavFile.h"
#include "game/CueLoaderState.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>

namespace rinkulo {
namespace {

// 22.05 kHz mono, the cues' own format: loaded cues need no resampling and take little memory.
constexpr audio::DeviceFormat cueFormat{22050, 1, 512};
// Once no sound has played this long the device closes, so its thread stops waking the game.
constexpr std::chrono::seconds idleLinger{2};
// How long closing waits for a cue still loading: a hung read may last minutes, and the game's exit
// must not.
constexpr std::chrono::seconds closeWait{1};

std::unique_ptr<CueLoader::State::Cue> loadCue(const std::string& path, const QStringList& folders,
                                               const CueLoader::State::LoadHold& hold)
{
    auto cue = std::make_unique<CueLoader::State::Cue>();
    cue->file = resolveCuePath(path, folders);
    if (hold && !cue->file.empty())
        hold(cue->file);
    std::string why;
    if (!cue->file.empty())
        cue->sound = audio::loadWav(cue->file, cueFormat, audio::maxCueBytes, audio::maxCueSeconds, why);
    if (!why.empty())
        std::fprintf(stderr, "rinkulo: the cue %s is refused (%s); the default sound plays instead\n",
                     toolkit::printable(cue->file).c_str(), toolkit::printable(why).c_str());
    return cue;
}

}  // namespace

CueLoader::State::State(std::optional<QStringList> given)
    : defaultSound(audio::makeTone(cueFormat, {{880, 90}, {660, 140}}, 0.4)),
      beepSound(audio::makeTone(cueFormat, {{1200, 45}}, 0.3)), cueVoice(cueFormat.channels),
      beepVoice(cueFormat.channels), device(cueFormat, idleLinger), folders(std::move(given))
{
    device.add(cueVoice);
    device.add(beepVoice);
}

CueLoader::State::~State()
{
    // Each has finished, or was left to end by itself, or is this thread, the last to let the state go.
    for (Load& load : loads) {
        if (load.thread.get_id() == std::this_thread::get_id())
            load.thread.detach();
        else if (load.thread.joinable())
            load.thread.join();
    }
}

void CueLoader::State::start()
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

void CueLoader::State::load(const Request& asked)
{
    if (!inFlight.insert(asked.key).second)
        return;
    Load& entry = loads.emplace_back();
    ++loading;
    entry.thread = std::thread([self = shared_from_this(), &entry, asked, from = *folders, hold = loadHold,
                                mine = generation] { self->run(entry, asked, from, hold, mine); });
}

void CueLoader::State::reap()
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

void CueLoader::State::forgetLoads()
{
    ++generation;
    inFlight.clear();
}

void CueLoader::State::joinAll(std::unique_lock<std::mutex>& lock)
{
    changed.wait_for(lock, closeWait, [this] {
        return std::all_of(loads.begin(), loads.end(),
                           [](const Load& load) { return load.done || !load.thread.joinable(); });
    });
    reap();
    bool leaving = false;
    for (Load& load : loads) {
        if (load.thread.joinable()) {
            load.thread.detach();  // it holds the state, and what it loads is forgotten
            leaving = true;
        }
    }
    if (leaving)
        std::fprintf(stderr, "rinkulo: a cue file does not answer; the game closes without it\n");
}

void CueLoader::State::play(const Cue& cue)
{
    cueVoice.start(cue.sound.empty() ? defaultSound : cue.sound);
    lastFile = cue.sound.empty() ? std::string() : cue.file;
    device.wake();
}

void CueLoader::State::beep()
{
    beepPending = false;
    beepVoice.start(beepSound);
    ++tally.beeps;
    device.wake();
}

void CueLoader::State::run(Load& entry, const Request& asked, const QStringList& from, const LoadHold& hold,
                           unsigned mine)
{
    std::unique_ptr<Cue> cue = loadCue(asked.path, from, hold);
    {
        const std::lock_guard lock(mutex);
        --loading;
        if (generation == mine) {
            inFlight.erase(asked.key);
            ++tally.loads;
            tally.bytes += cue->sound.size() * sizeof(std::int16_t);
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

CueLoader::CueLoader() : state_(std::make_shared<State>(std::nullopt))
{
}

CueLoader::CueLoader(QStringList folders) : state_(std::make_shared<State>(std::move(folders)))
{
}

CueLoader::~CueLoader()
{
    close();
}

void CueLoader::start()
{
    const std::lock_guard lock(state_->mutex);
    state_->held = false;
    state_->start();
}

void CueLoader::holdUntilStarted()
{
    const std::lock_guard lock(state_->mutex);
    state_->held = !state_->started;
}

void CueLoader::play(const std::string& request)
{
    State& s = *state_;
    const std::lock_guard lock(s.mutex);
    s.start();
    s.reap();
    const State::Request asked{request, cueKey(request)};
    if (const auto it = s.cues.find(asked.key); s.started && it != s.cues.end()) {
        s.pending.reset();
        s.play(*it->second);
        return;
    }
    // A newer request replaces one still waiting, as it would cut it off once playing.
    s.pending = asked;
    if (s.started)
        s.load(asked);
}

void CueLoader::playBeep()
{
    State& s = *state_;
    const std::lock_guard lock(s.mutex);
    s.start();
    if (s.started)
        s.beep();
    else
        s.beepPending = true;
}

void CueLoader::close()
{
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    s.forgetLoads();
    s.started = false;
    s.pending.reset();
    s.beepPending = false;
    lock.unlock();
    s.device.close();
    lock.lock();
    s.joinAll(lock);
}

}  // namespace rinkulo
