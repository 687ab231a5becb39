#pragma once
// The thread that expands folders, playlists and cue sheets for the player window, so that no read
// of theirs holds the window. Requests run one at a time, in the order given; each result comes back
// on the window thread through a queued call, and not at all once the worker is gone. Called from the
// window thread only; the thread ends, cutting short what it expands, when the worker is destroyed.

#include "player/Playlist.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>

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
    bool busy() const { return pending > 0; }

    // The bounds each expansion keeps; a test makes them small.
    void setLimits(const ExpansionLimits& bounds) { limits = bounds; }

signals:
    // A request's result was handed to its `done`.
    void expanded();

private:
    QThreadPool pool;
    std::atomic<bool> abort{false};
    ExpansionLimits limits;
    int pending = 0;
};

}  // namespace tunebox
