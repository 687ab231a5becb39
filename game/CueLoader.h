#pragma once
// The machinery behind the cue routine: a loading thread resolves each cue the first time it is asked
// for, checks its file and loads it, and the loader keeps it; two voices on the game's audio device play
// the cues and the wall beep. The window thread never waits for the disk or the device.

#include "toolkit/AudioDevice.h"

#include <QStringList>
#include <chrono>
#include <cstddef>
#include <string>

namespace rinkulo {

// The folders a cue path is resolved against, in order: the current directory, the executable's
// folder, then the installed data folder of the executable's prefix (<prefix>/share/rinkulo).
QStringList cueSearchFolders();

namespace cues {

// Lets requests load; the first request does too.
void start();

// Until start(), requests wait without starting a loading thread (the newest cue and a beep are kept
// and played once the loader has started). The game holds them while its window is first built and
// painted.
void holdUntilStarted();

// True once the loader has been started.
bool started();

// Plays a cue on the cue voice, cutting off the one sounding: at once if it is loaded, else as soon as
// the loader has loaded it, unless a newer request came meanwhile. Window thread only.
void play(const std::string& request);

// Plays the wall beep on its own voice. Window thread only.
void playBeep();

// Closes the audio device and ends every loading thread. A thread still reading a second later (a file
// that hangs) is left to end with the process, told nothing more, and the game says so on stderr.
void close();

// From now on cue paths are resolved against `folders`, and every cue is loaded anew. By default they
// are cueSearchFolders() as they are when the loader first starts. For tests.
void useFolders(const QStringList& folders);

// A test may hold the loading of a cue here, after its path has been resolved, as a file on a network
// that stopped answering would. The game leaves it undefined, and the loader then calls nothing.
[[gnu::weak, gnu::visibility("hidden")]] void cueLoadSeam(const std::string& file);

// The game's audio device.
toolkit::AudioDevice& device();

// Starts the loader if it is held and waits until it has nothing left to do and the device has
// answered; false on timeout.
bool waitUntilSettled(std::chrono::milliseconds timeout);

// The samples the loaded cues hold, how many loads the loader has made (a cue played again adds none)
// and how many beeps have been started.
struct Figures {
    std::size_t bytes;
    unsigned loads;
    unsigned beeps;
};
Figures figures();

// The file of the cue the cue voice was last told to play, or "" for the default sound.
std::string lastStarted();

}  // namespace cues
}  // namespace rinkulo
