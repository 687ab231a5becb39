#pragma once
// What a test may observe of the sounds the programs ask for: every request, before it plays. The
// observer lives in the testing library (testing/toolkit/CueObserver.cpp); the shipped programs carry
// none.

#include <functional>
#include <string>

namespace toolkit {

// Called with each cue path exactly as the caller passed it; the wall beep is reported as "<beep>".
// Passing an empty function stops observing. Defined by the testing library, which every program built
// on the library targets rinkulo_game and tunebox_player carries.
void observeCues(std::function<void(const std::string& path)> observer);

// The sound routines tell each request here before they play it. The testing library defines it (it
// calls the observer); the shipped programs leave it undefined, and the routines then call nothing.
[[gnu::weak, gnu::visibility("hidden")]] void cueRequested(const std::string& path);

}  // namespace toolkit
