// Resolving a cue's path in a folder that holds anything: the folder is never read whole into memory,
// and what a scan found follows the folder as entries come and go.
#include "game/CuePath.h"
#include "tests/common/PeakMemory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using rinkulo::resolveCuePath;

namespace {

bool touch(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd >= 0 && ::close(fd) == 0;
}

}  // namespace

TEST(CuePathTest, AFolderOfManyFilesCostsNoMemoryInProportion)
{
    // The current folder is looked in first, and the game may be started anywhere: in a folder of tens of
    // thousands of files a listing of every name would cost megabytes for each cue.
    QTemporaryDir crowded;
    ASSERT_TRUE(crowded.isValid());
    constexpr int files = 40000;
    for (int i = 0; i < files; ++i)
        ASSERT_TRUE(touch(
            crowded.filePath(QStringLiteral("recording-%1-of-a-long-series.dat").arg(i, 6, 10, QLatin1Char('0')))));
    QTemporaryDir sounds;
    ASSERT_TRUE(QDir(sounds.path()).mkpath(QStringLiteral("Sounds")));
    ASSERT_TRUE(touch(sounds.filePath(QStringLiteral("Sounds/Mullo.wav"))));
    const QStringList folders{crowded.path(), sounds.path()};

#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps freed memory in quarantine, so a scan's short-lived names would all count.
    GTEST_SKIP() << "the peak counts what AddressSanitizer holds in quarantine";
#endif
    if (!resetPeak())
        GTEST_SKIP() << "the kernel does not let the peak be reset";
    const std::int64_t before = residentBytes();
    for (int cue = 0; cue < 40; ++cue)
        EXPECT_EQ(resolveCuePath("sounds\\mullo.wav", folders),
                  sounds.filePath(QStringLiteral("Sounds/Mullo.wav")).toStdString());
    EXPECT_EQ(resolveCuePath("sounds\\nothing.wav", folders), "");
    // A listing of these names is about 4 MB.
    EXPECT_LT(peakBytes() - before, 1 << 20);
}

TEST(CuePathTest, ScansFollowTheFolderAsEntriesComeAndGo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList folders{folder.path()};
    EXPECT_EQ(resolveCuePath("SOUNDS\\late.wav", folders), "");

    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sounds")));
    ASSERT_TRUE(touch(folder.filePath(QStringLiteral("sounds/Late.wav"))));
    EXPECT_EQ(resolveCuePath("SOUNDS\\late.wav", folders),
              folder.filePath(QStringLiteral("sounds/Late.wav")).toStdString());

    ASSERT_TRUE(QFile::rename(folder.filePath(QStringLiteral("sounds/Late.wav")),
                              folder.filePath(QStringLiteral("sounds/Gone.wav"))));
    EXPECT_EQ(resolveCuePath("SOUNDS\\late.wav", folders), "");
    EXPECT_EQ(resolveCuePath("SOUNDS\\GONE.WAV", folders),
              folder.filePath(QStringLiteral("sounds/Gone.wav")).toStdString());
}
