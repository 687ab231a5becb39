// A few threads, started as requests come and kept while the worker lives: one request each at a
// time, so that a request held in a lookup that does not answer does not hold the others.
#include "player/PlaylistWorker.h"

#include "player/engine/ClosingTime.h"

#include <QPointer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tunebox {

struct PlaylistWorker::Shared {
    // Enough for the requests a person makes at once; more wait for one of these, so that a mount
    // that never answers costs a bounded number of threads however often it is asked.
    static constexpr int maxThreads = 8;

    struct Request {
        std::uint64_t number;
        QByteArrayList locations;
        ExpansionLimits limits;
        std::function<void(const QByteArray&)> hold;
    };
    struct Answer {
        std::uint64_t number;
        Expansion expansion;
    };

    std::atomic<bool> abort{false};
    std::mutex mutex;
    std::condition_variable wake;     // a request, or the owner gone
    std::condition_variable changed;  // an answer, or a thread ended
    // Under mutex, all of them.
    std::deque<Request> requests;
    std::deque<Answer> answers;
    PlaylistWorker* owner = nullptr;  // whom to wake; null once the worker has gone
    int threads = 0;
    int idle = 0;

    static void run(std::shared_ptr<Shared> shared)
    {
        std::unique_lock lock(shared->mutex);
        for (;;) {
            ++shared->idle;
            shared->wake.wait(lock, [&] { return !shared->owner || !shared->requests.empty(); });
            --shared->idle;
            if (!shared->owner)
                break;
            Request request = std::move(shared->requests.front());
            shared->requests.pop_front();
            lock.unlock();
            if (request.hold)
                for (const QByteArray& location : request.locations)
                    request.hold(location);
            Expansion expansion = expandLocations(request.locations, shared->abort, request.limits);
            lock.lock();
            if (!shared->owner)
                break;
            shared->answers.push_back({request.number, std::move(expansion)});
            shared->changed.notify_all();
            // Under the mutex, so the worker cannot be gone meanwhile: a queued signal only posts an event,
            // which the worker's destruction takes back.
            emit shared->owner->answered();
        }
        --shared->threads;
        shared->changed.notify_all();
    }

    // Under mutex: a thread for the requests no idle one will take, while there may be more.
    bool startThreadIfNeeded(const std::shared_ptr<Shared>& self)
    {
        if (qsizetype(requests.size()) <= idle || threads >= maxThreads)
            return true;
        try {
            std::thread(run, self).detach();
            ++threads;
        } catch (const std::system_error&) {
            return threads > 0;
        }
        return true;
    }
};

PlaylistWorker::PlaylistWorker(QObject* parent) : QObject(parent), shared(std::make_shared<Shared>())
{
    shared->owner = this;
    connect(this, &PlaylistWorker::answered, this, &PlaylistWorker::takeAnswers, Qt::QueuedConnection);
    patienceEnds.setSingleShot(true);
    connect(&patienceEnds, &QTimer::timeout, this, &PlaylistWorker::handOver);
}

PlaylistWorker::~PlaylistWorker()
{
    // Exit takes a second at most in all, whatever hangs: the expansions are told to stop, and a thread
    // whose lookup does not answer is not waited for beyond this.
    constexpr auto ownWait = std::chrono::milliseconds(200);
    shared->abort = true;
    std::unique_lock lock(shared->mutex);
    shared->owner = nullptr;
    shared->requests.clear();
    shared->wake.notify_all();
    shared->changed.wait_until(lock, closing::waitUntil(ownWait), [this] { return shared->threads == 0; });
}

void PlaylistWorker::expand(const QByteArrayList& locations, std::function<void(Expansion&)> done, Wait wait)
{
    const std::uint64_t number = ++requests;
    waiting.emplace(number, Waiting{std::move(done), std::chrono::steady_clock::now(), false, {}});
    std::unique_lock lock(shared->mutex);
    shared->requests.push_back({number, locations, limits, lookupHold});
    if (!shared->startThreadIfNeeded(shared)) {
        // No thread can be had at all: the request is answered here, as nothing it names can be looked at.
        shared->requests.pop_back();
        Expansion refused;
        for (const QByteArray& location : locations)
            refused.refusals.append({location, QStringLiteral("no thread to look at it")});
        shared->answers.push_back({number, std::move(refused)});
        lock.unlock();
        takeAnswers();
        return;
    }
    shared->wake.notify_all();
    if (wait == Wait::None)
        return;
    const auto mine = [&] {
        return std::find_if(shared->answers.begin(), shared->answers.end(),
                            [number](const Shared::Answer& answer) { return answer.number == number; });
    };
    if (!shared->changed.wait_for(lock, answerWait, [&] { return mine() != shared->answers.end(); }))
        return;
    // The caller hears its own answer now, ahead of any still coming for requests made before it.
    const auto found = mine();
    Expansion expansion = std::move(found->expansion);
    shared->answers.erase(found);
    lock.unlock();
    const auto entry = waiting.find(number);
    const std::function<void(Expansion&)> callback = std::move(entry->second.done);
    waiting.erase(entry);
    const QPointer<PlaylistWorker> self(this);
    callback(expansion);
    if (self)
        emit expanded();
}

void PlaylistWorker::takeAnswers()
{
    std::deque<Shared::Answer> answers;
    {
        const std::lock_guard lock(shared->mutex);
        answers.swap(shared->answers);
    }
    for (Shared::Answer& answer : answers) {
        const auto found = waiting.find(answer.number);
        if (found == waiting.end())
            continue;
        found->second.answered = true;
        found->second.expansion = std::move(answer.expansion);
    }
    handOver();
}

// The answers, in the order asked, up to the first request still expanding that has not yet run out
// of patience.
void PlaylistWorker::handOver()
{
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::pair<std::function<void(Expansion&)>, Expansion>> ready;
    for (auto at = waiting.begin(); at != waiting.end();) {
        if (at->second.answered) {
            ready.emplace_back(std::move(at->second.done), std::move(at->second.expansion));
            at = waiting.erase(at);
            continue;
        }
        const auto heldUntil = at->second.asked + patience;
        if (now >= heldUntil) {
            ++at;
            continue;
        }
        const bool holdsBack =
            std::any_of(std::next(at), waiting.end(), [](const auto& later) { return later.second.answered; });
        if (holdsBack)
            patienceEnds.start(
                std::max<qint64>(1, std::chrono::ceil<std::chrono::milliseconds>(heldUntil - now).count()));
        break;
    }
    // A result may close the window, and the worker with it.
    const QPointer<PlaylistWorker> self(this);
    for (auto& [done, expansion] : ready) {
        done(expansion);
        if (!self)
            return;
        emit expanded();
    }
}

}  // namespace tunebox
