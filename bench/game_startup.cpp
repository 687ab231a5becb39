// Start-up to the shown game window, idle CPU with the game's tick running, and the tick's pacing.
// A plain program rather than a Google Benchmark: each figure is one measurement of a whole run.
// Usage: game_startup [seconds] [--keep-audio-device]
#include "game/CueLoader.h"
#include "game/Form1.h"
#include "game/Module1.h"
#include "game/app.h"
#include "testing/audio/AudioDeviceProbe.h"
#include "testing/game/CueLoaderProbe.h"
#include "toolkit/Program.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace {

// Milliseconds since the kernel started this process, so loading the libraries counts too.
double msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    for (int i = 0; i < 22 && stat >> field; ++i) { }
    const double startTicks = std::stod(field);
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return (uptime - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

// CPU time of each thread of the process as the scheduler counts it, in seconds, by thread id.
std::map<std::string, double> scheduledSeconds()
{
    std::map<std::string, double> threads;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        if (stat >> ns)
            threads[task.path().filename().string()] = ns / 1e9;
    }
    return threads;
}

// CPU time since `before`, thread by thread: a thread that ended meanwhile (the audio device's, closed
// while the game is idle) must not take its earlier time out of the sum.
double scheduledSecondsSince(const std::map<std::string, double>& before)
{
    double total = 0;
    for (const auto& [id, seconds] : scheduledSeconds())
        total += seconds - (before.count(id) ? before.at(id) : 0.0);
    return total;
}

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    const auto entered = std::chrono::steady_clock::now();
    const double beforeMain = msSinceProcessStart();
    qunsetenv("TOOLKIT_MANUAL_TIMERS");
    QApplication app(argc, argv);
    toolkit::prepareLook();
    rinkulo::startUp();
    // For comparison: the audio device held open for the whole run, as before it was released when idle.
    if (argc > 2 && std::string(argv[2]) == "--keep-audio-device")
        audio::AudioDeviceProbe(rinkulo::CueLoaderProbe(rinkulo::cueLoader()).device())
            .setLinger(std::chrono::hours(24));
    auto* form = toolkit::Forms::find<rinkulo::Form1>();
    while (!form->windowHandle() || !form->windowHandle()->isExposed())
        app.processEvents(QEventLoop::AllEvents, 5);
    app.processEvents();
    const double startupMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - entered).count();
    std::printf("start-up to the shown window: %.1f ms in main, %.1f ms since the process started\n", startupMs,
                startupMs + beforeMain);

    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    auto& timer = form->ctl<toolkit::FormTimer>(QStringLiteral("Timer1"));
    long ticks = 0;
    double worstGapMs = 0;
    auto last = std::chrono::steady_clock::now();
    QObject::connect(&timer, &toolkit::FormTimer::Timer, [&] {
        const auto now = std::chrono::steady_clock::now();
        if (ticks > 0)
            worstGapMs = std::max(worstGapMs, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        ++ticks;
    });
    const auto cpuBefore = scheduledSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double wallSeconds = double(wall.elapsed()) / 1000.0;
    const double cpu = scheduledSecondsSince(cpuBefore);
    std::printf("idle with the tick running: %.2f %% of a core over %.1f s\n", 100.0 * cpu / wallSeconds, wallSeconds);
    std::printf("tick pacing: %.2f ticks per second, longest gap %.1f ms\n", double(ticks) / wallSeconds, worstGapMs);
    std::printf("peak resident memory: %.1f MB\n", double(residentKb()) / 1024.0);
    return 0;
}
