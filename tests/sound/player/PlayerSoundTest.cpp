// The player heard through a private PipeWire server, as a desktop user hears it: the level and the
// channel the file holds, the volume bar and the balance as their readouts say, no dropout, and sound
// that comes back by itself when the server restarts, hangs a while or comes up after the player,
// and queued files that follow each other with no silence between them. The desktop's view
// is read over the server's own session bus, from a second connection, as another program reads it.
#include "../ServerFixture.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "player/app.h"
#include "toolkit/Controls.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cmath>
#include <optional>
#include <sstream>

namespace {

using toolkit::Forms;
using tunebox::MediaPlayer;
using tunebox::Mp3;

// Made by the build with sox (tests/CMakeLists.txt): a 1 kHz tone on the right channel only, 12 s,
// and a sweep on both channels from 200 Hz rising 100 Hz a second for 20 s, whose pitch tells where in
// the file a sound is from.
const QString rightTone = QStringLiteral(SOUND_FIXTURES "/right_tone.wav");
const QString sweep = QStringLiteral(SOUND_FIXTURES "/sweep.wav");
double sweepSecondsAt(double hz)
{
    return (hz - 200) / 100;
}

// RMS of one channel of a WAV file in dB of full scale, as Recording::levelDb measures it.
double fileLevelDb(const QString& path, int channel)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return -200;
    std::vector<double> frames(std::size_t(info.frames * info.channels));
    sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    double sum = 0;
    for (sf_count_t i = 0; i < info.frames; ++i)
        sum += frames[std::size_t(i * info.channels + channel)] * frames[std::size_t(i * info.channels + channel)];
    return 10 * std::log10(sum / double(info.frames));
}

class PlayerOnServer : public OnServer {
protected:
    void SetUp() override
    {
        OnServer::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
        ASSERT_TRUE(desktop.isConnected()) << "the private session bus does not answer";
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        OnServer::TearDown();
    }

    // Starts the player as `tunebox FILE` does.
    void startPlaying(const QString& file)
    {
        ASSERT_TRUE(tunebox::startUp(QByteArrayList{QFile::encodeName(file)})) << file.toStdString();
        window = Forms::find<Mp3>();
        ASSERT_TRUE(window);
    }

    MediaPlayer& am1() const { return *window->findChild<MediaPlayer*>(QStringLiteral("am1")); }

    // Plays the sweep until it has sounded for 1.5 s; `start` is when it was first heard.
    void playTheSweep(double& start)
    {
        const double asked = sound::now();
        startPlaying(sweep);
        const auto heard = awaitSound(asked, hangSeconds);
        ASSERT_TRUE(heard) << "nothing heard within " << hangSeconds << " s of playing";
        start = *heard;
        pump(start + 1.5 - sound::now());
        EXPECT_EQ(status().toStdString(), "Playing");
    }

    // Once sound is back: the desktop is told so, and neither the window nor the desktop waited meanwhile.
    void expectBackAndAnswering()
    {
        EXPECT_EQ(status().toStdString(), "Playing") << "sound is back, the desktop is not told so";
        EXPECT_LT(longestHoldSeconds, blockedSeconds)
            << "the window thread was held for " << longestHoldSeconds << " s";
        EXPECT_LT(longestAnswerSeconds, blockedSeconds)
            << "the desktop waited " << longestAnswerSeconds << " s for an answer";
    }
    template <class T>
    T& the(const char* name) const
    {
        return control<T>(*window, name);
    }

    // PlaybackStatus as the desktop reads it; "" when the player does not answer.
    QString status()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            QStringLiteral("org.mpris.MediaPlayer2.tunebox"), QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments({QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("PlaybackStatus")});
        const double asked = sound::now();
        const QDBusMessage reply = desktop.call(get, QDBus::BlockWithGui, 2000);
        longestAnswerSeconds = std::max(longestAnswerSeconds, sound::now() - asked);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    }

    // Runs the window for `seconds`, asking the desktop's status every 0.1 s; what it said, with when.
    std::vector<std::pair<double, QString>> watchStatus(double seconds)
    {
        std::vector<std::pair<double, QString>> said;
        const double until = sound::now() + seconds;
        while (sound::now() < until) {
            said.emplace_back(sound::now(), status());
            pump(0.1);
        }
        return said;
    }

    // The server is away (since `gone`) for 4 s: the window answers throughout, and once the device has
    // had 3 s to find it away (it takes about one), the desktop is not told the file plays. When the
    // desktop was first told Paused is recorded as `property`.
    void watchWhileAway(double gone, const char* property)
    {
        std::ostringstream lies;
        std::optional<double> toldPaused;
        for (const auto& [at, said] : watchStatus(4)) {
            EXPECT_FALSE(said.isEmpty()) << "the player did not answer the desktop " << at - gone
                                         << " s after the server went";
            if (at > gone + 3 && said == QLatin1String("Playing"))
                lies << " " << at - gone;
            if (!toldPaused && said == QLatin1String("Paused"))
                toldPaused = at - gone;
        }
        if (toldPaused)
            RecordProperty(property, int(std::lround(1000 * *toldPaused)));
        EXPECT_TRUE(lies.str().empty()) << "said Playing with nothing heard, this many seconds after the server went:"
                                        << lies.str();
    }

    QDBusConnection desktop{QString()};
    Mp3* window = nullptr;
    double longestAnswerSeconds = 0;
};

TEST_F(PlayerOnServer, SendsWhatTheFileHoldsAtTheVolumeAndBalanceItsReadoutsShow)
{
    const double fileDb = fileLevelDb(rightTone, 1);
    ASSERT_GT(fileDb, -20) << "the fixture " << rightTone.toStdString() << " holds no tone";
    const double asked = sound::now();
    startPlaying(rightTone);
    const auto start = awaitSound(asked, hangSeconds);
    ASSERT_TRUE(start) << "nothing heard within " << hangSeconds << " s of playing\n"
                       << monitor.recording().describe(asked, sound::now(), asked);

    // Each step is held for 0.7 s; its level is read over 0.4 s from 0.25 s after the change, past the
    // device's and the server's buffers.
    struct Step {
        const char* bar;
        int value;
        const char* readout;  // what the bar's readout says afterwards
        double rightDb;       // the right channel's change from the file's level
    };
    const Step steps[] = {
        {"HScroll1", 2500, "100", 0},    {"HScroll1", 2375, "95", -1.25},  {"HScroll1", 2000, "80", -5},
        {"HScroll1", 1250, "50", -12.5}, {"HScroll1", 2500, "100", 0},     {"HScroll2", -1000, "Left", -10},
        {"HScroll2", 2000, "Right", 0},  {"HScroll2", -300, "Center", -3}, {"HScroll2", 0, "Center", 0},
    };
    pump(*start + 0.3 - sound::now());
    struct Heard {
        const Step* step;
        double at;
    };
    std::vector<Heard> heard;
    for (const Step& step : steps) {
        auto& bar = the<toolkit::HScrollBar>(step.bar);
        bar.setProperty("Value", step.value);
        const char* readout = std::string(step.bar) == "HScroll1" ? "Label2" : "Label4";
        EXPECT_EQ(the<toolkit::Label>(readout).property("Caption").toString().toStdString(), step.readout)
            << step.bar << " at " << step.value;
        heard.push_back({&step, sound::now()});
        pump(0.7);
    }
    // Play on to 10 s of sound, then silence the right channel from the balance's far end.
    pump(*start + 10.2 - sound::now());
    the<toolkit::HScrollBar>("HScroll2").setProperty("Value", -5000);
    const double silenced = sound::now();
    pump(0.6);

    const sound::Recording recording = monitor.recording();
    for (const auto& [step, at] : heard) {
        const double right = recording.levelDb(1, at + 0.25, at + 0.65);
        const double left = recording.levelDb(0, at + 0.25, at + 0.65);
        EXPECT_NEAR(right - fileDb, step->rightDb, 0.5) << step->bar << " at " << step->value << ": right channel at "
                                                        << right << " dB against the file's " << fileDb << " dB";
        EXPECT_LT(left, right - 60) << step->bar << " at " << step->value << ": the left channel carries sound";
    }
    for (const auto& [at, seconds] : recording.silences(*start, *start + 10))
        ADD_FAILURE() << "a dropout of " << seconds * 1000 << " ms, " << at - *start << " s into the tone\n"
                      << recording.describe(at - 0.5, at + seconds + 0.5, *start, 0.05);
    EXPECT_LT(recording.levelDb(1, silenced + 0.3, silenced + 0.6), -80)
        << "the balance at its left end leaves the right channel sounding";
}

TEST_F(PlayerOnServer, ComesBackWhereItStoppedWhenTheServerRestarts)
{
    double start = 0;
    ASSERT_NO_FATAL_FAILURE(playTheSweep(start));

    const double stopping = sound::now();
    takeServerDown();
    const double gone = sound::now();
    const sound::Recording before = monitor.recording();
    const auto lastHeard = before.lastSound(start, gone);
    ASSERT_TRUE(lastHeard) << "the sweep was not heard before the server stopped";
    const double stoppedAtSeconds = sweepSecondsAt(before.frequencyHz(0, *lastHeard - 0.25, *lastHeard)) + 0.125;

    watchWhileAway(gone, "paused_after_server_went_ms");

    ASSERT_NO_FATAL_FAILURE(bringServerUp());
    const auto back = awaitSound(serverUpAt, hangSeconds);
    ASSERT_TRUE(back) << "no sound within " << hangSeconds << " s of the server's return (" << stopping - start
                      << " s of sound before it stopped)\n"
                      << monitor.recording().describe(serverUpAt, sound::now(), serverUpAt);
    RecordProperty("sound_back_ms", int(std::lround(1000 * (*back - serverUpAt))));
    pump(0.5);
    const sound::Recording after = monitor.recording();
    const double resumedAtSeconds = sweepSecondsAt(after.frequencyHz(0, *back + 0.05, *back + 0.3)) - 0.175;
    RecordProperty("skipped_ms", int(std::lround(1000 * (resumedAtSeconds - stoppedAtSeconds))));
    EXPECT_NEAR(resumedAtSeconds, stoppedAtSeconds, 0.5)
        << "stopped at " << stoppedAtSeconds << " s into the file, came back at " << resumedAtSeconds << " s";
    expectBackAndAnswering();
}

// Writes `frames` of a 440 Hz tone at -10 dB, 44.1 kHz stereo, as it goes on from frame `from`, in
// `format` (SF_FORMAT_WAV or SF_FORMAT_FLAC); whether the whole file was written.
bool writeTonePart(const QString& path, int format, std::int64_t from, std::int64_t frames)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!out)
        return false;
    std::vector<std::int16_t> samples(std::size_t(frames) * 2);
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        const double value = 10362 * std::sin(2 * 3.14159265358979 * 440 * double(from + frame) / 44100);
        samples[std::size_t(2 * frame)] = samples[std::size_t(2 * frame + 1)] = std::int16_t(std::lround(value));
    }
    const sf_count_t written = sf_writef_short(out, samples.data(), frames);
    sf_close(out);
    return written == frames;
}

TEST_F(PlayerOnServer, QueuedFilesFollowEachOtherWithoutSilence)
{
    // A tone of 3.5 s cut into three files, at frames that fall in no buffer's boundary.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        int format;
        std::int64_t frames;
    } parts[] = {{"1.wav", SF_FORMAT_WAV, 57333}, {"2.flac", SF_FORMAT_FLAC, 30871}, {"3.wav", SF_FORMAT_WAV, 66146}};
    QByteArrayList files;
    std::int64_t total = 0;
    for (const auto& part : parts) {
        files << QFile::encodeName(dir.filePath(QString::fromLatin1(part.name)));
        ASSERT_TRUE(writeTonePart(QFile::decodeName(files.back()), part.format, total, part.frames));
        total += part.frames;
    }
    const double seconds = double(total) / 44100;

    const double asked = sound::now();
    ASSERT_TRUE(tunebox::startUp(files));
    window = Forms::find<Mp3>();
    ASSERT_TRUE(window);
    const auto start = awaitSound(asked, hangSeconds);
    ASSERT_TRUE(start) << "nothing heard within " << hangSeconds << " s of playing";
    ASSERT_TRUE(pumpUntil([&] { return am1().fileName() == QFile::decodeName(files.back()); }, seconds + hangSeconds))
        << "the last file never came";
    EXPECT_EQ(status().toStdString(), "Playing");
    ASSERT_TRUE(awaitQuiet(0.3, seconds + hangSeconds)) << "the tone never ended";

    const sound::Recording recording = monitor.recording();
    const auto end = recording.lastSound(*start, sound::now());
    ASSERT_TRUE(end);
    for (const auto& [at, length] : recording.silences(*start, *end))
        ADD_FAILURE() << "a silence of " << length * 1000 << " ms, " << at - *start << " s into the tone (the files "
                      << "join at " << double(parts[0].frames) / 44100 << " s and "
                      << double(parts[0].frames + parts[1].frames) / 44100 << " s)\n"
                      << recording.describe(at - 0.2, at + length + 0.2, *start, 0.05);
    // As long as the uncut tone, to within the 5 ms the onset and the end are read in.
    EXPECT_NEAR(*end - *start, seconds, 0.02) << "the tone sounded for " << *end - *start << " s";
    EXPECT_LT(longestHoldSeconds, blockedSeconds) << "the window thread was held for " << longestHoldSeconds << " s";
}

// A server that hangs (stopped, its sockets open) for a few seconds: the desktop is told Paused while
// it does, and once it goes on the sound comes back, as quickly as a new stream's.
TEST_F(PlayerOnServer, ComesBackWhenAStalledServerGoesOn)
{
    double start = 0;
    ASSERT_NO_FATAL_FAILURE(playTheSweep(start));

    ASSERT_NO_FATAL_FAILURE(freezeServer());
    const double frozen = sound::now();
    watchWhileAway(frozen, "paused_after_server_stalled_ms");

    ASSERT_NO_FATAL_FAILURE(thawServer());
    const auto back = awaitLastingSound(serverUpAt, 0.3, hangSeconds);
    ASSERT_TRUE(back) << "no sound within " << hangSeconds << " s of the stalled server going on\n"
                      << monitor.recording().describe(serverUpAt, sound::now(), serverUpAt);
    RecordProperty("sound_back_after_stall_ms", int(std::lround(1000 * (*back - serverUpAt))));
    // Where in the file the sound comes back is left unchecked: through the null sink it may come back
    // ahead by about as long as the server hung, which depends on the server's cycle, not the player.
    expectBackAndAnswering();
}

// Its own process: the player starts while the server is not there yet (session start-up order).
TEST_F(PlayerOnServer, LateServerSoundsOnceItComes)
{
    startPlaying(sweep);
    pump(3);
    ASSERT_NO_FATAL_FAILURE(bringServerUp());
    const auto heard = awaitSound(serverUpAt, hangSeconds);
    ASSERT_TRUE(heard) << "no sound within " << hangSeconds
                       << " s of the server's arrival, 3 s after the player started\n"
                       << monitor.recording().describe(serverUpAt, sound::now(), serverUpAt);
    RecordProperty("sound_after_server_ms", int(std::lround(1000 * (*heard - serverUpAt))));
    pump(0.3);
    EXPECT_EQ(status().toStdString(), "Playing");
    EXPECT_LT(longestHoldSeconds, blockedSeconds) << "the window thread was held for " << longestHoldSeconds << " s";
}

}  // namespace
