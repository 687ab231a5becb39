// Both programs as a user starts them from a terminal with no display: --help and --version answer
// and exit, a mistake on the command line is an error of its own, and no display is one line, not an
// abort. Each case runs the real executable.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status = -1;
    QProcess::ExitStatus how = QProcess::CrashExit;
    QString out, err;
};

// The program with no display of any kind: no X or Wayland display, no platform chosen.
Outcome runWithoutDisplay(const char* program, const QStringList& arguments, const QString& display = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QString::fromLatin1(program), arguments);
    Outcome run;
    if (!process.waitForFinished(60'000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitCode();
    run.how = process.exitStatus();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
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

}  // namespace
