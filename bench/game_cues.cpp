// What a cue costs the window thread: the first request of every cue right at start-up with the cue
// files evicted from the page cache (cold) and again once loaded (warm), next to loading a cue on the
// calling thread as a routine without a loader would; then the game's idle CPU and wake-ups with the
// audio device kept open after a cue and released once nothing plays, and the delay of a cue that
// reopens it. A plain program: each figure is one measurement of a whole run.
// Usage: QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy build/game_cues [idle seconds]
#include "bench/clock.h"
#include "game/CueLoader.h"
#include "game/Module1.h"
#include "toolkit/audio.h"

#include <QApplication>
#include <QDir>
#include <SDL_mixer.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using bench::Clock;
using bench::msSince;
using namespace std::chrono_literals;

// Drops the files' pages from the page cache, so the next read goes to the disk.
void evict(const QStringList& files)
{
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        if (fd >= 0) {
            ::fdatasync(fd);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

struct Figures {
    double medianMs;
    double maxMs;
};

Figures summary(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

// Every request of one cue each, timed on this (the window) thread.
Figures requestEach(const QStringList& names)
{
    std::vector<double> ms;
    for (const QString& name : names) {
        const auto start = Clock::now();
        rinkulo::PlaySoundFile("sounds\\" + name.toStdString());
        ms.push_back(msSince(start));
    }
    return summary(ms);
}

// CPU time (seconds, as the scheduler counts it) and context switches of each thread, by thread id.
std::map<std::string, std::pair<double, long>> perThread()
{
    std::map<std::string, std::pair<double, long>> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        auto& [seconds, switches] = threads[task.path().filename().string()];
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        if (stat >> ns)
            seconds = ns / 1e9;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.find("ctxt_switches:") != std::string::npos)
                switches += std::stol(line.substr(line.find(':') + 1));
    }
    return threads;
}

void idleFigures(const char* what, int seconds)
{
    const auto before = perThread();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double cpu = 0;
    long switches = 0;
    for (const auto& [id, now] : perThread()) {
        const auto then = before.count(id) ? before.at(id) : std::pair<double, long>{};
        cpu += now.first - then.first;
        switches += now.second - then.second;
    }
    std::printf("idle, %-38s %6.3f %% of a core, %5.1f wake-ups a second\n", what, 100.0 * cpu / seconds,
                double(switches) / seconds);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 5;

    const QString found = QString::fromStdString(rinkulo::resolveCuePath("sounds\\mullo.wav"));
    if (found.isEmpty()) {
        std::fprintf(stderr, "no sounds folder found\n");
        return 1;
    }
    const QDir folder = QFileInfo(found).dir();
    const QStringList names = folder.entryList({QStringLiteral("*.wav")}, QDir::Files);
    QStringList files;
    for (const QString& name : names)
        files << folder.filePath(name);
    std::printf("%lld cues in %s\n", qsizetype(names.size()), qPrintable(folder.path()));

    evict(files);
    const auto started = Clock::now();
    rinkulo::loadCues();
    const Figures cold = requestEach(names);
    rinkulo::waitForCues(60s);
    const double loadedMs = msSince(started);
    const Figures warm = requestEach(names);
    std::printf("first request of each cue at start-up, cold: median %.3f ms, max %.3f ms on the window thread\n",
                cold.medianMs, cold.maxMs);
    std::printf("every cue loaded by the worker (device opened too) %.1f ms after start-up\n", loadedMs);
    std::printf("request of a loaded cue:                     median %.3f ms, max %.3f ms on the window thread\n",
                warm.medianMs, warm.maxMs);

    // What the routine cost before it had a loader: look the file up and load it on the calling thread.
    for (const bool coldCache : {true, false}) {
        if (coldCache)
            evict(files);
        std::vector<double> ms;
        for (const QString& name : names) {
            const auto start = Clock::now();
            Mix_Chunk* chunk = Mix_LoadWAV(rinkulo::resolveCuePath("sounds\\" + name.toStdString()).c_str());
            ms.push_back(msSince(start));
            Mix_FreeChunk(chunk);
        }
        const Figures f = summary(ms);
        std::printf("look-up and load on the calling thread, %s: median %.3f ms, max %.3f ms\n",
                    coldCache ? "cold" : "warm", f.medianMs, f.maxMs);
    }

    Mix_HaltChannel(-1);
    std::this_thread::sleep_for(200ms);
    idleFigures("audio device kept open:", idleSeconds);
    rinkulo::releaseAudioWhenIdle(100ms);
    while (rinkulo::cues::deviceOpen() || toolkit::audioOpen())
        std::this_thread::sleep_for(10ms);
    idleFigures("audio device released:", idleSeconds);

    const auto asked = Clock::now();
    rinkulo::PlaySoundFile("sounds\\mullo.wav");
    const double requestMs = msSince(asked);
    while (!(rinkulo::cues::deviceOpen() && Mix_Playing(0)))
        std::this_thread::sleep_for(100us);
    std::printf("a cue after the release: %.3f ms on the window thread, playing %.1f ms after the request\n", requestMs,
                msSince(asked));
    return 0;
}
