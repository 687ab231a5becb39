// The player started as a user starts it, with a file whose read or lookup never comes back
// (HeldReads.cpp holds it up for good): Quit while it hangs ends the program, within the second its end
// allows itself.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(QuitWhileReadHangs, TheProgramEndsWithoutWaitingForTheRead)
{
    // Regular files: the command line takes them as music; the open of one hangs, the lookup of the other.
    for (const char* name : {"song.held.wav", "song.held-lookup.wav"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString song = dir.filePath(QString::fromLatin1(name));
        QFile file(song);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4);
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
        env.remove(QStringLiteral("TOOLKIT_MANUAL_TIMERS"));
        QProcess player;
        player.setProcessEnvironment(env);
        player.setReadChannel(QProcess::StandardError);
        player.start(QStringLiteral(HELD_READS_EXE), {song});
        ASSERT_TRUE(player.waitForStarted(10'000));

        QByteArray said;
        while (!said.contains("held\n") && player.state() != QProcess::NotRunning && player.waitForReadyRead(30'000))
            said += player.readAllStandardError();
        ASSERT_TRUE(said.contains("held\n")) << said.toStdString();
        QElapsedTimer ending;
        ending.start();
        const bool ended = player.waitForFinished(20'000);
        if (!ended) {
            player.kill();
            player.waitForFinished();
        }
        ASSERT_TRUE(ended) << "Quit waited for the read";
        // What a hang would show; the end itself takes at most a second on a quiet machine.
        EXPECT_LT(ending.elapsed(), 10'000);
        std::printf("%s: the program ended %lld ms after Quit\n", name, static_cast<long long>(ending.elapsed()));
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), 0) << (said + player.readAllStandardError()).toStdString();
    }
}

}  // namespace
