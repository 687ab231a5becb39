// The probe reads the component's engine and the window's queue as they are.
#include "testing/player/PlayerProbe.h"

namespace tunebox {

audio::AudioDevice& PlayerProbe::device(MediaPlayer& player)
{
    return player.engine_->device();
}

bool PlayerProbe::durationIsExact(const MediaPlayer& player)
{
    return player.engine_->lengthIsExact();
}

void PlayerProbe::holdOpens(MediaPlayer& player, std::function<void(const QByteArray& file)> hold)
{
    player.openHold_ = std::move(hold);
}

void PlayerProbe::holdEveryOpen(std::function<void(const QByteArray& file)> hold)
{
    // This hold is static and outlives any one player, so it stays in force for later components
    // until an empty function replaces it.
    MediaPlayer::everyOpenHold = std::move(hold);
}

void PlayerProbe::setAnswerWait(std::chrono::milliseconds wait)
{
    // Opens and playlist lookups each keep their own static wait, and both are set so that they
    // agree. The value lasts until the next call, so a test that shortens it affects those run
    // after it in the same process.
    MediaPlayer::answerWait = wait;
    PlaylistWorker::answerWait = wait;
}

void PlayerProbe::holdLookups(Mp3& window, std::function<void(const QByteArray& location)> hold)
{
    window.playlists->lookupHold = std::move(hold);
}

void PlayerProbe::holdEveryLookup(std::function<void(const QByteArray& location)> hold)
{
    PlaylistWorker::everyLookupHold = std::move(hold);
}

void PlayerProbe::holdCovers(CoverCache& cache, std::function<void()> hold)
{
    cache.holdWorker(std::move(hold));
}

QString PlayerProbe::queuePlace(const Mp3& window)
{
    if (!window.queueHolds() || window.queue.size() < 2)
        return {};
    // `queueAt` counts from 0 and the text from 1: with `queueAt` 1 in a queue of 5 files this
    // gives "2 of 5".
    return QStringLiteral("%1 of %2").arg(window.queueAt + 1).arg(window.queue.size());
}

bool PlayerProbe::isDragging(const Mp3& window)
{
    return window.dragging;
}

}  // namespace tunebox
