#pragma once
// The machinery behind the cue routine: it indexes the sounds folders, opens the audio device and loads
// each cue on a worker thread the first time it is asked for, so the window thread never waits for a
// disk or a device. Loaded cues stay in a cache bounded by bytes; a request for a cached cue plays at
// once on the calling thread, one for any other plays as soon as the worker has loaded it.

#include <QStringList>
#include <chrono>
#include <cstddef>
#include <string>

namespace rinkulo {

// The folders a cue path is resolved against, in order: the current directory, the executable's
// folder, then the installed data folder of the executable's prefix (<prefix>/share/rinkulo).
QStringList cueSearchFolders();

namespace cues {

// Starts the loader thread, which indexes the folders and opens the audio device ahead of the first
// cue. The first request starts it too.
void start();

// Until start(), requests wait without starting the loader thread (the newest cue and a beep are kept
// and played once it has started). The game holds them while its window is first built and painted.
void holdUntilStarted();

// True once the loader thread has been started.
bool started();

// Plays a cue on the cue channel, cutting off the one playing; window thread only.
void play(const std::string& request);

// Plays the wall beep on its own channel; window thread only.
void playBeep();

// Closes the audio device once no sound has played for `linger`; the next sound reopens it.
void releaseDeviceWhenIdle(std::chrono::milliseconds linger);

// True while the loader holds the audio device open.
bool deviceOpen();

// Starts the loader if it is held and waits until it has nothing left to do; false on timeout.
bool waitUntilSettled(std::chrono::milliseconds timeout);

// What the cache holds: the bytes of the loaded cues, its budget, and how many loads the worker has
// made in all (a cue played from the cache adds none).
struct CacheFigures {
    std::size_t bytes;
    std::size_t budgetBytes;
    unsigned loads;
};
CacheFigures cacheFigures();

// Sets the cache's budget (tests use a small one); the least recently played cues beyond it are freed.
void setCacheBudget(std::size_t bytes);

}  // namespace cues
}  // namespace rinkulo
