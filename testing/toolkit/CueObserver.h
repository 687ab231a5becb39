#pragma once
// Where the observer a test gives toolkit::observeCues() (toolkit/sound.h) goes: to the cue routine of
// the program the testing library is built into, which holds it.

#include <functional>
#include <string>

namespace toolkit {

using CueObserver = std::function<void(const std::string& path)>;

// From now on observeCues() hands each observer to `routine`, the program's setter of the observer its
// cue routine holds. Until one is given, as in a program with no cues, an observer is told nothing.
void routeCueObservers(void (*routine)(CueObserver observer));

}  // namespace toolkit
