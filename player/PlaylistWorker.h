#pragma once
// The threads that look at what is handed to the player window (files, folders, playlists, cue
// sheets) so that no lookup or read of theirs holds the window. Results come back on the window
// thread in the order they were asked for, and not at all once the worker is gone; one that has not
// answered within a second no longer holds back those asked after it, so a dead mount stops only what
// it holds. Called from the window thread only. Requests and results pass through a mutex the threads
// share (Shared); a queued signal only wakes the window. Destroying the worker cuts short what it
// expands and waits a moment at most: a thread held in a lookup that does not answer is left to end by
// itself, holding only what it shares.

#include "player/Playlist.h"

#include <QObject>
#include <QTimer>

#include <chrono>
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

    // Whether the caller waits for the answer: music files named as such answer at once, so the caller
    // hears at once what became of them; folders and lists are not waited for.
    enum class Wait { Answer, None };

    // Expands `locations` off the window thread and hands the result to `done` on this object's thread,
    // for it to keep. With Wait::Answer, an answer that comes within the window's wait is handed over
    // before this returns.
    void expand(const QByteArrayList& locations, std::function<void(Expansion&)> done, Wait wait = Wait::None);

    // Whether a request is still being expanded.
    bool busy() const { return !waiting.empty(); }

    // The bounds each expansion keeps; a test makes them small.
    void setLimits(const ExpansionLimits& bounds) { limits = bounds; }

    struct Shared;

signals:
    // A request's result was handed to its `done`.
    void expanded();
    // A thread has results waiting (emitted on it, taken on this object's thread).
    void answered();

private:
    friend class PlayerProbe;

    struct Waiting {
        std::function<void(Expansion&)> done;
        std::chrono::steady_clock::time_point asked;
        bool answered = false;
        Expansion expansion;
    };

    void takeAnswers();
    void handOver();

    // How long the window waits for music files to be looked at before it takes the answer when it
    // comes: a local file answers well within it.
    static constexpr std::chrono::milliseconds shippedAnswerWait{25};
    static inline std::chrono::milliseconds answerWait = shippedAnswerWait;
    // How long an unanswered request holds back the answers of those asked after it.
    static constexpr std::chrono::milliseconds patience{1000};

    const std::shared_ptr<Shared> shared;
    ExpansionLimits limits;
    // A test's hold, called on a worker's thread with each location before it is looked at; every
    // worker made takes the one given for all.
    static inline std::function<void(const QByteArray&)> everyLookupHold;
    std::function<void(const QByteArray&)> lookupHold = everyLookupHold;
    std::uint64_t requests = 0;
    std::map<std::uint64_t, Waiting> waiting;  // by request, in order
    QTimer patienceEnds;
};

}  // namespace tunebox
