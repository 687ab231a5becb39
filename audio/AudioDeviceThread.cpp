// The device's own thread and the callback SDL's audio thread runs: the only code that calls SDL's audio
// functions. The callback takes no lock and reads the sources through atomics; one device's thread at a
// time opens, closes or quits SDL's audio (sdlMutex), never with the core's mutex held, as a function
// per state run by a small loop that polls the callback's news only while the device runs and sleeps
// without a timeout once it has closed.
#include "audio/AudioDevice.h"
#include "audio/AudioDeviceCore.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace audio {

// ---- The callback ----------------------------------------------------------------------------------

void AudioDevice::Core::mix(std::int16_t* out, int bytes)
{
    passes.fetch_add(1);
    // Read before the sources, so that a wake() that comes while they render is never taken as answered.
    const std::uint64_t wakesNow = wakes.load();
    std::memset(out, 0, std::size_t(bytes));
    const int frameBytes = format.channels * int(sizeof(std::int16_t));
    const int chunkFrames = int(scratch.size()) / format.channels;
    bool sounding = false;
    // SDL hands the size it was asked for; a larger share would be mixed in pieces of the scratch.
    for (int done = 0; done < bytes / frameBytes;) {
        const int frames = std::min(chunkFrames, bytes / frameBytes - done);
        const int chunkBytes = frames * frameBytes;
        auto* to = reinterpret_cast<Uint8*>(out + std::size_t(done) * std::size_t(format.channels));
        for (auto& slot : sources) {
            AudioSource* source = slot.load();
            if (!source)
                continue;
            std::memset(scratch.data(), 0, std::size_t(chunkBytes));
            sounding |= source->render(scratch.data(), frames);
            SDL_MixAudioFormat(to, reinterpret_cast<const Uint8*>(scratch.data()), AUDIO_S16SYS, Uint32(chunkBytes),
                               SDL_MIX_MAXVOLUME);
        }
        done += frames;
    }
    if (!sounding && silentAt.load(std::memory_order_relaxed) != wakesNow)
        silentAt.store(wakesNow);
    passes.fetch_add(1);
}

namespace {

void callback(void* core, std::uint8_t* stream, int bytes)
{
    static_cast<AudioDevice::Core*>(core)->mix(reinterpret_cast<std::int16_t*>(stream), bytes);
}

// ---- The device's thread ---------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How often a running device's thread looks at the callback's silence and at SDL's view of the device:
// a few times a stall's limit, and no more, since every look wakes the process while it plays.
constexpr auto pollInterval = 300ms;
// A running device whose callback has not come for this long lost its server (SDL's PipeWire driver
// just stops calling back; its PulseAudio and ALSA drivers mark the device stopped instead).
constexpr auto stallLimit = 600ms;
// A stream just opened gets longer for its first callback: the server links it to its sink first,
// which on a loaded machine (or a server still starting) takes a while.
constexpr auto firstPassLimit = 2s;
// Retries of a lost device, and of the chosen driver while on the dummy one: the first soon, a server
// restart being quick, then slower, so that a server gone for good costs little. The longest wait is
// half a second, which leaves the other half to the open itself (slow under a sanitizer or on a loaded
// machine): sound is back within a second of the server's return.
constexpr auto firstRetry = 250ms;
constexpr auto longestRetry = 500ms;

// SDL's audio is one per process: the device threads take turns at it.
std::mutex& sdlMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

// With no sound server SDL ends at its ALSA driver, whose library prints its own reasoning (eight lines
// about card 0) to stderr before the open fails. The device says why in one line of its own, with the
// reason SDL keeps, so ALSA's printing is silenced. SDL loads the same libasound by the same name, so
// the handler set here is the one it sees.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...)
{
}

void quietAlsa()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(ignoreAlsaError); });
}

// Whether the device SDL's ALSA driver would open (AUDIODEV, else ALSA's default) opens, opened as SDL
// opens it; SDL's error says why when it does not. Asked before SDL's ALSA driver starts, because
// letting that driver go waits for its hotplug thread, which scans every ALSA device once more before
// it ends, at the lowest priority: next to nothing on an idle machine, but tens of seconds on two busy
// cores under ThreadSanitizer, all the while the device's thread cannot try the server again.
bool alsaOpens()
{
    quietAlsa();
    const char* asked = SDL_getenv("AUDIODEV");
    const char* name = asked && *asked ? asked : "default";
    snd_pcm_t* pcm = nullptr;
    const int status = snd_pcm_open(&pcm, name, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (status < 0) {
        SDL_SetError("ALSA: device %s does not open: %s", name, snd_strerror(status));
        return false;
    }
    snd_pcm_close(pcm);
    return true;
}

// One device's hold on SDL: its audio subsystem (counted by SDL across devices) and its open device.
class SdlHold {
public:
    explicit SdlHold(AudioDevice::Core& core) : core_(core) { }
    ~SdlHold() { release(); }

    enum class Fallback { Allowed, Not };
    // Opens the device, paused, on the chosen driver (SDL_AUDIODRIVER, else SDL's order); when that
    // cannot and `fallback` allows, on the dummy driver. False when nothing opened.
    bool open(Fallback fallback);
    // Closes the device; SDL's audio stays up for the next open.
    void closeDevice();
    // Closes the device and quits SDL's audio, so the next open looks for the server anew.
    void release();
    // Starts the callback of the device just opened, or of one paused.
    bool play();
    // Stops the callback, the device kept open.
    void pause();
    bool isOpen() const { return id_ != 0; }
    // Whether a paused device of this driver sounds again as soon as one opened anew.
    bool keepsPaused() const;
    bool lost() const { return id_ != 0 && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED; }
    bool onDummy() const { return onDummy_; }
    // The driver SDL's audio runs on, "" while it does not.
    const std::string& driver() const { return driver_; }

private:
    // Under sdlMutex, as are the next three: starts SDL's audio on `driver`, or on SDL's own choice.
    bool start(const char* driver);
    bool openDevice();
    // Starts SDL's audio and opens the device on the first driver that does both: the user's
    // SDL_AUDIODRIVER alone when set, else PipeWire, PulseAudio, and ALSA where its device opens.
    bool startChosen();
    // The one teardown of SDL's audio, with no device open: quits it if this hold started it, so that
    // the next start looks for the driver anew.
    void quit();

    AudioDevice::Core& core_;
    SDL_AudioDeviceID id_ = 0;
    bool started_ = false;
    bool onDummy_ = false;
    std::string driver_;
};

bool SdlHold::start(const char* driver)
{
    // Without this SDL takes over SIGINT and SIGTERM, and the programs would ignore Ctrl-C and kill.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    quietAlsa();
    // The dummy is set with override priority because SDL_AUDIODRIVER would otherwise win over a hint;
    // without one, the user's choice or SDL's own order stands.
    if (driver && !SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE))
        return false;
    started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    const char* current = started_ ? SDL_GetCurrentAudioDriver() : nullptr;
    driver_ = current ? current : "";
    if (started_) {
        // SDL posts a hot-plug event for every device it finds, into a queue that nothing here reads:
        // they would pile up. A lost device shows in its status instead.
        SDL_FlushEvents(SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED);
        SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
        SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);
    }
    return started_;
}

bool SdlHold::openDevice()
{
    const DeviceFormat& format = core_.format;
    SDL_AudioSpec want{};
    want.freq = format.rateHz;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(format.channels);
    want.samples = Uint16(format.bufferFrames);
    want.callback = callback;
    want.userdata = &core_;
    // No obtained format: SDL converts to the hardware's, so the sources can rely on the format they
    // were given. A device opens paused: the callback does not run before play().
    id_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    return id_ != 0;
}

bool SdlHold::startChosen()
{
    const char* asked = SDL_getenv("SDL_AUDIODRIVER");
    if (asked && *asked)
        return start(nullptr) && openDevice();
    // SDL's own order puts PulseAudio first, which on a PipeWire desktop goes through pipewire-pulse: a
    // second server process busy with every buffer. Natively the server does that work itself. ALSA
    // comes last, and only when its device opens (alsaOpens). SDL's own choice is not asked for after
    // these three: it stops at the first driver that starts, and its ALSA driver, ahead of the others it
    // knows, always starts (its library is loaded with this program), so it could only try one of
    // these again.
    for (const char* driver : {"pipewire", "pulseaudio"}) {
        if (start(driver) && openDevice())
            return true;
        quit();
    }
    return alsaOpens() && start("alsa") && openDevice();
}

bool SdlHold::open(Fallback fallback)
{
    const std::lock_guard lock(sdlMutex());
    // SDL started on the dummy goes first: the chosen driver is looked for anew.
    if (onDummy_)
        quit();
    // SDL's audio stays up between opens while on the chosen driver; when that no longer opens (its
    // server went away and came back, say), SDL has to look for it anew.
    if (started_ && openDevice())
        return true;
    quit();
    if (startChosen())
        return true;
    const char* chosen = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    const std::string chosenName = chosen && *chosen ? chosen : "default";
    const std::string reason = SDL_GetError();
    quit();
    if (fallback == Fallback::Not)
        return false;
    const bool opened = start("dummy") && openDevice();
    if (!opened)
        quit();
    onDummy_ = opened;
    static std::once_flag told;
    std::call_once(told, [&] {
        if (opened)
            std::fprintf(stderr, "audio: the %s audio driver cannot open (%s); sound is silent until it can\n",
                         chosenName.c_str(), reason.c_str());
        else
            std::fprintf(stderr, "audio: no audio driver opens, not even the silent one (%s)\n", SDL_GetError());
    });
    return opened;
}

bool SdlHold::play()
{
    if (id_ == 0)
        return false;
    SDL_PauseAudioDevice(id_, 0);
    return true;
}

void SdlHold::pause()
{
    if (id_ != 0)
        SDL_PauseAudioDevice(id_, 1);
}

bool SdlHold::keepsPaused() const
{
    // A paused SDL device goes on queueing silence, and SDL cannot drop what it queued. Its PulseAudio
    // driver queues little, so that a device kept paused sounds again sooner than one opened anew
    // (about 16 ms after the request against 23); its PipeWire driver queues a whole buffer of silence
    // ahead (32 ms against 29), and the others more.
    return driver_ == "pulseaudio";
}

void SdlHold::closeDevice()
{
    if (id_ == 0)
        return;
    const std::lock_guard lock(sdlMutex());
    // SDL_CloseAudioDevice marks the device shut under its callback lock before it waits for SDL's
    // thread: from then on the callback never runs again, even if that wait never ends.
    SDL_CloseAudioDevice(id_);
    id_ = 0;
}

void SdlHold::release()
{
    closeDevice();
    if (!started_)
        return;
    const std::lock_guard lock(sdlMutex());
    quit();
}

void SdlHold::quit()
{
    if (started_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_ = false;
    onDummy_ = false;
    driver_.clear();
}

// The device's thread: a function per state, each acting on what the sources want and on what SDL
// says of the device, and a loop that runs them until close() asks the thread to stop or gives up on it
// (a newer generation). What it keeps here is this thread's alone: a thread left inside a wedged driver
// and the one started after it share the core and nothing else.
class DeviceThread {
public:
    DeviceThread(AudioDevice::Core& core, unsigned generation) : core_(core), generation_(generation), sdl_(core) { }
    void run(std::atomic<bool>& done);

private:
    using State = AudioDevice::State;
    using Fallback = SdlHold::Fallback;

    // What the loop does after a state's function: look again at once (the state or SDL changed), rest
    // until news or `until`, or leave (the device is no longer this thread's).
    struct Step {
        enum class Next { Again, Rest, Leave } next;
        std::optional<Clock::time_point> until;
    };
    static Step again() { return {Step::Next::Again, {}}; }
    static Step leave() { return {Step::Next::Leave, {}}; }
    static Step restUntil(std::optional<Clock::time_point> until) { return {Step::Next::Rest, until}; }

    // What the thread sees at the top of the loop.
    struct Look {
        std::uint64_t wakes;  // the count of wake() calls
        bool sounding;        // a wake came since the callback last found every source silent
        Clock::time_point now;
    };

    Look look() const;
    // Tells a change of Failed first, else runs the function of the device's state.
    Step step(const Look& look);
    // Tells those waiting that every wake up to `wakes` is answered, and sleeps until news or `until`.
    void rest(std::uint64_t wakes, std::optional<Clock::time_point> until);
    // Lets SDL go and, if the device is still this thread's, tells close() that the thread has ended.
    void finish(std::atomic<bool>& done);

    // One function per state: each acts on what it sees, or says how long to rest.
    Step closed(const Look& look);
    Step running(const Look& look);
    Step runningOnDummy(const Look& look);
    Step paused(const Look& look);
    Step failed(const Look& look);

    enum class Count { Open, Resume };
    enum class Release { None, First };
    // Opens and starts the device, letting SDL's audio go first if asked; Running when that worked,
    // else Failed with a retry set.
    Step open(Fallback fallback, Count count, Release release);
    // Running but the driver took no data or SDL marked the device stopped: Failed, SDL let go.
    Step lose();
    Step tellFailedChange();

    bool mine() const { return core_.generation == generation_ && !core_.stopping; }
    // Runs `work` (SDL's, or the failed-change callback) with the core's mutex let go; false when the
    // device is no longer this thread's.
    template <typename Work>
    bool outside(Work work)
    {
        lock_.unlock();
        work();
        lock_.lock();
        return mine();
    }
    // The wait is counted from when the attempt that failed began: an open or a close that hung as long
    // as a stalled server did ends once the server answers again, and the next try is then due at once.
    void backOff(Clock::time_point tried)
    {
        retryAt_ = tried + retryWait_;
        retryWait_ = std::min<Clock::duration>(retryWait_ * 2, longestRetry);
    }

    AudioDevice::Core& core_;
    const unsigned generation_;
    SdlHold sdl_;
    std::unique_lock<std::mutex> lock_{core_.mutex, std::defer_lock};
    Clock::time_point pausedAt_{};
    Clock::time_point retryAt_{};
    Clock::duration retryWait_ = firstRetry;
    bool afterLoss_ = false;  // Failed because the device was lost, not because nothing opened
    std::uint64_t lastPasses_ = 0;
    Clock::time_point lastPass_{};
    bool passed_ = false;      // the callback has run since the device was opened or resumed
    bool toldFailed_ = false;  // what failedChange was last told
};

void DeviceThread::run(std::atomic<bool>& done)
{
    lock_.lock();
    while (mine()) {
        const Look look = this->look();
        const Step step = this->step(look);
        if (step.next == Step::Next::Leave)
            break;
        if (step.next == Step::Next::Rest)
            rest(look.wakes, step.until);
    }
    finish(done);
}

DeviceThread::Look DeviceThread::look() const
{
    const std::uint64_t wakes = core_.wakes.load();
    return {wakes, core_.silentAt.load() != wakes, Clock::now()};
}

DeviceThread::Step DeviceThread::step(const Look& look)
{
    if ((core_.state == State::Failed) != toldFailed_)
        return tellFailedChange();
    switch (core_.state) {
    case State::Closed:
        return closed(look);
    case State::Running:
        return running(look);
    case State::Paused:
        return paused(look);
    case State::Failed:
        return failed(look);
    }
    return leave();
}

void DeviceThread::rest(std::uint64_t wakes, std::optional<Clock::time_point> until)
{
    core_.answered = wakes;
    core_.changed.notify_all();
    if (until)
        core_.changed.wait_until(lock_, *until);
    else
        core_.changed.wait(lock_);
}

void DeviceThread::finish(std::atomic<bool>& done)
{
    const bool owner = core_.generation == generation_;
    lock_.unlock();
    sdl_.release();
    // SDL keeps its error text in memory of each thread that calls it; this thread is not SDL's own.
    SDL_TLSCleanup();
    lock_.lock();
    if (owner && core_.generation == generation_) {
        core_.ended = true;
        core_.changed.notify_all();
    }
    done.store(true);
}

DeviceThread::Step DeviceThread::tellFailedChange()
{
    toldFailed_ = !toldFailed_;
    if (core_.failedChange && !outside(core_.failedChange))
        return leave();
    return again();
}

DeviceThread::Step DeviceThread::closed(const Look& look)
{
    if (look.sounding)
        return open(Fallback::Allowed, Count::Open, Release::None);
    return restUntil(std::nullopt);
}

DeviceThread::Step DeviceThread::running(const Look& look)
{
    const std::uint64_t passes = core_.passes.load();
    if (passes != lastPasses_) {
        lastPasses_ = passes;
        lastPass_ = look.now;
        passed_ = true;
    }
    if (sdl_.lost() || look.now - lastPass_ >= (passed_ ? stallLimit : firstPassLimit))
        return lose();
    if (!look.sounding) {
        // Kept open and paused where that sounds again sooner (SdlHold::keepsPaused); else closed,
        // so that nothing wakes meanwhile, and opened anew on the next sound, SDL's audio staying up
        // through the linger so that opening is quick.
        const bool keep = sdl_.keepsPaused();
        if (!outside([&] { keep ? sdl_.pause() : sdl_.closeDevice(); }))
            return leave();
        core_.state = State::Paused;
        pausedAt_ = Clock::now();
        return again();
    }
    if (sdl_.onDummy())
        return runningOnDummy(look);
    return restUntil(Clock::now() + pollInterval);
}

// Running on the dummy driver: back to the chosen driver if it opens now, else on the dummy again.
DeviceThread::Step DeviceThread::runningOnDummy(const Look& look)
{
    if (look.now >= retryAt_)
        return open(Fallback::Allowed, Count::Open, Release::First);
    return restUntil(std::min(Clock::now() + pollInterval, retryAt_));
}

DeviceThread::Step DeviceThread::paused(const Look& look)
{
    if (look.sounding && sdl_.isOpen() && !sdl_.lost()) {
        if (!outside([&] { sdl_.play(); }))
            return leave();
        lastPasses_ = core_.passes.load();
        lastPass_ = Clock::now();
        passed_ = false;
        core_.state = State::Running;
        return again();
    }
    if (look.sounding)
        return open(Fallback::Allowed, Count::Resume, sdl_.isOpen() ? Release::First : Release::None);
    if (look.now - pausedAt_ < core_.linger)
        return restUntil(pausedAt_ + core_.linger);
    // At rest SDL's audio goes too (its threads, the server connection), and the next sound looks for
    // the chosen driver anew.
    if (!outside([&] { sdl_.release(); }))
        return leave();
    core_.state = State::Closed;
    core_.fallback = false;
    return again();
}

DeviceThread::Step DeviceThread::failed(const Look& look)
{
    const bool due = look.now >= retryAt_;
    bool wanted = look.sounding;
    if (wanted && due && !outside([&] { wanted = core_.wanted(); }))
        return leave();
    if (!wanted) {
        // As if the callback had found them silent: the next wake() tries again.
        core_.silentAt.store(look.wakes);
        core_.state = State::Closed;
        return again();
    }
    if (!due)
        return restUntil(retryAt_);
    return open(afterLoss_ ? Fallback::Not : Fallback::Allowed, Count::Open, Release::None);
}

DeviceThread::Step DeviceThread::open(Fallback fallback, Count count, Release release)
{
    bool ok = false;
    const Clock::time_point tried = Clock::now();
    if (!outside([&] {
            if (release == Release::First)
                sdl_.release();
            ok = sdl_.open(fallback) && sdl_.play();
        }))
        return leave();
    if (count == Count::Open)
        ++core_.opens;
    core_.fallback = ok && sdl_.onDummy();
    core_.driver = ok ? sdl_.driver() : std::string();
    lastPasses_ = core_.passes.load();
    lastPass_ = Clock::now();
    passed_ = false;
    if (ok && !sdl_.onDummy()) {
        retryWait_ = firstRetry;
        afterLoss_ = false;
    } else {
        backOff(tried);
    }
    core_.state = ok ? State::Running : State::Failed;
    return again();
}

DeviceThread::Step DeviceThread::lose()
{
    std::fprintf(stderr, "audio: the sound device went away; trying again while something sounds\n");
    // Failed, and told so, already while SDL closes it, which may take as long as the server hangs: the
    // desktop hears that the file is not heard while that lasts.
    core_.state = State::Failed;
    core_.fallback = false;
    toldFailed_ = true;
    const std::function<void()> told = core_.failedChange;
    const Clock::time_point lost = Clock::now();
    if (!outside([&] {
            if (told)
                told();
            sdl_.release();
        }))
        return leave();
    afterLoss_ = true;
    retryWait_ = firstRetry;
    backOff(lost);
    return again();
}

}  // namespace

void runDeviceThread(AudioDevice::Core& core, unsigned generation, std::atomic<bool>& done)
{
    DeviceThread(core, generation).run(done);
}

}  // namespace audio
