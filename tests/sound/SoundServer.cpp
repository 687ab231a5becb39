/*
 * Runs a private sound server by calling a helper script, records what its null sink plays, and
 * measures that recording. The server's constructor sets environment variables that every program
 * spawned afterwards inherits, so it has to run before them. Each recording run spawns parec, and
 * a reader thread turns the bytes from its pipe into timestamped frames under a mutex. Callers
 * take a copy of the recording, and the measurements work on it either frame by frame or in 5 ms
 * windows. Request times and sample times come from the same steady clock, so they can be
 * subtracted directly.
 */
#include "SoundServer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sound {

namespace {

// 5 ms: shorter than any gap a listener hears, longer than a period of the lowest tone tested.
constexpr int windowFrames = Recording::rate / 200;

// Returns the child's pid, or -1 when it could not be started; the caller has to reap the child
// with waitpid. A negative stdoutFd leaves the child on this process's stdout. The argument list
// must hold at least the program's name.
pid_t spawn(const std::vector<std::string>& argv, int stdoutFd)
{
    // These pointers borrow the strings in argv, so argv has to stay alive and unchanged until the
    // spawn call returns.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The input is already a squared quantity, hence 10 and not 20 before the logarithm: a mean square
// of 0.25 gives about -6 dB. Zero would give minus infinity, so it maps to the floor of -200.
double dB(double meanSquare)
{
    return meanSquare > 0 ? 10 * std::log10(meanSquare) : -200;
}

}  // namespace

namespace {
SoundServer* theServer = nullptr;
}

// setServer must have been called with a live object first; the pointer is not owned here.
SoundServer& server()
{
    return *theServer;
}

void setServer(SoundServer* server)
{
    theServer = server;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout, const std::function<void()>& pump)
{
    const pid_t pid = spawn(argv, -1);
    if (pid < 0)
        return -1;
    const double deadline = now() + std::chrono::duration<double>(timeout).count();
    for (;;) {
        int status = 0;
        // WNOHANG keeps this from blocking, so that the loop can go on calling pump and checking
        // the deadline.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR)
            return -1;
        if (now() > deadline) {
            // SIGKILL cannot be caught, so the blocking wait after it only collects the dead child
            // and leaves no zombie. The signal goes to that one process, not to programs it
            // started itself.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        if (pump)
            pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SoundServer::SoundServer()
{
    // mkdtemp replaces the X's in place, so this has to be a writable array. If it fails, folder_
    // stays empty, which start() and the destructor check for.
    char name[] = "/tmp/sound-server-XXXXXX";
    if (mkdtemp(name))
        folder_ = name;
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder_ + "/bus").c_str(), 1);
    // What a user gets: SDL's own choice of driver, which finds the server through the runtime folder.
    for (const char* name : {"SDL_AUDIODRIVER", "PULSE_SERVER", "PIPEWIRE_REMOTE", "AUDIODEV"})
        unsetenv(name);
}

SoundServer::~SoundServer()
{
    if (folder_.empty())
        return;
    // The script is given the folder to end the server in, so it runs before the folder is
    // removed.
    run({SOUND_SERVER_SCRIPT, "end", folder_}, std::chrono::seconds(10), {});
    // With an error code the removal reports a failure here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

SoundServer::Outcome SoundServer::start(const std::function<void()>& pump)
{
    if (folder_.empty()) {
        why_ = "no runtime folder could be made in /tmp";
        return Outcome::Failed;
    }
    // The script's own messages go to this process's stderr, in the test's log.
    const int status = run({SOUND_SERVER_SCRIPT, "start", folder_}, std::chrono::seconds(45), pump);
    if (status == 0)
        return Outcome::Up;
    // Status 77 is kept apart from other failures so that a caller can tell a machine without the
    // server from a server that broke.
    if (status == 77) {
        why_ = "pipewire is not installed (./setup.sh --tests installs it)";
        return Outcome::NotInstalled;
    }
    std::ostringstream logs;
    logs << "the sound server did not come up (status " << status << "); its logs:";
    for (const char* daemon : {"dbus", "pipewire", "wireplumber", "pipewire-pulse"}) {
        std::ifstream log(folder_ + "/" + daemon + ".log");
        logs << "\n--- " << daemon << "\n" << log.rdbuf();
    }
    why_ = logs.str();
    return Outcome::Failed;
}

bool SoundServer::startBus()
{
    return run({SOUND_SERVER_SCRIPT, "bus", folder_}, std::chrono::seconds(10), {}) == 0;
}

bool SoundServer::freeze()
{
    return run({SOUND_SERVER_SCRIPT, "freeze", folder_}, std::chrono::seconds(10), {}) == 0;
}

bool SoundServer::thaw()
{
    return run({SOUND_SERVER_SCRIPT, "thaw", folder_}, std::chrono::seconds(10), {}) == 0;
}

bool SoundServer::stop(const std::function<void()>& pump)
{
    return run({SOUND_SERVER_SCRIPT, "stop", folder_}, std::chrono::seconds(10), pump) == 0;
}

// Both bounds round up to a frame, so neighbouring ranges such as [a, b) and [b, c) neither share
// a frame nor miss one. For a stretch starting at 10 s, the range 10 to 10.5 covers frames 0 to
// 23999.
void Recording::frames(double from, double to, const std::function<void(double, int, int)>& f) const
{
    for (const Stretch& stretch : stretches) {
        const auto count = std::int64_t(stretch.samples.size() / 2);
        const auto first = std::max<std::int64_t>(0, std::int64_t(std::ceil((from - stretch.start) * rate)));
        const auto last = std::min<std::int64_t>(count, std::int64_t(std::ceil((to - stretch.start) * rate)));
        for (std::int64_t i = first; i < last; ++i)
            f(stretch.start + double(i) / rate, stretch.samples[std::size_t(2 * i)],
              stretch.samples[std::size_t(2 * i + 1)]);
    }
}

double Recording::levelDb(int channel, double from, double to) const
{
    double sum = 0;
    std::int64_t count = 0;
    frames(from, to, [&](double, int left, int right) {
        const double x = (channel == 0 ? left : right) / 32768.0;
        sum += x * x;
        ++count;
    });
    return count ? dB(sum / double(count)) : -200;
}

// Windows are laid end to end from the first frame at or after `from`, separately in each stretch.
// One that would run past the stretch or past `to` is dropped, so a shorter tail is not judged.
std::vector<std::pair<double, bool>> Recording::windows(double from, double to, double thresholdDb) const
{
    std::vector<std::pair<double, bool>> result;
    // The threshold is turned into a mean square once, which saves a logarithm per window: -50 dB
    // becomes 0.00001. The louder channel is compared with it.
    const double threshold = std::pow(10.0, thresholdDb / 10);
    for (const Stretch& stretch : stretches) {
        const auto count = std::int64_t(stretch.samples.size() / 2);
        auto i = std::max<std::int64_t>(0, std::int64_t(std::ceil((from - stretch.start) * rate)));
        for (; i + windowFrames <= count && stretch.start + double(i + windowFrames) / rate <= to; i += windowFrames) {
            double left = 0, right = 0;
            for (std::int64_t j = i; j < i + windowFrames; ++j) {
                const double l = stretch.samples[std::size_t(2 * j)] / 32768.0;
                const double r = stretch.samples[std::size_t(2 * j + 1)] / 32768.0;
                left += l * l;
                right += r * r;
            }
            result.emplace_back(stretch.start + double(i) / rate, std::max(left, right) / windowFrames > threshold);
        }
    }
    return result;
}

std::optional<double> Recording::onset(double from, double to, double thresholdDb) const
{
    for (const auto& [at, sound] : windows(from, to, thresholdDb))
        if (sound)
            return at;
    return std::nullopt;
}

std::optional<double> Recording::lastSound(double from, double to, double thresholdDb) const
{
    std::optional<double> last;
    for (const auto& [at, sound] : windows(from, to, thresholdDb))
        if (sound)
            last = at + double(windowFrames) / rate;
    return last;
}

// soundUntil is the end of the latest window with sound, and each later one closes the gap before
// it. With sound in the windows at 0.005 and 0.020 s and none between, the run is (0.010, 0.010).
// A gap between stretches has no windows and so counts as silence.
std::vector<std::pair<double, double>> Recording::silences(double from, double to, double minSeconds,
                                                           double thresholdDb) const
{
    // Time with no window of sound, recorded or not, from `from` on; a run still open at `to` counts.
    std::vector<std::pair<double, double>> runs;
    double soundUntil = from;
    const double window = double(windowFrames) / rate;
    auto close = [&](double at) {
        if (at - soundUntil >= minSeconds)
            runs.emplace_back(soundUntil, at - soundUntil);
    };
    for (const auto& [at, sound] : windows(from, to, thresholdDb)) {
        if (!sound)
            continue;
        close(at);
        soundUntil = at + window;
    }
    close(to);
    return runs;
}

// The first crossing only starts the clock, so crossings counts whole periods between the first
// and the last: 250 rising crossings of a 1 kHz tone span 249 periods in 0.249 s. With fewer than
// two the result is 0. For an evenly rising pitch this is the average, about the pitch at the
// middle of the range.
double Recording::frequencyHz(int channel, double from, double to) const
{
    int previous = 0;
    std::optional<double> first, last;
    int crossings = 0;
    frames(from, to, [&](double at, int left, int right) {
        const int x = channel == 0 ? left : right;
        if (previous < 0 && x >= 0) {
            if (!first)
                first = at;
            else
                ++crossings;
            last = at;
        }
        previous = x;
    });
    return first && last && *last > *first ? crossings / (*last - *first) : 0;
}

// The step must be positive or the loop would not end. The last step is not cut at `to` and may
// reach past it.
std::string Recording::describe(double from, double to, double origin, double step) const
{
    std::ostringstream text;
    for (double at = from; at < to; at += step) {
        char line[96];
        bool recorded = false;
        // levelDb gives -200 both for silence and for nothing recorded, so this pass tells the two
        // apart.
        frames(at, at + step, [&](double, int, int) { recorded = true; });
        if (recorded)
            std::snprintf(line, sizeof line, "%+6.2fs L %4.0f R %4.0f dB\n", at - origin, levelDb(0, at, at + step),
                          levelDb(1, at, at + step));
        else
            std::snprintf(line, sizeof line, "%+6.2fs not recorded\n", at - origin);
        text << line;
    }
    return text.str();
}

Monitor::~Monitor()
{
    stop();
}

bool Monitor::start(std::chrono::milliseconds timeout)
{
    // The previous reader has to be joined before reader_ is assigned below, since assigning to a
    // running std::thread terminates the program.
    stop();
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    // The server runs its cycle at the shortest latency a stream asks for. The recording asks for no
    // less than the player's own buffer, so that the player is heard at the cycle it runs at alone; at
    // 10 ms the server would wait on the player's callback four times as often, and a loaded machine
    // would miss some of those cycles through SDL's PipeWire driver, whose callback thread has no
    // real-time priority. The time of each sample comes from when it arrived, not from this latency.
    pid_ = spawn({"parec", "-d", "auto_null.monitor", "--raw", "--format=s16le", "--rate=48000", "--channels=2",
                  "--latency-msec=50"},
                 pipeFds[1]);
    // The reader sees the end of the pipe only when no write end is left open. Keeping this one
    // would make the join in stop() wait forever.
    close(pipeFds[1]);
    if (pid_ < 0) {
        close(pipeFds[0]);
        return false;
    }
    std::size_t stretch = 0;
    {
        std::lock_guard lock(mutex_);
        // The huge start lets the first real estimate win the std::min in read().
        recording_.stretches.push_back({.start = 1e300, .samples = {}});
        stretch = recording_.stretches.size() - 1;
    }
    // The thread owns the pipe's read end from here and closes it when it finishes.
    reader_ = std::thread([this, fd = pipeFds[0], stretch] { read(fd, stretch); });
    const double deadline = now() + std::chrono::duration<double>(timeout).count();
    while (now() < deadline) {
        {
            std::lock_guard lock(mutex_);
            if (!recording_.stretches[stretch].samples.empty())
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // On a timeout parec and the reader keep running until stop() or the destructor ends them.
    return false;
}

void Monitor::read(int fd, std::size_t stretch)
{
    // A sample's time is that of the read that brought it, less what came after it in the same and
    // earlier reads; the earliest such estimate is the least delayed by the pipe.
    std::vector<char> buffer(1 << 16);
    std::string pending;
    std::int64_t frames = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const double arrived = now();
        pending.append(buffer.data(), std::size_t(got));
        // A read can end inside a 4-byte frame, so only whole frames are taken and the rest waits
        // for the next read. Of 4099 bytes, 4096 become 1024 frames, or 2048 samples, and 3 stay
        // pending.
        const std::size_t whole = pending.size() / 4 * 4;
        std::lock_guard lock(mutex_);
        Recording::Stretch& s = recording_.stretches[stretch];
        const std::size_t at = s.samples.size();
        s.samples.resize(at + whole / 2);
        std::memcpy(s.samples.data() + at, pending.data(), whole);
        pending.erase(0, whole);
        frames += std::int64_t(whole / 4);
        // If 4800 frames have come by 10.15 s, the start is put at 10.05; if 9600 have come by
        // 10.22, it moves to 10.02. The start can therefore still move earlier while the stretch
        // is being recorded.
        s.start = std::min(s.start, arrived - double(frames) / Recording::rate);
    }
    close(fd);
}

// Ending parec comes first, because its exit closes the pipe and lets the reader drain what is
// left and return. The mutex is not held here, as the reader needs it to finish. A second call
// does nothing.
void Monitor::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (reader_.joinable())
        reader_.join();
}

Recording Monitor::recording() const
{
    // The copy is made under the lock, so the reader cannot grow a stretch halfway through it, and
    // the caller's copy does not change afterwards.
    std::lock_guard lock(mutex_);
    return recording_;
}

}  // namespace sound
