// The media component on real-world streams: MP3s whose headers are missing or lie, odd rates, free
// format, concatenations, junk and huge tags, each checked to the frame against what libmpg123 and the
// mpg123 program decode and against what reached the device; WAVs of every sample format and streamed
// WAVs, heard at their level; and WAVs that must be refused at once, leaving the loaded file as it was.
#include "player/MediaPlayer.h"
#include "testing/player/PlayerProbe.h"
#include "tests/player/MediaTestFiles.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <mpg123.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>

namespace {

using tunebox::MediaPlayer;
using tunebox::PlayState;

struct Decoded {
    std::int64_t frames = 0;       // device frames, each stream converted from its own rate
    std::int64_t native = 0;       // frames at each stream's own rate, all streams together
    std::int64_t firstSound = -1;  // device frames from the first to the last one that is not silent
    std::int64_t lastSound = -1;
};

// What libmpg123 decodes from a file read from start to end, as the mpg123 program reads it (but on
// past junk): the encoder's delay and padding cut where libmpg123 judges them right.
Decoded decodeWithMpg123(const QString& file)
{
    mpg123_init();
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    Decoded result;
    if (mpg123_open(handle, QFile::encodeName(file).constData()) == MPG123_OK) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        std::int64_t frames = 0;  // at `rate`, since the last change of format
        auto toDevice = [&](std::int64_t native) { return result.frames + (native * deviceRate + rate / 2) / rate; };
        std::vector<std::int16_t> buffer(32768);
        for (int errors = 0;;) {
            std::size_t done = 0;
            const int status = mpg123_read(handle, buffer.data(), buffer.size() * 2, &done);
            for (std::size_t i = 0; i < done / 4; ++i) {
                if (buffer[2 * i] != 0 || buffer[2 * i + 1] != 0) {
                    result.lastSound = toDevice(frames + std::int64_t(i));
                    if (result.firstSound < 0)
                        result.firstSound = result.lastSound;
                }
            }
            frames += std::int64_t(done / 4);
            result.native += std::int64_t(done / 4);
            if (status == MPG123_NEW_FORMAT) {
                if (rate)
                    result.frames = toDevice(frames);
                frames = 0;
                mpg123_getformat(handle, &rate, &channels, &encoding);
            } else if (status == MPG123_ERR && ++errors < 64) {
                continue;  // junk: libmpg123 resyncs after it, and plays on
            } else if (status != MPG123_OK) {
                break;
            } else {
                errors = 0;
            }
        }
        result.frames = toDevice(frames);
    }
    mpg123_delete(handle);
    return result;
}

// Frames the mpg123 program decodes from a file, every stream at its own rate, or -1 without it.
// (Started with posix_spawn, which ThreadSanitizer lets a process of many threads use, unlike fork.)
std::int64_t mpg123ProgramFrames(const QString& file)
{
    const QByteArray program = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("mpg123")));
    int output[2];
    if (program.isEmpty() || pipe(output) != 0)
        return -1;
    const QByteArray path = QFile::encodeName(file);
    const char* arguments[] = {program.constData(), "-q", "-s", "--stereo", path.constData(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, program.constData(), &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::int64_t bytes = 0;
    char buffer[65536];
    for (ssize_t got; spawned == 0 && (got = read(output[0], buffer, sizeof buffer)) > 0;)
        bytes += got;
    close(output[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return bytes / 4;
}

// How a row's file is made from a fixture.
enum class Made {
    AsIs,
    JunkInTheMiddle,  // 2 KB of noise halfway through, where a download or a copy went wrong
    HugeTag,          // behind a 256 MB ID3v2 tag of nothing (sparse), as a tagger with a big picture writes
};

struct StreamCase {
    const char* file;
    Made made = Made::AsIs;
    // The mpg123 program gives up on a stream after 1 KB without a frame; the player plays on past junk.
    bool asTheMpg123Program = true;
};

QString makeStream(const StreamCase& row, const QTemporaryDir& dir)
{
    const QString source = fixture(row.file);
    if (row.made == Made::AsIs)
        return source;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    const QString made = dir.filePath(QStringLiteral("made.mp3"));
    if (row.made == Made::JunkInTheMiddle) {
        std::mt19937 random(18);
        QByteArray junk(2048, '\0');
        for (char& byte : junk)
            byte = char(random());
        bytes.insert(bytes.size() / 2, junk);
        writeFile(made, bytes);
        return made;
    }
    // The largest size an ID3v2 tag can say: 28 bits.
    constexpr quint32 tagBytes = 0x0FFFFFFF;
    QByteArray header("ID3\x03\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        header.append(char((tagBytes >> shift) & 0x7F));
    QFile out(made);
    if (!out.open(QIODevice::WriteOnly) || out.write(header) != header.size() || !out.seek(10 + qint64(tagBytes))
        || out.write(bytes) != bytes.size())
        return {};
    return made;
}

// Resident memory in MB, from /proc/self/status.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// A bound on a call of the window thread that catches a wait on the file (a FIFO, a count, a join),
// never a slow machine or a sanitizer build; bench/player_open measures the real figure.
constexpr qint64 callBoundMs = 2000;

class MpegStreamTest : public ::testing::TestWithParam<StreamCase> { };

TEST_P(MpegStreamTest, PlaysEveryFrameAndKnowsItsLengthToTheFrame)
{
    QTemporaryDir dir;
    const QString file = makeStream(GetParam(), dir);
    ASSERT_FALSE(file.isEmpty());
    const Decoded decoded = decodeWithMpg123(file);
    const std::int64_t expected = decoded.frames;
    ASSERT_GT(expected, deviceRate / 2);
    if (GetParam().asTheMpg123Program) {
        const std::int64_t program = mpg123ProgramFrames(file);
        if (program >= 0) {
            EXPECT_EQ(decoded.native, program);
        }
    }
    auto frames = [](std::optional<double> seconds) { return std::llround(seconds.value_or(-1.0) * deviceRate); };

    std::optional<double> duration;
    std::optional<double> endPosition;
    // About real time, so that even a busy machine or a sanitizer build never leaves the callback without
    // decoded frames: a gap of silence in the middle would count as frames played.
    const auto samples = recordDevice(dir.filePath("out.raw"), 40, [&] {
        MediaPlayer player;
        const double memoryBefore = residentMb();
        QElapsedTimer call;
        call.start();
        ASSERT_TRUE(player.setFileName(file)) << player.lastError().toStdString();
        EXPECT_LT(call.elapsed(), callBoundMs);
        // Whatever a tag holds, it is not read into memory.
        EXPECT_LT(residentMb() - memoryBefore, 64.0);
        // The length is counted off the window thread; until then Duration is the estimate.
        qint64 longestCallMs = 0;
        ASSERT_TRUE(waitFor([&] {
            call.restart();
            const bool exact = tunebox::PlayerProbe::durationIsExact(player);
            player.duration();
            longestCallMs = std::max(longestCallMs, call.elapsed());
            return exact;
        }));
        EXPECT_LT(longestCallMs, callBoundMs);
        EXPECT_EQ(frames(player.duration()), expected);
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(waitFor([&] { return player.playState() == PlayState::Stopped; }, 20000));
        duration = player.duration();
        endPosition = player.currentPosition();
    });
    EXPECT_EQ(frames(duration), expected);
    EXPECT_EQ(endPosition, duration);

    // Everything from the first to the last frame with sound is there: none lost, none added.
    auto silent = [&](std::size_t frame) { return samples[2 * frame] == 0 && samples[2 * frame + 1] == 0; };
    std::size_t first = 0;
    std::size_t last = samples.size() / 2;
    while (first < last && silent(first))
        ++first;
    while (last > first && silent(last - 1))
        --last;
    // (Converted to another rate, a sound's edges spread by the resampling filter's few frames.)
    EXPECT_NEAR(double(last - first), double(decoded.lastSound + 1 - decoded.firstSound), 16.0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MpegStreamTest,
                         ::testing::Values(StreamCase{"sweep.mp3"}, StreamCase{"mono22k.mp3"}, StreamCase{"tone8k.mp3"},
                                           StreamCase{"tone48k.mp3"}, StreamCase{"vbr-noxing.mp3"},
                                           StreamCase{"cbr-noinfo.mp3"}, StreamCase{"vbr-lying.mp3"},
                                           StreamCase{"free48k.mp3"}, StreamCase{"concat.mp3"},
                                           StreamCase{"mixed-rate.mp3"},
                                           StreamCase{"sweep.mp3", Made::JunkInTheMiddle, false},
                                           StreamCase{"sweep.mp3", Made::HugeTag}),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             if (info.param.made == Made::JunkInTheMiddle)
                                 name += "_junk_in_the_middle";
                             if (info.param.made == Made::HugeTag)
                                 name += "_behind_a_256MB_tag";
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// How a WAV row stores its sound and what its header says of the sizes.
enum class WavKind { Integer16, Float32, Float64, StreamedAllOnes, StreamedZero };

struct WavCase {
    const char* name;
    WavKind kind;
};

// Half a second of a tone between a tenth and half of full scale, never silent, left and right alike,
// in the row's sample format. A streaming writer puts all ones (ffmpeg to a pipe) or 0 where the RIFF
// and data sizes go.
QByteArray wavOfKind(WavKind kind, int frames)
{
    const bool floating = kind == WavKind::Float32 || kind == WavKind::Float64;
    const int bytesPerSample = kind == WavKind::Float32 ? 4 : kind == WavKind::Float64 ? 8 : 2;
    QByteArray data;
    for (int frame = 0; frame < frames; ++frame) {
        const double value = 0.3 + 0.2 * std::cos(2.0 * pi * 441.0 * frame / deviceRate);
        for (int channel = 0; channel < 2; ++channel) {
            if (kind == WavKind::Float32) {
                const float sample = float(value);
                data.append(reinterpret_cast<const char*>(&sample), 4);
            } else if (kind == WavKind::Float64) {
                data.append(reinterpret_cast<const char*>(&value), 8);
            } else {
                const auto sample = std::int16_t(std::lround(value * 32768.0));
                data.append(reinterpret_cast<const char*>(&sample), 2);
            }
        }
    }
    quint32 riffSize = quint32(36 + data.size());
    quint32 dataSize = quint32(data.size());
    if (kind == WavKind::StreamedAllOnes)
        riffSize = dataSize = 0xFFFFFFFF;
    if (kind == WavKind::StreamedZero)
        riffSize = dataSize = 0;
    return wavHeader(deviceRate, 2, dataSize, quint16(8 * bytesPerSample),
                     floating ? WavSamples::Float : WavSamples::Integer, riffSize)
        + data;
}

class WavKindTest : public ::testing::TestWithParam<WavCase> { };

TEST_P(WavKindTest, PlaysAtItsLevelToTheEndOfItsSound)
{
    QTemporaryDir dir;
    const int frames = deviceRate / 2;
    const QString file = dir.filePath(QStringLiteral("sound.wav"));
    writeFile(file, wavOfKind(GetParam().kind, frames));
    std::optional<double> duration;
    const auto samples = recordDevice(dir.filePath("out.raw"), 40, [&] {
        MediaPlayer player;
        QElapsedTimer call;
        call.start();
        ASSERT_TRUE(player.setFileName(file)) << player.lastError().toStdString();
        EXPECT_LT(call.elapsed(), callBoundMs);
        EXPECT_TRUE(tunebox::PlayerProbe::durationIsExact(player));
        duration = player.duration();
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(waitFor([&] { return player.playState() == PlayState::Stopped; }, 20000));
        EXPECT_EQ(player.currentPosition(), duration);
    });
    EXPECT_EQ(duration, 0.5);
    // What reached the device: every frame of the half second, up to half of full scale (float was -1, 0
    // and 1). Counted, not measured end to end, so that a late buffer on a busy machine adds nothing.
    int sounding = 0;
    int peak = 0;
    for (std::size_t frame = 0; frame < samples.size() / 2; ++frame) {
        if (samples[2 * frame] == 0 && samples[2 * frame + 1] == 0)
            continue;
        ++sounding;
        peak = std::max({peak, std::abs(int(samples[2 * frame])), std::abs(int(samples[2 * frame + 1]))});
    }
    EXPECT_EQ(sounding, frames);
    EXPECT_NEAR(peak, 16384, 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WavKindTest,
                         ::testing::Values(WavCase{"Integer16", WavKind::Integer16},
                                           WavCase{"Float32", WavKind::Float32}, WavCase{"Float64", WavKind::Float64},
                                           WavCase{"StreamedSizesAllOnes", WavKind::StreamedAllOnes},
                                           WavCase{"StreamedSizesZero", WavKind::StreamedZero}),
                         [](const auto& info) { return std::string(info.param.name); });

// A WAV with a chunk of `listBytes` between the format and the sound, as tagging programs write.
QByteArray wavWithList(int rate, int channels, int frames, int listBytes)
{
    QByteArray wav = wavBytes(rate, channels, frames, [](int f, int c) { return std::int16_t(1000 + f % 100 + c); });
    QByteArray list = "LIST" + QByteArray(4, '\0') + "INFO" + QByteArray(listBytes - 4, 'x');
    const auto size = quint32(listBytes);
    for (int i = 0; i < 4; ++i)
        list[4 + i] = char((size >> (8 * i)) & 0xFF);
    wav.insert(36, list);
    const auto riff = quint32(wav.size() - 8);
    for (int i = 0; i < 4; ++i)
        wav[4 + i] = char((riff >> (8 * i)) & 0xFF);
    return wav;
}

TEST(WavRefusalTest, ImpossibleOrCutWavsAreRefusedAtOnceAndTheLoadedFileStays)
{
    QTemporaryDir dir;
    auto tone = [](int f, int) { return sine(440, 8000, f, deviceRate); };
    const QString loaded = dir.filePath("loaded.wav");
    writeFile(loaded, wavBytes(deviceRate, 2, 2 * deviceRate, tone));
    const QByteArray listed = wavWithList(deviceRate, 2, 4 * deviceRate, 70000);
    QByteArray hundredChannels = wavBytes(deviceRate, 1, 100, tone);
    hundredChannels[22] = char(100);
    const std::pair<const char*, QByteArray> refused[] = {
        {"1hz.wav", wavBytes(1, 2, 1, tone)},
        {"6mhz.wav", wavBytes(6000000, 2, 3, tone)},
        {"999hz.wav", wavBytes(999, 1, 2000, tone)},
        {"769khz.wav", wavBytes(768001, 1, 2000, tone)},
        {"100ch.wav", hundredChannels},
        {"cut-after-list.wav", listed.left(listed.size() / 4)},
    };

    MediaPlayer player;
    ASSERT_TRUE(player.setFileName(loaded));
    ASSERT_TRUE(player.setCurrentPosition(0.75));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(player.pause());
    const auto pausedAt = player.currentPosition();
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QString::fromLatin1(name));
        writeFile(file, bytes);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(player.setFileName(file));
        // Bounded work: a refusal never waits on the file's length or rate (was seconds, or a crash).
        EXPECT_LT(timer.elapsed(), callBoundMs);
        EXPECT_FALSE(player.lastError().isEmpty());
        EXPECT_EQ(player.fileName(), loaded);
        EXPECT_EQ(player.duration(), 2.0);
        EXPECT_EQ(player.currentPosition(), pausedAt);
        EXPECT_EQ(player.playState(), PlayState::Paused);
    }

    // The same large chunk before a whole data chunk is fine.
    const QString whole = dir.filePath("whole-after-list.wav");
    writeFile(whole, listed);
    ASSERT_TRUE(player.setFileName(whole)) << player.lastError().toStdString();
    EXPECT_EQ(player.duration(), 4.0);
}

// The file is opened once and read through that descriptor only: a path swapped for a FIFO after the
// file loaded (a writer that never comes) holds up neither the length count nor the next open (the count
// opened the path again and waited in the FIFO for ever, and the next file waited for the count).
TEST(SwappedPathTest, AFileSwappedForAFifoIsNeverWaitedFor)
{
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("song.mp3"));
    ASSERT_TRUE(QFile::copy(fixture("vbr-noxing.mp3"), song));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::int64_t expected = decodeWithMpg123(song).frames;

    MediaPlayer player;
    QElapsedTimer call;
    call.start();
    ASSERT_TRUE(player.setFileName(song)) << player.lastError().toStdString();
    ASSERT_EQ(std::rename(QFile::encodeName(fifo).constData(), QFile::encodeName(song).constData()), 0);
    EXPECT_LT(call.elapsed(), callBoundMs);
    ASSERT_TRUE(waitFor([&] { return tunebox::PlayerProbe::durationIsExact(player); }));
    EXPECT_EQ(std::llround(player.duration().value_or(0) * deviceRate), expected);

    call.restart();
    EXPECT_FALSE(player.setFileName(song));
    EXPECT_LT(call.elapsed(), callBoundMs);
    EXPECT_EQ(player.lastError(), "not a regular file");
    EXPECT_EQ(player.fileName(), song);
    ASSERT_TRUE(player.play());
    EXPECT_TRUE(waitFor([&] { return player.currentPosition() > 0.2; }));

    // Another file replaces it at once, while the first one's sound is still read from its descriptor.
    call.restart();
    ASSERT_TRUE(player.setFileName(fixture("sweep.mp3")));
    EXPECT_LT(call.elapsed(), callBoundMs);
}

TEST(SilentDeviceTest, WithADriverThatCannotOpenFilesStillLoadPositionAndPlay)
{
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    {
        MediaPlayer player;
        ASSERT_TRUE(player.setFileName(fixture("sweep.mp3"))) << player.lastError().toStdString();
        ASSERT_TRUE(player.setCurrentPosition(1.5));
        EXPECT_EQ(player.currentPosition(), 1.5);
        ASSERT_TRUE(player.play());
        EXPECT_TRUE(waitFor([&] { return player.currentPosition() > 1.55; }));
    }
    qputenv("SDL_AUDIODRIVER", "dummy");
}

}  // namespace
