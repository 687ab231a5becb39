// The covers folder against what another program may leave in it: links, wrong files, a folder
// that is a link or someone else's; and its bound.
#include "player/CoverCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using tunebox::CoverCache;

// Builds bytes that pass for a PNG by their opening 8-byte signature alone; no decoder could read
// the rest. The number, padded with dots to `size`, makes each picture's bytes, and so its hash
// and file name, its own: png(1) is the signature, "1" and 55 dots, 64 bytes in all.
QByteArray png(int number, qsizetype size = 64)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n");
    bytes += QByteArray::number(number).leftJustified(size - bytes.size(), '.');
    return bytes;
}

// Works out the expected file name apart from the cache: the SHA-256 of the whole picture as 64
// lowercase hex digits, then ".png". A change to how the cache names covers has to be made here
// too.
QString nameOf(const QByteArray& picture)
{
    return QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex()) + ".png";
}

// A file that cannot be opened reads as empty, which fails a comparison with a picture just as
// wrong bytes would. Links are followed, so matching bytes do not prove that the path itself is a
// file; isRegularFile() settles that.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertions end only this helper, not the test that called it, though the test is still
// marked as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Looks at the path itself, not at what a link leads to; 0 stands for a path that cannot be
// examined.
ino_t inodeOf(const QString& path)
{
    struct stat seen { };
    return ::lstat(QFile::encodeName(path).constData(), &seen) == 0 ? seen.st_ino : 0;
}

// By lstat, a link to a regular file does not count as one, so a link left in place is told apart
// from a real cover.
bool isRegularFile(const QString& path)
{
    struct stat seen { };
    return ::lstat(QFile::encodeName(path).constData(), &seen) == 0 && S_ISREG(seen.st_mode);
}

// Sets when a cover was last used, in seconds before now.
void setUsed(const QString& path, int secondsAgo)
{
    const timespec when{::time(nullptr) - secondsAgo, 0};
    // Access and modification time get the same value, so a cover's age does not depend on which
    // of the two is read.
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Each test gets a temporary root of its own, with the covers folder three levels down and not yet
// made. What must stay untouched lies beside it under the same root, by way of outside().
class CoverCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString folder() const { return root.filePath(QStringLiteral("cache/tunebox/covers")); }
    QString outside(const char* name) const { return root.filePath(QString::fromLatin1(name)); }
    // Hidden and System bring in dot files, pipes and dangling links, so a leftover temporary file
    // or planted entry shows up in the list instead of being passed over.
    QStringList covers() const { return QDir(folder()).entryList(QDir::Files | QDir::System | QDir::Hidden); }

    QTemporaryDir root;
};

TEST_F(CoverCacheTest, WritesTheCoverUnderTheNameOfItsBytesInAFolderOfItsOwn)
{
    const QByteArray picture = png(1);
    QString why;
    const QString path = CoverCache::store(folder(), picture, &why);
    EXPECT_EQ(path, folder() + "/" + nameOf(picture)) << why.toStdString();
    EXPECT_EQ(readAll(path), picture);
    EXPECT_TRUE(why.isEmpty());
    struct stat seen { };
    ASSERT_EQ(::lstat(QFile::encodeName(folder()).constData(), &seen), 0);
    // The mask keeps the set-id and sticky bits along with the permissions, so the folder must be
    // open to its owner and have no other bit set.
    EXPECT_EQ(seen.st_mode & 07777, 0700u);
    // Written once: the same picture again is the same file.
    const ino_t inode = inodeOf(path);
    // Putting a new file in the old one's place would give the name another inode even with equal
    // bytes, so the inode is compared as well as the path.
    EXPECT_EQ(CoverCache::store(folder(), picture), path);
    EXPECT_EQ(inodeOf(path), inode);
    EXPECT_EQ(covers(), QStringList{nameOf(picture)});
    // Only what the desktop shows is written.
    EXPECT_TRUE(CoverCache::store(folder(), QByteArray("GIF89a-not-shown")).isEmpty());
    EXPECT_EQ(covers().size(), 1);
}

TEST_F(CoverCacheTest, WhatIsPlantedAtTheNameIsReplacedNeverFollowed)
{
    const QByteArray picture = png(2);
    const QString target = outside("letter.txt");
    const QByteArray letter = "Dear diary, nothing to see here.";
    // Each entry defeats a weaker check for "already stored": a file of the right size defeats a
    // look at the size, a longer one a look at the opening bytes. The pipe would block a plain
    // open for reading, as nothing ever writes to it.
    const struct {
        const char* planted;
        std::function<void(const QString& at)> plant;
    } cases[] = {
        {"a link to a file outside",
         [&](const QString& at) { ASSERT_EQ(::symlink(QFile::encodeName(target), QFile::encodeName(at)), 0); }},
        {"a dangling link",
         [&](const QString& at) {
             ASSERT_EQ(::symlink(QFile::encodeName(outside("new.txt")), QFile::encodeName(at)), 0);
         }},
        {"a wrong file of the right size", [&](const QString& at) { writeFile(at, QByteArray(picture.size(), 'x')); }},
        {"the picture cut short", [&](const QString& at) { writeFile(at, picture.left(20)); }},
        {"the picture with more after it", [&](const QString& at) { writeFile(at, picture + "more"); }},
        {"a pipe", [&](const QString& at) { ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0); }},
    };
    for (const auto& [planted, plant] : cases) {
        SCOPED_TRACE(planted);
        // Every round starts from an empty folder and a fresh letter, so a cover stored in one
        // case cannot satisfy the next.
        QDir(folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder()));
        writeFile(target, letter);
        const QString at = folder() + "/" + nameOf(picture);
        plant(at);

        QString why;
        EXPECT_EQ(CoverCache::store(folder(), picture, &why), at) << why.toStdString();
        EXPECT_TRUE(isRegularFile(at));
        EXPECT_EQ(readAll(at), picture);
        // Writing through the planted link would have changed the letter; for the dangling link,
        // it would have created new.txt.
        EXPECT_EQ(readAll(target), letter);
        EXPECT_FALSE(QFileInfo::exists(outside("new.txt")));
        EXPECT_EQ(covers(), QStringList{nameOf(picture)});  // no temporary file left behind
    }
}

TEST_F(CoverCacheTest, AFolderThatIsALinkOrNotAFolderOrSomeoneElsesIsRefused)
{
    const QByteArray picture = png(3);
    const QString elsewhere = outside("elsewhere");
    const struct {
        const char* folder;
        std::function<bool()> make;  // false: cannot be made here
        const char* reason;
    } cases[] = {
        {"a link to a folder",
         [&] {
             QDir().mkpath(elsewhere);
             // Only the parent is made, which leaves the name "covers" free for the link.
             QDir().mkpath(QFileInfo(folder()).path());
             return ::symlink(QFile::encodeName(elsewhere), QFile::encodeName(folder())) == 0;
         },
         "is a link"},
        {"a file",
         [&] {
             QDir().mkpath(QFileInfo(folder()).path());
             writeFile(folder(), "not a folder");
             return true;
         },
         "cannot be opened"},
        {"another user's folder",
         [&] {
             // Only the superuser can give a folder away.
             return QDir().mkpath(folder()) && ::chown(QFile::encodeName(folder()).constData(), 4242, 4242) == 0;
         },
         "belongs to another user"},
    };
    for (const auto& [kind, make, reason] : cases) {
        SCOPED_TRACE(kind);
        // Removing the cache tree takes away a link but not the folder it leads to, so that folder
        // is cleared separately.
        QDir(root.filePath("cache")).removeRecursively();
        QDir(elsewhere).removeRecursively();
        // A case that cannot be set up is passed over without failing; without the superuser's
        // rights this drops the folder owned by another user.
        if (!make())
            continue;
        QString why;
        EXPECT_TRUE(CoverCache::store(folder(), picture, &why).isEmpty());
        EXPECT_TRUE(why.contains(QLatin1String(reason))) << why.toStdString();
        // A refusal must also come before any writing: nothing may have arrived through the link,
        // nor in the refused folder itself.
        EXPECT_TRUE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
}

// XDG_CACHE_HOME names the cache folder only as an absolute path; otherwise the home's .cache is it.
TEST_F(CoverCacheTest, TheCacheFolderIsXdgCacheHomeWhenAbsoluteOrTheHomesCache)
{
    const struct {
        QByteArray cacheHome, home;
        QString folder;
    } cases[] = {
        {"/var/c", "/home/u", "/var/c/tunebox/covers"},
        {"/var/c/", "/home/u", "/var/c/tunebox/covers"},
        {"cache", "/home/u", "/home/u/.cache/tunebox/covers"},
        {"./cache", "/home/u", "/home/u/.cache/tunebox/covers"},
        {"~/cache", "/home/u", "/home/u/.cache/tunebox/covers"},
        {"", "/home/u", "/home/u/.cache/tunebox/covers"},
        {"/var/c", "", "/var/c/tunebox/covers"},
        {"cache", "", ""},
        {"", "", ""},
        {"", "home/u", ""},
    };
    // An empty result means there is no cache folder: neither variable gave an absolute path. A
    // "~" is not expanded, so "~/cache" counts as relative.
    for (const auto& [cacheHome, home, folder] : cases)
        EXPECT_EQ(CoverCache::folderFor(cacheHome, home), folder) << cacheHome.constData() << " " << home.constData();

    // The folder asked for is read from the environment at the time.
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    // qgetenv() gives an empty value both for a variable set to nothing and for one not set, so
    // this flag decides whether to restore or unset it. The checks in between are EXPECTs, which
    // let the test run on to the restoring; the environment is shared by the whole process.
    const bool hadCache = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(CoverCache::defaultFolder(), CoverCache::folderFor({}, qgetenv("HOME")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root.path()));
    EXPECT_EQ(CoverCache::defaultFolder(), root.path() + QStringLiteral("/tunebox/covers"));
    if (hadCache)
        qputenv("XDG_CACHE_HOME", savedCache);
    else
        qunsetenv("XDG_CACHE_HOME");
}

// A folder that cannot be made is named with the real reason: the first folder on the way that could
// not be made, not the last one, which fails only for want of it.
TEST_F(CoverCacheTest, AFolderThatCannotBeMadeSaysWhy)
{
    writeFile(outside("plain"), "a file, not a folder");
    const QString readOnly = outside("read-only");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    // Without the write bit nothing can be made inside, while the execute bit still lets the path
    // be walked, so the failure is EACCES on "tunebox", the first missing folder.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const struct {
        QString folder;
        QString said;
        bool holds;  // the superuser writes into a read-only folder
    } cases[] = {
        {outside("plain/tunebox/covers"),
         outside("plain/tunebox") + QStringLiteral(" cannot be made: ")
             + QString::fromLocal8Bit(std::strerror(ENOTDIR)),
         true},
        {readOnly + QStringLiteral("/tunebox/covers"),
         readOnly + QStringLiteral("/tunebox cannot be made: ") + QString::fromLocal8Bit(std::strerror(EACCES)),
         !QFileInfo(readOnly).isWritable()},
    };
    for (const auto& [folder, said, holds] : cases) {
        if (!holds)
            continue;
        QString why;
        EXPECT_TRUE(CoverCache::store(folder, png(5), &why).isEmpty());
        EXPECT_EQ(why, said);
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(CoverCacheTest, KeepsTheTwoHundredUsedLastAndDropsTheOldestFirst)
{
    for (int i = 0; i < CoverCache::maxCovers; ++i) {
        const QString path = CoverCache::store(folder(), png(i));
        ASSERT_FALSE(path.isEmpty());
        // Stores made moments apart would be too close to order, so the ages are set by hand, one
        // second apart: cover 1 is 9,999 seconds old, cover 6 is 9,994.
        setUsed(path, 10'000 - i);  // cover 0 is the oldest
    }
    // Using a cover again makes it the newest.
    ASSERT_FALSE(CoverCache::store(folder(), png(0)).isEmpty());
    // Cover 0 was just used again, so these five push out covers 1 to 5, and cover 6 is the oldest
    // left.
    for (int i = CoverCache::maxCovers; i < CoverCache::maxCovers + 5; ++i)
        ASSERT_FALSE(CoverCache::store(folder(), png(i)).isEmpty());

    const QStringList kept = covers();
    EXPECT_EQ(kept.size(), CoverCache::maxCovers);
    EXPECT_TRUE(kept.contains(nameOf(png(0))));
    for (int gone = 1; gone <= 5; ++gone)
        EXPECT_FALSE(kept.contains(nameOf(png(gone)))) << gone;
    EXPECT_TRUE(kept.contains(nameOf(png(6))));
    EXPECT_TRUE(kept.contains(nameOf(png(CoverCache::maxCovers + 4))));
}

TEST_F(CoverCacheTest, KeepsAtMostTwentyMegabytes)
{
    constexpr qsizetype size = 3 * 1024 * 1024;
    for (int i = 0; i < 6; ++i)
        setUsed(CoverCache::store(folder(), png(i, size)), 1000 - i);
    EXPECT_EQ(covers().size(), 6);  // 18 MB
    // A seventh picture would bring the total to 21 MB, so cover 0, set as used longest ago, goes
    // and the total is back at 18 MB.
    ASSERT_FALSE(CoverCache::store(folder(), png(6, size)).isEmpty());
    const QStringList kept = covers();
    EXPECT_EQ(kept.size(), 6);
    EXPECT_FALSE(kept.contains(nameOf(png(0, size))));
    EXPECT_TRUE(kept.contains(nameOf(png(6, size))));
    // A picture larger than the whole cache has no place in it.
    QString why;
    // One byte over the limit is refused with a reason, and the six covers stay: room is not made
    // for a picture that could never fit.
    EXPECT_TRUE(CoverCache::store(folder(), png(7, CoverCache::maxBytes + 1), &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(covers().size(), 6);
}

TEST_F(CoverCacheTest, ARequestIsAnsweredOnTheWindowThreadWithTheCoversUrl)
{
    CoverCache cache(nullptr, folder());
    QSignalSpy stored(&cache, &CoverCache::stored);
    cache.request(png(8));
    // The number returned comes back as the first argument of stored(), which is how an answer is
    // matched to its request.
    const quint64 last = cache.request(png(9));
    // Waiting runs the event loop, through which the answer reaches this thread; it ends at the
    // first answer or after five seconds.
    ASSERT_TRUE(stored.wait(5000));
    // The newest request is the one answered.
    EXPECT_EQ(stored.last().at(0).toULongLong(), last);
    EXPECT_EQ(stored.last().at(1).toString(), QUrl::fromLocalFile(folder() + "/" + nameOf(png(9))).toString());
}

}  // namespace
