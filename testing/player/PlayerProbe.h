#pragma once
// What tests and benchmarks read of the player beyond what the window and the desktop use: the
// component's audio device and whether it has counted its file's exact length, and where the window is
// in its queue and whether it is being dragged.

#include "player/MediaPlayer.h"
#include "player/Mp3.h"

#include <QString>

namespace tunebox {

class PlayerProbe {
public:
    // The component's audio device.
    static audio::AudioDevice& device(MediaPlayer& player);
    // False while the exact length of a long MP3 is still being counted; Duration is an estimate then.
    static bool durationIsExact(const MediaPlayer& player);

    // The place of the loaded file in the window's queue, "2 of 5", or "" when the queue holds one
    // file or none.
    static QString queuePlace(const Mp3& window);
    static bool isDragging(const Mp3& window);
};

}  // namespace tunebox
