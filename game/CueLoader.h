#pragma once
// The machinery behind the cue routine: it indexes the sounds folders, opens the audio device and loads
// every cue on a worker thread, so the window thread never waits for a disk or a device. A request
// plays at once when its cue is loaded; one that comes earlier plays as soon as the loader has it.

#include <QStringList>
#include <chrono>
#include <string>

namespace rinkulo {

// The folders a cue path is resolved against, in order: the current directory, the executable's
// folder, then the installed data folder of the executable's prefix (<prefix>/share/rinkulo).
QStringList cueSearchFolders();

namespace cues {

// Starts the loader thread (the first request does too).
void start();

// Plays a cue on the cue channel, cutting off the one playing; window thread only.
void play(const std::string& request);

// Plays the wall beep on its own channel; window thread only.
void playBeep();

// Closes the audio device once no sound has played for `linger`; the next sound reopens it.
void releaseDeviceWhenIdle(std::chrono::milliseconds linger);

// True while the loader holds the audio device open.
bool deviceOpen();

// Waits until the loader has nothing left to do; false on timeout.
bool waitUntilSettled(std::chrono::milliseconds timeout);

}  // namespace cues
}  // namespace rinkulo
