// A cue loader's device, start, tally, last cue and load hold, in the state it shares with its loading
// threads.
#include "testing/game/CueLoaderProbe.h"

#include "game/CueLoaderState.h"
#include "game/Module1.h"
#include "testing/audio/AudioDeviceProbe.h"

#include <algorithm>

namespace rinkulo {

audio::AudioDevice& CueLoaderProbe::device() const
{
    return loader_.state_->device;
}

bool CueLoaderProbe::started() const
{
    const std::lock_guard lock(loader_.state_->mutex);
    return loader_.state_->started;
}

void CueLoaderProbe::holdLoads(std::function<void(const std::string& file)> hold) const
{
    const std::lock_guard lock(loader_.state_->mutex);
    loader_.state_->loadHold = std::move(hold);
}

bool CueLoaderProbe::waitUntilSettled(std::chrono::milliseconds timeout) const
{
    loader_.start();
    CueLoader::State& s = *loader_.state_;
    // One deadline covers both waits: with a timeout of 5000 ms, loads that take 3000 ms leave the
    // device 2000 ms.
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(s.mutex);
    // Both parts are needed, since work can still be pending while no load is running, and the
    // last load can be running with nothing pending.
    if (!s.changed.wait_until(lock, until, [&s] { return !s.pending && s.loading == 0; }))
        return false;
    s.reap();
    // settle() below can block for all the time that is left, and holding this mutex meanwhile
    // would shut out everything else that needs the loader's state.
    lock.unlock();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // If the deadline has just passed, `left` is negative and becomes 0, so settle() checks once
    // without waiting.
    return audio::AudioDeviceProbe(s.device).settle(std::max(left, std::chrono::milliseconds(0)));
}

CueLoaderProbe::Figures CueLoaderProbe::figures() const
{
    CueLoader::State& s = *loader_.state_;
    const std::lock_guard lock(s.mutex);
    // Filled by position, so the order must stay that of Figures; the one lock makes the three
    // numbers belong to the same moment.
    return {s.tally.bytes, s.tally.loads, s.tally.beeps};
}

std::string CueLoaderProbe::lastStarted() const
{
    CueLoader::State& s = *loader_.state_;
    const std::lock_guard lock(s.mutex);
    return s.lastFile;
}

bool waitForCues(std::chrono::milliseconds timeout)
{
    return CueLoaderProbe(cueLoader()).waitUntilSettled(timeout);
}

}  // namespace rinkulo
