// The device's own thread is the only one that calls SDL's device functions. It never holds mutex_
// while it does, because SDL holds its device lock around the callback and the callback takes mutex_
// (briefly, only when it finds every source silent); the window thread never calls SDL at all.
#include "toolkit/AudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace toolkit {
namespace {

using Clock = std::chrono::steady_clock;

// A device that stops calling back while it should play has been unplugged or lost its server.
constexpr auto lostCheck = std::chrono::seconds(1);

// The devices alive, for closeAll().
std::mutex registryMutex;
std::vector<AudioDevice*> registry;

bool openDevice(const DeviceFormat& deviceFormat, SDL_AudioCallback callback, void* self, SDL_AudioDeviceID& id,
                SDL_AudioSpec& have)
{
    SDL_AudioSpec want{};
    want.freq = deviceFormat.rateHz;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(deviceFormat.channels);
    want.samples = Uint16(deviceFormat.bufferFrames);
    want.callback = callback;
    want.userdata = self;
    // No format changes allowed: SDL converts, so the sources can rely on the format they were given.
    id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return id != 0;
}

// Starts SDL's audio on the driver the user chose (or SDL's default), else on the silent dummy driver;
// the dummy is set with override priority because SDL_AUDIODRIVER would otherwise win over the hint.
// The subsystem then stays up until close(), so a reopening never searches again.
bool startAudio(const DeviceFormat& deviceFormat, SDL_AudioCallback callback, void* self, SDL_AudioDeviceID& id,
                SDL_AudioSpec& have)
{
    // Without this SDL takes over SIGINT and SIGTERM, and the programs would ignore Ctrl-C and kill.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        if (openDevice(deviceFormat, callback, self, id, have))
            return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const char* chosen = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    const std::string chosenName = chosen && *chosen ? chosen : "default";
    const std::string reason = SDL_GetError();
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (opened && !openDevice(deviceFormat, callback, self, id, have)) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        opened = false;
    }
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    static std::once_flag told;
    std::call_once(told, [&] {
        if (opened)
            std::fprintf(stderr, "audio: the %s audio driver cannot open (%s); sound is silent\n", chosenName.c_str(),
                         reason.c_str());
        else
            std::fprintf(stderr, "audio: no audio driver opens, not even the silent one (%s)\n", SDL_GetError());
    });
    return opened;
}

}  // namespace

AudioDevice::AudioDevice(DeviceFormat deviceFormat, std::chrono::milliseconds linger)
    : format_(deviceFormat), linger_(linger)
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

void AudioDevice::closeAll()
{
    const std::lock_guard lock(registryMutex);
    for (AudioDevice* device : registry)
        device->close();
}

void AudioDevice::add(AudioSource& source)
{
    const std::lock_guard lock(callbackMutex_);
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end())
        sources_.push_back(&source);
}

void AudioDevice::remove(AudioSource& source)
{
    const std::lock_guard lock(callbackMutex_);
    std::erase(sources_, &source);
}

void AudioDevice::wake()
{
    const std::lock_guard lock(mutex_);
    wakes_.fetch_add(1);
    if (!worker_.joinable())
        worker_ = std::thread([this] { run(); });
    changed_.notify_all();
}

void AudioDevice::close()
{
    {
        const std::lock_guard lock(mutex_);
        if (!worker_.joinable())
            return;
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    const std::lock_guard lock(mutex_);
    stopping_ = false;
    state_ = State::Closed;
    silentAt_ = answered_ = wakes_.load();
}

void AudioDevice::setLinger(std::chrono::milliseconds linger)
{
    const std::lock_guard lock(mutex_);
    linger_ = linger;
    changed_.notify_all();
}

AudioDevice::State AudioDevice::state() const
{
    const std::lock_guard lock(mutex_);
    return state_;
}

bool AudioDevice::settle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return answered_ == wakes_.load(); });
}

unsigned AudioDevice::opens() const
{
    const std::lock_guard lock(mutex_);
    return opens_;
}

// ---- The audio thread ------------------------------------------------------------------------------

void AudioDevice::callback(void* self, std::uint8_t* stream, int bytes)
{
    static_cast<AudioDevice*>(self)->mix(reinterpret_cast<std::int16_t*>(stream), bytes);
}

void AudioDevice::mix(std::int16_t* out, int bytes)
{
    // Read before the sources, so that a wake() that comes while they render is never taken as answered.
    const std::uint64_t wakes = wakes_.load();
    std::memset(out, 0, std::size_t(bytes));
    const int frames = bytes / (format_.channels * int(sizeof(std::int16_t)));
    bool sounding = false;
    {
        const std::lock_guard lock(callbackMutex_);
        for (AudioSource* source : sources_) {
            std::memset(scratch_.data(), 0, std::size_t(bytes));
            sounding |= source->render(scratch_.data(), frames);
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out), reinterpret_cast<const Uint8*>(scratch_.data()),
                               AUDIO_S16SYS, Uint32(bytes), SDL_MIX_MAXVOLUME);
        }
    }
    if (sounding || reportedSilent_ == wakes)
        return;
    reportedSilent_ = wakes;
    {
        const std::lock_guard lock(mutex_);
        silentAt_ = wakes;
    }
    changed_.notify_all();
}

// ---- The device's thread ---------------------------------------------------------------------------

bool AudioDevice::open()
{
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id = 0;
    const bool opened = sdlStarted_ ? openDevice(format_, callback, this, id, have)
                                    : (sdlStarted_ = startAudio(format_, callback, this, id, have));
    if (!opened)
        return false;
    // The callback is not running yet: the device opens paused.
    scratch_.assign(std::size_t(have.size) / sizeof(std::int16_t), 0);
    id_ = id;
    SDL_PauseAudioDevice(id_, 0);
    return true;
}

void AudioDevice::shut()
{
    if (id_ != 0)
        SDL_CloseAudioDevice(id_);
    id_ = 0;
}

void AudioDevice::run()
{
    std::unique_lock lock(mutex_);
    Clock::time_point pausedAt{};
    while (!stopping_) {
        const std::uint64_t wakes = wakes_.load();
        const bool sounding = silentAt_ != wakes;
        if (sounding && state_ == State::Closed) {
            lock.unlock();
            const bool opened = open();
            lock.lock();
            ++opens_;
            state_ = opened ? State::Running : State::Failed;
            continue;
        }
        if (sounding && state_ == State::Paused) {
            lock.unlock();
            SDL_PauseAudioDevice(id_, 0);
            lock.lock();
            state_ = State::Running;
            continue;
        }
        if (!sounding && state_ == State::Running) {
            lock.unlock();
            SDL_PauseAudioDevice(id_, 1);
            lock.lock();
            state_ = State::Paused;
            pausedAt = Clock::now();
            continue;
        }
        if (state_ == State::Paused && Clock::now() - pausedAt >= linger_) {
            // A paused SDL device still wakes its thread for every buffer; a closed one does not.
            lock.unlock();
            shut();
            lock.lock();
            state_ = State::Closed;
            continue;
        }
        answered_ = wakes;
        changed_.notify_all();
        if (state_ == State::Paused) {
            changed_.wait_until(lock, pausedAt + linger_);
        } else if (state_ == State::Running) {
            if (changed_.wait_for(lock, lostCheck) == std::cv_status::timeout && state_ == State::Running
                && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED) {
                // Lost: closed here, and opened again at once while a source still sounds.
                lock.unlock();
                shut();
                lock.lock();
                state_ = State::Closed;
            }
        } else {
            changed_.wait(lock);
        }
    }
    lock.unlock();
    shut();
    if (sdlStarted_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlStarted_ = false;
    // SDL keeps its error text in memory of each thread that calls it; this thread is not SDL's own.
    SDL_TLSCleanup();
}

}  // namespace toolkit
