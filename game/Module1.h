#pragma once
// The game's one sound routine. A cue is a relative path such as "sounds\\dodge.wav"; it starts in
// the background and the call returns at once. A new cue cuts off the one still playing.

#include <string>

namespace rinkulo {

// Plays the cue once. The path uses '\' (or '/') and is matched to the files without regard to
// case; the "sounds" folder is looked up in the current directory, then beside the executable. A
// file that is missing or cannot be played sounds the built-in default sound instead.
void PlaySoundFile(const std::string& fileName);

// The short alert of a puck bouncing off a wall, on a channel of its own.
void beep();

// Where a cue path leads on disk, or "" when no such file exists.
std::string resolveCuePath(const std::string& fileName);

}  // namespace rinkulo
