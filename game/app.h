#pragma once
// The game's start-up, as main runs it: the start-up form loaded, shown and activated.

namespace rinkulo {

// Runs the game's start-up and returns; the caller owns the QApplication and runs its event loop.
void startUp();

}  // namespace rinkulo
