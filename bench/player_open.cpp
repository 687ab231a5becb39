// What opening a file costs the player's window thread, file by file: the test fixtures, the odd files
// made from them at run time (junk in the middle, a 256 MB ID3v2 tag, float and streamed WAVs, a
// 10-minute MP3) and the files it must refuse. Each row is opened `rounds` times by a fresh component;
// after each open the window thread polls Duration, the position and whether the length is exact every
// millisecond until the count off the window thread has finished, as the progress tick would. The
// figure is the window thread's longest single call, the open or a poll (goal: under 5 ms), in wall
// time and in the thread's own CPU time (on a busy machine the wall time has other programs' turns in
// it); the median open, and how long the count took, are beside it. Beside them is how much a row
// raised the process's peak memory over what it held before it (goal for huge tags: under 8 MB).
//   player_open [rounds]
#include "bench/clock.h"
#include "player/MediaPlayer.h"
#include "testing/player/PlayerProbe.h"
#include "tests/player/SoundFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::msSince;
using bench::threadCpuMs;

// The process's resident memory now, or its peak since the last reset, in MB.
double memoryMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toDouble() / 1024.0;
    }
    return 0;
}

// Forgets the peak, so that the next one is a row's own.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A sparse file: `head`, then `gap` bytes never written, then `tail`.
bool writeSparse(const QString& path, const QByteArray& head, qint64 gap, const QByteArray& tail)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(head) == head.size() && out.seek(head.size() + gap)
        && out.write(tail) == tail.size();
}

struct Row {
    QString name;
    QString file;
    bool plays = true;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray u32(quint32 v)
{
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    return QByteArray(bytes, 4);
}

QByteArray u16(quint16 v)
{
    const char bytes[2] = {char(v & 0xFF), char(v >> 8)};
    return QByteArray(bytes, 2);
}

// Two seconds of 44.1 kHz stereo at half of full scale: float or 16-bit, with its sizes or as a pipe
// writer leaves them (all ones).
QByteArray wav(int bytesPerSample, bool streamed)
{
    const int frames = 88200;
    QByteArray data;
    for (int frame = 0; frame < frames; ++frame) {
        const double value = 0.5 * std::sin(frame * 0.0627);
        for (int channel = 0; channel < 2; ++channel) {
            if (bytesPerSample == 4) {
                const float sample = float(value);
                data.append(reinterpret_cast<const char*>(&sample), 4);
            } else if (bytesPerSample == 8) {
                data.append(reinterpret_cast<const char*>(&value), 8);
            } else {
                const auto sample = std::int16_t(std::lround(value * 32767));
                data.append(reinterpret_cast<const char*>(&sample), 2);
            }
        }
    }
    const auto align = quint16(2 * bytesPerSample);
    const QByteArray format = u16(bytesPerSample > 2 ? 3 : 1) + u16(2) + u32(44100) + u32(44100u * align) + u16(align)
        + u16(quint16(8 * bytesPerSample));
    return "RIFF" + u32(streamed ? 0xFFFFFFFF : quint32(36 + data.size())) + "WAVEfmt " + u32(16) + format + "data"
        + u32(streamed ? 0xFFFFFFFF : quint32(data.size())) + data;
}

std::vector<Row> makeRows(const QString& dir)
{
    std::vector<Row> rows;
    const QDir fixtures(QStringLiteral(PROJECT_SOURCE_DIR "/tests/player/fixtures"));
    for (const QString& name : fixtures.entryList({QStringLiteral("*.mp3")}, QDir::Files, QDir::Name))
        rows.push_back({name, fixtures.filePath(name)});

    const QByteArray sweep = readAll(fixtures.filePath(QStringLiteral("sweep.mp3")));
    QByteArray junk = sweep;
    std::mt19937 random(18);
    QByteArray noise(2048, '\0');
    for (char& byte : noise)
        byte = char(random());
    junk.insert(junk.size() / 2, noise);
    const QString junkFile = dir + QStringLiteral("/junk-in-the-middle.mp3");
    if (writeAll(junkFile, junk))
        rows.push_back({QStringLiteral("junk in the middle"), junkFile});

    // A tag of 256 MB of nothing, the largest ID3v2 can say; sparse on disk.
    const QString tagged = dir + QStringLiteral("/huge-tag.mp3");
    QFile out(tagged);
    constexpr quint32 tagBytes = 0x0FFFFFFF;
    QByteArray header("ID3\x03\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        header.append(char((tagBytes >> shift) & 0x7F));
    if (out.open(QIODevice::WriteOnly) && out.write(header) == header.size() && out.seek(10 + qint64(tagBytes))
        && out.write(sweep) == sweep.size()) {
        out.close();
        rows.push_back({QStringLiteral("256 MB ID3v2 tag (sparse)"), tagged});
    }

    // Huge tags of every kind: each is skipped unread past the 4 MB kept of tags in all.
    const QString vorbisTitle = dir + QStringLiteral("/title.ogg");
    const QString opusTitle = dir + QStringLiteral("/title.opus");
    if (writeSoundFile(vorbisTitle, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 88200)
        && writeAll(vorbisTitle, withTitleOf(readAll(vorbisTitle), 100 << 20)))
        rows.push_back({QStringLiteral("100 MB Vorbis TITLE"), vorbisTitle});
    if (writeSoundFile(opusTitle, SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, 96000)
        && writeAll(opusTitle, withTitleOf(readAll(opusTitle), 100 << 20)))
        rows.push_back({QStringLiteral("100 MB OpusTags"), opusTitle});
    // Sixty application blocks of 16 MB each (sparse) between the stream info and the sound.
    const QString flacBlocks = dir + QStringLiteral("/blocks.flac");
    if (writeSoundFile(flacBlocks, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 88200)) {
        const QByteArray flac = readAll(flacBlocks);
        const qint64 blockBytes = (16 << 20) - 1;
        const QByteArray blockHeader = QByteArray(1, '\2') + char(0xFF) + char(0xFF) + char(0xFF);
        QFile out(flacBlocks);
        bool written = out.open(QIODevice::WriteOnly) && out.write(flac.left(42)) == 42;
        for (int i = 0; i < 60 && written; ++i)
            written = out.write(blockHeader) == 4 && out.seek(out.pos() + blockBytes);
        written = written && out.write(flac.mid(42)) == flac.size() - 42;
        out.close();
        if (written)
            rows.push_back({QStringLiteral("60 FLAC blocks of 16 MB (sparse)"), flacBlocks});
    }
    // A small ID3v2 tag, then one of 250 MB (sparse).
    QByteArray small("ID3\x04\x00\x00\x00\x00\x00\x0C", 10);
    small += QByteArray("TIT2\x00\x00\x00\x02\x00\x00\x03x", 12);
    const quint32 secondBytes = 250 << 20;
    QByteArray second("ID3\x04\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        second.append(char((secondBytes >> shift) & 0x7F));
    const QString twoTags = dir + QStringLiteral("/two-tags.mp3");
    if (writeSparse(twoTags, small + second, secondBytes, sweep))
        rows.push_back({QStringLiteral("250 MB second ID3v2 tag (sparse)"), twoTags});

    const struct {
        const char* name;
        const char* file;
        QByteArray bytes;
    } wavs[] = {
        {"16-bit WAV", "int16.wav", wav(2, false)},
        {"float32 WAV", "float32.wav", wav(4, false)},
        {"float64 WAV", "float64.wav", wav(8, false)},
        {"piped WAV (sizes all ones)", "piped.wav", wav(2, true)},
    };
    for (const auto& [name, file, bytes] : wavs) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(file);
        if (writeAll(path, bytes))
            rows.push_back({QString::fromLatin1(name), path});
    }

    // Ten minutes of VBR without a Xing header: the count has a real file to read.
    const QString longMp3 = dir + QStringLiteral("/long.mp3");
    const QString make = QStringLiteral(
        "set -e; cd '%1'; sox -n -r 44100 -c 2 -b 16 s60.wav synth 60 sine 200:2000 sine 300:3000 vol 0.5;"
        "mpv --no-config --really-quiet --o=s60.mp3 --of=mp3 --ofopts=write_xing=0 --oac=libmp3lame"
        " --oacopts=flags=+qscale,global_quality=472 s60.wav;"
        "for i in $(seq 10); do cat s60.mp3; done >long.mp3; rm s60.wav s60.mp3");
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), make.arg(dir)}) == 0)
        rows.push_back({QStringLiteral("10-minute VBR MP3, no Xing"), longMp3});
    else
        std::fprintf(stderr, "could not make the 10-minute MP3 (needs sox and mpv)\n");

    const QString cut = dir + QStringLiteral("/cut.mp3");
    writeAll(cut, sweep.left(sweep.size() / 2));
    const QString fifo = dir + QStringLiteral("/fifo.mp3");
    mkfifo(QFile::encodeName(fifo).constData(), 0600);
    rows.push_back({QStringLiteral("refused: cut MP3"), cut, false});
    rows.push_back({QStringLiteral("refused: FIFO"), fifo, false});
    rows.push_back({QStringLiteral("refused: folder"), dir, false});
    rows.push_back({QStringLiteral("refused: missing"), dir + QStringLiteral("/missing.mp3"), false});
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const std::vector<Row> rows = makeRows(dir.path());

    std::printf("Window thread while opening, %d rounds a row (goal: longest call under 5 ms)\n", rounds);
    std::printf("  %-34s %12s %10s %13s %12s %9s %8s\n", "file", "open median", "open max", "longest call",
                "longest CPU", "count ms", "peak MB");
    double worst = 0;
    double worstCpu = 0;
    bool allAsExpected = true;
    for (const Row& row : rows) {
        std::vector<double> opens;
        double longest = 0;
        double longestCpu = 0;
        double counting = 0;
        bool asExpected = true;
        const double before = memoryMb("VmRSS:");
        resetPeak();
        for (int round = 0; round < rounds; ++round) {
            tunebox::MediaPlayer player;
            const auto start = Clock::now();
            const double cpuStart = threadCpuMs();
            const bool opened = player.setFileName(row.file);
            const double openMs = msSince(start);
            longestCpu = std::max(longestCpu, threadCpuMs() - cpuStart);
            opens.push_back(openMs);
            longest = std::max(longest, openMs);
            asExpected = asExpected && opened == row.plays;
            if (!opened)
                continue;
            const auto countStart = Clock::now();
            for (bool exact = false; !exact && msSince(countStart) < 30000;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const auto call = Clock::now();
                const double cpu = threadCpuMs();
                exact = tunebox::PlayerProbe::durationIsExact(player);
                player.duration();
                player.currentPosition();
                longest = std::max(longest, msSince(call));
                longestCpu = std::max(longestCpu, threadCpuMs() - cpu);
            }
            counting = std::max(counting, msSince(countStart));
        }
        std::sort(opens.begin(), opens.end());
        const double peak = std::max(0.0, memoryMb("VmHWM:") - before);
        std::printf("  %-34s %12.3f %10.3f %13.3f %12.3f %9.1f %8.1f%s\n", qPrintable(row.name),
                    opens[opens.size() / 2], opens.back(), longest, longestCpu, counting, peak,
                    asExpected ? "" : "  (not as expected)");
        worst = std::max(worst, longest);
        worstCpu = std::max(worstCpu, longestCpu);
        allAsExpected = allAsExpected && asExpected;
    }
    std::printf("  longest call of all rows: %.3f ms wall, %.3f ms CPU\n", worst, worstCpu);
    return allAsExpected ? 0 : 1;
}
