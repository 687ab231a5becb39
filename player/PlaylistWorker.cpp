// One thread of its own, started with the first request and kept while the worker lives.
#include "player/PlaylistWorker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tunebox {

struct PlaylistWorker::Shared {
    struct Request {
        std::uint64_t number;
        QByteArrayList locations;
        ExpansionLimits limits;
    };
    struct Answer {
        std::uint64_t number;
        Expansion expansion;
    };

    std::atomic<bool> abort{false};
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    // Under mutex, all of them.
    std::deque<Request> requests;
    std::deque<Answer> answers;
    PlaylistWorker* owner = nullptr;  // whom to wake; null once the worker has gone
    bool started = false;
    bool running = false;

    static void run(std::shared_ptr<Shared> shared)
    {
        std::unique_lock lock(shared->mutex);
        for (;;) {
            shared->wake.wait(lock, [&] { return !shared->owner || !shared->requests.empty(); });
            if (!shared->owner)
                break;
            Request request = std::move(shared->requests.front());
            shared->requests.pop_front();
            lock.unlock();
            Expansion expansion = expandLocations(request.locations, shared->abort, request.limits);
            lock.lock();
            if (!shared->owner)
                break;
            shared->answers.push_back({request.number, std::move(expansion)});
            // Under the mutex, so the worker cannot be gone meanwhile: a queued signal only posts an event,
            // which the worker's destruction takes back.
            emit shared->owner->answered();
        }
        shared->running = false;
        shared->ended.notify_all();
    }
};

PlaylistWorker::PlaylistWorker(QObject* parent) : QObject(parent), shared(std::make_shared<Shared>())
{
    shared->owner = this;
    connect(this, &PlaylistWorker::answered, this, &PlaylistWorker::takeAnswers, Qt::QueuedConnection);
}

PlaylistWorker::~PlaylistWorker()
{
    // Exit takes a second at most in all, whatever hangs: the expansion is told to stop, and a thread
    // whose read does not answer is not waited for beyond this.
    constexpr auto patience = std::chrono::milliseconds(200);
    shared->abort = true;
    std::unique_lock lock(shared->mutex);
    shared->owner = nullptr;
    shared->requests.clear();
    shared->wake.notify_all();
    shared->ended.wait_for(lock, patience, [this] { return !shared->running; });
}

void PlaylistWorker::expand(const QByteArrayList& locations, std::function<void(Expansion&)> done)
{
    const std::uint64_t number = ++requests;
    waiting.emplace(number, std::move(done));
    const std::lock_guard lock(shared->mutex);
    shared->requests.push_back({number, locations, limits});
    if (!shared->started) {
        shared->started = true;
        shared->running = true;
        std::thread(Shared::run, shared).detach();
    }
    shared->wake.notify_all();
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
        const std::function<void(Expansion&)> done = std::move(found->second);
        waiting.erase(found);
        done(answer.expansion);
        emit expanded();
    }
}

}  // namespace tunebox
