#pragma once
// Whether a track plays: the one word the engine, the media component and the window say it in.

namespace tunebox {

// The numbers are those the media component shows.
enum class PlayState { Stopped = 0, Paused = 1, Playing = 2 };

}  // namespace tunebox
