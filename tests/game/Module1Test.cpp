// The cue routine: paths matched without regard to case or separator, the folder found in the
// current directory or beside the executable, the default sound for a missing file, a new cue
// cutting off the one playing, cues asked for before they are loaded, the cache of loaded cues and its
// budget, and the device released while idle.
#include "game/Module1.h"
#include "../common/FormsFixture.h"
#include "game/CueLoader.h"
#include "toolkit/audio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SDL_mixer.h>

using rinkulo::PlaySoundFile;
using rinkulo::resolveCuePath;
using namespace std::chrono_literals;

namespace {

// A valid WAV file in the device's format, 22.05 kHz mono 16-bit silence: half a second unless asked.
void writeWav(const QString& path, quint32 dataBytes = 22050 * 2 / 2)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    auto u32 = [&](quint32 v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF");
    u32(36 + dataBytes);
    file.write("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(22050 * 2);
    u16(2);
    u16(16);
    file.write("data");
    u32(dataBytes);
    file.write(QByteArray(int(dataBytes), '\0'));
}

class Module1Test : public FormsFixture {
protected:
    void SetUp() override
    {
        // The game's start-up (run by other suites) has the device released while idle; these tests look
        // at the mixer's channels directly, so the device is opened and kept open here.
        rinkulo::releaseAudioWhenIdle(24h);
        rinkulo::beep();
        ASSERT_TRUE(rinkulo::waitForCues(5s));
        FormsFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkpath(QStringLiteral("Sounds/Deep"));
        writeWav(folder.filePath(QStringLiteral("Sounds/Mullo.wav")));
        writeWav(folder.filePath(QStringLiteral("Sounds/Deep/Get Ready.WAV")));
        QFile(folder.filePath(QStringLiteral("Sounds/broken.wav"))).open(QIODevice::WriteOnly);
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
    }
    void TearDown() override
    {
        rinkulo::cues::setCacheBudget(budget);
        QDir::setCurrent(previous);
        FormsFixture::TearDown();
    }

    // Asks for each cue once and waits for the loader, so that each is cached from then on.
    static void askOnce(std::initializer_list<const char*> cues)
    {
        for (const char* cue : cues) {
            PlaySoundFile(cue);
            ASSERT_TRUE(rinkulo::waitForCues(5s)) << cue;
        }
    }

    const std::size_t budget = rinkulo::cues::cacheFigures().budgetBytes;
    QTemporaryDir folder;
    QString previous;
};

TEST_F(Module1Test, PathsMatchWithoutRegardToCaseOrSeparator)
{
    const std::string expected = folder.filePath(QStringLiteral("Sounds/Mullo.wav")).toStdString();
    for (const char* asked : {"sounds\\mullo.wav", "sounds\\Mullo.wav", "SOUNDS/MULLO.WAV", "sounds\\\\mullo.wav"})
        EXPECT_EQ(QFileInfo(QString::fromStdString(resolveCuePath(asked))).canonicalFilePath().toStdString(),
                  QFileInfo(QString::fromStdString(expected)).canonicalFilePath().toStdString())
            << asked;
    EXPECT_FALSE(resolveCuePath("sounds\\deep\\get ready.wav").empty());
    for (const char* missing : {"sounds\\nothing.wav", "sounds\\deep", "", "..\\sounds\\mullo.wav", "/etc/passwd"})
        EXPECT_TRUE(resolveCuePath(missing).empty()) << missing;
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
    if (!toolkit::openAudio())
        GTEST_SKIP() << "no audio device, not even the dummy one";
    // A missing cue is known from the index at once; a broken one once the loader has tried it. From
    // then on both play before the call returns.
    rinkulo::loadCues();
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    askOnce({"sounds\\broken.wav"});
    Mix_Chunk* defaultSound = nullptr;
    for (const char* cue : {"sounds\\missing.wav", "sounds\\broken.wav"}) {
        PlaySoundFile(cue);
        EXPECT_EQ(Mix_Playing(0), 1) << cue;
        EXPECT_NE(Mix_GetChunk(0), nullptr);
        if (!defaultSound)
            defaultSound = Mix_GetChunk(0);
        EXPECT_EQ(Mix_GetChunk(0), defaultSound) << cue;
    }
}

TEST_F(Module1Test, ANewCueCutsOffTheOnePlaying)
{
    if (!toolkit::openAudio())
        GTEST_SKIP() << "no audio device, not even the dummy one";
    rinkulo::loadCues();
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    askOnce({"sounds\\mullo.wav", "sounds\\deep\\get ready.wav"});
    PlaySoundFile("sounds\\mullo.wav");
    Mix_Chunk* first = Mix_GetChunk(0);
    PlaySoundFile("sounds\\deep\\get ready.wav");
    Mix_Chunk* second = Mix_GetChunk(0);
    EXPECT_NE(first, second);
    EXPECT_EQ(Mix_Playing(0), 1);
    int playing = 0;
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
        playing += channel != 1 && Mix_Playing(channel);
    EXPECT_EQ(playing, 1) << "only one cue sounds at a time";
    PlaySoundFile("sounds\\mullo.wav");
    EXPECT_EQ(Mix_GetChunk(0), first) << "chunks are loaded once and kept";
}

TEST_F(Module1Test, ACueAskedForBeforeItIsLoadedPlaysOnceLoadedAndTheNewestWins)
{
    if (!toolkit::openAudio())
        GTEST_SKIP() << "no audio device, not even the dummy one";
    PlaySoundFile("sounds\\missing.wav");
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    Mix_Chunk* defaultSound = Mix_GetChunk(0);

    // A new folder is indexed afresh, so these two wait for the loader; only the second plays.
    QTemporaryDir other;
    QDir(other.path()).mkpath(QStringLiteral("sounds"));
    writeWav(other.filePath(QStringLiteral("sounds/first.wav")));
    writeWav(other.filePath(QStringLiteral("sounds/second.wav")));
    writeWav(other.filePath(QStringLiteral("sounds/third.snd")));
    QDir::setCurrent(other.path());
    PlaySoundFile("sounds\\first.wav");
    PlaySoundFile("sounds\\SECOND.wav");
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    // The chunk on the cue channel is the one last played (it may have ended by now on a busy machine).
    Mix_Chunk* second = Mix_GetChunk(0);
    EXPECT_NE(second, defaultSound);

    // The one replaced was never loaded; asked for again it is, and plays.
    PlaySoundFile("sounds\\first.wav");
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    Mix_Chunk* first = Mix_GetChunk(0);
    EXPECT_NE(first, second);
    EXPECT_NE(first, defaultSound);

    // Once loaded, a request plays before the call returns.
    PlaySoundFile("sounds\\second.wav");
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_EQ(Mix_GetChunk(0), second);
    EXPECT_EQ(cues,
              (std::vector<std::string>{"sounds\\missing.wav", "sounds\\first.wav", "sounds\\SECOND.wav",
                                        "sounds\\first.wav", "sounds\\second.wav"}));
}

TEST_F(Module1Test, TheDeviceIsReleasedWhileIdleAndTheNextCueStillPlays)
{
    if (!toolkit::openAudio())
        GTEST_SKIP() << "no audio device, not even the dummy one";
    PlaySoundFile("sounds\\mullo.wav");
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    Mix_HaltChannel(-1);
    rinkulo::releaseAudioWhenIdle(20ms);
    for (int i = 0; i < 200 && rinkulo::cues::deviceOpen(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(rinkulo::cues::deviceOpen());
    EXPECT_FALSE(toolkit::audioOpen());

    struct Sound {
        void (*play)();
        int channel;
    };
    for (const Sound sound :
         {Sound{[] { PlaySoundFile("sounds\\mullo.wav"); }, 0}, Sound{[] { rinkulo::beep(); }, 1}}) {
        for (int i = 0; i < 300 && rinkulo::cues::deviceOpen(); ++i)
            QTest::qWait(10);
        ASSERT_FALSE(rinkulo::cues::deviceOpen());
        sound.play();
        ASSERT_TRUE(rinkulo::waitForCues(5s));
        EXPECT_TRUE(rinkulo::cues::deviceOpen());
        // The reopened device starts with empty channels, so a chunk there was played after reopening.
        EXPECT_NE(Mix_GetChunk(sound.channel), nullptr) << sound.channel;
    }
    rinkulo::releaseAudioWhenIdle(24h);
}

TEST_F(Module1Test, TheCacheKeepsWithinItsBudgetAndKeepsTheCuesPlayedLately)
{
    if (!toolkit::openAudio())
        GTEST_SKIP() << "no audio device, not even the dummy one";
    // Twenty distinct cues through a cache with room for four. The first is asked for again between
    // each two, so it is the least recently loaded but never the least recently played.
    constexpr quint32 cueBytes = 20000;
    rinkulo::cues::setCacheBudget(4 * cueBytes + cueBytes / 2);
    QTemporaryDir other;
    QDir(other.path()).mkpath(QStringLiteral("sounds"));
    for (int i = 0; i < 20; ++i)
        writeWav(other.filePath(QStringLiteral("sounds/cue%1.wav").arg(i)), cueBytes);
    QDir::setCurrent(other.path());
    const auto cue = [](int i) { return "sounds\\cue" + std::to_string(i) + ".wav"; };
    PlaySoundFile("sounds\\missing.wav");
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    Mix_Chunk* defaultSound = Mix_GetChunk(0);
    PlaySoundFile(cue(0));
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    Mix_Chunk* firstChunk = Mix_GetChunk(0);
    ASSERT_NE(firstChunk, defaultSound);

    for (int i = 1; i < 20; ++i) {
        PlaySoundFile(cue(i));
        ASSERT_TRUE(rinkulo::waitForCues(5s));
        EXPECT_NE(Mix_GetChunk(0), defaultSound) << i;
        EXPECT_NE(Mix_GetChunk(0), firstChunk) << i;
        const rinkulo::cues::CacheFigures figures = rinkulo::cues::cacheFigures();
        EXPECT_LE(figures.bytes, figures.budgetBytes) << i;
        EXPECT_GE(figures.bytes, std::min(i + 1, 4) * cueBytes) << "what fits stays loaded, " << i;

        // A cached cue plays before the call returns, without a load.
        PlaySoundFile(cue(0));
        EXPECT_EQ(Mix_GetChunk(0), firstChunk) << i;
        EXPECT_EQ(Mix_Playing(0), 1) << i;
        ASSERT_TRUE(rinkulo::waitForCues(5s));
        EXPECT_EQ(rinkulo::cues::cacheFigures().loads, figures.loads) << i;
    }
    // The cue played longest ago was freed: asked for again, it is loaded again, and plays.
    const unsigned loads = rinkulo::cues::cacheFigures().loads;
    PlaySoundFile(cue(1));
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    EXPECT_EQ(rinkulo::cues::cacheFigures().loads, loads + 1);
    EXPECT_NE(Mix_GetChunk(0), firstChunk);
    EXPECT_NE(Mix_GetChunk(0), defaultSound);
}

TEST_F(Module1Test, ACuePlayingIsNeverFreedUnderIt)
{
    if (!toolkit::openAudio())
        GTEST_SKIP() << "no audio device, not even the dummy one";
    // A budget smaller than any cue: each loaded cue is over it alone, yet must play to its end.
    rinkulo::cues::setCacheBudget(1);
    writeWav(folder.filePath(QStringLiteral("Sounds/long.wav")), 22050 * 2 * 30);
    writeWav(folder.filePath(QStringLiteral("Sounds/long2.wav")), 22050 * 2 * 30);
    PlaySoundFile("sounds\\long.wav");
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    EXPECT_EQ(Mix_Playing(0), 1);
    Mix_Chunk* longChunk = Mix_GetChunk(0);
    EXPECT_EQ(rinkulo::cues::cacheFigures().bytes, 22050u * 2 * 30);

    // The next cue cuts it off; only then is it freed.
    PlaySoundFile("sounds\\long2.wav");
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_NE(Mix_GetChunk(0), longChunk);
    EXPECT_EQ(rinkulo::cues::cacheFigures().bytes, 22050u * 2 * 30);

    // Once nothing plays, the worker frees the last one too.
    Mix_HaltChannel(0);
    EXPECT_TRUE(QTest::qWaitFor([] { return rinkulo::cues::cacheFigures().bytes == 0; }, 5000));
}

}  // namespace
