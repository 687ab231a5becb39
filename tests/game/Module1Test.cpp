// The cue routine: paths matched without regard to case or separator, the default sound for a missing
// or refused file, a new cue cutting off the one playing, cues asked for before they are loaded, cues
// loaded once, the device closed while idle, files that cannot be cues refused at once, a cue costing
// the memory of its sound, and a file that hangs holding up neither the other cues nor closing.
#include "game/Module1.h"
#include "../common/FormsFixture.h"
#include "../common/PeakMemory.h"
#include "../common/WavHeader.h"
#include "game/CueLoader.h"
#include "game/Form1.h"
#include "testing/audio/AudioDeviceProbe.h"
#include "testing/game/CueLoaderProbe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using rinkulo::PlaySoundFile;
using rinkulo::resolveCuePath;
using namespace std::chrono_literals;
using State = audio::AudioDevice::State;

namespace {

// What the game's cue loader, the one the routine sends requests to, has done.
rinkulo::CueLoaderProbe cueProbe()
{
    return rinkulo::CueLoaderProbe(rinkulo::cueLoader());
}

// A WAV file, 16-bit silence at `rate` with `channels`, whose header claims `dataBytes` of sound of
// which `presentBytes` follow (all of it unless asked).
void writeWav(const QString& path, quint32 dataBytes = 22050 * 2 / 2, quint32 rate = 22050, quint16 channels = 1,
              std::optional<quint32> presentBytes = std::nullopt)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(wavHeader(rate, channels, dataBytes));
    file.write(QByteArray(int(presentBytes.value_or(dataBytes)), '\0'));
}

// The loading of the cue whose file ends with `name` waits in the loader's hold until open() or a few
// seconds have passed, as a read of a file on a network that stopped answering would.
class HeldCue {
public:
    explicit HeldCue(std::string name) : name(std::move(name)) { }
    void hold(const std::string& file)
    {
        if (file.size() < name.size() || file.compare(file.size() - name.size(), name.size(), name) != 0)
            return;
        std::unique_lock lock(mutex);
        reached = true;
        changed.notify_all();
        changed.wait_for(lock, 10s, [this] { return opened; });
    }
    bool isReached(std::chrono::milliseconds within)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, within, [this] { return reached; });
    }
    void open()
    {
        const std::lock_guard lock(mutex);
        opened = true;
        changed.notify_all();
    }
    const std::string name;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool opened = false;
};

class Module1Test : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("Sounds/Deep"));
        writeWav(folder.filePath(QStringLiteral("Sounds/Mullo.wav")));
        writeWav(folder.filePath(QStringLiteral("Sounds/Deep/Get Ready.WAV")));
        QFile(folder.filePath(QStringLiteral("Sounds/broken.wav"))).open(QIODevice::WriteOnly);
        // A loader of the test's own, that resolves cues only in its folder.
        rinkulo::useCueLoader(std::make_unique<rinkulo::CueLoader>(QStringList{folder.path()}));
    }
    void TearDown() override
    {
        FormsFixture::TearDown();
        rinkulo::useCueLoader(nullptr);
    }

    QString file(const char* name) const { return folder.filePath(QLatin1String(name)); }

    // Plays a cue and waits for the loader and the device; what the cue voice was told to play.
    static std::string played(const std::string& cue)
    {
        PlaySoundFile(cue);
        EXPECT_TRUE(rinkulo::waitForCues(5s)) << cue;
        return cueProbe().lastStarted();
    }

    QTemporaryDir folder;
};

TEST_F(Module1Test, PathsMatchWithoutRegardToCaseOrSeparator)
{
    const QStringList folders{QStringLiteral("/nonexistent"), folder.path()};
    const std::string expected = file("Sounds/Mullo.wav").toStdString();
    for (const char* asked : {"sounds\\mullo.wav", "sounds\\Mullo.wav", "SOUNDS/MULLO.WAV", "sounds\\\\mullo.wav",
                              ".\\sounds\\.\\mullo.wav"})
        EXPECT_EQ(resolveCuePath(asked, folders), expected) << asked;
    EXPECT_EQ(resolveCuePath("sounds\\deep\\get ready.wav", folders), file("Sounds/Deep/Get Ready.WAV").toStdString());
    for (const char* missing : {"sounds\\nothing.wav", "sounds\\deep", "", "..\\sounds\\mullo.wav", "/etc/passwd",
                                "sounds\\mullo.wav\\x", "\\sounds\\mullo.wav", ":/sounds/mullo.wav"})
        EXPECT_EQ(resolveCuePath(missing, folders), "") << missing;
    EXPECT_EQ(rinkulo::cueSearchFolders().value(0), QDir::currentPath());
}

TEST_F(Module1Test, EveryRequestIsReportedAsPassedAndReturnsAtOnce)
{
    PlaySoundFile("sounds\\Mullo.wav");
    PlaySoundFile("sounds\\missing.wav");
    rinkulo::beep();
    EXPECT_EQ(cues, (std::vector<std::string>{"sounds\\Mullo.wav", "sounds\\missing.wav", "<beep>"}));
}

TEST_F(Module1Test, AMissingOrBrokenFilePlaysTheDefaultSound)
{
    EXPECT_EQ(played("sounds\\mullo.wav"), file("Sounds/Mullo.wav").toStdString());
    for (const char* cue : {"sounds\\missing.wav", "sounds\\broken.wav", "..\\sounds\\mullo.wav"})
        EXPECT_EQ(played(cue), "") << cue;
    ASSERT_NE(cueProbe().device().state(), State::Failed);
}

TEST_F(Module1Test, ANewCueCutsOffTheOnePlayingAndEachLoadsOnce)
{
    played("sounds\\mullo.wav");
    played("sounds\\deep\\get ready.wav");
    const unsigned loads = cueProbe().figures().loads;
    // Loaded, a cue plays before the call returns, in whatever case and with whatever separators and
    // "." parts it is asked for: the loader reads its path as the look-up does.
    for (const char* again : {"sounds\\MULLO.wav", ".\\sounds\\.\\mullo.wav", "sounds//mullo.wav"}) {
        PlaySoundFile("sounds\\deep\\get ready.wav");
        PlaySoundFile(again);
        EXPECT_EQ(cueProbe().lastStarted(), file("Sounds/Mullo.wav").toStdString()) << again;
    }
    PlaySoundFile("sounds/Deep/Get Ready.wav");
    EXPECT_EQ(cueProbe().lastStarted(), file("Sounds/Deep/Get Ready.WAV").toStdString());
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    EXPECT_EQ(cueProbe().figures().loads, loads);
    EXPECT_EQ(cueProbe().figures().bytes, 2u * 22050);
}

TEST_F(Module1Test, ACueAskedForBeforeItIsLoadedPlaysOnceLoadedAndTheNewestWins)
{
    writeWav(file("Sounds/first.wav"));
    writeWav(file("Sounds/second.wav"));
    const unsigned loads = cueProbe().figures().loads;
    PlaySoundFile("sounds\\first.wav");
    PlaySoundFile("sounds\\SECOND.wav");
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    EXPECT_EQ(cueProbe().lastStarted(), file("Sounds/second.wav").toStdString());
    EXPECT_LE(cueProbe().figures().loads, loads + 2) << "the first may have been loading already";

    // Asked for again, the one replaced plays.
    EXPECT_EQ(played("sounds\\first.wav"), file("Sounds/first.wav").toStdString());
}

TEST_F(Module1Test, TheDeviceClosesWhileIdleAndTheNextSoundOpensIt)
{
    played("sounds\\mullo.wav");
    audio::AudioDeviceProbe(cueProbe().device()).setLinger(20ms);
    EXPECT_TRUE(QTest::qWaitFor([] { return cueProbe().device().state() == State::Closed; }, 5000));
    for (void (*sound)() : {+[] { PlaySoundFile("sounds\\mullo.wav"); }, +[] { rinkulo::beep(); }}) {
        const unsigned opens = audio::AudioDeviceProbe(cueProbe().device()).opens();
        ASSERT_TRUE(QTest::qWaitFor([] { return cueProbe().device().state() == State::Closed; }, 5000));
        sound();
        ASSERT_TRUE(rinkulo::waitForCues(5s));
        EXPECT_EQ(audio::AudioDeviceProbe(cueProbe().device()).opens(), opens + 1);
    }
}

// Files that cannot be cues, in the game's own cue folder: each is refused at once with its reason said
// once, costs no memory, and plays the default sound; the window's tick and its closing wait for none.
TEST_F(Module1Test, AFileThatCannotBeACueIsRefusedAtOnceAndPlaysTheDefaultSound)
{
    const QString sounds = file("Sounds/");
    writeWav(sounds + "onehz.wav", 500'000, 1);
    writeWav(sounds + "sixmhz.wav", 4000, 6'000'000);
    writeWav(sounds + "truncated.wav", 40000, 22050, 1, 4000);
    writeWav(sounds + "sparse.wav");
    ASSERT_EQ(truncate(QFile::encodeName(sounds + "sparse.wav").constData(), off_t(2) << 30), 0);
    ASSERT_EQ(symlink("/dev/zero", QFile::encodeName(sounds + "zero.wav").constData()), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(sounds + "fifo.wav").constData(), 0600), 0);
    QDir(sounds).mkdir(QStringLiteral("folder.wav"));
    QFile(sounds + "empty.wav").open(QIODevice::WriteOnly);
    writeWav(sounds + "nosound.wav", 0);
    QFile twoFormats(sounds + "twofmt.wav");
    ASSERT_TRUE(twoFormats.open(QIODevice::WriteOnly));
    twoFormats.write(wavWithTwoFormats());
    twoFormats.close();

    auto& window = toolkit::Forms::show<rinkulo::Form1>();
    auto& tick = control<toolkit::FormTimer>(window, "Timer1");
    // The window's own opening cue first, so that what the refused files cost is all that is left.
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    const std::size_t bytes = cueProbe().figures().bytes;
    for (const char* name :
         {"onehz", "sixmhz", "truncated", "sparse", "zero", "fifo", "folder", "empty", "nosound", "twofmt"}) {
        const std::string cue = std::string("sounds\\") + name + ".WAV";
        testing::internal::CaptureStderr();
        QElapsedTimer clock;
        clock.start();
        PlaySoundFile(cue);
        tick.fire();
        // A bound to catch a wait on the file (a FIFO's open never returns), not a measure of speed.
        EXPECT_LT(clock.elapsed(), 5000) << name;
        ASSERT_TRUE(rinkulo::waitForCues(5s)) << name;
        EXPECT_LT(clock.elapsed(), 10000) << name;
        EXPECT_EQ(cueProbe().lastStarted(), "") << name;
        PlaySoundFile(cue);
        ASSERT_TRUE(rinkulo::waitForCues(5s)) << name;
        const std::string said = testing::internal::GetCapturedStderr();
        if (std::string(name) != "folder") {
            EXPECT_NE(said.find(name), std::string::npos) << name << ": " << said;
            EXPECT_EQ(said.find("refused"), said.rfind("refused")) << "said once: " << said;
        }
        EXPECT_EQ(cueProbe().figures().bytes, bytes) << name;
    }

    // Closing waits for no file: a cue asked for last, then the window and the sound closed at once.
    PlaySoundFile("sounds\\deep\\get ready.wav");
    toolkit::Forms::unload(&window);
    QElapsedTimer clock;
    clock.start();
    rinkulo::cueLoader().close();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(cueProbe().device().state(), State::Closed);
}

// A minute of 8-bit sound in 8 channels at 1 kHz: 480 KB on disk, and the game's peak memory raised by
// the minute at the device's rate it holds, not by a converter's buffer many times the file.
TEST_F(Module1Test, ACueRaisesThePeakOfMemoryByTheSoundItHolds)
{
    QFile low(file("Sounds/low.wav"));
    ASSERT_TRUE(low.open(QIODevice::WriteOnly));
    low.write(wavHeader(1000, 8, 480'000, 8) + QByteArray(480'000, '\x90'));
    low.close();
#ifdef __SANITIZE_THREAD__
    GTEST_SKIP() << "ThreadSanitizer's shadow of the memory touched counts in the resident size, several times over";
#endif
    if (!resetPeak())
        GTEST_SKIP() << "the peak of resident memory cannot be reset here";
    const std::int64_t before = peakBytes();
    const std::size_t held = cueProbe().figures().bytes;
    EXPECT_EQ(played("sounds\\low.wav"), file("Sounds/low.wav").toStdString());
    const std::size_t sound = cueProbe().figures().bytes - held;
    EXPECT_EQ(sound, 60u * 22050u * 2u);
    EXPECT_LT(peakBytes() - before, std::int64_t(8 << 20));
}

TEST_F(Module1Test, ACueWhoseFileHangsHoldsUpNeitherTheOtherCuesNorClosing)
{
    writeWav(file("Sounds/hung.wav"));
    const auto held = std::make_shared<HeldCue>("hung.wav");
    cueProbe().holdLoads([held](const std::string& file) { held->hold(file); });
    PlaySoundFile("sounds\\hung.wav");
    ASSERT_TRUE(held->isReached(5s));
    PlaySoundFile("sounds\\mullo.wav");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return cueProbe().lastStarted() == file("Sounds/Mullo.wav").toStdString(); }, 5000));

    testing::internal::CaptureStderr();
    QElapsedTimer clock;
    clock.start();
    rinkulo::cueLoader().close();
    const qint64 closedMs = clock.elapsed();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_LT(closedMs, 2500) << "a bound to catch a wait on the file, not a measure of speed";
    EXPECT_NE(said.find("does not answer"), std::string::npos) << said;
    EXPECT_EQ(cueProbe().device().state(), State::Closed);

    // Once its read returns, the load left behind ends by itself and plays nothing.
    held->open();
    EXPECT_TRUE(rinkulo::waitForCues(5s));
    EXPECT_EQ(cueProbe().lastStarted(), file("Sounds/Mullo.wav").toStdString());
}

}  // namespace
