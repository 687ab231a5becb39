#pragma once
// The thread that expands folders, playlists and cue sheets for the player window, so that no read
// of theirs holds the window. Requests run one at a time, in the order given; each result comes back
// on the window thread, and not at all once the worker is gone. Called from the window thread only.
// Requests and results pass through a mutex the thread shares (Shared); a queued signal only wakes the
// window. Destroying the worker cuts short what it expands and waits a moment at most: a thread held
// in a read that does not answer is left to end by itself, holding only what it shares.

#include "player/Playlist.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tunebox {

class PlaylistWorker : public QObject {
    Q_OBJECT

public:
    explicit PlaylistWorker(QObject* parent = nullptr);
    ~PlaylistWorker() override;

    // Expands `locations` off the window thread and hands the result to `done` on this object's thread,
    // for it to keep.
    void expand(const QByteArrayList& locations, std::function<void(Expansion&)> done);

    // Whether a request is still being expanded.
    bool busy() const { return !waiting.empty(); }

    // The bounds each expansion keeps; a test makes them small.
    void setLimits(const ExpansionLimits& bounds) { limits = bounds; }

    struct Shared;

signals:
    // A request's result was handed to its `done`.
    void expanded();
    // The thread has results waiting (emitted on it, taken on this object's thread).
    void answered();

private:
    void takeAnswers();

    const std::shared_ptr<Shared> shared;
    ExpansionLimits limits;
    std::uint64_t requests = 0;
    std::map<std::uint64_t, std::function<void(Expansion&)>> waiting;  // by request, in order
};

}  // namespace tunebox
