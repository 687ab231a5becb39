// The player's start-up with a file named on the command line: the file plays as if chosen in the
// Open dialog and played, and a file that cannot be played leaves an empty window and a reason.
#include "player/app.h"
#include "../common/FormsFixture.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

using toolkit::Forms;
using tunebox::MediaPlayer;
using tunebox::Mp3;
using tunebox::PlayState;

// The path is built from `__FILE__`, so the fixtures are found wherever the test runs from. It can
// be relative if the compiler was given a relative source path, which is why the tests compare
// against `absoluteFilePath()`.
QString fixture(const char* name)
{
    return QString::fromStdString((std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string());
}

// The player's command line is read once, and each file argument kept as the bytes it was given.
TEST(CommandLine, TheFilesAreEveryArgumentOutsideTheScreenshotOptionAsTheSystemGaveThem)
{
    const QByteArray latin1("caf\xE9.mp3");
    const struct {
        QByteArrayList arguments;
        QByteArrayList files;
        std::optional<QString> screenshotFolder;
    } cases[] = {
        {{"tunebox"}, {}, std::nullopt},
        {{"tunebox", "a.mp3"}, {"a.mp3"}, std::nullopt},
        {{"tunebox", "a.mp3", "b.flac", "c.ogg"}, {"a.mp3", "b.flac", "c.ogg"}, std::nullopt},
        {{"tunebox", "x\xFF\xFE.mp3", "b.mp3"}, {"x\xFF\xFE.mp3", "b.mp3"}, std::nullopt},
        // Two names that read alike as text stay apart.
        {{"tunebox", "\xFF.mp3", "\xFE.mp3"}, {"\xFF.mp3", "\xFE.mp3"}, std::nullopt},
        {{"tunebox", "--screenshot", "shots"}, {}, "shots"},
        {{"tunebox", "--screenshot", "shots", "500"}, {}, "shots"},
        {{"tunebox", "--screenshot", "shots", "500", latin1}, {latin1}, "shots"},
        {{"tunebox", "--screenshot", "shots", "a.mp3"}, {"a.mp3"}, "shots"},
        {{"tunebox", latin1, "--screenshot", "shots", "b.mp3"}, {latin1, "b.mp3"}, "shots"},
        {{"tunebox", "a.mp3", "--screenshot=shots", "500"}, {"a.mp3"}, "shots"},
        // A folder and a file that read alike as text: the file is the second.
        {{"tunebox", "--screenshot", "\xFF", "\xFE"}, {"\xFE"}, QStringLiteral("\uFFFD")},
        {{"tunebox", "--screenshot", "caf\xC3\xA9"}, {}, QStringLiteral("caf\u00E9")},
        {{"tunebox", "--", "--screenshot"}, {"--screenshot"}, std::nullopt},
    };
    for (const auto& [arguments, files, screenshotFolder] : cases) {
        SCOPED_TRACE(arguments.join(' ').toHex().toStdString());
        const toolkit::CommandLineReading reading = toolkit::readCommandLine(arguments, tunebox::programInfo);
        ASSERT_FALSE(reading.exitStatus) << reading.err.toStdString();
        EXPECT_EQ(reading.line.files, files);
        EXPECT_EQ(reading.line.screenshotFolder, screenshotFolder);
    }
}

// A mistake quotes the argument as the user typed it, whatever its bytes.
TEST(CommandLine, AMistakeQuotesTheArgumentAsText)
{
    const struct {
        QByteArrayList arguments;
        QString quoted;
    } cases[] = {
        {{"tunebox", "--screenshot"}, QStringLiteral("--screenshot'")},
        {{"tunebox", "--caf\xC3\xA9"}, QStringLiteral("'caf\u00E9'")},
        {{"tunebox", "--\xFF"}, QStringLiteral("'\uFFFD'")},
    };
    for (const auto& [arguments, quoted] : cases) {
        const toolkit::CommandLineReading reading = toolkit::readCommandLine(arguments, tunebox::programInfo);
        EXPECT_EQ(reading.exitStatus, 2);
        EXPECT_TRUE(reading.err.contains(quoted)) << reading.err.toStdString();
        EXPECT_TRUE(reading.line.files.isEmpty());
    }
}

bool startUpWith(const QString& location)
{
    return tunebox::startUp(QByteArrayList{QFile::encodeName(location)});
}

class StartWithFile : public FormsFixture {
protected:
    // Looks the window up anew at each call, since the loops below unload it and start again.
    // Nothing is checked for null, so call it after the start-up has been asserted.
    MediaPlayer& am1() const { return *Forms::find<Mp3>()->findChild<MediaPlayer*>(QStringLiteral("am1")); }
};

TEST_F(StartWithFile, PlaysTheFileFromItsFullPath)
{
    // A path relative to the current folder reaches the component as a full one, as from the dialog.
    const QString relative = QDir::current().relativeFilePath(fixture("sweep.mp3"));
    ASSERT_TRUE(startUpWith(relative));
    ASSERT_TRUE(Forms::find<Mp3>());
    EXPECT_EQ(am1().fileName(), QFileInfo(fixture("sweep.mp3")).absoluteFilePath());
    EXPECT_EQ(am1().playState(), PlayState::Playing);
}

TEST_F(StartWithFile, AFileUriOnThisMachinePlaysItsFile)
{
    const QString file = QFileInfo(fixture("sweep.mp3")).absoluteFilePath();
    for (const QString& uri : {QUrl::fromLocalFile(file).toString(), QStringLiteral("file://localhost") + file}) {
        SCOPED_TRACE(uri.toStdString());
        ASSERT_TRUE(startUpWith(uri));
        EXPECT_EQ(am1().fileName(), file);
        EXPECT_EQ(am1().playState(), PlayState::Playing);
        Forms::unload(Forms::find<Mp3>());
        settle();
    }
}

TEST_F(StartWithFile, AFileThatCannotPlayLeavesTheWindowEmptyAndSaysWhy)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {QStringLiteral("/no/such/file.mp3"), "no such file"},
        {empty.path(), "it holds nothing the player can play"},
        {QStringLiteral("/dev/null"), "not a regular file"},
        {fixture("../AppTest.cpp"), "not a kind of file the player takes (MP3, WAV, FLAC, Ogg Vorbis and Opus"},
        {QStringLiteral("file:///no/such/file.mp3"), "no such file"},
        // Relative to nothing the player can know: never taken from its current folder.
        {QStringLiteral("file:") + QDir::current().relativeFilePath(fixture("sweep.mp3")),
         "a relative URI names no file"},
        {QStringLiteral("file://elsewhere") + QFileInfo(fixture("sweep.mp3")).absoluteFilePath(),
         "only local files (file://) can be opened"},
        {QStringLiteral("https://example.com/song.mp3"), "only local files (file://) can be opened"},
        // A NUL would end the name at a.mp3, another file than the one named.
        {QUrl::fromLocalFile(fixture("sweep.mp3")).toString() + QStringLiteral("%00.txt"), "NUL"},
        {QStringLiteral("file:///") + QString(5000, QLatin1Char('a')) + QStringLiteral(".mp3"), "PATH_MAX"},
        {QStringLiteral("file:///") + QStringLiteral("%61").repeated(4100), "PATH_MAX"},
    };
    for (const auto& [path, why] : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(startUpWith(path));
        const std::string said = testing::internal::GetCapturedStderr();
        Mp3* window = Forms::find<Mp3>();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(am1().fileName(), QString());
        EXPECT_EQ(am1().playState(), PlayState::Stopped);
        EXPECT_NE(said.find(path.left(300).toStdString()), std::string::npos) << said;
        // One line, however long the name.
        const std::size_t line = said.find("tunebox: cannot play");
        ASSERT_NE(line, std::string::npos) << said;
        EXPECT_EQ(said.find('\n', line), said.size() - 1) << said;
        EXPECT_NE(said.find(why), std::string::npos) << said;
        Forms::unload(window);
        settle();
    }
}

}  // namespace

namespace {

// A file named by bytes that are not UTF-8 (Latin-1 "x\xFF\xFE", as old collections have them).
class StartWithFileNamedInBytes : public StartWithFile {
protected:
    void SetUp() override
    {
        StartWithFile::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = QFile::encodeName(dir.path()) + "/x\xFF\xFE.mp3";
        ASSERT_EQ(::link(QFile::encodeName(fixture("sweep.mp3")).constData(), path.constData()), 0)
            << std::strerror(errno);
    }
    QTemporaryDir dir;
    QByteArray path;
};

TEST_F(StartWithFileNamedInBytes, PlaysFromTheCommandLineAndAsAUriShownWithReplacementCharacters)
{
    const QByteArray locations[] = {path, "file://" + path.toPercentEncoding("/"),
                                    "file://localhost" + path.toPercentEncoding("/"), "file://" + path};
    for (const QByteArray& location : locations) {
        SCOPED_TRACE(location.toStdString());
        ASSERT_TRUE(tunebox::startUp(QByteArrayList{location}));
        EXPECT_EQ(am1().filePath(), path);
        EXPECT_EQ(am1().playState(), PlayState::Playing);
        EXPECT_TRUE(am1().fileName().endsWith(QStringLiteral("/x\uFFFD\uFFFD.mp3"))) << am1().fileName().toStdString();
        EXPECT_EQ(am1().property("FileName").toString(), am1().fileName());
        EXPECT_EQ(am1().fileUri(), QStringLiteral("file://") + QString::fromLatin1(path.toPercentEncoding("/")));
        Forms::unload(Forms::find<Mp3>());
        settle();
    }
}

}  // namespace
