// What a cue costs: for every cue, the window thread's time in the request and the time from the
// request until the cue plays, when it is not loaded yet (its file evicted from the page cache) and
// when it is; next to loading a cue on the calling thread as a routine without a loader would; the
// bytes the loaded cues hold; then the game's idle CPU and wake-ups with the audio device paused and
// closed once nothing plays, and the delay of a cue that reopens it. A plain program: each figure is
// one measurement of a whole run.
// Usage: QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy build/game_cues [idle seconds]
#include "audio/SoundLimits.h"
#include "audio/WavFile.h"
#include "bench/clock.h"
#include "game/CueLoader.h"
#include "game/Module1.h"
#include "testing/audio/AudioDeviceProbe.h"
#include "testing/game/CueLoaderProbe.h"

#include <QApplication>
#include <QDir>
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

// What the game's cue loader has done.
rinkulo::CueLoaderProbe cueProbe()
{
    return rinkulo::CueLoaderProbe(rinkulo::cueLoader());
}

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
    const unsigned loadsBefore = cueProbe().figures().loads;
    for (const QString& name : names) {
        const auto start = Clock::now();
        rinkulo::PlaySoundFile("sounds\\" + name.toStdString());
        call.push_back(msSince(start));
        rinkulo::waitForCues(60s);
        playing.push_back(msSince(start));
    }
    return {summary(call), summary(playing), cueProbe().figures().loads - loadsBefore};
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

    const QStringList folders = rinkulo::cueSearchFolders();
    const QString found = QString::fromStdString(rinkulo::resolveCuePath("sounds\\mullo.wav", folders));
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

    audio::AudioDeviceProbe(cueProbe().device()).setLinger(24h);
    const auto started = Clock::now();
    rinkulo::beep();
    rinkulo::waitForCues(60s);
    std::printf("loader started and audio device opened %.1f ms after start-up\n", msSince(started));

    evict(files);
    print("not loaded, file not in page cache:", requestEach(names));
    print("loaded:", requestEach(names));
    std::printf("loaded cues: %zu bytes; the folder's files take %lld bytes\n", cueProbe().figures().bytes,
                qint64(std::accumulate(files.begin(), files.end(), qint64(0),
                                       [](qint64 sum, const QString& f) { return sum + QFileInfo(f).size(); })));

    // What the routine would cost without a loader: look the file up and load it on the calling thread.
    for (const bool coldCache : {true, false}) {
        if (coldCache)
            evict(files);
        std::vector<double> ms;
        for (const QString& name : names) {
            const auto start = Clock::now();
            std::string why;
            audio::loadWav(rinkulo::resolveCuePath("sounds\\" + name.toStdString(), folders),
                           cueProbe().device().format(), audio::maxCueBytes, audio::maxCueSeconds, why);
            ms.push_back(msSince(start));
        }
        const Figures f = summary(ms);
        std::printf("look-up and load on the calling thread, %s: median %.3f ms, max %.3f ms\n",
                    coldCache ? "cold" : "warm", f.medianMs, f.maxMs);
    }

    using State = audio::AudioDevice::State;
    rinkulo::beep();
    while (cueProbe().device().state() != State::Paused)
        std::this_thread::sleep_for(10ms);
    idleFigures("audio device paused:", idleSeconds);
    audio::AudioDeviceProbe(cueProbe().device()).setLinger(100ms);
    while (cueProbe().device().state() != State::Closed)
        std::this_thread::sleep_for(10ms);
    idleFigures("audio device closed:", idleSeconds);

    const auto asked = Clock::now();
    rinkulo::PlaySoundFile("sounds\\mullo.wav");
    const double requestMs = msSince(asked);
    while (cueProbe().device().state() != State::Running)
        std::this_thread::sleep_for(100us);
    std::printf("a cue after the close: %.3f ms on the window thread, playing %.1f ms after the request\n", requestMs,
                msSince(asked));
    return 0;
}
