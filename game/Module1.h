#pragma once
// The game's one sound routine. A cue is a relative path such as "sounds\\dodge.wav"; it starts in
// the background and the call returns at once. A new cue cuts off the one still playing. The routine
// keeps the game's cue loader.

#include "game/CuePath.h"

#include <functional>
#include <memory>
#include <string>

namespace rinkulo {

class CueLoader;

// Plays the cue once. The path uses '\' (or '/') and is matched to the files without regard to
// case; the "sounds" folder is looked up in the current directory, beside the executable, then in
// <prefix>/share/rinkulo of the executable's prefix. A file that is missing, or that is refused because
// it cannot be a cue, sounds the built-in default sound instead. A cue is loaded when first asked for
// and plays as soon as it is; from then on it plays before the call returns.
void PlaySoundFile(const std::string& fileName);

// The short alert of a puck bouncing off a wall, on a voice of its own.
void beep();

// The loader the routine sends every request to: the one it was last given, or else one of its own,
// made at the first request, that resolves cue paths against cueSearchFolders().
CueLoader& cueLoader();

// From now on the routine's requests go to `loader`, which it keeps; the one it had closes. Null lets
// it make one of its own again at the next request. The game's start-up gives it the game's loader.
void useCueLoader(std::unique_ptr<CueLoader> loader);

// From now on each request, the wall beep as "<beep>", is told to `told` before it plays; an empty
// function tells none, as the game has it. Window thread. The testing library gives it the observer a
// test passes to toolkit::observeCues() (toolkit/sound.h).
void setCueObserver(std::function<void(const std::string& path)> told);

// Starts the cue loader, so that no request waits for the disk or the device. The first request
// starts it too; the game calls it once its window has been painted.
void loadCues();

}  // namespace rinkulo
