#pragma once
// What tests and benchmarks read of the player beyond what the window and the desktop use: the
// component's audio device, whether it has counted its file's exact length and a hold on its opens,
// and where the window is in its queue and whether it is being dragged.

#include "player/CoverCache.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "player/PlaylistWorker.h"

#include <QString>

#include <chrono>
#include <functional>

namespace tunebox {

class PlayerProbe {
public:
    // The component's audio device.
    static audio::AudioDevice& device(MediaPlayer& player);
    // False while the exact length of a long MP3 is still being counted; Duration is an estimate then.
    static bool durationIsExact(const MediaPlayer& player);
    // Each open started from now on calls `hold` on its own thread with each file before it is read,
    // as a file on a network that stopped answering holds a read up; an empty function holds none.
    static void holdOpens(MediaPlayer& player, std::function<void(const QByteArray& file)> hold);
    // The same for every component made from now on, as a program built for a test gives it.
    static void holdEveryOpen(std::function<void(const QByteArray& file)> hold);
    // Each lookup the window's worker starts from now on calls `hold` on its own thread with each
    // location before it is looked at, as a mount that stopped answering holds a stat up.
    static void holdLookups(Mp3& window, std::function<void(const QByteArray& location)> hold);
    // The same for every window made from now on.
    static void holdEveryLookup(std::function<void(const QByteArray& location)> hold);
    // How long the window waits for an open, and for music files to be looked at, before it takes the
    // outcome later, for every component; the shipped program waits shippedAnswerWait().
    static void setAnswerWait(std::chrono::milliseconds wait);
    static std::chrono::milliseconds shippedAnswerWait() { return MediaPlayer::shippedAnswerWait; }

    // The place of the loaded file in the window's queue, "2 of 5", or "" when the queue holds one
    // file or none.
    // The covers cache's worker calls `hold` before it stores each cover, as a folder that stopped
    // answering holds it up; an empty function holds none.
    static void holdCovers(CoverCache& cache, std::function<void()> hold);

    static QString queuePlace(const Mp3& window);
    static bool isDragging(const Mp3& window);
};

}  // namespace tunebox
