#pragma once
// The game's one sound routine. A cue is a relative path such as "sounds\\dodge.wav"; it starts in
// the background and the call returns at once. A new cue cuts off the one still playing.

#include <QStringList>
#include <chrono>
#include <string>

namespace rinkulo {

// Plays the cue once. The path uses '\' (or '/') and is matched to the files without regard to
// case; the "sounds" folder is looked up in the current directory, beside the executable, then in
// <prefix>/share/rinkulo of the executable's prefix. A file that is missing, or that is refused because
// it cannot be a cue, sounds the built-in default sound instead. A cue is loaded when first asked for
// and plays as soon as it is; from then on it plays before the call returns.
void PlaySoundFile(const std::string& fileName);

// The short alert of a puck bouncing off a wall, on a voice of its own.
void beep();

// Where a cue path leads under the first of `folders` that holds it, matching each part without regard
// to case; "" when no such file exists.
std::string resolveCuePath(const std::string& fileName, const QStringList& folders);

// Starts the cue loader, so that no request waits for the disk or the device. The first request
// starts it too; the game calls it once its window has been painted.
void loadCues();

// For tests and benchmarks: waits until nothing waits to load or play; false on timeout.
bool waitForCues(std::chrono::milliseconds timeout);

}  // namespace rinkulo
