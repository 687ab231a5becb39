#pragma once
// What a test may observe of the sounds the programs ask for: every request, before it plays. The
// game's cue routine holds an observer, none unless a test gives one here. This is defined by the
// testing library (testing/toolkit/CueObserver.cpp); the shipped programs carry none of it.

#include <functional>
#include <string>

namespace toolkit {

// Called with each cue path exactly as the caller passed it; the wall beep is reported as "<beep>".
// Passing an empty function stops observing. Defined by the testing library, which every program built
// on the library targets rinkulo_game and tunebox_player carries.
void observeCues(std::function<void(const std::string& path)> observer);

}  // namespace toolkit
