// What refusing a file that is not music costs the open off the window thread, per file: the CPU time
// of openAudioDecoder, and the read calls and bytes it asked of the file system (from
// /proc/thread-self/io). Rows: random bytes (a new file for each open), text, one repeated frame header
// and zeros, each 1 MB named ".mp3"; and, for scale, the fixtures, which open. Goal: a refused file
// costs its first bytes, not its whole length, in a few reads.
//   player_refusals [files]
#include "bench/clock.h"
#include "player/engine/AudioDecoder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using bench::threadCpuMs;

struct Io {
    long long calls = 0;  // read(), pread() and the like
    long long bytes = 0;
};

Io ioNow()
{
    Io io;
    if (FILE* file = std::fopen("/proc/thread-self/io", "r")) {
        char key[32];
        long long value = 0;
        while (std::fscanf(file, "%31s %lld", key, &value) == 2) {
            if (QByteArray(key) == "syscr:")
                io.calls = value;
            else if (QByteArray(key) == "rchar:")
                io.bytes = value;
        }
        std::fclose(file);
    }
    return io;
}

// Opens `path` once, adding its CPU time, read calls and bytes to the totals; whether it opened.
struct Totals {
    double cpuMs = 0;
    Io io;
    int opens = 0;
    int opened = 0;
};

// What reading /proc/thread-self/io itself adds to the counts between two readings.
Io ioOverhead()
{
    const Io first = ioNow();
    const Io second = ioNow();
    return {second.calls - first.calls, second.bytes - first.bytes};
}

void openOnce(const QString& path, Totals& totals)
{
    static const Io overhead = ioOverhead();
    const Io before = ioNow();
    const double cpu = threadCpuMs();
    std::string error;
    const bool opened = tunebox::openAudioDecoder(QFile::encodeName(path).toStdString(), error) != nullptr;
    totals.cpuMs += threadCpuMs() - cpu;
    const Io after = ioNow();
    totals.io.calls += after.calls - before.calls - overhead.calls;
    totals.io.bytes += after.bytes - before.bytes - overhead.bytes;
    ++totals.opens;
    totals.opened += opened;
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void print(const char* name, const Totals& totals)
{
    std::printf("  %-24s %7d %9.2f %12.0f %12.0f %9d\n", name, totals.opens, totals.cpuMs / totals.opens,
                double(totals.io.calls) / totals.opens, double(totals.io.bytes) / totals.opens, totals.opened);
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    constexpr int fileBytes = 1024 * 1024;
    QByteArray text;
    while (text.size() < fileBytes)
        text += "These are notes about a song, not the song itself.\n";
    text.truncate(fileBytes);
    QByteArray sync(fileBytes, '\0');
    for (int i = 0; i < fileBytes; i += 4) {
        // An MPEG-1 layer III header that says 128 kbit/s at 44.1 kHz, repeated with no frame between.
        sync[i] = char(0xFF);
        sync[i + 1] = char(0xFB);
        sync[i + 2] = char(0x90);
        sync[i + 3] = char(0x00);
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } fixed[] = {{"text", text}, {"repeated frame header", sync}, {"zeros", QByteArray(fileBytes, '\0')}};

    std::printf("Opening 1 MB files that are not music, and the fixtures that are, per file\n");
    std::printf("  %-24s %7s %9s %12s %12s %9s\n", "file", "files", "CPU ms", "read calls", "bytes read", "opened");
    // Random bytes: a new file each time, as each may hold something that looks like frames.
    std::mt19937 random(7);
    Totals noise;
    const QString noisePath = dir.filePath(QStringLiteral("random.mp3"));
    for (int i = 0; i < count; ++i) {
        QByteArray bytes(fileBytes, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random());
        if (!writeAll(noisePath, bytes))
            return 1;
        openOnce(noisePath, noise);
    }
    print("random bytes", noise);
    for (const auto& row : fixed) {
        const QString path = dir.filePath(QString::fromLatin1(row.name) + QStringLiteral(".mp3"));
        if (!writeAll(path, row.bytes))
            return 1;
        Totals totals;
        for (int i = 0; i < count; ++i)
            openOnce(path, totals);
        print(row.name, totals);
    }
    const QDir fixtures(QStringLiteral(PROJECT_SOURCE_DIR "/tests/player/fixtures"));
    const QStringList names = fixtures.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name);
    Totals music;
    for (int i = 0; i < std::max<int>(count, int(names.size())); ++i)
        openOnce(fixtures.filePath(names[i % names.size()]), music);
    print("the MP3 fixtures", music);
    return 0;
}
