#pragma once
// The game's one sound routine. A cue is a relative path such as "sounds\\dodge.wav"; it starts in
// the background and the call returns at once. A new cue cuts off the one still playing.

#include <chrono>
#include <string>

namespace rinkulo {

// Plays the cue once. The path uses '\' (or '/') and is matched to the files without regard to
// case; the "sounds" folder is looked up in the current directory, beside the executable, then in
// <prefix>/share/rinkulo of the executable's prefix. A file that is missing or cannot be played sounds
// the built-in default sound instead. A cue asked for before it is loaded plays as soon as it is; a cue
// played lately plays before the call returns.
void PlaySoundFile(const std::string& fileName);

// The short alert of a puck bouncing off a wall, on a channel of its own.
void beep();

// Where a cue path leads on disk, or "" when no such file exists.
std::string resolveCuePath(const std::string& fileName);

// Indexes the sounds folders and opens the audio device on a worker thread, so that no request waits
// for the disk or the device; each cue is loaded there when first asked for. The first request starts
// it too; the game calls it once its window has been painted.
void loadCues();

// Opt-in for the game: once no sound has played for `linger`, the audio device is closed, so its
// thread stops waking the program 43 times a second; the next sound reopens it off the window thread.
void releaseAudioWhenIdle(std::chrono::milliseconds linger);

// For tests and benchmarks: waits until nothing waits to load or play; false on timeout.
bool waitForCues(std::chrono::milliseconds timeout);

}  // namespace rinkulo
