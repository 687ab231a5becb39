#pragma once
// The cue loader: a loading thread resolves each cue the first time it is asked for, checks its file
// and loads it, and the loader keeps it; two voices on the loader's own audio device play the cues and
// the wall beep. The window thread never waits for the disk or the device. The game owns one (see
// Module1.h); a test may make its own, with the folders it resolves against.

#include "game/CuePath.h"

#include <QStringList>
#include <memory>
#include <string>

namespace rinkulo {

class CueLoader {
public:
    // Resolves cue paths against cueSearchFolders() as they are when the loader first starts.
    CueLoader();
    // Resolves cue paths against `folders`, in order.
    explicit CueLoader(QStringList folders);
    // Closes.
    ~CueLoader();
    CueLoader(const CueLoader&) = delete;
    CueLoader& operator=(const CueLoader&) = delete;

    // Lets requests load; the first request does too.
    void start();

    // Until start(), requests wait without starting a loading thread (the newest cue and a beep are
    // kept and played once the loader has started). The game holds them while its window is first
    // built and painted.
    void holdUntilStarted();

    // Plays a cue on the cue voice, cutting off the one sounding: at once if it is loaded, else as soon
    // as the loader has loaded it, unless a newer request came meanwhile. Window thread only.
    void play(const std::string& request);

    // Plays the wall beep on its own voice. Window thread only.
    void playBeep();

    // Closes the audio device and ends every loading thread. A thread still reading a second later (a
    // file that hangs) is left to end by itself, told nothing more, and the game says so on stderr.
    void close();

    // The loader's state, shared with its loading threads (game/CueLoaderState.h).
    class State;

private:
    // What tests and benchmarks read of the loader (testing/game/).
    friend class CueLoaderProbe;

    const std::shared_ptr<State> state_;
};

}  // namespace rinkulo
