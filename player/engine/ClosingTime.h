#pragma once
// The player's one deadline at exit: set as the window goes, it bounds every wait for a thread that
// follows (the audio device's, the engine's, the covers cache's), so that all of them together take at
// most the one span, whatever hangs.

#include <chrono>

namespace tunebox::closing {

using Clock = std::chrono::steady_clock;

// From now on, every wait ends by now + `span`.
void start(Clock::duration span);
// The end of a wait of at most `own` that starts now: the sooner of now + `own` and the deadline, once
// one is set.
Clock::time_point waitUntil(Clock::duration own);

}  // namespace tunebox::closing
