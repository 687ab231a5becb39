// The player's queue as the desktop's track list, and the hand-over interface's own checks, driven over
// a session bus of the test's own from a second connection, as another program would.
#include "../../common/FormsFixture.h"
#include "player/Handover.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "player/app.h"
#include "tests/player/SoundFiles.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <sndfile.h>

#include <filesystem>

namespace {

using toolkit::Forms;
using tunebox::MediaPlayer;
using tunebox::Mp3;
using tunebox::PlayState;

// Runs the player and its desktop client in one process, on two separate bus connections, so each
// request travels through the bus daemon as it would between programs. The fixture starts the
// player, connects a listener to its signals and writes short sound files; the tests then change
// the queue through the window or the bus and compare the player's state, the properties read back
// and the signals heard. State read from the player can be checked at once, but signals need the
// event loop, so those checks wait.
const QString service = QStringLiteral("org.mpris.MediaPlayer2.tunebox");
// Used for the hand-over calls too: that interface sits at the same object path under a service
// name of its own.
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString trackListInterface = QStringLiteral("org.mpris.MediaPlayer2.TrackList");
const QString noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

using Paths = QList<QDBusObjectPath>;

// Reads a value that came over the bus. QtDBus leaves lists of structured values and maps as an
// undecoded QDBusArgument, while simple types arrive as themselves, so both forms are handled.
template <class T>
T demarshalled(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    // A variant of some other type gives a default-made T, so a failed read looks like an empty
    // list or map. That is why get() and metadataOf() check the reply's type themselves.
    return value.value<T>();
}

// The track list's signals, as a desktop hears them.
class TrackListListener : public QObject {
    Q_OBJECT

public:
    // The track ids and the current track of each signal, in order of arrival; tests look at the
    // last one.
    QList<std::pair<Paths, QDBusObjectPath>> replaced;
    // The new entry's metadata, and the id of the entry it was put after.
    QList<std::pair<QVariantMap, QDBusObjectPath>> added;
    Paths removed;
    Paths announcedTracks;  // the track ids of the player's Metadata as it changes

public slots:
    // The list type is written out in full because moc compares signatures as text: the SLOT()
    // string in SetUp must name the same type, and an alias such as Paths would not match it. The
    // const and the reference are dropped when Qt normalises the signature.
    void trackListReplaced(const QList<QDBusObjectPath>& tracks, const QDBusObjectPath& current)
    {
        replaced.append({tracks, current});
    }
    void trackAdded(const QVariantMap& metadata, const QDBusObjectPath& after) { added.append({metadata, after}); }
    void trackRemoved(const QDBusObjectPath& track) { removed.append(track); }
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        // PropertiesChanged is one signal for every interface of the object, so the interface is
        // checked first. A change without Metadata, such as one of the playback status alone, adds
        // nothing.
        if (interface == QLatin1String("org.mpris.MediaPlayer2.Player") && changed.contains("Metadata"))
            announcedTracks.append(
                demarshalled<QVariantMap>(changed.value("Metadata")).value("mpris:trackid").value<QDBusObjectPath>());
    }
};

class MprisOnBusTrackList : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // A failed ASSERT here ends SetUp and gtest skips the test's body, but TearDown still
        // runs.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        ASSERT_TRUE(folder.isValid());
        // sessionBus() is the connection the whole process shares; a connection under its own name
        // has its own address on the bus, which makes the client a separate peer.
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tracklist"));
        ASSERT_TRUE(client.isConnected());
        // The window exists only once the program has started, so the lookup follows. The listener
        // is connected before a test touches the queue, so it hears the first change.
        tunebox::startUp();
        window = Forms::find<Mp3>();
        ASSERT_TRUE(window);
        for (const auto& [name, slot] :
             {std::pair{"TrackListReplaced", SLOT(trackListReplaced(QList<QDBusObjectPath>, QDBusObjectPath))},
              std::pair{"TrackAdded", SLOT(trackAdded(QVariantMap, QDBusObjectPath))},
              std::pair{"TrackRemoved", SLOT(trackRemoved(QDBusObjectPath))}})
            ASSERT_TRUE(client.connect(service, path, trackListInterface, QString::fromLatin1(name), &listener, slot));
        // The signal belongs to the standard Properties interface, not to the player's; the
        // player's interface name comes as its first argument.
        ASSERT_TRUE(client.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"), &listener,
                                   SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        for (const char* name : {"a.wav", "b.flac", "c.wav", "d.wav", "e.wav"}) {
            const QString file = folder.filePath(QString::fromLatin1(name));
            // libsndfile needs both a container and a sample format, joined with a bitwise or.
            const int format = file.endsWith(QLatin1String(".flac")) ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16
                                                                     : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            ASSERT_TRUE(writeSoundFile(file, format, 44100, 2, 44100 * 5, {}));
            // Keyed by the first letter: files['b'] is the path of b.flac, in the encoded bytes
            // that the player's calls take and filePath() returns.
            files[name[0]] = QFile::encodeName(file);
        }
    }

    void TearDown() override
    {
        // connectToBus() gives back an existing connection when the name is already in use, so the
        // name is released here for the next test to open a new one.
        QDBusConnection::disconnectFromBus(QStringLiteral("tracklist"));
        FormsFixture::TearDown();
    }

    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // The player answers from this same process, so the event loop must go on while the call
        // waits. A plain blocking call would keep the player from replying until it timed out.
        return client.call(message, QDBus::BlockWithGui);
    }
    // Get wraps its answer in a D-Bus variant; it is unwrapped once here, and lists and maps still
    // need demarshalled().
    QVariant get(const QString& interface, const char* property)
    {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {interface, QString::fromLatin1(property)});
        // Only records the failure and goes on. Without it, an error reply would read as an empty
        // track list and could satisfy a test that expects one.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    Paths tracks() { return demarshalled<Paths>(get(trackListInterface, "Tracks")); }
    QDBusObjectPath currentTrack()
    {
        return demarshalled<QVariantMap>(get(QStringLiteral("org.mpris.MediaPlayer2.Player"), "Metadata"))
            .value(QStringLiteral("mpris:trackid"))
            .value<QDBusObjectPath>();
    }
    QList<QVariantMap> metadataOf(const Paths& ids)
    {
        const QDBusMessage reply =
            call(trackListInterface, QStringLiteral("GetTracksMetadata"), {QVariant::fromValue(ids)});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return demarshalled<QList<QVariantMap>>(reply.arguments().value(0));
    }
    // Runs the event loop until the condition holds, for five seconds at most. It returns at once
    // if the signal already came in during an earlier call.
    bool heard(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    MediaPlayer& am1() const { return *window->findChild<MediaPlayer*>(QStringLiteral("am1")); }

    QTemporaryDir folder;
    std::map<char, QByteArray> files;
    // QDBusConnection has no default constructor, so the member starts as a placeholder that SetUp
    // replaces.
    QDBusConnection client{QString()};
    Mp3* window = nullptr;
    TrackListListener listener;
};

// One queue is taken through its whole life, and each step builds on the last: a, b, c are played,
// c is jumped to, d is added, b is lost, and a new queue replaces what is left.
TEST_F(MprisOnBusTrackList, TheQueueIsTheTrackListAndEachEntryKeepsItsIdWhileQueued)
{
    EXPECT_TRUE(get(QStringLiteral("org.mpris.MediaPlayer2"), "HasTrackList").toBool());
    EXPECT_FALSE(get(trackListInterface, "CanEditTracks").toBool());
    EXPECT_TRUE(tracks().isEmpty());

    ASSERT_TRUE(window->playQueue({files['a'], files['b'], files['c']}));
    const Paths first = tracks();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(currentTrack(), first[0]);
    ASSERT_TRUE(heard([&] { return !listener.replaced.isEmpty(); }));
    EXPECT_EQ(listener.replaced.last().first, first);
    EXPECT_EQ(listener.replaced.last().second, first[0]);

    // Each entry's metadata carries its id; an id the queue does not hold is left out.
    const QList<QVariantMap> known =
        metadataOf({first[2], QDBusObjectPath("/com/example/Tunebox/Track/999"), first[0]});
    // Three ids asked for, two answered, in the order of the request and not of the queue: c comes
    // first, then a.
    ASSERT_EQ(known.size(), 2);
    EXPECT_EQ(known[0].value("mpris:trackid").value<QDBusObjectPath>(), first[2]);
    EXPECT_EQ(known[0].value("xesam:url").toString(), QUrl::fromLocalFile(QFile::decodeName(files['c'])).toString());
    EXPECT_EQ(known[1].value("mpris:trackid").value<QDBusObjectPath>(), first[0]);

    // A jump keeps the list as it is.
    ASSERT_EQ(call(trackListInterface, "GoTo", {QVariant::fromValue(first[2])}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(am1().filePath(), files['c']);
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_EQ(currentTrack(), first[2]);
    EXPECT_EQ(tracks(), first);

    // Added at the end while one plays: the list grows, the file playing plays on.
    ASSERT_TRUE(window->enqueue({files['d']}));
    const Paths grown = tracks();
    ASSERT_EQ(grown.size(), 4);
    EXPECT_EQ(grown.first(3), first);
    EXPECT_EQ(am1().filePath(), files['c']);
    ASSERT_TRUE(heard([&] { return !listener.added.isEmpty(); }));
    EXPECT_EQ(listener.added.last().first.value("mpris:trackid").value<QDBusObjectPath>(), grown[3]);
    // The id given is that of the entry before the new one: c, the last of the three old entries.
    EXPECT_EQ(listener.added.last().second, first[2]);

    // An entry that no longer opens leaves the list when it is reached, and the reply says why.
    ASSERT_TRUE(QFile::remove(QFile::decodeName(files['b'])));
    const QDBusMessage refused = call(trackListInterface, "GoTo", {QVariant::fromValue(first[1])});
    EXPECT_EQ(refused.type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(refused.errorMessage().contains("b.flac")) << refused.errorMessage().toStdString();
    EXPECT_EQ(am1().filePath(), files['c']);
    // Of a, b, c, d only b is gone; the others keep their ids and order, and c stays loaded
    // although the jump failed.
    EXPECT_EQ(tracks(), (Paths{first[0], first[2], grown[3]}));
    ASSERT_TRUE(heard([&] { return listener.removed.contains(first[1]); }));

    // The list is the window's to edit: the desktop is told so.
    for (const auto& [method, arguments] :
         {std::pair{"AddTrack",
                    QVariantList{QUrl::fromLocalFile(QFile::decodeName(files['e'])).toString(),
                                 QVariant::fromValue(QDBusObjectPath(noTrack)), true}},
          std::pair{"RemoveTrack", QVariantList{QVariant::fromValue(first[0])}}}) {
        // The arguments have the types the interface declares, so the refusal is about editing and
        // not about a malformed call.
        const QDBusMessage reply = call(trackListInterface, QString::fromLatin1(method), arguments);
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.NotSupported") << method;
    }
    EXPECT_EQ(tracks().size(), 3);

    // A new queue is a new list, with ids of its own.
    const qsizetype replacedBefore = listener.replaced.size();
    ASSERT_TRUE(window->playQueue({files['a']}));
    const Paths fresh = tracks();
    ASSERT_EQ(fresh.size(), 1);
    // The same file a.wav is queued again, yet its id differs from all four earlier ones,
    // including that of the removed b.
    for (const QDBusObjectPath& old : grown)
        EXPECT_NE(fresh[0], old);
    EXPECT_EQ(currentTrack(), fresh[0]);
    // The first playQueue() already left a signal in the list, so the count must grow before the
    // last one is read.
    ASSERT_TRUE(heard([&] { return listener.replaced.size() > replacedBefore; }));
    EXPECT_EQ(listener.replaced.last().first, fresh);
}

// Added files play only when nothing does: stopped or nothing loaded, the first added plays; a file
// paused stays paused where it was.
TEST_F(MprisOnBusTrackList, AddedFilesPlayOnlyWhenNothingPlays)
{
    ASSERT_TRUE(window->enqueue({files['a']}));
    EXPECT_EQ(am1().filePath(), files['a']);
    EXPECT_EQ(am1().playState(), PlayState::Playing);

    window->Picture4_Click();
    ASSERT_EQ(am1().playState(), PlayState::Paused);
    ASSERT_TRUE(window->enqueue({files['b']}));
    EXPECT_EQ(am1().filePath(), files['a']);
    EXPECT_EQ(am1().playState(), PlayState::Paused);

    window->Picture5_Click();
    ASSERT_EQ(am1().playState(), PlayState::Stopped);
    // A file that is not there is refused as it comes; the next one plays.
    EXPECT_TRUE(window->enqueue({folder.filePath("gone.wav").toUtf8(), files['c']}));
    EXPECT_EQ(am1().filePath(), files['c']);
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    // The queue is a, b, c: the missing file left no entry. Playback went to c, the first added
    // file that opens, and not to b, which was already waiting in the queue.
    EXPECT_EQ(tracks().size(), 3);
    EXPECT_EQ(currentTrack(), tracks()[2]);
}

// A file loaded by name alone is no entry; files added after it make it the head of a queue, and the
// desktop hears its track id change to that entry's.
TEST_F(MprisOnBusTrackList, AFileLoadedByNameHeadsTheQueueFilesAreAddedTo)
{
    ASSERT_TRUE(am1().setProperty("FileName", QFile::decodeName(files['a'])));
    window->Picture3_Click();
    ASSERT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_TRUE(tracks().isEmpty());
    // The player reports a track id even for a file outside the list; it is kept to show that the
    // entry's id is a different one.
    const QDBusObjectPath byName = currentTrack();

    ASSERT_TRUE(window->enqueue({files['b']}));
    const Paths queue = tracks();
    ASSERT_EQ(queue.size(), 2);
    EXPECT_EQ(am1().filePath(), files['a']);
    EXPECT_EQ(currentTrack(), queue[0]);
    EXPECT_NE(queue[0], byName);
    // Looks for the id anywhere among those announced, since the order and number of other
    // Metadata changes do not matter here.
    EXPECT_TRUE(heard([&] { return listener.announcedTracks.contains(queue[0]); }));
}

// The hand-over's door checks what it is given before the window sees it.
TEST_F(MprisOnBusTrackList, TheHandoverTakesFullPathsOnlyAndAtMostItsLimit)
{
    // Lets QtDBus marshal the list of byte arrays that Open is given below.
    qDBusRegisterMetaType<QByteArrayList>();
    ASSERT_TRUE(tunebox::listenForHandovers(*window));
    EXPECT_TRUE(client.interface()->isServiceRegistered(QString::fromLatin1(tunebox::handoverService)).value());
    const auto open = [&](const QByteArrayList& given, bool enqueue) {
        QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(tunebox::handoverService), path,
                                                              QString::fromLatin1(tunebox::handoverInterface), "Open");
        message << QVariant::fromValue(given) << enqueue;
        return client.call(message, QDBus::BlockWithGui);
    };

    // The explicit length keeps the zero byte inside the path: four bytes, where a plain literal
    // would end at "/a". Of the four paths given, this one and the relative one are refused; a and
    // b become the queue and a, the first accepted, is loaded.
    const QDBusMessage taken = open({"relative.wav", QByteArray("/a\0b", 4), files['a'], files['b']}, false);
    ASSERT_EQ(taken.type(), QDBusMessage::ReplyMessage) << taken.errorMessage().toStdString();
    EXPECT_TRUE(taken.arguments().value(0).toBool());
    const QStringList refused = taken.arguments().value(1).toStringList();
    ASSERT_EQ(refused.size(), 2) << refused.join('\n').toStdString();
    EXPECT_TRUE(refused[0].contains("relative.wav")) << refused[0].toStdString();
    EXPECT_EQ(am1().filePath(), files['a']);
    EXPECT_EQ(tracks().size(), 2);

    // One file over the limit, each a path that would open, so the count alone is the reason. The
    // call fails as a whole: the queue stays at two and is not filled up to the limit.
    const QDBusMessage tooMany = open(QByteArrayList(tunebox::HandoverAdaptor::maxFiles + 1, files['c']), true);
    EXPECT_EQ(tooMany.errorName(), "org.freedesktop.DBus.Error.LimitsExceeded");
    EXPECT_EQ(tracks().size(), 2);

    // Raise brings a minimized window back, whatever token the caller has.
    window->setWindowStateValue(toolkit::Minimized);
    QDBusMessage raise = QDBusMessage::createMethodCall(QString::fromLatin1(tunebox::handoverService), path,
                                                        QString::fromLatin1(tunebox::handoverInterface), "Raise");
    raise << QStringLiteral("a-token");
    ASSERT_EQ(client.call(raise, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(window->windowStateValue(), toolkit::Normal);
    EXPECT_TRUE(window->isVisible());

    // Nothing that opens: the queue stays, and the caller hears why.
    const QDBusMessage none = open({folder.filePath("gone.wav").toUtf8()}, false);
    // Files that do not open are a normal reply with false and one reason per file, unlike the
    // D-Bus error for too many. The call asked to replace the queue, but a and b stay because
    // nothing could take their place.
    ASSERT_EQ(none.type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(none.arguments().value(0).toBool());
    EXPECT_EQ(none.arguments().value(1).toStringList().size(), 1);
    EXPECT_EQ(am1().filePath(), files['a']);
    EXPECT_EQ(tracks().size(), 2);
}

}  // namespace

#include "MprisTrackListTest.moc"
