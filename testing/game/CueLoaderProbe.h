#pragma once
// What tests and benchmarks read of a cue loader beyond what the game uses: its audio device, what it
// has loaded and played, and a wait until it has nothing left to do.

#include "audio/AudioDevice.h"
#include "game/CueLoader.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace rinkulo {

class CueLoaderProbe {
public:
    explicit CueLoaderProbe(CueLoader& loader) : loader_(loader) { }

    // The loader's audio device.
    audio::AudioDevice& device() const;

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
