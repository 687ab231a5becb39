// Where a file handed to the player lies: paths and file: URIs resolved to the local file's bytes, with
// the reasons for everything else, and which files a drop may hand over.
#include "player/Locations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <climits>

namespace {

using tunebox::fileOfUri;
using tunebox::hasMusicSuffix;
using tunebox::localFile;

// Runs with `folder` as the current folder, and puts the previous one back.
class InFolder {
public:
    explicit InFolder(const QString& folder) : previous(QDir::currentPath()) { EXPECT_TRUE(QDir::setCurrent(folder)); }
    ~InFolder() { QDir::setCurrent(previous); }

private:
    QString previous;
};

// Made from the bytes themselves: a name that is not UTF-8 would not survive QFile's.
void touch(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(fd, 0) << path.toStdString();
    if (fd >= 0)
        ::close(fd);
}

TEST(Locations, APathOrALocalFileUriIsTheFilesFullPathInItsOwnBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray here = QFile::encodeName(QDir(dir.path()).canonicalPath());
    const InFolder inDir(QString::fromLocal8Bit(here));
    // A name that reads as a URI is a file's when there is one of that name.
    touch("file:a.mp3");
    const struct {
        QByteArray location;
        QByteArray path;
    } cases[] = {
        {"a.mp3", here + "/a.mp3"},
        {"x/../b.mp3", here + "/b.mp3"},
        {"./\xFF\xFE.mp3", here + "/\xFF\xFE.mp3"},
        {"/tmp//c.mp3", "/tmp/c.mp3"},
        {"/tmp/\xFF\xFE.mp3", "/tmp/\xFF\xFE.mp3"},
        {"file:///tmp/a%20b.mp3", "/tmp/a b.mp3"},
        {"file://localhost/tmp/x%FF%FE.mp3", "/tmp/x\xFF\xFE.mp3"},
        // Written out raw in the URI, a name keeps its bytes too.
        {"file:///tmp/x\xFF\xFE.mp3", "/tmp/x\xFF\xFE.mp3"},
        {"file:///tmp/caf\xC3\xA9.mp3", "/tmp/caf\xC3\xA9.mp3"},
        {"FILE://LOCALHOST/tmp/c.mp3", "/tmp/c.mp3"},
        {"file:a.mp3", here + "/file:a.mp3"},
        {"c:/x.mp3", here + "/c:/x.mp3"},  // one letter is no scheme
    };
    for (const auto& [location, path] : cases) {
        QString why;
        EXPECT_EQ(localFile(location, &why), path) << location.toStdString();
        EXPECT_EQ(why, QString()) << location.toStdString();
    }
}

TEST(Locations, AnythingButALocalFileIsRefusedWithItsReason)
{
    const struct {
        QString uri;
        const char* why;
    } cases[] = {
        {QStringLiteral("https://example.com/song.mp3"), "only local files (file://) can be opened"},
        {QStringLiteral("file://elsewhere/tmp/song.mp3"), "only local files (file://) can be opened"},
        {QStringLiteral("file:song.mp3"), "a relative URI names no file"},
        {QStringLiteral("/tmp/song.mp3"), "not a URI"},
        {QStringLiteral("file:///tmp/a.mp3%00.txt"), "the URI's path holds a NUL byte (%00)"},
        {QStringLiteral("file:///") + QString(PATH_MAX + 100, QLatin1Char('a')), "longer than PATH_MAX"},
        {QStringLiteral("file:///") + QStringLiteral("%61").repeated(PATH_MAX), "longer than PATH_MAX"},
    };
    for (const auto& [uri, why] : cases) {
        QString said;
        EXPECT_EQ(fileOfUri(uri, &said), QByteArray()) << uri.left(80).toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(why))) << said.toStdString();
        // A path that reads as a URI goes through the same door.
        if (uri.startsWith(QLatin1String("/")))
            continue;
        said.clear();
        EXPECT_EQ(localFile(QFile::encodeName(uri), &said), QByteArray()) << uri.left(80).toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(why))) << said.toStdString();
    }
}

// Told by the name alone, which is all the window looks at: the rest is the lookup's, off its thread.
TEST(Locations, AMusicFileIsNamedAsATypeThePlayerOpens)
{
    const struct {
        QByteArray name;
        bool music;
    } cases[] = {
        {"/a/a.mp3", true},   {"B.WAV", true},    {"c.flac", true},    {"d.ogg", true},
        {"e.oga", true},      {"f.opus", true},   {"g\xFF.mp3", true}, {"file:///x/h.mp3", true},
        {"notes.txt", false}, {"/a/.mp3", false}, {"mp3", false},      {"/a.mp3/notes", false},
    };
    for (const auto& [name, music] : cases)
        EXPECT_EQ(hasMusicSuffix(name), music) << name.toStdString();
}

}  // namespace
