// Both programs as a user starts them from a terminal with no display: --help and --version answer
// and exit, a mistake on the command line is an error of its own, and no display is one line, not an
// abort. Each case runs the real executable.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>

namespace {

struct Outcome {
    int status = -1;
    QProcess::ExitStatus how = QProcess::CrashExit;
    QString out, err;
};

// `inChild` runs in the child before the program starts.
Outcome run(const char* program, const QStringList& arguments, const QProcessEnvironment& env,
            const std::function<void()>& inChild = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(QString::fromLatin1(program), arguments);
    Outcome outcome;
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.status = process.exitCode();
    outcome.how = process.exitStatus();
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

// The program with no display of any kind: no X or Wayland display, no platform chosen.
Outcome runWithoutDisplay(const char* program, const QStringList& arguments, const QString& display = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    return run(program, arguments, env);
}

// The program on Qt's offscreen platform, silent, away from the desktop's session bus.
Outcome runOffscreen(const char* program, const QStringList& arguments, const std::function<void()>& inChild = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    // Qt warns on stderr without a runtime folder of the user's.
    static const QTemporaryDir runtime;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    return run(program, arguments, env, inChild);
}

struct Program {
    const char* path;
    const char* name;
    bool takesFile;
};
const Program programs[] = {{RINKULO_EXE, "rinkulo", false}, {TUNEBOX_EXE, "tunebox", true}};

TEST(CommandLine, HelpListsTheOptionsAndExits)
{
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        for (const char* option : {"--help", "-h"}) {
            const Outcome run = runWithoutDisplay(program.path, {QString::fromLatin1(option)});
            EXPECT_EQ(run.how, QProcess::NormalExit);
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            for (const char* listed : {"--help", "--version", "--screenshot", "DIR [MS]"})
                EXPECT_TRUE(run.out.contains(QLatin1String(listed))) << listed << "\n" << run.out.toStdString();
            EXPECT_EQ(run.out.contains(QLatin1String("FILE")), program.takesFile) << run.out.toStdString();
            // The player's files may go to the end of the running player's queue.
            EXPECT_EQ(run.out.contains(QLatin1String("-e, --enqueue")), program.takesFile) << run.out.toStdString();
            // Only the game draws its windows larger.
            EXPECT_EQ(run.out.contains(QLatin1String("--scale <F>")), !program.takesFile) << run.out.toStdString();
            // Qt's own options are accepted but not advertised.
            EXPECT_FALSE(run.out.contains(QLatin1String("platform"))) << run.out.toStdString();
        }
    }
}

TEST(CommandLine, VersionNamesTheProgramAndExits)
{
    for (const Program& program : programs) {
        const Outcome run = runWithoutDisplay(program.path, {QStringLiteral("--version")});
        EXPECT_EQ(run.status, 0) << program.name << run.err.toStdString();
        EXPECT_EQ(run.out, QStringLiteral("%1 %2\n").arg(QLatin1String(program.name), QLatin1String(PROGRAM_VERSION)));
    }
}

TEST(CommandLine, AMistakeIsAnErrorOnStderrWithStatusTwo)
{
    const struct {
        const char* program;
        QStringList arguments;
        const char* said;
    } cases[] = {
        {RINKULO_EXE, {"--frobnicate"}, "frobnicate"},
        {TUNEBOX_EXE, {"--frobnicate"}, "frobnicate"},
        // An unknown option is never taken for a file to play.
        {TUNEBOX_EXE, {"--help-me", "song.mp3"}, "help-me"},
        {RINKULO_EXE, {"--screenshot"}, "screenshot"},
        {TUNEBOX_EXE, {"--screenshot"}, "screenshot"},
        {RINKULO_EXE, {"song.mp3"}, "song.mp3"},
        {RINKULO_EXE, {"--scale"}, "scale"},
        {RINKULO_EXE, {"--scale", "0.5"}, "0.5"},
        {RINKULO_EXE, {"--scale=4.01"}, "4.01"},
        {RINKULO_EXE, {"--scale", "nan"}, "nan"},
        {RINKULO_EXE, {"--scale", "big"}, "big"},
        {TUNEBOX_EXE, {"--scale", "2"}, "scale"},
    };
    for (const auto& [program, arguments, said] : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(program), arguments.join(' ')).toStdString());
        const Outcome run = runWithoutDisplay(program, arguments);
        EXPECT_EQ(run.how, QProcess::NormalExit);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(said))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("--help"))) << run.err.toStdString();
    }
}

// Qt's own options are taken as any Qt program takes them, with their values, and a file named after
// them is still a file to play, its name as it was given.
TEST(CommandLine, QtsOwnOptionsAreAcceptedWithTheirValues)
{
    const QStringList qtOptions[] = {
        {"-name", "tunes", "-title", "A title", "-geometry", "300x200+10+10"},
        {"-qwindowtitle", "A title", "-qwindowgeometry", "300x200", "-qwindowicon", "icon.png"},
        {"-platform", "offscreen", "--platform", "offscreen", "-platformtheme", "none"},
        {"-plugin", "nothing-such", "-widgetcount", "-reverse"},
        {"-style", "Windows", "-style=Windows", "--style", "Windows", "-session", "a-session"},
        {"-display", ":0", "-visual", "24", "-icon", "icon.png", "-nograb", "-dograb", "-sync"},
    };
    QTemporaryDir shots;
    ASSERT_TRUE(shots.isValid());
    for (const Program& program : programs) {
        for (const QStringList& options : qtOptions) {
            QStringList arguments = options;
            arguments << QStringLiteral("--screenshot") << shots.path() << QStringLiteral("0");
            const QString song = QStringLiteral("-title chanson \u00e9t\u00e9.mp3");
            if (program.takesFile)
                arguments << QStringLiteral("--") << song;
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(program.name), arguments.join(' ')).toStdString());
            const Outcome run = runOffscreen(program.path, arguments);
            EXPECT_EQ(run.how, QProcess::NormalExit);
            EXPECT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_FALSE(run.err.contains(QLatin1String("Try '"))) << run.err.toStdString();
            EXPECT_TRUE(run.out.contains(QLatin1String(program.takesFile ? "Mp3.png" : ".png")))
                << run.out.toStdString();
            // The file was taken whole, as a file, and asked for by its own name.
            if (program.takesFile) {
                EXPECT_TRUE(run.err.contains(QStringLiteral("cannot play ") + song)) << run.err.toStdString();
            }
        }
    }
}

TEST(CommandLine, NoDisplayIsOneLineAndStatusOne)
{
    for (const Program& program : programs) {
        // No display named, and one named that nothing answers.
        for (const QString& display : {QString(), QStringLiteral(":977")}) {
            SCOPED_TRACE(std::string(program.name) + " DISPLAY=" + display.toStdString());
            QStringList arguments;
            if (program.takesFile)
                arguments << QStringLiteral("song.mp3");
            const Outcome run = runWithoutDisplay(program.path, arguments, display);
            EXPECT_EQ(run.how, QProcess::NormalExit);
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(
                run.err.startsWith(QStringLiteral("%1: cannot open a display").arg(QLatin1String(program.name))))
                << run.err.toStdString();
            EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        }
    }
}

// Screenshots go only where they can be written: a folder that cannot be made or written is an error
// of one line and status 1, and no file is named that was not written. A link left at a screenshot's
// name is replaced, not written through.
TEST(CommandLine, ScreenshotsAreWrittenWhereAskedOrItIsAnError)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    {
        QFile plain(root.filePath(QStringLiteral("plain")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString readOnly = root.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The superuser writes into a read-only folder; a folder under a file or in /proc is refused to all.
    const bool readOnlyHolds = !QFileInfo(readOnly).isWritable();
    const struct {
        QString folder;
        bool refused;
    } folders[] = {
        {root.filePath(QStringLiteral("plain/shots")), true},
        {QStringLiteral("/proc/tunebox-screenshots"), true},
        {readOnly, readOnlyHolds},
        {root.filePath(QStringLiteral("new/shots")), false},
    };
    const QString letter = root.filePath(QStringLiteral("letter.txt"));
    for (const Program& program : programs) {
        for (const auto& [folder, refused] : folders) {
            SCOPED_TRACE(QStringLiteral("%1 --screenshot %2").arg(QLatin1String(program.name), folder).toStdString());
            if (!refused && folder != readOnly) {
                ASSERT_TRUE(QDir().mkpath(folder));
                QFile(letter).remove();
                QFile written(letter);
                ASSERT_TRUE(written.open(QIODevice::WriteOnly));
                written.write("mine");
                written.close();
                for (const char* form : {"Mp3.png", "frmLogin.png", "Form1.png"})
                    QFile::link(letter, QDir(folder).filePath(QString::fromLatin1(form)));
            }
            const Outcome shot =
                runOffscreen(program.path, {QStringLiteral("--screenshot"), folder, QStringLiteral("0")});
            EXPECT_EQ(shot.how, QProcess::NormalExit);
            if (refused) {
                EXPECT_EQ(shot.status, 1);
                EXPECT_TRUE(shot.out.isEmpty()) << shot.out.toStdString();
                EXPECT_TRUE(shot.err.startsWith(QStringLiteral("%1: cannot write").arg(QLatin1String(program.name))))
                    << shot.err.toStdString();
                EXPECT_EQ(shot.err.count(QLatin1Char('\n')), 1) << shot.err.toStdString();
                continue;
            }
            EXPECT_EQ(shot.status, 0) << shot.err.toStdString();
            const QStringList files = shot.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            EXPECT_FALSE(files.isEmpty());
            for (const QString& file : files) {
                EXPECT_FALSE(QFileInfo(file).isSymLink()) << file.toStdString();
                QFile png(file);
                ASSERT_TRUE(png.open(QIODevice::ReadOnly)) << file.toStdString();
                EXPECT_TRUE(png.read(8) == "\x89PNG\r\n\x1a\n") << file.toStdString();
            }
            if (folder != readOnly) {
                QFile unchanged(letter);
                ASSERT_TRUE(unchanged.open(QIODevice::ReadOnly));
                EXPECT_EQ(unchanged.readAll(), "mine");
            }
        }
    }
}

// A screenshot is a file the user saves: whoever the umask lets read it may, as with any other file
// of theirs (0644 under the usual umask of 022), however it is written.
TEST(CommandLine, ScreenshotsAreMadeWithTheModeTheUmaskGives)
{
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(077)}) {
        for (const Program& program : programs) {
            SCOPED_TRACE(std::string(program.name) + " under umask 0" + std::to_string(mask >> 6)
                         + std::to_string((mask >> 3) & 7) + std::to_string(mask & 7));
            QTemporaryDir shots;
            ASSERT_TRUE(shots.isValid());
            const Outcome shot = runOffscreen(program.path, {QStringLiteral("--screenshot"), shots.path(), "0"},
                                              [mask] { ::umask(mask); });
            ASSERT_EQ(shot.status, 0) << shot.err.toStdString();
            const QStringList files = shot.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            ASSERT_FALSE(files.isEmpty());
            for (const QString& file : files) {
                struct stat seen { };
                ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &seen), 0) << file.toStdString();
                EXPECT_TRUE(S_ISREG(seen.st_mode)) << file.toStdString();
                EXPECT_EQ(seen.st_mode & 07777, 0666 & ~mask) << file.toStdString();
            }
            // Nothing but the pictures is left: the temporary files were renamed over them.
            EXPECT_EQ(QDir(shots.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
                      files.size());
        }
    }
}

// "--scale F" draws every window F times larger, to the pixel of Qt's own scaling: the screenshots of
// all the game's windows grow by F on each side, and their twips stay as they were.
TEST(CommandLine, ScaleDrawsEveryWindowLarger)
{
    auto sizes = [](const QStringList& arguments) {
        QTemporaryDir folder;
        const Outcome shot = runOffscreen(
            RINKULO_EXE, QStringList{QStringLiteral("--screenshot"), folder.path(), QStringLiteral("0")} + arguments);
        EXPECT_EQ(shot.status, 0) << shot.err.toStdString();
        std::map<QString, std::pair<quint32, quint32>> found;
        for (const QString& file : shot.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QFile png(file);
            EXPECT_TRUE(png.open(QIODevice::ReadOnly)) << file.toStdString();
            // The width and height are the first two fields of the header chunk, big-endian.
            const QByteArray head = png.read(24);
            if (head.size() < 24)
                continue;
            auto field = [&](int at) {
                return quint32(quint8(head[at])) << 24 | quint32(quint8(head[at + 1])) << 16
                    | quint32(quint8(head[at + 2])) << 8 | quint32(quint8(head[at + 3]));
            };
            found[QFileInfo(file).fileName()] = {field(16), field(20)};
        }
        return found;
    };
    const auto plain = sizes({});
    ASSERT_FALSE(plain.empty());
    for (const auto& [scale, arguments] : {std::pair{2.0, QStringList{QStringLiteral("--scale"), QStringLiteral("2")}},
                                           std::pair{1.5, QStringList{QStringLiteral("--scale=1.5")}}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const auto scaled = sizes(arguments);
        ASSERT_EQ(scaled.size(), plain.size());
        for (const auto& [name, size] : plain) {
            ASSERT_TRUE(scaled.count(name)) << name.toStdString();
            EXPECT_NEAR(scaled.at(name).first, size.first * scale, 1) << name.toStdString();
            EXPECT_NEAR(scaled.at(name).second, size.second * scale, 1) << name.toStdString();
        }
    }
}

}  // namespace
