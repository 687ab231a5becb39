// Two starts of the real player on one private session bus (the test runs under dbus-run-session): the
// second hands its files to the first and exits, adds them to its queue with --enqueue, raises it with
// no files, and opens a window of its own when the first does not answer. Bounds only catch a hang.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

const QString mpris = QStringLiteral("org.mpris.MediaPlayer2.tunebox");
const QString handover = QStringLiteral("com.example.Tunebox");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
constexpr int hangMs = 20'000;

QVariantMap asMap(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

class Handover : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        ASSERT_TRUE(folder.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
        for (const char* name : {"one.mp3", "two.mp3", "three.mp3"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(FIXTURES "/sweep.mp3"), folder.filePath(QString::fromLatin1(name))));
        // A name that is not UTF-8 reaches the player byte for byte.
        oddName = QFile::encodeName(folder.path()) + "/odd\xFF.mp3";
        ASSERT_EQ(::link(FIXTURES "/sweep.mp3", oddName.constData()), 0);
    }

    void TearDown() override
    {
        for (QProcess* player : {&first, &second}) {
            if (player->state() == QProcess::NotRunning)
                continue;
            ::kill(pid_t(player->processId()), SIGCONT);
            player->kill();
            player->waitForFinished(hangMs);
        }
        // The temporary folder is removed by decoded names, which do not spell this one.
        ::unlink(oddName.constData());
        // The name goes with its owner; the next test starts from a bus with no player.
        waitFor([] { return !QDBusConnection::sessionBus().interface()->isServiceRegistered(mpris).value(); });
    }

    static bool waitFor(const std::function<bool()>& condition)
    {
        const QDeadlineTimer deadline(hangMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return true;
    }

    void start(QProcess& player, const QStringList& arguments)
    {
        player.setProcessEnvironment(env);
        player.setWorkingDirectory(folder.path());
        player.setReadChannel(QProcess::StandardError);
        player.start(QStringLiteral(TUNEBOX_EXE), arguments);
        ASSERT_TRUE(player.waitForStarted(hangMs));
    }

    // The first player, once it takes hand-overs.
    void startFirst(const QStringList& arguments)
    {
        start(first, arguments);
        ASSERT_TRUE(waitFor([] {
            return QDBusConnection::sessionBus().interface()->isServiceRegistered(handover).value();
        })) << first.readAllStandardError().toStdString();
    }

    struct Finished {
        int status = -1;
        QString err;
    };
    Finished runSecond(const QStringList& arguments)
    {
        start(second, arguments);
        Finished finished;
        if (!second.waitForFinished(hangMs))
            return finished;
        finished.status = second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
        finished.err = QString::fromLocal8Bit(second.readAllStandardError());
        return finished;
    }

    static QVariant get(const QString& interface, const char* property)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            mpris, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        message << interface << QString::fromLatin1(property);
        const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, hangMs);
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    static QString playingUrl()
    {
        return asMap(get(QStringLiteral("org.mpris.MediaPlayer2.Player"), "Metadata")).value("xesam:url").toString();
    }
    static QString status()
    {
        return get(QStringLiteral("org.mpris.MediaPlayer2.Player"), "PlaybackStatus").toString();
    }
    static qsizetype queued()
    {
        const QVariant tracks = get(QStringLiteral("org.mpris.MediaPlayer2.TrackList"), "Tracks");
        return qdbus_cast<QList<QDBusObjectPath>>(tracks.value<QDBusArgument>()).size();
    }
    QString urlOf(const char* name) const
    {
        return QUrl::fromLocalFile(folder.filePath(QString::fromLatin1(name))).toString();
    }

    QTemporaryDir folder;
    QProcessEnvironment env;
    QByteArray oddName;
    QProcess first, second;
};

TEST_F(Handover, TheSecondStartHandsItsFilesOverAndTheFirstPlaysThemAsADrop)
{
    startFirst({QStringLiteral("one.mp3")});
    ASSERT_TRUE(waitFor([] { return status() == QLatin1String("Playing"); }));
    EXPECT_EQ(playingUrl(), urlOf("one.mp3"));

    // A URI spells the odd name; the others are relative to the second start's folder.
    const QString oddUri = QStringLiteral("file://") + QString::fromLatin1(oddName.toPercentEncoding("/"));
    const Finished handed = runSecond({QStringLiteral("two.mp3"), oddUri, QStringLiteral("missing.mp3")});
    EXPECT_EQ(handed.status, 0) << handed.err.toStdString();
    // The file that cannot be played is said by the start that named it.
    EXPECT_TRUE(handed.err.contains(QLatin1String("cannot play"))) << handed.err.toStdString();
    EXPECT_TRUE(handed.err.contains(QLatin1String("missing.mp3"))) << handed.err.toStdString();
    EXPECT_TRUE(waitFor([&] { return playingUrl() == urlOf("two.mp3"); })) << playingUrl().toStdString();
    EXPECT_EQ(status(), QLatin1String("Playing"));
    EXPECT_EQ(queued(), 2);

    // Added to the end: what plays plays on.
    const Finished added = runSecond({QStringLiteral("--enqueue"), QStringLiteral("three.mp3")});
    EXPECT_EQ(added.status, 0) << added.err.toStdString();
    EXPECT_EQ(queued(), 3);
    EXPECT_EQ(playingUrl(), urlOf("two.mp3"));
    const Finished addedShort = runSecond({QStringLiteral("-e"), QStringLiteral("one.mp3")});
    EXPECT_EQ(addedShort.status, 0) << addedShort.err.toStdString();
    EXPECT_EQ(queued(), 4);

    // Next reaches the odd name, byte for byte.
    QDBusMessage next = QDBusMessage::createMethodCall(
        mpris, objectPath, QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Next"));
    QDBusConnection::sessionBus().call(next, QDBus::Block, hangMs);
    EXPECT_EQ(playingUrl(), oddUri);

    // No file: the window is raised, and no second window opens.
    const Finished raised = runSecond({});
    EXPECT_EQ(raised.status, 0) << raised.err.toStdString();
    EXPECT_TRUE(raised.err.isEmpty()) << raised.err.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

// Folders and lists are expanded by the running player, which answers once it has: the second start
// says why of the entries that cannot play.
TEST_F(Handover, FoldersAndPlaylistsAreHandedOverAndTheirRefusalsSaidByTheSecondStart)
{
    startFirst({QStringLiteral("one.mp3")});
    ASSERT_TRUE(waitFor([] { return status() == QLatin1String("Playing"); }));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("album")));
    for (const char* name : {"album/10 a.mp3", "album/2 b.mp3"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(FIXTURES "/sweep.mp3"), folder.filePath(QString::fromLatin1(name))));
    QFile list(folder.filePath(QStringLiteral("mix.m3u")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("#EXTM3U\nalbum/10 a.mp3\nhttp://example.com/x.mp3\n");
    list.close();

    const Finished handed = runSecond({QStringLiteral("album"), QStringLiteral("mix.m3u")});
    EXPECT_EQ(handed.status, 0) << handed.err.toStdString();
    EXPECT_TRUE(handed.err.contains(QLatin1String("http://example.com/x.mp3: only local files")))
        << handed.err.toStdString();
    // The folder comes first, in natural order; its space is escaped in the URI the desktop hears.
    const QString head =
        QUrl::fromLocalFile(folder.filePath(QStringLiteral("album/2 b.mp3"))).toString(QUrl::FullyEncoded);
    EXPECT_TRUE(waitFor([&] { return playingUrl() == head; })) << playingUrl().toStdString();
    EXPECT_EQ(queued(), 3);
}

// A screenshot run pictures its own window: it hands nothing over, and takes nothing either.
TEST_F(Handover, AScreenshotRunNeverHandsOver)
{
    startFirst({QStringLiteral("one.mp3")});
    const Finished shot =
        runSecond({QStringLiteral("--screenshot"), folder.path(), QStringLiteral("100"), QStringLiteral("two.mp3")});
    EXPECT_EQ(shot.status, 0) << shot.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("Mp3.png"))));
    EXPECT_EQ(playingUrl(), urlOf("one.mp3"));
    EXPECT_EQ(queued(), 1);
}

// A first player that does not answer (stopped here) leaves the second to play in a window of its own,
// which says why in one line.
TEST_F(Handover, APlayerThatDoesNotAnswerLeavesTheSecondToPlayItself)
{
    startFirst({QStringLiteral("one.mp3")});
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);
    start(second, {QStringLiteral("two.mp3")});
    const QString ownName = QStringLiteral("%1.instance%2").arg(mpris).arg(second.processId());
    EXPECT_TRUE(
        waitFor([&] { return QDBusConnection::sessionBus().interface()->isServiceRegistered(ownName).value(); }));
    EXPECT_EQ(second.state(), QProcess::Running);
    second.kill();
    second.waitForFinished(hangMs);
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(err.contains(QLatin1String("does not answer"))) << err.toStdString();
    EXPECT_EQ(err.count(QLatin1String("does not answer")), 1) << err.toStdString();
    ASSERT_EQ(::kill(pid_t(first.processId()), SIGCONT), 0);
}

// Without a session bus there is nobody to hand to: the window opens and one line says the bus is off.
TEST_F(Handover, WithoutASessionBusTheSecondPlaysItself)
{
    startFirst({QStringLiteral("one.mp3")});
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    start(second, {QStringLiteral("two.mp3")});
    EXPECT_TRUE(waitFor([&] {
        second.waitForReadyRead(20);
        return second.state() != QProcess::Running || second.peek(4096).contains("no session bus");
    }));
    EXPECT_EQ(second.state(), QProcess::Running);
    const QString err = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_EQ(err.count(QLatin1String("tunebox:")), 1) << err.toStdString();
    EXPECT_EQ(playingUrl(), urlOf("one.mp3"));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
