#pragma once
// What tests and benchmarks read of a cue loader beyond what the game uses: its audio device, whether
// it has started, what it has loaded and played, a wait until it has nothing left to do, and a hold on
// its loads.

#include "audio/AudioDevice.h"
#include "game/CueLoader.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace rinkulo {

class CueLoaderProbe {
public:
    explicit CueLoaderProbe(CueLoader& loader) : loader_(loader) { }

    // The loader's audio device.
    audio::AudioDevice& device() const;

    // True once the loader has been started.
    bool started() const;

    // Each load started from now on calls `hold` on its loading thread with the file, once its path is
    // resolved and before it is read, as a file on a network that stopped answering holds a read up;
    // an empty function holds none.
    void holdLoads(std::function<void(const std::string& file)> hold) const;

    // Starts the loader if it is held and waits until it has nothing left to do and the device has
    // answered; false on timeout.
    bool waitUntilSettled(std::chrono::milliseconds timeout) const;

    // The samples the loaded cues hold, how many loads the loader has made (a cue played again adds
    // none) and how many beeps have been started.
    struct Figures {
        std::size_t bytes;
        unsigned loads;
        unsigned beeps;
    };
    Figures figures() const;

    // The file of the cue the cue voice was last told to play, or "" for the default sound.
    std::string lastStarted() const;

private:
    CueLoader& loader_;
};

// Waits for the game's cue loader (cueLoader()) as waitUntilSettled() does.
bool waitForCues(std::chrono::milliseconds timeout);

}  // namespace rinkulo
