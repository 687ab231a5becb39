#pragma once
// The player's start-up, as main runs it: the start-up form loaded, shown and activated.

namespace tunebox {

// Runs the player's start-up and returns; the caller owns the QApplication and runs its event loop.
void startUp();

}  // namespace tunebox
