// Everything of the device but its thread and the callback (AudioDeviceThread.cpp): sources come in and
// go through atomic slots, and remove() waits, on its caller's thread, for the callback pass that may
// still hold the source to end; closing waits a bounded time for the device's thread and leaves one
// wedged in a driver behind.
#include "audio/AudioDevice.h"
#include "audio/AudioDeviceCore.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace audio {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long close() and closeAll() wait for a device's thread before leaving it inside a wedged driver.
constexpr auto closeBound = 900ms;

// The devices alive, for closeAll().
std::mutex registryMutex;
std::vector<AudioDevice*> registry;

// Threads that close() left inside a wedged driver, joined by a later close once they have come out.
// Never destroyed: one still wedged at exit must not take std::terminate with it.
struct Abandoned {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};
std::mutex& abandonedMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::vector<Abandoned>& abandoned()
{
    static auto* threads = new std::vector<Abandoned>;
    return *threads;
}

// Joins the abandoned threads that have come out; true when none is left.
bool reapAbandoned()
{
    const std::lock_guard lock(abandonedMutex());
    auto& threads = abandoned();
    for (auto it = threads.begin(); it != threads.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
    return threads.empty();
}

}  // namespace

AudioDevice::AudioDevice(DeviceFormat deviceFormat, std::chrono::milliseconds linger)
    : format_(deviceFormat), core_(std::make_shared<Core>(deviceFormat, linger))
{
    const std::lock_guard lock(registryMutex);
    registry.push_back(this);
}

AudioDevice::~AudioDevice()
{
    {
        const std::lock_guard lock(registryMutex);
        std::erase(registry, this);
    }
    close();
}

bool AudioDevice::add(AudioSource& source)
{
    const std::lock_guard lock(core_->addMutex);
    for (auto& slot : core_->sources)
        if (slot.load() == &source)
            return true;
    for (auto& slot : core_->sources) {
        if (!slot.load()) {
            slot.store(&source);
            return true;
        }
    }
    return false;
}

void AudioDevice::remove(AudioSource& source)
{
    const std::lock_guard lock(core_->addMutex);
    bool found = false;
    for (auto& slot : core_->sources) {
        if (slot.load() == &source) {
            slot.store(nullptr);
            found = true;
        }
    }
    if (!found)
        return;
    // A pass that began before the slot was cleared may still hold the source; one that begins after
    // cannot. Both the store and this load are sequentially consistent, so an even count read here
    // means no such pass is running.
    const std::uint64_t passes = core_->passes.load();
    if (passes % 2 == 0)
        return;
    while (core_->passes.load() == passes)
        std::this_thread::yield();
}

void AudioDevice::wake()
{
    const std::lock_guard lock(core_->mutex);
    core_->wakes.fetch_add(1);
    if (!worker_.joinable()) {
        core_->ended = false;
        auto done = std::make_shared<std::atomic<bool>>(false);
        worker_ = std::thread(
            [core = core_, generation = core_->generation, done] { runDeviceThread(*core, generation, *done); });
        // The thread's done flag goes with it, should close() have to leave the thread behind.
        workerDone_ = done;
    }
    core_->changed.notify_all();
}

void AudioDevice::requestStop()
{
    const std::lock_guard lock(core_->mutex);
    if (!worker_.joinable())
        return;
    core_->stopping = true;
    core_->changed.notify_all();
}

bool AudioDevice::finishStop(Clock::time_point deadline)
{
    std::unique_lock lock(core_->mutex);
    if (!worker_.joinable())
        return true;
    const bool ended = core_->changed.wait_until(lock, deadline, [this] { return core_->ended; });
    if (ended) {
        worker_.join();
    } else {
        // SDL is stuck in the driver. The thread is left to come out by itself: it holds the core, and the
        // callback can no longer run (SdlHold::closeDevice, AudioDeviceThread.cpp), so the sources may go.
        ++core_->generation;
        const std::lock_guard abandonLock(abandonedMutex());
        abandoned().push_back({std::move(worker_), workerDone_});
    }
    workerDone_.reset();
    core_->stopping = false;
    core_->ended = false;
    core_->state = State::Closed;
    core_->fallback = false;
    core_->silentAt = core_->answered = core_->wakes.load();
    core_->changed.notify_all();
    return ended;
}

void AudioDevice::close()
{
    requestStop();
    finishStop(Clock::now() + closeBound);
    reapAbandoned();
}

bool AudioDevice::closeAll()
{
    const std::lock_guard lock(registryMutex);
    for (AudioDevice* device : registry)
        device->requestStop();
    const auto deadline = Clock::now() + closeBound;
    bool all = true;
    for (AudioDevice* device : registry)
        all &= device->finishStop(deadline);
    return reapAbandoned() && all;
}

AudioDevice::State AudioDevice::state() const
{
    const std::lock_guard lock(core_->mutex);
    return core_->state;
}

void AudioDevice::onFailedChange(std::function<void()> told)
{
    const std::lock_guard lock(core_->mutex);
    core_->failedChange = std::move(told);
}

}  // namespace audio
