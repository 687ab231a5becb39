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

namespace {

struct Outcome {
    int status = -1;
    QProcess::ExitStatus how = QProcess::CrashExit;
    QString out, err;
};

Outcome run(const char* program, const QStringList& arguments, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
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
Outcome runOffscreen(const char* program, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    // Qt warns on stderr without a runtime folder of the user's.
    static const QTemporaryDir runtime;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    return run(program, arguments, env);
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

}  // namespace
