// The media component on long files, next to mpv and mpg123, in one run. Makes its inputs in /tmp:
// 60 s and 60 min of CBR MP3, VBR MP3 (no Xing header) and WAV, and 1 s of each. Reports:
//  - CPU to play 60 s of each, at full speed (SDL's disk driver to /dev/null; mpv untimed; mpg123 -t);
//  - peak memory of a process that loads a 60-minute file, plays, seeks to 59:00 and plays on, next to
//    one that does the same with the 1-second file (goal: under 1.2 times);
//  - open-to-ready time on the window thread, and how long the background count of a long VBR MP3 takes;
//  - the window thread's time to seek to 59:00 in the 60-minute VBR MP3 (goal: under 50 ms), and how
//    long until the position moves on from there.
#include "bench/clock.h"
#include "player/MediaPlayer.h"
#include "testing/player/PlayerProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::cpuMs;
using bench::msSince;

struct ChildRun {
    bool ok = false;
    double cpuMs = 0;
    double peakMb = 0;
    std::string output;
};

// Runs a program to its end; CPU and peak memory come from wait4, so nothing of this process counts.
ChildRun runChild(const std::vector<std::string>& args)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        close(pipeFds[0]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, std::size_t(got));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return {};
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpuMs = cpuMs(usage);
    run.peakMb = usage.ru_maxrss / 1024.0;
    return run;
}

bool shell(const QString& command)
{
    return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0;
}

// The inputs: a 60-second piece of music-like sound, encoded once, then repeated for the hour.
bool makeInputs(const QString& dir)
{
    const QString make =
        QStringLiteral("set -e; cd '%1';"
                       "sox -n -r 44100 -c 2 -b 16 s60.wav synth 60 sine 200:2000 sine 300:3000 tremolo 3 40 vol 0.5;"
                       "sox s60.wav s1.wav trim 0 1;"
                       "for n in 60 1; do"
                       "  mpv --no-config --really-quiet --o=cbr$n.mp3 --of=mp3 --ofopts=write_xing=0 --oac=libmp3lame"
                       "      --oacopts=b=128k s$n.wav;"
                       "  mpv --no-config --really-quiet --o=vbr$n.mp3 --of=mp3 --ofopts=write_xing=0 --oac=libmp3lame"
                       "      --oacopts=flags=+qscale,global_quality=472 s$n.wav;"
                       "done;"
                       "for kind in cbr vbr; do for i in $(seq 60); do cat $kind'60.mp3'; done >$kind'3600.mp3'; done;"
                       "sox $(for i in $(seq 60); do echo s60.wav; done) s3600.wav");
    return shell(make.arg(dir));
}

// For the players made from now on: each opens its own device when it first plays.
void useDriver(const char* driver)
{
    qputenv("SDL_AUDIODRIVER", driver);
    qputenv("SDL_DISKAUDIOFILE", "/dev/null");
    qputenv("SDL_DISKAUDIODELAY", "0");
}

// Child mode: loads `file`, plays 3 s at full speed, seeks to 59:00 (or the middle of a short file) and
// plays on for 3 s; prints its peak resident memory in MB.
int peakChild(const QString& file)
{
    useDriver("disk");
    tunebox::MediaPlayer player;
    if (!player.setFileName(file))
        return 1;
    player.play();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    player.setCurrentPosition(std::min(3540.0, player.duration().value_or(0) / 2));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            std::printf("%.1f\n", line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0);
    return 0;
}

// CPU of this process while the component plays `file` from its start to its end at full speed.
double playThroughCpuMs(const QString& file)
{
    tunebox::MediaPlayer player;
    if (!player.setFileName(file))
        return -1;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    player.play();
    while (player.playState() == tunebox::PlayState::Playing)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return cpuMs(after) - cpuMs(before);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--peak")
        return peakChild(QString::fromLocal8Bit(argv[2]));

    const QString dir = QStringLiteral("/tmp/tunebox-bench");
    shell(QStringLiteral("mkdir -p ") + dir);
    if (!QFile::exists(dir + QStringLiteral("/s3600.wav")) && !makeInputs(dir)) {
        std::fprintf(stderr, "could not make the inputs (needs sox and mpv)\n");
        return 1;
    }
    auto in = [&](const char* name) { return dir + QLatin1Char('/') + QLatin1String(name); };
    const std::string self = QCoreApplication::applicationFilePath().toStdString();

    std::printf("CPU to play 60 s of audio at full speed, ms (lower is better)\n");
    std::printf("  %-10s %12s %12s %12s\n", "input", "component", "mpv", "mpg123 -t");
    useDriver("disk");
    for (const char* name : {"cbr60.mp3", "vbr60.mp3", "s60.wav"}) {
        const double ours = playThroughCpuMs(in(name));
        const std::string file = in(name).toStdString();
        const ChildRun mpv =
            runChild({"mpv", "--no-config", "--really-quiet", "--no-video", "--ao=null", "--ao-null-untimed", file});
        const ChildRun mpg123 = runChild({"mpg123", "-q", "-t", file});
        // mpg123 reads no WAV: its column is empty there.
        std::printf("  %-10s %12.0f %12.0f %12s\n", name, ours, mpv.ok ? mpv.cpuMs : -1.0,
                    mpg123.ok ? std::to_string(int(mpg123.cpuMs)).c_str() : "-");
    }

    std::printf("\nPeak memory of a process that loads, plays, seeks to 59:00 and plays on, MB\n");
    const std::pair<const char*, const char*> pairs[] = {
        {"cbr1.mp3", "cbr3600.mp3"}, {"vbr1.mp3", "vbr3600.mp3"}, {"s1.wav", "s3600.wav"}};
    for (const auto& [small, large] : pairs) {
        const ChildRun one = runChild({self, "--peak", in(small).toStdString()});
        const ChildRun hour = runChild({self, "--peak", in(large).toStdString()});
        const double a = std::atof(one.output.c_str());
        const double b = std::atof(hour.output.c_str());
        std::printf("  1 s %-9s %7.1f   60 min %-12s %7.1f   ratio %.3f (goal < 1.2)\n", small, a, large, b,
                    a > 0 ? b / a : -1.0);
    }

    std::printf("\nOpen to ready on the window thread, ms\n");
    useDriver("dummy");
    for (const char* name : {"cbr1.mp3", "cbr3600.mp3", "vbr3600.mp3", "s3600.wav"}) {
        tunebox::MediaPlayer player;
        const auto start = Clock::now();
        const bool ok = player.setFileName(in(name));
        const double openMs = msSince(start);
        while (ok && !tunebox::PlayerProbe::durationIsExact(player) && msSince(start) < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::printf("  %-12s %8.2f   exact length known after %8.1f ms: %.3f s\n", name, openMs, msSince(start),
                    player.duration().value_or(-1));
    }

    std::printf("\nSeek to 59:00 in the 60-minute VBR MP3 (no Xing header), playing\n");
    for (const bool counted : {false, true}) {
        tunebox::MediaPlayer player;
        player.setFileName(in("vbr3600.mp3"));
        while (counted && !tunebox::PlayerProbe::durationIsExact(player))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        player.play();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto start = Clock::now();
        player.setCurrentPosition(3540.0);
        const double windowMs = msSince(start);
        while (player.currentPosition().value_or(0) <= 3540.0 && msSince(start) < 10000)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::printf("  %-32s window thread %7.3f ms; position moving on after %7.1f ms\n",
                    counted ? "after the length count:" : "while the length is counted:", windowMs, msSince(start));
    }
    return 0;
}
