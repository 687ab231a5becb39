// The audio device: sources mixed in the callback, the device paused once none sounds and closed after
// its linger, and a driver that cannot open falling back to silence (said once).
#include "audio/AudioDevice.h"
#include "testing/audio/AudioDeviceProbe.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SDL.h>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using audio::AudioDevice;
using audio::AudioDeviceProbe;

namespace {

constexpr audio::DeviceFormat deviceFormat{22050, 1, 256};

// A source that sounds a constant for as many frames as it is given, after `after` frames of silence.
class Constant final : public audio::AudioSource {
public:
    explicit Constant(std::int16_t value) : value(value) { }
    bool render(std::int16_t* out, int frames) override
    {
        const int quiet = std::min(frames, after.load());
        after -= quiet;
        const int count = std::min(frames - quiet, left.load());
        std::fill_n(out + quiet, count, value);
        left -= count;
        return left > 0;
    }
    bool wantsToSound() const override { return wants; }
    std::int16_t value;
    std::atomic<bool> wants{true};
    std::atomic<int> left{0};
    std::atomic<int> after{0};
};

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { saved = qgetenv("SDL_AUDIODRIVER"); }
    void TearDown() override { qputenv("SDL_AUDIODRIVER", saved); }

    // Waits until the device is in `state`; false after a few seconds.
    static bool reaches(AudioDevice& device, AudioDevice::State state)
    {
        for (int i = 0; i < 500 && device.state() != state; ++i)
            std::this_thread::sleep_for(10ms);
        return device.state() == state;
    }
    QByteArray saved;
};

TEST_F(AudioDeviceTest, OpensOnASoundPausesWhenNoneSoundsAndClosesAfterItsLinger)
{
    AudioDevice device(deviceFormat, 100ms);
    Constant source(1000);
    device.add(source);
    EXPECT_EQ(device.state(), AudioDevice::State::Closed) << "nothing opens before a sound";

    source.left = deviceFormat.rateHz / 10;
    device.wake();
    ASSERT_TRUE(AudioDeviceProbe(device).settle(5s));
    EXPECT_EQ(AudioDeviceProbe(device).opens(), 1u);
    EXPECT_TRUE(reaches(device, AudioDevice::State::Paused));
    EXPECT_TRUE(reaches(device, AudioDevice::State::Closed));

    // The next sound opens it again.
    source.left = deviceFormat.rateHz;
    device.wake();
    ASSERT_TRUE(AudioDeviceProbe(device).settle(5s));
    EXPECT_EQ(device.state(), AudioDevice::State::Running);
    EXPECT_EQ(AudioDeviceProbe(device).opens(), 2u);
    device.remove(source);
    device.close();
    EXPECT_EQ(device.state(), AudioDevice::State::Closed);
}

TEST_F(AudioDeviceTest, SourcesAreMixedIntoWhatTheDriverPlays)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("out.raw"));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));
    qputenv("SDL_DISKAUDIODELAY", "0");
    {
        AudioDevice device(deviceFormat, 10s);
        Constant a(1000), b(-300), loud(32000);
        for (Constant* source : {&a, &b, &loud})
            device.add(*source);
        // Mono: a frame is a sample. The loud one comes in as the second source goes.
        a.left = deviceFormat.bufferFrames * 8;
        b.left = deviceFormat.bufferFrames * 4;
        loud.after = deviceFormat.bufferFrames * 4;
        loud.left = deviceFormat.bufferFrames * 4;
        device.wake();
        ASSERT_TRUE(AudioDeviceProbe(device).settle(5s));
        ASSERT_TRUE(reaches(device, AudioDevice::State::Paused));
        device.close();
    }
    qunsetenv("SDL_DISKAUDIOFILE");
    qunsetenv("SDL_DISKAUDIODELAY");
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
    const std::size_t count = std::size_t(bytes.size()) / 2;
    ASSERT_GE(count, std::size_t(deviceFormat.bufferFrames * 8));
    // SDL writes silence for a device that is still paused, which it is for a moment after opening.
    const auto first = std::find_if(samples, samples + count, [](std::int16_t s) { return s != 0; });
    ASSERT_NE(first, samples + count);
    EXPECT_EQ(*first, 700) << "two sources add up";
    const auto loudest = std::max_element(samples, samples + count);
    EXPECT_EQ(*loudest, 32767) << "and clip instead of wrapping";
    EXPECT_EQ(std::count(samples, samples + count, std::int16_t(-300)), 0) << "no source left out";
}

TEST_F(AudioDeviceTest, ADriverThatCannotOpenFallsBackToSilenceAndSaysSoOnce)
{
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    std::string told;
    for (int attempt = 0; attempt < 2; ++attempt) {
        AudioDevice device(deviceFormat, 10s);
        ::testing::internal::CaptureStderr();
        device.wake();
        ASSERT_TRUE(AudioDeviceProbe(device).settle(5s));
        told += ::testing::internal::GetCapturedStderr();
        EXPECT_NE(device.state(), AudioDevice::State::Failed);
        EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
        device.close();
    }
    EXPECT_NE(told.find("the no-such-driver audio driver cannot open"), std::string::npos) << told;
    EXPECT_EQ(told.find("sound is silent"), told.rfind("sound is silent")) << "said once: " << told;

    // The fallback does not stick: a driver that opens is used again.
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", "/dev/null");
    AudioDevice device(deviceFormat, 10s);
    device.wake();
    ASSERT_TRUE(AudioDeviceProbe(device).settle(5s));
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    device.close();
    qunsetenv("SDL_DISKAUDIOFILE");
}

TEST_F(AudioDeviceTest, ALibraryBehindSdlPrintsNothingOfItsOwnWhenItCannotOpen)
{
    // ALSA with a device that does not exist, as SDL ends at ALSA when no sound server runs.
    qputenv("SDL_AUDIODRIVER", "alsa");
    qputenv("AUDIODEV", "no-such-pcm");
    AudioDevice device(deviceFormat, 10s);
    ::testing::internal::CaptureStderr();
    device.wake();
    ASSERT_TRUE(AudioDeviceProbe(device).settle(5s));
    device.close();
    const std::string told = ::testing::internal::GetCapturedStderr();
    qunsetenv("AUDIODEV");
    EXPECT_EQ(told.find("ALSA lib"), std::string::npos) << told;
    for (std::size_t line = 0; line < told.size(); line = told.find('\n', line) + 1)
        EXPECT_EQ(told.compare(line, 7, "audio: "), 0) << "a line of our own: " << told;
}

TEST_F(AudioDeviceTest, TheDummyFallbackTriesTheChosenDriverAgainWhileSomethingSounds)
{
    // The disk driver cannot open its file while the folder is missing: the server not up yet.
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("later/out.raw"));
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));
    AudioDevice device(deviceFormat, 10s);
    Constant source(1000);
    source.left = deviceFormat.rateHz * 60;
    device.add(source);
    ::testing::internal::CaptureStderr();
    device.wake();
    ASSERT_TRUE(AudioDeviceProbe(device).settle(5s));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(device.state(), AudioDevice::State::Running);
    EXPECT_TRUE(AudioDeviceProbe(device).onFallback());
    EXPECT_EQ(AudioDeviceProbe(device).driver(), "dummy");

    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("later")));
    for (int i = 0; i < 300 && AudioDeviceProbe(device).onFallback(); ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(AudioDeviceProbe(device).onFallback()) << "back on the chosen driver within a retry";
    EXPECT_EQ(device.state(), AudioDevice::State::Running);
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    EXPECT_EQ(AudioDeviceProbe(device).driver(), "disk");
    // The driver writes a buffer after the callback fills it: on a loaded machine a while after it opened.
    for (int i = 0; i < 300 && QFileInfo(output).size() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    device.remove(source);
    device.close();
    qunsetenv("SDL_DISKAUDIOFILE");
    EXPECT_GT(QFileInfo(output).size(), 0);
}

// The read end of a FIFO that SDL's disk driver writes into, read (and thrown away) only while told to:
// a driver that stops taking data, as a stopped server does.
class FifoReader {
public:
    explicit FifoReader(const std::string& path)
    {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        // A small pipe fills at once when nobody reads.
        fcntl(fd, F_SETPIPE_SZ, 4096);
        thread = std::thread([this] {
            char buffer[4096];
            while (!quit) {
                const ssize_t got = reading ? ::read(fd, buffer, sizeof buffer) : -1;
                if (got > 0)
                    heard += std::count_if(reinterpret_cast<std::int16_t*>(buffer),
                                           reinterpret_cast<std::int16_t*>(buffer + got),
                                           [](std::int16_t s) { return s != 0; });
                else
                    std::this_thread::sleep_for(2ms);
            }
        });
    }
    ~FifoReader()
    {
        quit = true;
        thread.join();
        ::close(fd);
    }
    int fd = -1;
    std::atomic<bool> reading{true};
    std::atomic<bool> quit{false};
    std::atomic<long> heard{0};  // samples that were not silence
    std::thread thread;
};

TEST_F(AudioDeviceTest, ADriverThatStopsTakingDataIsOpenedAgainOnceItTakesDataAgain)
{
    QTemporaryDir folder;
    const std::string fifo = QFile::encodeName(folder.filePath(QStringLiteral("fifo"))).toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo);
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", fifo.c_str());
    AudioDevice device(deviceFormat, 10s);
    std::atomic<int> toldFailed{0};
    device.onFailedChange([&toldFailed] { ++toldFailed; });
    Constant source(1000);
    source.left = deviceFormat.rateHz * 60;
    device.add(source);
    device.wake();
    ASSERT_TRUE(AudioDeviceProbe(device).settle(5s));
    ASSERT_EQ(device.state(), AudioDevice::State::Running);
    EXPECT_EQ(AudioDeviceProbe(device).driver(), "disk") << "the driver SDL_AUDIODRIVER names, and no other";

    ::testing::internal::CaptureStderr();
    reader.reading = false;
    EXPECT_TRUE(reaches(device, AudioDevice::State::Failed)) << "the stalled device is taken as lost";
    // SDL's close of the device waits on its thread, stuck writing to the FIFO as long as nobody reads:
    // whoever shows that something plays is told meanwhile, not once the driver takes data again.
    for (int i = 0; i < 500 && toldFailed == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(toldFailed, 1) << "not told of the loss while the driver hangs";
    reader.reading = true;
    EXPECT_TRUE(reaches(device, AudioDevice::State::Running));
    for (int i = 0; i < 500 && toldFailed == 1; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(toldFailed, 2) << "not told of the sound's return";
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("went away"), std::string::npos) << told;
    ::testing::internal::CaptureStderr();
    EXPECT_GE(AudioDeviceProbe(device).opens(), 2u);
    const long heard = reader.heard;
    for (int i = 0; i < 200 && reader.heard == heard; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_GT(reader.heard, heard) << "sounding again";

    // Lost while nothing wants to sound any more (a pause, say), the device stops trying.
    reader.reading = false;
    EXPECT_TRUE(reaches(device, AudioDevice::State::Failed));
    source.wants = false;
    reader.reading = true;
    EXPECT_TRUE(reaches(device, AudioDevice::State::Closed));
    const unsigned opens = AudioDeviceProbe(device).opens();
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(AudioDeviceProbe(device).opens(), opens);
    EXPECT_EQ(device.state(), AudioDevice::State::Closed);
    source.wants = true;
    device.wake();
    EXPECT_TRUE(reaches(device, AudioDevice::State::Running));
    ::testing::internal::GetCapturedStderr();
    device.remove(source);
    device.close();
    qunsetenv("SDL_DISKAUDIOFILE");
}

TEST_F(AudioDeviceTest, ClosingTakesAtMostASecondWhenTheDriverNoLongerTakesData)
{
    const struct {
        const char* name;
        bool readerFirst;  // else nobody has the FIFO open, and SDL's open of it blocks
    } cases[] = {{"the reader stops", true}, {"nobody reads", false}};
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const std::string fifo = QFile::encodeName(folder.filePath(QStringLiteral("fifo"))).toStdString();
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        std::optional<FifoReader> reader;
        if (c.readerFirst)
            reader.emplace(fifo);
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", fifo.c_str());
        Constant source(1000);
        source.left = deviceFormat.rateHz * 60;
        {
            AudioDevice device(deviceFormat, 10s);
            device.add(source);
            ::testing::internal::CaptureStderr();
            device.wake();
            if (reader) {
                ASSERT_TRUE(reaches(device, AudioDevice::State::Running)) << c.name;
                reader->reading = false;
            }
            std::this_thread::sleep_for(300ms);
            const auto start = std::chrono::steady_clock::now();
            device.close();
            // Waiting on the driver, close() would not return until the FIFO is read again, below: the
            // bound catches that, with room for a sanitizer build on busy cores past the close's own wait.
            EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << c.name;
            EXPECT_EQ(device.state(), AudioDevice::State::Closed);
            device.remove(source);
        }
        // The thread left inside SDL comes out once the FIFO takes data again, and is joined. (Not
        // before: reading what was captured flushes every stream, the one SDL is stuck writing too.)
        if (!reader)
            reader.emplace(fifo);
        reader->reading = true;
        bool joined = false;
        for (int i = 0; i < 500 && !joined; ++i) {
            joined = AudioDevice::closeAll();
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(joined) << c.name;
        ::testing::internal::GetCapturedStderr();
        qunsetenv("SDL_DISKAUDIOFILE");
    }
}

TEST_F(AudioDeviceTest, RemoveReturnsOnlyOnceTheCallbackHasLeftTheSource)
{
    // A source that takes its time, so that remove() comes while the callback is inside it.
    class Slow final : public audio::AudioSource {
    public:
        bool render(std::int16_t*, int) override
        {
            inside = true;
            std::this_thread::sleep_for(30ms);
            calls += 1;
            inside = false;
            return true;
        }
        std::atomic<bool> inside{false};
        std::atomic<int> calls{0};
    };
    AudioDevice device(deviceFormat, 10s);
    Slow slow;
    device.add(slow);
    device.wake();
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 500 && !slow.inside; ++i)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(slow.inside);
        device.remove(slow);
        EXPECT_FALSE(slow.inside) << "round " << round;
        const int calls = slow.calls;
        std::this_thread::sleep_for(60ms);
        EXPECT_EQ(slow.calls, calls) << "no call after remove()";
        device.add(slow);
        device.wake();
    }
    device.remove(slow);
    device.close();
}

}  // namespace
