#pragma once
// Lets a test observe every sound the programs ask for, before it plays.

#include <functional>
#include <string>

namespace toolkit {

// Called with each cue path exactly as the caller passed it; the wall beep is reported as "<beep>".
// Passing an empty function stops observing.
void observeCues(std::function<void(const std::string& path)> observer);

// Reports a request to the observer, if any. Called by the sound routines themselves.
void reportCue(const std::string& path);

}  // namespace toolkit
