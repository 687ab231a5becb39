// Both programs started where there is no sound server and no sound card: each says so in one line
// of its own, with no line from the sound libraries underneath, and goes on working silently. The
// test runs on a private session bus (dbus-run-session), so that the player's media controls are on.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(NoSoundServer, EachProgramSaysSoInOneLineOfItsOwn)
{
    const struct {
        const char* name;
        const char* path;
        QStringList arguments;
    } programs[] = {
        {"tunebox", TUNEBOX_EXE, {QStringLiteral(SOUND_FIXTURES "/sweep.wav")}},
        {"rinkulo", RINKULO_EXE, {}},
    };
    // An empty runtime folder of our own: no server to find, whatever runs outside the test.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"SDL_AUDIODRIVER", "PULSE_SERVER", "PIPEWIRE_REMOTE", "AUDIODEV", "TOOLKIT_MANUAL_TIMERS"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // Both at once, each until it has said why it is silent (the game once its cue loader has opened the
    // device, the player once its file has), waiting as long as a busy machine needs.
    std::vector<std::unique_ptr<QProcess>> running;
    for (const auto& program : programs) {
        running.push_back(std::make_unique<QProcess>());
        running.back()->setProcessEnvironment(env);
        running.back()->start(QString::fromLatin1(program.path), program.arguments);
        ASSERT_TRUE(running.back()->waitForStarted(10'000)) << program.name;
    }
    std::vector<QString> said(running.size());
    const auto saysWhy = [](const QString& text) {
        return text.contains(QLatin1String("audio")) || text.contains(QLatin1String("sound"));
    };
    QElapsedTimer clock;
    clock.start();
    for (std::size_t i = 0; i < running.size(); ++i) {
        QProcess& process = *running[i];
        while (!saysWhy(said[i]) && process.state() == QProcess::Running && clock.elapsed() < 30'000) {
            process.waitForReadyRead(100);
            said[i] += QString::fromLocal8Bit(process.readAllStandardError());
        }
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
        QProcess& process = *running[i];
        // What the sound libraries would print comes with the same attempt to open, before the line.
        process.waitForFinished(500);
        EXPECT_EQ(process.state(), QProcess::Running) << programs[i].name << " ended by itself";
        process.terminate();
        EXPECT_TRUE(process.waitForFinished(10'000)) << programs[i].name << " did not end within 10 s of SIGTERM";
        said[i] += QString::fromLocal8Bit(process.readAllStandardError());
    }
    for (std::size_t i = 0; i < running.size(); ++i) {
        SCOPED_TRACE(programs[i].name);
        QStringList lines = said[i].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Qt's offscreen platform speaks of window masks, which have nothing to do with sound.
        lines.removeIf([](const QString& line) { return line.contains(QLatin1String("window masks")); });
        ASSERT_EQ(lines.size(), 1) << "expected one line about the sound; stderr was:\n" << said[i].toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String("audio")) || lines[0].contains(QLatin1String("sound")))
            << lines[0].toStdString();
    }
}

}  // namespace
