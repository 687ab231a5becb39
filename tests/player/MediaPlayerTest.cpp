// The media component `am1`: loading, the play states, exact seeking, files it must refuse, Run, and what
// volume and balance do to the samples that reach the device (read back through SDL's disk driver).
#include "player/MediaPlayer.h"
#include "testing/audio/AudioDeviceProbe.h"
#include "testing/player/PlayerProbe.h"
#include "tests/player/MediaTestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTemporaryDir>

#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

using tunebox::MediaPlayer;
using tunebox::PlayState;

// Drives one media player through loading, playing, seeking and finishing, using WAV files
// synthesised into a temporary folder and ready-made MP3 fixtures. The device's callback moves the
// position while a test runs, so the tests poll with waitFor for changes and allow a margin when
// reading a position during play. The seek tests repeat the same checks for each file named by
// their parameter. The last group sends the device's output to a file and compares the recorded
// samples with what the gain settings or the sought position should give.
class MediaPlayerTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the files are written afresh and no
    // test sees another's changes. A fatal failure in here keeps the test's body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // 3 s at the device's rate, left and right distinct.
        stereoWav = path("stereo.wav");
        // 132300 frames at 44100 Hz are exactly 3 s with no conversion, which lets tests compare
        // this file's duration with 3.0 directly.
        writeFile(stereoWav, wavBytes(deviceRate, 2, 3 * deviceRate, [](int frame, int channel) {
                      return sine(channel == 0 ? 440.0 : 660.0, 12000.0, frame, deviceRate);
                  }));
        // 2 s of 22.05 kHz mono, and 1.5 s of 48 kHz stereo: both are converted to the device's format.
        monoWav = path("mono22k.wav");
        // 44100 frames at 22050 Hz, which double in number at the device's rate.
        writeFile(monoWav,
                  wavBytes(22050, 1, 2 * 22050, [](int frame, int) { return sine(330.0, 9000.0, frame, 22050); }));
        wav48k = path("stereo48k.wav");
        // 72000 frames at 48000 Hz are 1.5 s, or 66150 frames at the device's rate.
        writeFile(wav48k, wavBytes(48000, 2, 72000, [](int frame, int) { return sine(550.0, 9000.0, frame, 48000); }));
    }

    // Only builds the name: nothing is created, and the file need not exist.
    QString path(const QString& name) const { return dir.filePath(name); }

    // Removes the folder with its contents when the fixture is destroyed, the files a test added
    // included.
    QTemporaryDir dir;
    QString stereoWav;
    QString monoWav;
    QString wav48k;
};

// Goes through Qt's meta-object by name, so a renamed property or method shows up here at run time
// rather than when compiling.
TEST_F(MediaPlayerTest, IsInspectableAsAm1ThroughItsProperties)
{
    MediaPlayer player;
    EXPECT_EQ(player.objectName(), "am1");
    for (const char* name : {"FileName", "CurrentPosition", "Duration", "Volume", "Balance", "PlayState"})
        EXPECT_GE(player.metaObject()->indexOfProperty(name), 0) << name;

    // The result tells that the property exists and took the value's type, not that the setter
    // succeeded; reading the name and duration back shows that the file was loaded.
    EXPECT_TRUE(player.setProperty("FileName", stereoWav));
    EXPECT_EQ(player.property("FileName").toString(), stereoWav);
    EXPECT_DOUBLE_EQ(player.property("Duration").toDouble(), 3.0);
    // At the device's rate 1.5 s is frame 66150, a whole number, so rounding to a frame cannot
    // shift what is read back.
    player.setProperty("CurrentPosition", 1.5);
    EXPECT_DOUBLE_EQ(player.property("CurrentPosition").toDouble(), 1.5);
    player.setProperty("Volume", -1000);
    player.setProperty("Balance", 250);
    EXPECT_EQ(player.property("Volume").toInt(), -1000);
    EXPECT_EQ(player.property("Balance").toInt(), 250);

    bool played = false;
    // The player lives in this thread, so the call is direct and `played` is filled in before
    // invokeMethod returns. The method must be invokable and return a bool, or the call itself
    // fails.
    EXPECT_TRUE(QMetaObject::invokeMethod(&player, "play", Q_RETURN_ARG(bool, played)));
    EXPECT_TRUE(played);
    // Read as a plain number, the playing state is 2. Half of the file is still to come, so it
    // cannot have run out already.
    EXPECT_EQ(player.property("PlayState").toInt(), 2);
}

TEST_F(MediaPlayerTest, LoadsWavAndMp3WithTheirDurationsStoppedAtTheStart)
{
    struct Case {
        QString file;
        double duration;
        // The converted WAVs may be off by one device frame, about 23 microseconds. The MP3s get
        // 0.03 s, a little over one MP3 frame of 1152 samples at 44.1 kHz (26 ms).
        double tolerance;
    };
    // The MP3s were encoded from 3 s and 1 s of sound; the encoder pads to whole frames.
    const Case cases[] = {
        {stereoWav, 3.0, 1e-9},
        {monoWav, 2.0, 1.0 / deviceRate},
        {wav48k, 1.5, 1.0 / deviceRate},
        {fixture("sweep.mp3"), 3.0, 0.03},
        {fixture("mono22k.mp3"), 1.0, 0.03},
    };
    // One player serves all cases, so from the second on each load has to replace a file that is
    // playing at about 0.5 s.
    MediaPlayer player;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_TRUE(player.setFileName(c.file)) << player.lastError().toStdString();
        EXPECT_EQ(player.fileName(), c.file);
        // A missing duration becomes -1, which fails the comparison instead of throwing.
        EXPECT_NEAR(player.duration().value_or(-1), c.duration, c.tolerance);
        EXPECT_EQ(player.currentPosition(), 0.0);
        EXPECT_EQ(player.playState(), PlayState::Stopped);
        // The next file replaces a playing one, stopped at its start.
        ASSERT_TRUE(player.play());
        // Within even the shortest file, and away from 0 so that the next load has a position to
        // reset.
        ASSERT_TRUE(player.setCurrentPosition(0.5));
    }
}

TEST_F(MediaPlayerTest, PlayPauseAndStopFollowEachOther)
{
    MediaPlayer player;
    ASSERT_TRUE(player.setFileName(stereoWav));

    ASSERT_TRUE(player.play());
    EXPECT_EQ(player.playState(), PlayState::Playing);
    ASSERT_TRUE(waitFor([&] { return player.currentPosition() > 0.05; }));

    // A callback already under way when pause() returns may still play out its one buffer; once the
    // device has rested (its callback can no longer run) the position stays where that left it.
    using State = audio::AudioDevice::State;
    ASSERT_TRUE(player.pause());
    EXPECT_EQ(player.playState(), PlayState::Paused);
    // The lower bound: from here the position may move on by what an unfinished callback still
    // plays, but never back.
    const double pausing = player.currentPosition().value();
    // Waits for the device itself, which comes to rest later than the play state changes; hence a
    // limit of 10 s instead of the usual 3 s.
    ASSERT_TRUE(waitFor([&] { return tunebox::PlayerProbe::device(player).state() != State::Running; }, 10000));
    const double pausedAt = player.currentPosition().value();
    EXPECT_GE(pausedAt, pausing);
    const audio::DeviceFormat& device = tunebox::PlayerProbe::device(player).format();
    // One buffer's length in seconds is the most that may be added: 2048 frames at 44100 Hz, for
    // example, would allow 46 ms. The cast keeps the division from dropping the fraction.
    EXPECT_LE(pausedAt, pausing + double(device.bufferFrames) / device.rateHz);
    EXPECT_EQ(player.playState(), PlayState::Paused);
    EXPECT_EQ(player.currentPosition(), pausedAt);

    ASSERT_TRUE(player.play());
    EXPECT_EQ(player.playState(), PlayState::Playing);
    ASSERT_TRUE(waitFor([&] { return player.currentPosition() > pausedAt + 0.05; }));

    ASSERT_TRUE(player.stop());
    EXPECT_EQ(player.playState(), PlayState::Stopped);
    EXPECT_EQ(player.currentPosition(), 0.0);
    // The position is checked again once the device has rested, because a callback still under way
    // at stop() must not move it off 0.
    ASSERT_TRUE(waitFor([&] { return tunebox::PlayerProbe::device(player).state() != State::Running; }, 10000));
    EXPECT_EQ(player.currentPosition(), 0.0);

    // Pausing a stopped file keeps it stopped.
    ASSERT_TRUE(player.pause());
    EXPECT_EQ(player.playState(), PlayState::Stopped);
}

TEST_F(MediaPlayerTest, EveryCallFailsWithoutAFile)
{
    MediaPlayer player;
    EXPECT_FALSE(player.play());
    EXPECT_FALSE(player.pause());
    EXPECT_FALSE(player.stop());
    EXPECT_FALSE(player.run());
    EXPECT_FALSE(player.setCurrentPosition(1.0));
    // What is tested is that the optional is empty; a position that exists and is 0.0 would fail
    // here.
    EXPECT_FALSE(player.currentPosition());
    EXPECT_FALSE(player.duration());
    EXPECT_FALSE(player.repeatTestValue());
    EXPECT_EQ(player.playState(), PlayState::Stopped);
    EXPECT_EQ(player.fileName(), "");
    // A property has no way to show an empty optional to a reader of numbers, so without a file
    // the position converts to 0.
    EXPECT_EQ(player.property("CurrentPosition").toDouble(), 0.0);
}

// Adds the parameter through WithParamInterface because the base already derives from
// testing::Test; TestWithParam would bring in a second copy of it.
class SeekTest : public MediaPlayerTest, public ::testing::WithParamInterface<const char*> {
protected:
    QString file() const
    {
        // The parameter is a bare name, since the temporary folder does not exist yet when the
        // suite is instantiated. The suffix picks the place: "mono22k.mp3" is a fixture,
        // "mono22k.wav" lies in the temporary folder.
        const QString name = QString::fromUtf8(GetParam());
        return name.endsWith(".mp3") ? fixture(GetParam()) : path(name);
    }
};

TEST_P(SeekTest, PositionIsExactToTheMillisecondInEveryState)
{
    MediaPlayer player;
    ASSERT_TRUE(player.setFileName(file())) << player.lastError().toStdString();
    const double duration = player.duration().value();
    // Near the start, in the middle, off any round value, and a millisecond before the end; all of
    // them lie within the shortest file, which lasts about 1 s.
    const double targets[] = {0.001, 0.5, 0.7345, duration - 0.001};

    for (double target : targets) {
        SCOPED_TRACE(target);
        // The previous round left the file playing, and the first checks are about a stopped one.
        ASSERT_TRUE(player.stop());
        ASSERT_TRUE(player.setCurrentPosition(target));
        // Half a millisecond is about 22 frames at 44100 Hz.
        EXPECT_NEAR(player.currentPosition().value(), target, 0.0005);
        EXPECT_EQ(player.playState(), PlayState::Stopped);

        ASSERT_TRUE(player.play());
        // Pausing a stopped file leaves it stopped, so it has to be played first to reach the
        // paused state.
        ASSERT_TRUE(player.pause());
        ASSERT_TRUE(player.setCurrentPosition(target));
        EXPECT_NEAR(player.currentPosition().value(), target, 0.0005);
        EXPECT_EQ(player.playState(), PlayState::Paused);

        // Playing goes on from the new position.
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(player.setCurrentPosition(target));
        // Read once, so that both bounds judge the same moment. The upper one leaves 0.2 s for
        // what plays between the seek and the read.
        const double playing = player.currentPosition().value();
        EXPECT_GE(playing, target - 0.0005);
        EXPECT_LT(playing, target + 0.2);
    }
}

TEST_P(SeekTest, PositionsOutsideTheFileAreClamped)
{
    MediaPlayer player;
    ASSERT_TRUE(player.setFileName(file())) << player.lastError().toStdString();
    const double duration = player.duration().value();
    struct Case {
        double written;
        double expected;
        PlayState state;  // past the end the file rests there as if it had played out
    };
    // The huge and infinite values must be clamped before they are turned into a frame number,
    // which could not hold them.
    const Case cases[] = {
        {-2.0, 0.0, PlayState::Playing},
        {-std::numeric_limits<double>::infinity(), 0.0, PlayState::Playing},
        {duration + 5.0, duration, PlayState::Stopped},
        {1e300, duration, PlayState::Stopped},
        {std::numeric_limits<double>::infinity(), duration, PlayState::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // Moves the file off the end where the row before may have left it. A third of a second
        // also lies above the 0.2 s limit below, so a write to 0 that was ignored would be
        // noticed.
        ASSERT_TRUE(player.setCurrentPosition(1.0 / 3.0));
        ASSERT_TRUE(player.play());
        EXPECT_TRUE(player.setCurrentPosition(c.written));
        // At the end the file rests and the position is exact; at the start it goes on playing, so
        // there is just an upper limit to check.
        if (c.state == PlayState::Stopped)
            EXPECT_EQ(player.currentPosition(), c.expected);
        else
            EXPECT_LT(player.currentPosition().value(), c.expected + 0.2);
        EXPECT_EQ(player.playState(), c.state);
    }
    // Unlike the infinities, NaN lies on neither side of the range, so there is no end to clamp it
    // to and the call reports failure.
    EXPECT_FALSE(player.setCurrentPosition(std::nan("")));
}

INSTANTIATE_TEST_SUITE_P(WavAndMp3, SeekTest,
                         ::testing::Values("stereo.wav", "mono22k.wav", "stereo48k.wav", "sweep.mp3", "mono22k.mp3"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names: "stereo.wav" becomes "stereo_wav". The suffix stays in, as
                             // mono22k comes both as WAV and as MP3 and names must be unique.
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Loads a good file, tries one bad file after another, and checks after each that name, duration,
// position and state are still those of the good one.
TEST_F(MediaPlayerTest, FilesThatCannotBeOpenedLeaveTheLoadedFilePlaying)
{
    QFile mp3(fixture("sweep.mp3"));
    ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
    const QByteArray mp3Bytes = mp3.readAll();
    const QByteArray wav =
        wavBytes(deviceRate, 2, deviceRate, [](int f, int) { return sine(440, 8000, f, deviceRate); });
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(7);
    QByteArray noise(65536, '\0');
    for (char& byte : noise)
        byte = char(random());
    QByteArray text;
    for (int line = 0; line < 200; ++line)
        text += "These are notes about a song, not the song itself.\n";

    writeFile(path("empty.mp3"), {});
    writeFile(path("empty.wav"), {});
    // The header still promises 176400 bytes of sound, but only about half of them follow.
    writeFile(path("cut-data.wav"), wav.left(wav.size() / 2));
    // Ends inside the 44-byte header, before the sound's format is complete.
    writeFile(path("cut-header.wav"), wav.left(20));
    writeFile(path("cut-half.mp3"), mp3Bytes.left(mp3Bytes.size() / 2));
    writeFile(path("cut-header.mp3"), mp3Bytes.left(300));
    writeFile(path("noise.mp3"), noise);
    writeFile(path("noise.wav"), noise);
    // The length is given because the literal holds NUL bytes; without it the array would end
    // after the fifth byte.
    writeFile(path("riff-noise.wav"), QByteArray("RIFF\x10\0\0\0WAVE", 12) + noise);
    writeFile(path("notes.mp3"), text);
    writeFile(path("notes.wav"), text);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    // Opening a pipe for reading normally blocks until someone writes to it, so a player that just
    // opened this name would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("pipe.mp3")).constData(), 0600), 0);
    // Sparse files: a WAV header promising 3 GiB of sound, and 3 GiB of nothing named as an MP3.
    QByteArray hugeHeader = wav.left(44);
    // With the 44 bytes of header this makes exactly 3 GiB. The number fits an unsigned 32-bit
    // field but not a signed one.
    const quint32 hugeData = (3u << 30) - 44;
    // Overwrites the data size, stored in bytes 40 to 43 with the lowest byte first.
    for (int i = 0; i < 4; ++i)
        hugeHeader[40 + i] = char((hugeData >> (8 * i)) & 0xFF);
    writeFile(path("huge.wav"), hugeHeader);
    for (const char* name : {"huge.wav", "huge.mp3"}) {
        QFile huge(path(name));
        // ReadWrite keeps the header already written, where WriteOnly alone would truncate it, and
        // creates the MP3, which does not exist yet.
        ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
        ASSERT_TRUE(huge.resize(qint64(3) << 30));
    }

    const QString refused[] = {
        path("missing.mp3"),
        path("empty.mp3"),
        path("empty.wav"),
        path("cut-data.wav"),
        path("cut-header.wav"),
        path("cut-half.mp3"),
        path("cut-header.mp3"),
        path("noise.mp3"),
        path("noise.wav"),
        path("riff-noise.wav"),
        path("notes.mp3"),
        path("notes.wav"),
        path("folder.mp3"),
        path("pipe.mp3"),
        path("huge.wav"),
        path("huge.mp3"),
        QString(),
    };

    MediaPlayer player;
    ASSERT_TRUE(player.setFileName(stereoWav));
    // Away from the start, so that a refused load which rewound the file would show.
    ASSERT_TRUE(player.setCurrentPosition(1.25));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(player.pause());
    const double pausedAt = player.currentPosition().value();
    for (const QString& file : refused) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(player.setFileName(file));
        EXPECT_FALSE(player.lastError().isEmpty());
        EXPECT_EQ(player.fileName(), stereoWav);
        EXPECT_EQ(player.duration(), 3.0);
        EXPECT_EQ(player.currentPosition(), pausedAt);
        EXPECT_EQ(player.playState(), PlayState::Paused);
    }
    ASSERT_TRUE(player.play());
    EXPECT_TRUE(waitFor([&] { return player.currentPosition() > pausedAt + 0.05; }));
}

TEST_F(MediaPlayerTest, AnUnreadableFileLeavesTheLoadedFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString locked = path("locked.wav");
    // A complete, valid WAV, which leaves the permissions as the only reason to refuse it.
    writeFile(locked, wavBytes(deviceRate, 1, 100, [](int, int) { return std::int16_t(100); }));
    // Comes after the writing, which mode 0 would prevent too.
    ASSERT_EQ(chmod(QFile::encodeName(locked).constData(), 0), 0);
    MediaPlayer player;
    ASSERT_TRUE(player.setFileName(stereoWav));
    EXPECT_FALSE(player.setFileName(locked));
    EXPECT_EQ(player.fileName(), stereoWav);
}

TEST_F(MediaPlayerTest, RunRestartsTheFileOnlyOnceItHasPlayedToItsEnd)
{
    MediaPlayer player;
    ASSERT_TRUE(player.setFileName(stereoWav));
    const double duration = player.duration().value();

    // Stopped at the start, playing, paused, stopped by the user: Run changes nothing.
    EXPECT_TRUE(player.run());
    EXPECT_EQ(player.playState(), PlayState::Stopped);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(player.setCurrentPosition(1.0));
    EXPECT_TRUE(player.run());
    EXPECT_EQ(player.playState(), PlayState::Playing);
    EXPECT_GE(player.currentPosition().value(), 1.0);
    ASSERT_TRUE(player.pause());
    EXPECT_TRUE(player.run());
    EXPECT_EQ(player.playState(), PlayState::Paused);
    // A file that played out is in the same Stopped state, so the state alone cannot tell Run what
    // to do; the position can, being 0.0 here and 3.0 at the end.
    ASSERT_TRUE(player.stop());
    EXPECT_TRUE(player.run());
    EXPECT_EQ(player.playState(), PlayState::Stopped);
    EXPECT_EQ(player.currentPosition(), 0.0);

    // Played to the end: the repeat test sees the position equal to the duration, and Run plays again.
    ASSERT_TRUE(player.setCurrentPosition(duration - 0.1));
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(waitFor([&] { return player.playState() == PlayState::Stopped; }));
    EXPECT_EQ(player.currentPosition(), duration);
    EXPECT_EQ(player.repeatTestValue(), player.duration());
    EXPECT_TRUE(player.run());
    EXPECT_EQ(player.playState(), PlayState::Playing);
    // Below 0.5 means that it began again from the start, as the position had been 3.0.
    EXPECT_LT(player.currentPosition().value(), 0.5);

    // Written past the end counts as played out too.
    ASSERT_TRUE(player.setCurrentPosition(duration + 5));
    EXPECT_TRUE(player.run());
    EXPECT_EQ(player.playState(), PlayState::Playing);
    EXPECT_LT(player.currentPosition().value(), 0.5);

    // Play on a file that has played out starts it from the beginning as well.
    ASSERT_TRUE(player.setCurrentPosition(duration));
    ASSERT_TRUE(player.play());
    EXPECT_LT(player.currentPosition().value(), 0.5);
}

TEST_F(MediaPlayerTest, VolumeAndBalanceAreKeptWithinTheirRanges)
{
    struct Case {
        int written;
        int volume;   // read back after writing `written` as the volume
        int balance;  // read back after writing `written` as the balance
    };
    // Volume is held within -2500 to 0 and balance within -5000 to 5000. Writing -10000 thus reads
    // back as -2500 and -5000, and 9000 as 0 and 5000.
    const Case cases[] = {
        {0, 0, 0}, {-1234, -1234, -1234}, {-2500, -2500, -2500}, {-5000, -2500, -5000}, {-10000, -2500, -5000},
        {1, 0, 1}, {5000, 0, 5000},       {9000, 0, 5000},
    };
    MediaPlayer player;
    EXPECT_EQ(player.volume(), 0);
    EXPECT_EQ(player.balance(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // A value outside the range still counts as a success. No file is loaded here, so neither
        // setting depends on one.
        EXPECT_TRUE(player.setVolume(c.written));
        EXPECT_TRUE(player.setBalance(c.written));
        EXPECT_EQ(player.volume(), c.volume);
        EXPECT_EQ(player.balance(), c.balance);
    }
}

TEST_F(MediaPlayerTest, TheDeviceRestsWhileNothingPlaysAndPlayOpensItAgain)
{
    using State = audio::AudioDevice::State;
    MediaPlayer player;
    // A linger of 50 ms lets the resting device close well within the 3 s that waitFor allows.
    audio::AudioDeviceProbe(tunebox::PlayerProbe::device(player)).setLinger(std::chrono::milliseconds(50));
    ASSERT_TRUE(player.setFileName(stereoWav));
    EXPECT_EQ(tunebox::PlayerProbe::device(player).state(), State::Closed) << "loading a file opens nothing";
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(audio::AudioDeviceProbe(tunebox::PlayerProbe::device(player)).settle(std::chrono::seconds(5)));
    EXPECT_EQ(tunebox::PlayerProbe::device(player).state(), State::Running);
    ASSERT_TRUE(waitFor([&] { return player.currentPosition() > 0.05; }));

    // Paused, the device pauses and then closes; the file and its position stay.
    ASSERT_TRUE(player.pause());
    // Waits for the device to close before reading the position, as no callback can move it after
    // that.
    EXPECT_TRUE(waitFor([&] { return tunebox::PlayerProbe::device(player).state() == State::Closed; }));
    const auto pausedAt = player.currentPosition();
    EXPECT_EQ(player.fileName(), stereoWav);
    ASSERT_TRUE(player.play());
    EXPECT_TRUE(waitFor([&] { return player.currentPosition() > *pausedAt + 0.05; }));
    // One opening for the first play and one for the play after the rest.
    EXPECT_EQ(audio::AudioDeviceProbe(tunebox::PlayerProbe::device(player)).opens(), 2u);

    // Closed under it, the device opens again at the next play.
    tunebox::PlayerProbe::device(player).close();
    EXPECT_EQ(player.fileName(), stereoWav);
    ASSERT_TRUE(player.play());
    // A wider step than the 0.05 s above, which had been passed before the device was closed:
    // getting this far takes sound played after the reopening.
    EXPECT_TRUE(waitFor([&] { return player.currentPosition() > *pausedAt + 0.2; }));

    // Played out, the device rests too.
    ASSERT_TRUE(player.setCurrentPosition(2.9));
    EXPECT_TRUE(waitFor([&] { return player.playState() == PlayState::Stopped; }));
    EXPECT_TRUE(waitFor([&] { return tunebox::PlayerProbe::device(player).state() == State::Closed; }));
}

// ---- What reaches the device -----------------------------------------------------------------------

// Plays through SDL's disk driver, which writes the device's samples to a file as fast as it is let.
class DiskOutputTest : public MediaPlayerTest {
protected:
    // Interleaved stereo samples of everything the device played while `file` played `seconds` from `from`.
    std::vector<std::int16_t> capture(const QString& file, double from, double seconds,
                                      const std::function<void(MediaPlayer&)>& setUp = {})
    {
        // The counter gives each recording of a test its own file: out1.raw, out2.raw and so on.
        // One millisecond per buffer makes the recording run much faster than real time.
        return recordDevice(path(QStringLiteral("out%1.raw").arg(++captures_)), 1, [&] {
            // Must be created inside this callback: the disk driver's settings are in place by
            // then, and the player is gone again before the recording is read.
            MediaPlayer player;
            if (!player.setFileName(file)) {
                ADD_FAILURE() << player.lastError().toStdString();
                return;
            }
            // Runs between loading and playing, so the settings already hold for the first sample.
            if (setUp)
                setUp(player);
            player.setCurrentPosition(from);
            player.play();
            // The second condition ends the wait when the file is over before the span has passed.
            // The recording may run past the span, because the position is only polled every 2 ms.
            EXPECT_TRUE(waitFor([&] {
                return player.currentPosition() >= from + seconds || player.playState() == PlayState::Stopped;
            }));
            player.pause();
        });
    }

    // Returns a frame index, so callers double it to reach the left sample. {0, 0, 0, 0, 5, -5}
    // gives 2, and a recording of pure silence gives its number of frames.
    static std::size_t firstSound(const std::vector<std::int16_t>& samples)
    {
        std::size_t frame = 0;
        while (2 * frame + 1 < samples.size() && samples[2 * frame] == 0 && samples[2 * frame + 1] == 0)
            ++frame;
        return frame;
    }

    int captures_ = 0;
};

TEST_F(DiskOutputTest, VolumeAndBalanceScaleEachChannel)
{
    // The same tone on both sides, so each channel's peak shows its gain.
    constexpr double amplitude = 16000.0;
    const QString tone = path("tone.wav");
    writeFile(tone,
              wavBytes(deviceRate, 2, deviceRate, [](int f, int) { return sine(1000.0, amplitude, f, deviceRate); }));
    struct Case {
        int volume;
        int balance;
        double left;
        double right;
    };
    // The settings count hundredths of a decibel, so the gain is 10^(value / 2000): -600 gives
    // 0.501. A positive balance lowers the left side and a negative one the right, on top of the
    // volume: -1000 with -1000 gives 0.316 and 0.1. The lowest volume and the outermost balances
    // are full silence instead.
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {0, -5000, 1.0, 0.0},
        {0, 5000, 0.0, 1.0},
        {-2500, 0, 0.0, 0.0},
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {0, 2000, 0.1, 1.0},
        {-1000, -1000, std::pow(10.0, -0.5), std::pow(10.0, -1.0)},
        {-2499, 4999, std::pow(10.0, -2499 / 2000.0 - 4999 / 2000.0), std::pow(10.0, -2499 / 2000.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << ", balance " << c.balance);
        const auto samples = capture(tone, 0.0, 0.3, [&](MediaPlayer& player) {
            player.setVolume(c.volume);
            player.setBalance(c.balance);
        });
        // At least 26460 samples, 0.3 s of both channels. Without this check an empty recording
        // would pass the silent rows.
        ASSERT_GT(samples.size(), std::size_t(2 * 0.3 * deviceRate));
        int peak[2] = {0, 0};
        // Samples alternate left and right, so even indexes belong to channel 0.
        for (std::size_t i = 0; i < samples.size(); ++i)
            peak[i % 2] = std::max(peak[i % 2], std::abs(int(samples[i])));
        const double expected[2] = {c.left, c.right};
        for (int channel = 0; channel < 2; ++channel) {
            // Silence must be exact. Otherwise one step is allowed for rounding plus 0.2 percent,
            // which makes 33 at full gain.
            if (expected[channel] == 0.0)
                EXPECT_EQ(peak[channel], 0) << "channel " << channel;
            else
                EXPECT_NEAR(peak[channel], amplitude * expected[channel], 1.0 + amplitude * expected[channel] * 0.002)
                    << "channel " << channel;
        }
    }
}

TEST_F(DiskOutputTest, AWavPlaysFromTheExactFrameSought)
{
    // Each frame carries its own number, so the first frame played tells where playing began.
    const QString counter = path("counter.wav");
    // Runs from 1 to 30000: it never is 0, which firstSound would skip as silence, and it fits 16
    // bits in both signs.
    auto number = [](int frame) { return std::int16_t(frame % 30000 + 1); };
    writeFile(counter, wavBytes(deviceRate, 2, 3 * deviceRate, [&](int f, int channel) {
                  return channel == 0 ? number(f) : std::int16_t(-number(f));
              }));
    for (double from : {0.0, 1.234, 2.0005}) {
        SCOPED_TRACE(from);
        const auto samples = capture(counter, from, 0.1);
        const std::size_t start = firstSound(samples);
        // Makes sure that the 1000 frames compared below are there.
        ASSERT_LT(2 * start + 2000, samples.size());
        // 1.234 s is 54419.4 frames, rounded to 54419, and that frame carries 24420.
        const int expected = int(std::llround(from * deviceRate));
        EXPECT_EQ(samples[2 * start], number(expected));
        // And it goes on frame by frame.
        for (std::size_t frame = 0; frame < 1000; ++frame)
            ASSERT_EQ(samples[2 * (start + frame)], number(expected + int(frame))) << frame;
    }
}

// Slides a short piece of the later recording along the reference and takes the offset with the
// smallest squared difference as the place where the two match.
TEST_F(DiskOutputTest, AnMp3PlaysFromTheSampleSought)
{
    // Sought at 1.0 s and at 1.234 s, the sweep must line up exactly 0.234 s apart.
    const auto reference = capture(fixture("sweep.mp3"), 1.0, 0.5);
    const auto later = capture(fixture("sweep.mp3"), 1.234, 0.1);
    const std::size_t refStart = firstSound(reference);
    const std::size_t laterStart = firstSound(later);
    constexpr std::size_t window = 1024;
    ASSERT_LT(2 * (laterStart + window), later.size());
    // 0.234 s is 10319.4 frames, rounded to 10319, which is also the distance between the frames
    // sought, 44100 and 54419.
    const std::size_t expected = std::size_t(std::llround(0.234 * deviceRate));

    std::size_t best = 0;
    double bestError = std::numeric_limits<double>::max();
    // Tries 2000 frames either way, more than one MP3 frame of 1152 samples, so a seek that is off
    // by a whole frame shows as a wrong offset. As `expected` is above 2000, the unsigned
    // subtraction cannot wrap.
    for (std::size_t offset = expected - 2000; offset < expected + 2000; ++offset) {
        ASSERT_LT(2 * (refStart + offset + window), reference.size());
        double error = 0.0;
        // Covers both channels, hence twice the window's frames.
        for (std::size_t i = 0; i < 2 * window; ++i) {
            const double d = double(reference[2 * (refStart + offset) + i]) - later[2 * laterStart + i];
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            best = offset;
        }
    }
    EXPECT_EQ(best, expected);
    EXPECT_LT(bestError / (2 * window), 4.0);  // mean squared difference of at most 2 LSB
}

}  // namespace
