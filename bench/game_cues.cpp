// What a cue costs: for every cue, the window thread's time in the request and the time from the
// request until the cue plays, when it is not cached (its file evicted from the page cache, then with
// the file in it) and when it is; next to loading a cue on the calling thread as a routine without a
// loader would; the cache's bytes; then the game's idle CPU and wake-ups with the audio device kept
// open after a cue and released once nothing plays, and the delay of a cue that reopens it. A plain
// program: each figure is one measurement of a whole run.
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
#include <numeric>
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

// Every request of one cue each: the time the request takes on this (the window) thread, and the time
// until the cue plays, which is when the loader has nothing left to do.
struct Requests {
    Figures call;
    Figures playing;
    unsigned loads;
};

Requests requestEach(const QStringList& names)
{
    std::vector<double> call, playing;
    const unsigned loadsBefore = rinkulo::cues::cacheFigures().loads;
    for (const QString& name : names) {
        const auto start = Clock::now();
        rinkulo::PlaySoundFile("sounds\\" + name.toStdString());
        call.push_back(msSince(start));
        rinkulo::waitForCues(60s);
        playing.push_back(msSince(start));
    }
    return {summary(call), summary(playing), rinkulo::cues::cacheFigures().loads - loadsBefore};
}

void print(const char* what, const Requests& r)
{
    std::printf("%-34s window thread median %.3f ms, max %.3f ms; playing after median %.3f ms, max %.3f ms"
                " (%u loads)\n",
                what, r.call.medianMs, r.call.maxMs, r.playing.medianMs, r.playing.maxMs, r.loads);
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

    const auto started = Clock::now();
    rinkulo::loadCues();
    rinkulo::waitForCues(60s);
    std::printf("loader started: folders indexed and audio device opened %.1f ms after start-up\n", msSince(started));

    // Cues played in turn through an LRU cache smaller than all of them: each is a miss. The last few
    // played are then cached, and asked for again in the same order they play from the cache.
    evict(files);
    print("not cached, file not in page cache:", requestEach(names));
    print("not cached, file in page cache:", requestEach(names));
    QStringList recent;
    std::size_t bytes = 0;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        bytes += std::size_t(QFileInfo(files[i]).size());
        if (bytes > rinkulo::cues::cacheFigures().budgetBytes)
            break;
        recent.prepend(names[i]);
    }
    print(qPrintable(QStringLiteral("cached (the last %1 played):").arg(recent.size())), requestEach(recent));
    const rinkulo::cues::CacheFigures cache = rinkulo::cues::cacheFigures();
    std::printf("cache: %zu bytes of a %zu-byte budget; the folder's cues take %lld bytes\n", cache.bytes,
                cache.budgetBytes,
                qint64(std::accumulate(files.begin(), files.end(), qint64(0),
                                       [](qint64 sum, const QString& f) { return sum + QFileInfo(f).size(); })));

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
