// The cue routine: paths matched without regard to case or separator, the folder found in the
// current directory or beside the executable, the default sound for a missing file, a new cue
// cutting off the one playing, cues asked for before they are loaded, and the device released while idle.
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

// A short valid WAV file: 22.05 kHz mono 16-bit silence.
void writeWav(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const quint32 dataBytes = 22050 * 2 / 2;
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
        QDir::setCurrent(previous);
        FormsFixture::TearDown();
    }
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
    // Once the folder is indexed and loaded, a request plays before the call returns.
    rinkulo::loadCues();
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    for (const char* cue : {"sounds\\missing.wav", "sounds\\broken.wav"}) {
        PlaySoundFile(cue);
        EXPECT_EQ(Mix_Playing(0), 1) << cue;
        EXPECT_NE(Mix_GetChunk(0), nullptr);
    }
}

TEST_F(Module1Test, ANewCueCutsOffTheOnePlaying)
{
    if (!toolkit::openAudio())
        GTEST_SKIP() << "no audio device, not even the dummy one";
    rinkulo::loadCues();
    ASSERT_TRUE(rinkulo::waitForCues(5s));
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

    // Once loaded, a request plays before the call returns.
    PlaySoundFile("sounds\\first.wav");
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_NE(Mix_GetChunk(0), second);
    EXPECT_NE(Mix_GetChunk(0), defaultSound);
    EXPECT_EQ(cues,
              (std::vector<std::string>{"sounds\\missing.wav", "sounds\\first.wav", "sounds\\SECOND.wav",
                                        "sounds\\first.wav"}));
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

}  // namespace
