// Measures the media component on a 20-second MP3 made at run time: the start-up (device and file), the
// CPU time of idling paused and of playing it through in real time on SDL's dummy driver and at full speed
// on the disk driver, next to mpv and mpg123 on the same file, and the process's resident memory.
#include "bench/clock.h"
#include "player/MediaPlayer.h"
#include "testing/audio/AudioDeviceProbe.h"
#include "testing/player/PlayerProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::cpuMs;
using bench::msSince;

double selfCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuMs(usage);
}

// VmRSS or VmHWM from /proc/self/status, in MB.
double memoryMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

struct ChildRun {
    bool ok = false;
    double cpuMs = 0;
    double wallMs = 0;
};

// Runs a program to its end; its CPU time comes from wait4, so nothing of this process is counted.
ChildRun runChild(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, cpuMs(usage), msSince(start)};
}

bool waitUntilStopped(const tunebox::MediaPlayer& player, int pollMs, double timeoutMs)
{
    const auto start = Clock::now();
    while (player.playState() != tunebox::PlayState::Stopped) {
        if (msSince(start) > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

struct PlayRun {
    bool ok = false;
    double cpuMs = 0;
    double wallMs = 0;
};

// CPU time of a loaded, paused file over `seconds`, polled as during playing: what playing costs beyond it
// is the decoding and mixing.
PlayRun idle(const QString& file, int pollMs, double seconds)
{
    tunebox::MediaPlayer player;
    if (!player.setFileName(file))
        return {};
    player.play();
    player.pause();
    const double cpuBefore = selfCpuMs();
    const auto start = Clock::now();
    while (msSince(start) < seconds * 1e3) {
        player.playState();
        player.currentPosition();
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return {true, selfCpuMs() - cpuBefore, msSince(start)};
}

PlayRun playThrough(const QString& file, int pollMs)
{
    tunebox::MediaPlayer player;
    if (!player.setFileName(file)) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(file), qPrintable(player.lastError()));
        return {};
    }
    const double cpuBefore = selfCpuMs();
    const auto start = Clock::now();
    player.play();
    const bool ended = waitUntilStopped(player, pollMs, 60'000);
    return {ended, selfCpuMs() - cpuBefore, msSince(start)};
}

// For the players made from now on: each opens its own device when it first plays.
void useDriver(const char* driver, const char* file, const char* delayMs)
{
    qputenv("SDL_AUDIODRIVER", driver);
    if (file)
        qputenv("SDL_DISKAUDIOFILE", file);
    if (delayMs)
        qputenv("SDL_DISKAUDIODELAY", delayMs);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("song.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("song.mp3"));
    if (QProcess::execute(QStringLiteral("sox"),
                          {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "20", "sine", "110:1760", "sine",
                           "220:3520", "vol", "0.5"})
            != 0
        || QProcess::execute(
               QStringLiteral("mpv"),
               {"--no-config", "--really-quiet", "--o=" + mp3, "--of=mp3", "--oac=libmp3lame", "--oacopts=b=128k", wav})
            != 0) {
        std::fprintf(stderr, "could not make the 20-second MP3 (needs sox and mpv)\n");
        return 1;
    }

    // Start-up: the file loaded and the device opened, as the player's first Open and Play do.
    const auto start = Clock::now();
    double startupMs = 0;
    {
        tunebox::MediaPlayer player;
        const bool loaded = player.setFileName(mp3) && player.play();
        const bool opened =
            audio::AudioDeviceProbe(tunebox::PlayerProbe::device(player)).settle(std::chrono::seconds(10));
        startupMs = msSince(start);
        if (!opened || !loaded) {
            std::fprintf(stderr, "start-up failed: %s\n", qPrintable(player.lastError()));
            return 1;
        }
    }
    std::vector<double> loads;
    for (int i = 0; i < 9; ++i) {
        tunebox::MediaPlayer player;
        const auto loadStart = Clock::now();
        player.setFileName(mp3);
        loads.push_back(msSince(loadStart));
    }
    std::sort(loads.begin(), loads.end());
    const double rssAfterStartup = memoryMb("VmRSS:");

    // The progress and repeat timers poll the component at the system timer's rate; so does this loop.
    const PlayRun paused = idle(mp3, 16, 10.0);
    const PlayRun realTime = playThrough(mp3, 16);
    useDriver("disk", "/dev/null", "0");
    const PlayRun fastPace = playThrough(mp3, 1);
    useDriver("dummy", nullptr, nullptr);

    const std::string file = mp3.toStdString();
    const ChildRun mpv = runChild({"mpv", "--no-config", "--really-quiet", "--ao=null", "--no-video", file});
    const ChildRun mpg123 = runChild({"mpg123", "-q", "-t", file});

    std::printf("Media component on a 20 s, 128 kbit/s stereo MP3\n");
    std::printf("  start-up (load file + open device): %8.1f ms; load alone, median of 9: %.2f ms\n", startupMs,
                loads[loads.size() / 2]);
    std::printf("  %-52s %10s %10s %8s\n", "playing through", "CPU ms", "wall ms", "CPU %");
    auto row = [](const char* what, bool ok, double cpu, double wall) {
        if (!ok)
            std::printf("  %-52s %10s\n", what, "failed");
        else
            std::printf("  %-52s %10.1f %10.1f %8.2f\n", what, cpu, wall, 100.0 * cpu / wall);
    };
    row("component, file loaded and paused, 10 s", paused.ok, paused.cpuMs, paused.wallMs);
    row("component, dummy driver, real time", realTime.ok, realTime.cpuMs, realTime.wallMs);
    row("component, disk driver to /dev/null, full speed", fastPace.ok, fastPace.cpuMs, fastPace.wallMs);
    row("mpv --ao=null --no-video (child)", mpv.ok, mpv.cpuMs, mpv.wallMs);
    row("mpg123 -t, decoding only (child)", mpg123.ok, mpg123.cpuMs, mpg123.wallMs);
    if (realTime.ok && paused.ok && mpg123.ok && mpv.ok) {
        const double beyondIdle = realTime.cpuMs - paused.cpuMs * realTime.wallMs / paused.wallMs;
        std::printf("  component / mpg123: %.2f in real time (%.2f for what playing adds to being paused), %.2f at "
                    "full speed; component / mpv: %.2f\n",
                    realTime.cpuMs / mpg123.cpuMs, beyondIdle / mpg123.cpuMs, fastPace.cpuMs / mpg123.cpuMs,
                    realTime.cpuMs / mpv.cpuMs);
    }
    std::printf("  resident memory: %.1f MB after start-up, %.1f MB now, %.1f MB peak\n", rssAfterStartup,
                memoryMb("VmRSS:"), memoryMb("VmHWM:"));
    return realTime.ok && fastPace.ok ? 0 : 1;
}
