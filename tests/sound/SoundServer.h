#pragma once
// A private PipeWire server for the tests that play through a real one, started and stopped by
// tests/sound/sound_server.sh in a runtime folder of this process's own, and the recording of its null
// sink's monitor, which is what a user of the desktop would hear.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sound {

// Seconds on the steady clock: the time of a request and the time of a recorded sample compare.
double now();

// Runs a program to its end, calling `pump` every few milliseconds meanwhile (the window's events, so
// the window answers while a test waits); kills it after `timeout`. Returns its exit status, -1 when it
// could not start or was killed.
int run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, const std::function<void()>& pump);

class SoundServer {
public:
    // Makes a fresh 0700 runtime folder and points this process, and so every program it starts, at it:
    // XDG_RUNTIME_DIR, the session bus in it, SDL's default audio driver (no SDL_AUDIODRIVER).
    SoundServer();
    // Ends the server and its bus and removes the folder.
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    enum class Outcome { Up, NotInstalled, Failed };
    // Starts the server (the bus too, the first time) and waits until its null sink takes streams.
    Outcome start(const std::function<void()>& pump = {});
    // Stops the server's three daemons and waits until they have gone; the bus stays.
    bool stop(const std::function<void()>& pump = {});
    // Stops the server's daemons with SIGSTOP, so that it hangs with its sockets open, and lets them go
    // on again.
    bool freeze();
    bool thaw();
    // Starts only the session bus, for a program that starts before the server.
    bool startBus();
    // Why the last start failed: the daemons' logs.
    const std::string& why() const { return why_; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    std::string why_;
};

// The server of this test program, made by its main before anything reads the environment.
SoundServer& server();
void setServer(SoundServer* server);

// What the monitor recorded: stretches of 48 kHz stereo, each from one run of parec (a recording ends
// when the server goes). Times are seconds on the steady clock.
class Recording {
public:
    static constexpr int rate = 48000;
    struct Stretch {
        double start = 0;                   // when its first frame was heard
        std::vector<std::int16_t> samples;  // interleaved left, right
    };
    std::vector<Stretch> stretches;

    // RMS level of a channel (0 left, 1 right) over [from, to), in dB of full scale (a full-scale sine
    // is -3 dB); -200 where it is digital silence or nothing was recorded.
    double levelDb(int channel, double from, double to) const;
    // The start of the first 5 ms with sound (either channel above thresholdDb) in [from, to).
    std::optional<double> onset(double from, double to, double thresholdDb = -50) const;
    // The end of the last 5 ms with sound in [from, to).
    std::optional<double> lastSound(double from, double to, double thresholdDb = -50) const;
    // Runs of at least `minSeconds` without sound inside [from, to), recorded or not: (start, length).
    std::vector<std::pair<double, double>> silences(double from, double to, double minSeconds = 0.005,
                                                    double thresholdDb = -50) const;
    // The frequency of a channel over [from, to), from its rising zero crossings.
    double frequencyHz(int channel, double from, double to) const;
    // The level of each channel over [from, to) in steps, relative to `origin`, for failure messages:
    // "+0.00s L -98 R -13 | ...".
    std::string describe(double from, double to, double origin, double step = 0.25) const;

private:
    // Calls f(time, left, right) for each recorded frame in [from, to), in order.
    void frames(double from, double to, const std::function<void(double, int, int)>& f) const;
    // The 5 ms windows in [from, to), each with its time and whether it holds sound.
    std::vector<std::pair<double, bool>> windows(double from, double to, double thresholdDb) const;
};

// Records the sink's monitor with parec from start() until stop() or until the server goes.
class Monitor {
public:
    Monitor() = default;
    ~Monitor();
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    // Starts a new stretch; returns false when parec cannot start. Waits until the first samples come.
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void stop();
    // Everything recorded so far.
    Recording recording() const;

private:
    void read(int fd, std::size_t stretch);

    mutable std::mutex mutex_;
    Recording recording_;
    int pid_ = -1;
    std::thread reader_;
};

}  // namespace sound
