// The player driven as the desktop drives it: over a session bus of its own (the test runs under
// dbus-run-session), from a second connection, as another program would; and started with no bus.
#include "player/Mpris.h"
#include "../../common/FormsFixture.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "player/app.h"
#include "tests/player/Id3Tag.h"
#include "tests/player/PictureBlocks.h"
#include "toolkit/Controls.h"
#include "toolkit/Timer.h"

#include <QBuffer>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include "tests/player/SoundFiles.h"

#include <sndfile.h>

#include <unistd.h>

#include <filesystem>

namespace {

using toolkit::Forms;
using tunebox::MediaPlayer;
using tunebox::Mp3;
using tunebox::PlayState;

// These four literals are spelled out here instead of being read from the player, so a rename on
// its side fails these tests. The service name begins with the root interface's name, yet the two
// are addressed separately: one picks the program on the bus, the other the set of methods on the
// object.
const QString service = QStringLiteral("org.mpris.MediaPlayer2.tunebox");
const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A path in a folder that does not exist.
QString folderless(const char* name)
{
    return QStringLiteral("/nonexistent-folder/") + QLatin1String(name);
}

QString fixture(const char* name)
{
    // Two steps up from this source file: tests/player/mpris/MprisTest.cpp gives tests/player, and
    // the fixtures folder lies in there. __FILE__ may be relative, depending on how the compiler
    // was called, so callers that compare paths or build a URL make the result absolute first.
    return QString::fromStdString(
        (std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / name).string());
}

// What the player said on the bus, as a listener sees it.
class Listener : public QObject {
    Q_OBJECT

public:
    QList<QVariantMap> changes;  // PropertiesChanged of the player interface, in order
    // Positions in microseconds, in the order their Seeked signals arrived.
    QList<qlonglong> seeks;

    // The value of `property` in the last change that names it.
    QVariant lastChanged(const QString& property) const
    {
        // A change names just the properties that changed, so the newest map may not hold the one
        // asked for; walking back from the end finds its latest value. A property no change has
        // named gives an invalid variant.
        for (qsizetype i = changes.size() - 1; i >= 0; --i) {
            if (changes[i].contains(property))
                return changes[i].value(property);
        }
        return {};
    }

public slots:
    // The parameter types must match the SLOT text in SetUp, which is matched by name at run time.
    // The interface is checked because the signal is sent for whichever interface of the object
    // changed, and the root interface shares the path. The third argument, the names of properties
    // invalidated without a value, is not recorded.
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface == playerInterface)
            changes << changed;
    }
    void seeked(qlonglong position) { seeks << position; }
};

// A{sv} arrives as a QDBusArgument inside the variant.
QVariantMap asMap(const QVariant& value)
{
    // Qt leaves a nested container undecoded until someone says which type it is, so a map read
    // from the bus has to be cast. A variant that already holds a map, or holds nothing, takes the
    // second way; nothing becomes an empty map.
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// Runs the real player and a pretend desktop in one process and one thread, joined by nothing but
// the bus. Tests act through call() and its short forms, or on the window directly, and then check
// three views of the result: the window's controls, the property read back, and the signal the
// listener heard.
class MprisOnBus : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // Checked before the player starts, because without a session bus there is nothing to
        // answer the calls below.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        // A connection opened under a name of its own has its own address on the bus. Calls made
        // on it go out to the daemon and come back to the player's connection, as they would from
        // another program.
        client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
        ASSERT_TRUE(client.isConnected());
        tunebox::startUp();
        window = Forms::find<Mp3>();
        ASSERT_TRUE(window);
        // Subscribed once the player is up, so the listener's lists tell what happens during the
        // test. The state the player starts in has to be read with get().
        ASSERT_TRUE(client.connect(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"), &listener,
                                   SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        ASSERT_TRUE(client.connect(service, path, playerInterface, QStringLiteral("Seeked"), &listener,
                                   SLOT(seeked(qlonglong))));
    }

    void TearDown() override
    {
        // Frees the name "desktop". connectToBus hands back an existing connection when the name
        // is still taken, so without this the next test would share this one's.
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        FormsFixture::TearDown();
    }

    // A call from the other connection; the window's thread keeps running while it waits.
    QDBusMessage call(const QString& interface, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        // The object that answers lives in this same thread. A plain blocking call would stop the
        // event loop that has to produce the reply, and would wait until it timed out. Since the
        // loop runs, signals can reach the listener during a call as well.
        return client.call(message, QDBus::BlockWithGui);
    }
    QVariant get(const QString& interface, const QString& property)
    {
        // Get answers with one variant, which Qt wraps in a QDBusVariant; both layers come off
        // below. After an error reply the expectation fails and an invalid variant is returned, so
        // the test goes on with a default value such as 0 or an empty text.
        const QDBusMessage reply =
            call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, property});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    void set(const QString& property, const QVariant& value)
    {
        // The value must travel as a D-Bus variant, since Set takes two strings and a variant.
        // Passed bare, a double would give the call another signature. This helper writes to the
        // player interface alone.
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                                        {playerInterface, property, QVariant::fromValue(QDBusVariant(value))});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    QVariant player(const char* property) { return get(playerInterface, QString::fromLatin1(property)); }
    // The reply comes back unchecked: a caller that cares whether the method was refused must look
    // at its type.
    QDBusMessage ask(const char* method, const QVariantList& arguments = {})
    {
        return call(playerInterface, QString::fromLatin1(method), arguments);
    }

    // Signals travel through the bus daemon; they arrive a moment after the reply.
    bool heard(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }
    bool heardStatus(const char* status)
    {
        // Looks at the newest status alone, so one announced earlier and replaced since does not
        // count.
        return heard([&] { return listener.lastChanged(QStringLiteral("PlaybackStatus")) == QLatin1String(status); });
    }
    bool heardSeek(qlonglong position)
    {
        // Looks through the whole list, so a position that was announced earlier in the test
        // satisfies it at once.
        return heard([&] { return listener.seeks.contains(position); });
    }

    MediaPlayer& am1() const { return *window->findChild<MediaPlayer*>(QStringLiteral("am1")); }
    template <class T>
    T& the(const char* name) const
    {
        return control<T>(*window, name);
    }
    // Fires the timer by hand, so a test need not wait out its interval. Tests that act on the
    // window itself call this, because such changes are announced at a tick.
    void tick() { the<toolkit::FormTimer>("Timer1").fire(); }

    // QDBusConnection has no default constructor, so the member is built from a name here and
    // SetUp assigns the real connection.
    QDBusConnection client{QString()};
    Mp3* window = nullptr;
    Listener listener;
};

TEST_F(MprisOnBus, TakesItsNameAndDescribesItself)
{
    // The daemon itself is asked who is registered, over the client's connection, so this does not
    // rest on the player's word.
    EXPECT_TRUE(client.interface()->isServiceRegistered(service).value());
    EXPECT_EQ(get(rootInterface, QStringLiteral("Identity")).toString(), "Tunebox");
    EXPECT_EQ(get(rootInterface, QStringLiteral("DesktopEntry")).toString(), "com.example.Tunebox");
    EXPECT_EQ(get(rootInterface, QStringLiteral("SupportedUriSchemes")).toStringList(), QStringList{"file"});
    const QStringList mimeTypes = get(rootInterface, QStringLiteral("SupportedMimeTypes")).toStringList();
    for (const char* type : {"audio/mpeg", "audio/wav", "audio/flac", "audio/x-vorbis+ogg", "audio/x-opus+ogg"})
        EXPECT_TRUE(mimeTypes.contains(QLatin1String(type))) << type;
    for (const char* property : {"CanQuit", "CanRaise"})
        EXPECT_TRUE(get(rootInterface, QString::fromLatin1(property)).toBool()) << property;
    EXPECT_TRUE(player("CanControl").toBool());
    // Nothing to play, pause or seek in before a file is loaded.
    for (const char* property : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"})
        EXPECT_FALSE(player(property).toBool()) << property;
    EXPECT_EQ(player("PlaybackStatus").toString(), "Stopped");
    EXPECT_EQ(player("Position").toLongLong(), 0);
    EXPECT_EQ(player("Volume").toDouble(), 1.0);
    // With no file loaded the map is empty altogether, with no track id either.
    EXPECT_TRUE(asMap(player("Metadata")).isEmpty());
}

// Play without a file would do nothing, so the desktop is told it cannot; a loaded file makes Play,
// Pause and Seek possible, and the desktop hears so.
TEST_F(MprisOnBus, PlayPauseAndSeekArePossibleOnceAFileIsLoaded)
{
    ask("Play");
    // Play before any file is loaded leaves the status as it was.
    EXPECT_EQ(player("PlaybackStatus").toString(), "Stopped");
    const QString file = QFileInfo(fixture("sweep.mp3")).absoluteFilePath();
    ASSERT_EQ(ask("OpenUri", {QUrl::fromLocalFile(file).toString()}).type(), QDBusMessage::ReplyMessage);
    for (const char* property : {"CanPlay", "CanPause", "CanSeek"}) {
        // Each property is checked twice, by asking and by listening: one that reads right but was
        // not announced would leave a desktop's buttons greyed out.
        EXPECT_TRUE(player(property).toBool()) << property;
        EXPECT_TRUE(heard([&] { return listener.lastChanged(QString::fromLatin1(property)) == true; })) << property;
    }
    // A file that cannot be opened leaves the loaded one, and nothing changes.
    const qsizetype before = listener.changes.size();
    ask("OpenUri", {QUrl::fromLocalFile(folderless("missing.mp3")).toString()});
    // A signal that ought not to come cannot be waited for, so a fixed pause gives a wrong one
    // time to arrive before the new entries are searched.
    QTest::qWait(100);
    for (qsizetype i = before; i < listener.changes.size(); ++i)
        EXPECT_FALSE(listener.changes[i].contains("CanPlay"));
    EXPECT_TRUE(player("CanPlay").toBool());
}

// A rate of 0 is a pause; the player has one speed and keeps it whatever else is written.
TEST_F(MprisOnBus, ARateOfZeroPausesAndAnyOtherRateChangesNothing)
{
    const QString file = QFileInfo(fixture("sweep.mp3")).absoluteFilePath();
    ASSERT_EQ(ask("OpenUri", {QUrl::fromLocalFile(file).toString()}).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(player("PlaybackStatus").toString(), "Playing");
    set(QStringLiteral("Rate"), 2.0);
    // set() expects an ordinary reply, so a speed the player does not have is accepted without an
    // error and then has no effect. Opening the file already started it, which is why Playing is
    // the state to be kept.
    EXPECT_EQ(player("PlaybackStatus").toString(), "Playing");
    EXPECT_EQ(player("Rate").toDouble(), 1.0);
    set(QStringLiteral("Rate"), 0.0);
    // The 0 acts as a command and is not stored: the status becomes Paused while Rate still reads
    // 1.0 below.
    EXPECT_EQ(player("PlaybackStatus").toString(), "Paused");
    EXPECT_TRUE(heardStatus("Paused"));
    EXPECT_EQ(player("Rate").toDouble(), 1.0);
}

// The interface as the bus describes it: every property the adaptor has, each as readable or writable
// as it is, and Position marked as sending no change signals (the desktop polls it and hears Seeked).
TEST_F(MprisOnBus, IntrospectionListsEveryPropertyAndPositionSendsNoChangeSignal)
{
    const QDBusMessage reply =
        call(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    QXmlStreamReader xml(reply.arguments().value(0).toString());
    // Both hold the element being read: interface stays set until the next interface begins,
    // property is emptied at its end tag.
    QString interface, property;
    QMap<QString, QString> access, emits;
    QStringList methods;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("interface"))
            interface = xml.attributes().value("name").toString();
        // Other interfaces on the same object have properties and methods of their own, which
        // would otherwise end up in the lists.
        if (interface != playerInterface)
            continue;
        if (xml.isStartElement() && xml.name() == QLatin1String("property")) {
            property = xml.attributes().value("name").toString();
            access[property] = xml.attributes().value("access").toString();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("property")) {
            // Emptying the name at the end tag keeps an annotation on a later method or signal
            // from being booked to the property read before it.
            property.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("annotation") && !property.isEmpty()
                   && xml.attributes().value("name")
                       == QLatin1String("org.freedesktop.DBus.Property.EmitsChangedSignal")) {
            emits[property] = xml.attributes().value("value").toString();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("method")) {
            methods << xml.attributes().value("name").toString();
        }
    }
    // atEnd() is also true after a parse error, so the loop may have stopped halfway; without this
    // check a broken text would look like a short list.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const QMetaObject& adaptor = tunebox::PlayerAdaptor::staticMetaObject;
    QStringList expected;
    // Starting at the offset leaves out objectName and whatever else the base classes declare;
    // what remains is the adaptor's own properties. They come from its meta-object, so a property
    // added there is expected in the XML without a change here.
    for (int i = adaptor.propertyOffset(); i < adaptor.propertyCount(); ++i) {
        const QMetaProperty p = adaptor.property(i);
        expected << QString::fromLatin1(p.name());
        EXPECT_EQ(access.value(QString::fromLatin1(p.name())), p.isWritable() ? "readwrite" : "read") << p.name();
    }
    // The adaptor gives its properties in the order they are declared and the map gives them by
    // name, so both lists are sorted before comparing. Equality works both ways: it catches a
    // property missing from the XML and one the adaptor does not have.
    QStringList listed = access.keys();
    expected.sort();
    listed.sort();
    EXPECT_EQ(listed, expected);
    for (const char* method :
         {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous", "Seek", "SetPosition", "OpenUri"})
        EXPECT_TRUE(methods.contains(QLatin1String(method))) << method;
    EXPECT_EQ(emits.value("Position"), "false");
    // With no annotation the D-Bus default holds, which is that changes are announced with the new
    // value.
    EXPECT_FALSE(emits.contains("PlaybackStatus"));
    EXPECT_EQ(player("Position").toLongLong(), 0);
}

TEST_F(MprisOnBus, OpensPlaysPausesSeeksAndStopsAsTheButtonsDo)
{
    const QString file = QFileInfo(fixture("sweep.mp3")).absoluteFilePath();
    ASSERT_EQ(ask("OpenUri", {QUrl::fromLocalFile(file).toString()}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(am1().fileName(), file);
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_EQ(player("PlaybackStatus").toString(), "Playing");
    EXPECT_TRUE(heardStatus("Playing"));

    const QVariantMap metadata = asMap(player("Metadata"));
    // The component counts in seconds and the bus in whole microseconds. Rounding matters, because
    // the product may land just below the whole number and truncating would then lose a
    // microsecond.
    const qlonglong lengthUs = std::llround(*am1().duration() * 1e6);
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), lengthUs);
    // The title expected here is the file's name without its folder and extension.
    EXPECT_EQ(metadata.value("xesam:title").toString(), "sweep");
    EXPECT_EQ(metadata.value("xesam:url").toString(), QUrl::fromLocalFile(file).toString());
    // SetPosition has to name the track it means, so the id is kept for the calls below.
    const auto track = metadata.value("mpris:trackid").value<QDBusObjectPath>();
    EXPECT_FALSE(track.path().isEmpty());
    // The whole map is compared, so the announced metadata must match what a reader gets, field by
    // field.
    EXPECT_TRUE(heard([&] { return asMap(listener.lastChanged("Metadata")) == metadata; }));

    // Pause is the pause button: the repeat tick stops with it, and play starts it again.
    ask("Pause");
    EXPECT_EQ(player("PlaybackStatus").toString(), "Paused");
    EXPECT_FALSE(the<toolkit::FormTimer>("Timer2").isEnabled());
    EXPECT_TRUE(heardStatus("Paused"));

    // Positions are exact microseconds, read back as written; each move is announced.
    ask("SetPosition", {QVariant::fromValue(track), qlonglong(1'500'000)});
    // The exact comparisons hold because the player has been paused since the call above; while
    // playing, the position would move on between the write and the read.
    EXPECT_EQ(player("Position").toLongLong(), 1'500'000);
    EXPECT_DOUBLE_EQ(*am1().currentPosition(), 1.5);
    EXPECT_TRUE(heardSeek(1'500'000));
    ask("Seek", {qlonglong(-250'000)});
    // Seek is relative: 1,500,000 - 250,000 = 1,250,000.
    EXPECT_EQ(player("Position").toLongLong(), 1'250'000);
    EXPECT_TRUE(heardSeek(1'250'000));
    // Past the start, as the back button's request, the component takes it as 0.
    ask("Seek", {qlonglong(-5'000'000)});
    // 1,250,000 - 5,000,000 would be -3,750,000, which is held to 0. It still counts as a move and
    // is announced as one.
    EXPECT_EQ(player("Position").toLongLong(), 0);
    EXPECT_TRUE(heardSeek(0));
    // A stale track or a position outside the track is ignored.
    ask("SetPosition", {QVariant::fromValue(QDBusObjectPath("/com/example/Tunebox/track/999")), qlonglong(1'000'000)});
    // One microsecond past the end, and below one before the start: the nearest values outside the
    // track. The position was left at 0 by the last seek, so a request wrongly followed to a later
    // place would show.
    ask("SetPosition", {QVariant::fromValue(track), lengthUs + 1});
    ask("SetPosition", {QVariant::fromValue(track), qlonglong(-1)});
    EXPECT_EQ(player("Position").toLongLong(), 0);

    ask("PlayPause");
    // PlayPause goes by the present state: from Paused it plays, and called again it pauses.
    EXPECT_EQ(player("PlaybackStatus").toString(), "Playing");
    EXPECT_TRUE(the<toolkit::FormTimer>("Timer2").isEnabled());
    ask("PlayPause");
    EXPECT_EQ(player("PlaybackStatus").toString(), "Paused");
    ask("Play");
    EXPECT_EQ(player("PlaybackStatus").toString(), "Playing");
    ask("Stop");
    EXPECT_EQ(player("PlaybackStatus").toString(), "Stopped");
    // Stop returns the position to 0, where Pause would have kept it.
    EXPECT_EQ(player("Position").toLongLong(), 0);
    EXPECT_TRUE(heardStatus("Stopped"));
}

// Songs tagged as a music library tags them, made here: an MP3 with an ID3v2.4 tag in front of a
// fixture's frames, and WAVs whose LIST/INFO chunk libsndfile writes.
class MprisOnBusTagged : public MprisOnBus {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Covers go to the user's cache folder: this test's own.
        savedCache = qgetenv("XDG_CACHE_HOME");
        // Set before the base class starts the player, so that whenever the player looks up its
        // cache folder it finds this one and leaves the real user's cache alone.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.filePath(QStringLiteral("cache"))));
        MprisOnBus::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the player is taken down first, while the variable still names the
        // test's folder, and the old value is put back afterwards.
        MprisOnBus::TearDown();
        // A null array means the variable was not set before, so it is removed again and not left
        // behind with an empty value.
        if (savedCache.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", savedCache);
    }

    // The bytes returned are the reference the cached cover must equal, so tests keep them or call
    // this again, relying on the same image being encoded to the same bytes each time.
    static QByteArray png()
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Each file has a name of its own: one being read must not change under its reader.
    QString taggedMp3(const QByteArray& picture, const QString& title = QStringLiteral("Überfahrt"),
                      const QString& name = QStringLiteral("tagged.mp3"))
    {
        using id3::frame, id3::textFrame;
        // The picture frame begins with 13 bytes: a 0 for the text encoding, the nine letters of
        // image/png and their NUL, the picture type 3, and the NUL of an empty description. The
        // length is given because the text holds NULs and would otherwise end at the first. The
        // track text "3/12" means track 3 of 12. With an empty picture the frame is still written,
        // holding no image.
        const QByteArray tag = textFrame("TIT2", title) + textFrame("TPE1", "The Sweepers")
            + textFrame("TALB", "Rising Tones") + textFrame("TRCK", "3/12") + textFrame("TCON", "Ambient")
            + frame("APIC", QByteArray("\0image/png\0\3\0", 13) + picture);
        const QString path = folder.filePath(name);
        writeBytes(path, id3::retagged(fixture("sweep.mp3"), tag));
        return path;
    }

    QString taggedWav(const char* name, const QByteArray& title)
    {
        const QString path = folder.filePath(name);
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* out = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        EXPECT_TRUE(out) << sf_strerror(nullptr);
        // A function that returns a value cannot use the ASSERT macros, so it records the failure
        // above and leaves here; the calls below need an open file.
        if (!out)
            return path;
        // The texts are set before any sample is written, so libsndfile can put them into the
        // header in front of the sound. The title is passed as raw bytes, which lets a test choose
        // one that is not UTF-8.
        sf_set_string(out, SF_STR_TITLE, title.constData());
        sf_set_string(out, SF_STR_ARTIST, "Wave Makers");
        sf_set_string(out, SF_STR_ALBUM, "Flat Lines");
        // 22,050 samples of one channel at 44,100 a second: half a second of silence.
        std::vector<short> silence(22050);
        sf_write_short(out, silence.data(), sf_count_t(silence.size()));
        // Closing completes the header and flushes the file, so this must come before the player
        // is given the path.
        sf_close(out);
        return path;
    }

    // Returns nothing because the ASSERT macros need a void function. A failure in here ends this
    // function and marks the test as failed, but the caller carries on.
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Opens a file through the bus and gives its metadata as it stands right after the reply. A
    // cover may be added later, so tests that want one ask again until it is there. The path must
    // be absolute, as a relative one makes a URI that is refused.
    QVariantMap open(const QString& file)
    {
        const QDBusMessage reply = ask("OpenUri", {QUrl::fromLocalFile(file).toString()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(am1().fileName(), file);
        return asMap(player("Metadata"));
    }

    // Created with the fixture and deleted with it, thus after TearDown, when the player has been
    // taken down.
    QTemporaryDir folder;
    QByteArray savedCache;
};

TEST_F(MprisOnBusTagged, AnMp3sId3TagsAndCoverAreTheSongsMetadata)
{
    const QByteArray picture = png();
    open(taggedMp3(picture));
    // The cover is written off the window thread; the bus hears of it once it is there.
    QVariantMap metadata;
    // Each round of the wait asks over the bus again. The map that ended the wait stays in
    // metadata, so the checks below see one consistent reading with the cover in it.
    ASSERT_TRUE(heard([&] {
        metadata = asMap(player("Metadata"));
        return metadata.contains("mpris:artUrl");
    }));
    EXPECT_EQ(metadata.value("xesam:title").toString(), QStringLiteral("Überfahrt"));
    EXPECT_EQ(metadata.value("xesam:artist").toStringList(), QStringList{"The Sweepers"});
    EXPECT_EQ(metadata.value("xesam:album").toString(), "Rising Tones");
    // The tag says "3/12"; the number before the slash is the track.
    EXPECT_EQ(metadata.value("xesam:trackNumber").toInt(), 3);
    EXPECT_EQ(metadata.value("xesam:genre").toStringList(), QStringList{"Ambient"});
    // The announcement made once the cover exists must carry the full map, not just the cover's
    // address.
    EXPECT_TRUE(heard([&] { return asMap(listener.lastChanged("Metadata")) == metadata; }));

    // The cover is written once into the cache, named by its bytes.
    const QUrl art(metadata.value("mpris:artUrl").toString());
    ASSERT_TRUE(art.isLocalFile()) << art.toString().toStdString();
    EXPECT_TRUE(art.toLocalFile().startsWith(folder.filePath(QStringLiteral("cache/tunebox/covers/"))));
    QFile cover(art.toLocalFile());
    ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
    // The picture is stored as it was in the tag, byte for byte, without being encoded anew.
    EXPECT_EQ(cover.readAll(), picture);
    // The cache folder is new with each test, so one file here means one cover written and nothing
    // left lying beside it.
    EXPECT_EQ(QDir(QFileInfo(art.toLocalFile()).path()).entryList(QDir::Files).size(), 1);

    // The window's own caption stays; the progress bar's tooltip names the song.
    EXPECT_EQ(window->windowTitle(), "Dizzlewick's Tunebox ");
    // The tooltip is read after a tick, and its first line must be the song's title.
    tick();
    EXPECT_TRUE(the<toolkit::PictureBox>("Picture1").toolTip().startsWith(QStringLiteral("Überfahrt\n")))
        << the<toolkit::PictureBox>("Picture1").toolTip().toStdString();
}

// A tag may hold anything: what goes on the bus is a desktop's line of it, whole characters only.
TEST_F(MprisOnBusTagged, TagTextsAreCutToFourKilobytesWithoutControlCharacters)
{
    // One character, but two QChars in a QString and four bytes in UTF-8, so a cut made at the
    // wrong place would split it.
    const QString smile = QStringLiteral("\U0001F600");
    // The limit is 4096 bytes of UTF-8. 5000 characters of two bytes are cut to 2048, which is
    // 4096 bytes. After 4094 letters a four-byte character would end at 4098, so it is dropped
    // whole; after 4092 it ends exactly at 4096 and stays, while the second one goes. In the first
    // case the tab survives and the other control characters go, leaving the printable rest of the
    // escape sequence. The literal is split after \x01 because a following b would be read as
    // another hex digit.
    const struct {
        const char* what;
        QString title;
        QString expected;
    } cases[] = {
        {"control characters",
         QStringLiteral("a\x01"
                        "b\tc\x7F\x85\x1B[2Jd"),
         QStringLiteral("ab\tc[2Jd")},
        {"two-byte characters", QString(5000, QChar(0xE9)), QString(2048, QChar(0xE9))},
        {"a character that would pass the end", QString(4094, 'a') + smile, QString(4094, 'a')},
        {"a character that ends on it", QString(4092, 'a') + smile + smile, QString(4092, 'a') + smile},
        {"a megabyte", QString(1 << 20, 'm'), QString(4096, 'm')},
    };
    for (const auto& [what, title, expected] : cases) {
        SCOPED_TRACE(what);
        // The case's label becomes the file name, "a megabyte" giving a-megabyte.mp3, so that each
        // case has its own file.
        const QVariantMap metadata =
            open(taggedMp3(QByteArray(), title, QString::fromLatin1(what).replace(' ', '-') + QStringLiteral(".mp3")));
        const QString sent = metadata.value("xesam:title").toString();
        EXPECT_EQ(sent, expected);
        // Measured in UTF-8, the form strings have on the bus; counted in QChars, the two-byte
        // case would look half as long.
        EXPECT_LE(sent.toUtf8().size(), 4096);
    }
}

// A FLAC file's cover, in a picture block of its own or in base64 in its comments, reaches the desktop
// through the same covers cache as an MP3's.
TEST_F(MprisOnBusTagged, AFlacsPictureBlockOrPictureCommentIsTheCover)
{
    const QString plain = folder.filePath(QStringLiteral("plain.flac"));
    // One second of stereo without tags or picture. Its bytes are the base into which each case
    // puts its block, and the file itself serves at the end as the one without a cover.
    ASSERT_TRUE(writeSoundFile(plain, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100));
    QFile source(plain);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray flac = source.readAll();
    // Differs from png() in colour and size, so the second case cannot pass with the first one's
    // cover.
    QImage blue(3, 5, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray bluePng;
    QBuffer buffer(&bluePng);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    // In a FLAC file, block type 6 is a picture and type 4 holds the Vorbis comments, where a
    // picture is carried as base64 text. Each case pairs the block to insert with the image bytes
    // that must come out.
    const struct {
        const char* name;
        int blockType;
        QByteArray body;
        QByteArray picture;
    } cases[] = {
        {"block.flac", 6, pictures::pictureBlock(3, png()), png()},
        {"comment.flac", 4, pictures::comments({pictures::pictureComment(pictures::pictureBlock(3, bluePng))}),
         bluePng},
    };
    for (const auto& [name, type, body, picture] : cases) {
        SCOPED_TRACE(name);
        const QString file = folder.filePath(QString::fromLatin1(name));
        const QByteArray bytes = pictures::withFlacBlock(flac, type, body);
        // An empty result means the block could not be put in; stopping here keeps that from
        // looking like a fault in the player.
        ASSERT_FALSE(bytes.isEmpty());
        writeBytes(file, bytes);
        open(file);
        QVariantMap metadata;
        // The file's address is checked along with the cover's, so that a cover seen here belongs
        // to this song and not to the one before.
        ASSERT_TRUE(heard([&] {
            metadata = asMap(player("Metadata"));
            return metadata.value("xesam:url") == QUrl::fromLocalFile(file).toString()
                && metadata.contains("mpris:artUrl");
        }));
        const QUrl art(metadata.value("mpris:artUrl").toString());
        ASSERT_TRUE(art.isLocalFile());
        EXPECT_TRUE(art.toLocalFile().startsWith(folder.filePath(QStringLiteral("cache/tunebox/covers/"))));
        QFile cover(art.toLocalFile());
        ASSERT_TRUE(cover.open(QIODevice::ReadOnly));
        EXPECT_EQ(cover.readAll(), picture);
    }
    // A FLAC file without a picture has no cover.
    open(plain);
    // A cover turns up some time after the file is opened, so its absence is checked after a
    // pause. The song before had one, so this also shows that an old cover is not carried over.
    QTest::qWait(200);
    EXPECT_FALSE(asMap(player("Metadata")).contains("mpris:artUrl"));
}

TEST_F(MprisOnBusTagged, AWavsInfoChunkIsTheSongsMetadata)
{
    const struct {
        const char* file;
        QByteArray title;
        QString expected;
    } cases[] = {
        {"info.wav", "Long Hum", QStringLiteral("Long Hum")},
        // INFO texts carry no encoding; one that is not UTF-8 is read as Latin-1.
        {"latin1.wav", "Caf\xE9 Noise", QStringLiteral("Café Noise")},
    };
    // The byte E9 opens a three-byte sequence in UTF-8, and the space after it cannot continue
    // one. The text is therefore not valid UTF-8 and is read as Latin-1, where E9 is é.
    for (const auto& [file, title, expected] : cases) {
        const QVariantMap metadata = open(taggedWav(file, title));
        EXPECT_EQ(metadata.value("xesam:title").toString(), expected) << file;
        EXPECT_EQ(metadata.value("xesam:artist").toStringList(), QStringList{"Wave Makers"}) << file;
        EXPECT_EQ(metadata.value("xesam:album").toString(), "Flat Lines") << file;
        EXPECT_FALSE(metadata.contains("mpris:artUrl")) << file;
    }
}

TEST_F(MprisOnBus, VolumeIsTheVolumeBarFromZeroToOne)
{
    set(QStringLiteral("Volume"), 0.5);
    // The bar's full length is 2500, so 0.5 is 1250. The label shows the same share as a
    // percentage, 50.
    EXPECT_EQ(the<toolkit::HScrollBar>("HScroll1").value(), 1250);
    EXPECT_EQ(the<toolkit::Label>("Label2").caption(), "50");
    EXPECT_EQ(am1().volume(), -1250);
    EXPECT_EQ(player("Volume").toDouble(), 0.5);
    EXPECT_TRUE(heard([&] { return listener.lastChanged("Volume") == 0.5; }));

    // Out of range is held to the ends.
    for (const auto& [asked, bar, readout] : {std::tuple{1.7, 2500, "100"}, {-0.3, 0, "0"}, {0.333, 833, "33"}}) {
        set(QStringLiteral("Volume"), asked);
        // 1.7 is held to 1, the bar's end at 2500, and -0.3 to its start at 0. 0.333 gives 832.5,
        // rounded to 833, and still reads as 33 percent.
        EXPECT_EQ(the<toolkit::HScrollBar>("HScroll1").value(), bar) << asked;
        EXPECT_EQ(the<toolkit::Label>("Label2").caption(), readout) << asked;
    }

    // The user's own move of the bar is announced at the next tick.
    the<toolkit::HScrollBar>("HScroll1").setValue(2000);
    tick();
    // The other way round: 2000 of 2500 is 0.8.
    EXPECT_EQ(player("Volume").toDouble(), 0.8);
    EXPECT_TRUE(heard([&] { return listener.lastChanged("Volume") == 0.8; }));
}

TEST_F(MprisOnBus, TheWindowsOwnControlsAreAnnounced)
{
    // This test goes by the window's own functions and mouse clicks, with no call on the bus, so
    // the player has to notice the changes itself.
    ASSERT_TRUE(window->openAndPlay(QFile::encodeName(fixture("sweep.mp3"))));
    QTest::mouseClick(&the<toolkit::PictureBox>("Picture4"), Qt::LeftButton);
    tick();
    EXPECT_TRUE(heardStatus("Paused"));
    // A jump of the position that no playing explains is a seek.
    window->seekTo(2.5);
    // This tick lets the player take note of the position at 2.5 seconds. Without it, both moves
    // would fall between two ticks, and what remained would be a step from near the start back to
    // 0.
    tick();
    QTest::mouseClick(&the<toolkit::PictureBox>("Picture6"), Qt::LeftButton);
    tick();
    EXPECT_EQ(player("Position").toLongLong(), 0);
    EXPECT_TRUE(heardSeek(0));

    QTest::mouseClick(&the<toolkit::PictureBox>("Picture9"), Qt::LeftButton);
    tick();
    EXPECT_TRUE(heard([&] { return listener.lastChanged("LoopStatus") == "Track"; }));
    set(QStringLiteral("LoopStatus"), QStringLiteral("None"));
    // The setting works in both directions: the click was announced as "Track", and "None" written
    // over the bus turns the window's repeat off.
    EXPECT_FALSE(window->isRepeatOn());
}

TEST_F(MprisOnBus, OpensOnlyLocalMusicFilesAndSaysWhyNotAsTheCommandLineDoes)
{
    const QString file = QFileInfo(fixture("sweep.mp3")).absoluteFilePath();
    const QString other = QFileInfo(fixture("mono22k.mp3")).absoluteFilePath();
    // A file is loaded first, so that each refusal below can be seen to leave it in place.
    ASSERT_TRUE(window->openAndPlay(QFile::encodeName(file)));
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // A URI that names another host is refused like one with another scheme, even though its path
    // exists here. "file:" followed by a relative path has no leading slash and so names no
    // definite file; resolved against the current folder it would find the fixture, which is why
    // that one is used. /dev/null exists and can be opened, but is a device.
    const struct {
        QString uri;
        const char* why;
    } refused[] = {
        {QStringLiteral("http://example.com/song.mp3"), "only local files (file://) can be opened"},
        {QStringLiteral("file://elsewhere") + other, "only local files (file://) can be opened"},
        {QUrl::fromLocalFile(empty.path()).toString(), "it holds nothing the player can play"},
        {QStringLiteral("file:///dev/null"), "not a regular file (a device, a FIFO or a socket)"},
        {QUrl::fromLocalFile(QFileInfo(QStringLiteral(__FILE__)).absoluteFilePath()).toString(),
         "not a kind of file the player takes (MP3, WAV, FLAC, Ogg Vorbis and Opus files, and folders, M3U and PLS "
         "playlists and cue sheets)"},
        {QUrl::fromLocalFile(QStringLiteral("/no/such/song.mp3")).toString(), "no such file"},
        // Never taken from the player's current folder, where the test runs.
        {QStringLiteral("file:") + QDir::current().relativeFilePath(other), "a relative URI names no file"},
        {QStringLiteral("not a uri at all"), "not a URI"},
    };
    for (const auto& [uri, why] : refused) {
        SCOPED_TRACE(uri.toStdString());
        const QDBusMessage reply = ask("OpenUri", {uri});
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        // The text must end with the reason after a colon; what stands before it is left open.
        EXPECT_TRUE(reply.errorMessage().endsWith(QStringLiteral(": ") + QLatin1String(why)))
            << reply.errorMessage().toStdString();
        EXPECT_EQ(am1().fileName(), file);
    }
    // The machine's own name for itself is as good as none.
    const QDBusMessage reply = ask("OpenUri", {QStringLiteral("file://localhost") + other});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(am1().fileName(), other);

    // A folder, or a playlist, is expanded before the call is answered: its files are the queue.
    QTemporaryDir album;
    ASSERT_TRUE(album.isValid());
    // As plain text "10 x" sorts before "9 x", and it is also copied first. The queue must
    // nevertheless begin with 9, so the numbers in the names are compared as numbers.
    for (const char* name : {"10 x.mp3", "9 x.mp3"})
        ASSERT_TRUE(QFile::copy(fixture("sweep.mp3"), album.filePath(QString::fromLatin1(name))));
    const QDBusMessage folderReply = ask("OpenUri", {QUrl::fromLocalFile(album.path()).toString()});
    EXPECT_EQ(folderReply.type(), QDBusMessage::ReplyMessage) << folderReply.errorMessage().toStdString();
    EXPECT_EQ(am1().fileName(), album.filePath(QStringLiteral("9 x.mp3")));
    EXPECT_EQ(window->queueEntries().size(), 2);
}

TEST_F(MprisOnBusTagged, FlacVorbisAndOpusCommentsAreTheSongsMetadata)
{
    // Opus gets 48,000 because libsndfile does not write it at 44,100.
    const struct {
        const char* file;
        int format;
        int rate;
    } cases[] = {
        {"song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
        {"song.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
        {"song.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
    };
    for (const auto& [name, format, rate] : cases) {
        SCOPED_TRACE(name);
        const QString file = folder.filePath(QString::fromLatin1(name));
        // One and a quarter seconds whatever the rate: 44,100 + 11,025 frames, or 48,000 + 12,000.
        // That is the length of 1,250,000 microseconds checked below. The texts stand in the order
        // title, artist, album, genre, track number.
        ASSERT_TRUE(writeSoundFile(file, format, rate, 2, rate + rate / 4,
                                   {"Nachtfahrt", "Die Wellen", "Rauschen", "Ambient", "4"}));
        const QVariantMap metadata = open(file);
        EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 1'250'000);
        EXPECT_EQ(metadata.value("xesam:title").toString(), "Nachtfahrt");
        EXPECT_EQ(metadata.value("xesam:artist").toStringList(), QStringList{"Die Wellen"});
        EXPECT_EQ(metadata.value("xesam:album").toString(), "Rauschen");
        EXPECT_EQ(metadata.value("xesam:genre").toStringList(), QStringList{"Ambient"});
        EXPECT_EQ(metadata.value("xesam:trackNumber").toInt(), 4);
        EXPECT_EQ(player("PlaybackStatus").toString(), "Playing");
        // Paused, so that the device takes no buffer between the move and the reading.
        ask("Pause");
        const auto track = metadata.value("mpris:trackid").value<QDBusObjectPath>();
        ask("SetPosition", {QVariant::fromValue(track), qlonglong(1'000'000)});
        // Compared in whole milliseconds: a reading from 1,000,000 to 1,000,999 passes, which
        // leaves room for a position that does not fall on the exact microsecond.
        EXPECT_EQ(player("Position").toLongLong() / 1000, 1000);
    }
}

TEST_F(MprisOnBusTagged, NextAndPreviousWalkTheQueueAndAreAnnounced)
{
    const QString a = QFileInfo(fixture("sweep.mp3")).absoluteFilePath();
    const QString b = folder.filePath(QStringLiteral("b.flac"));
    const QString c = folder.filePath(QStringLiteral("c.ogg"));
    ASSERT_TRUE(writeSoundFile(b, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100, {"Bee"}));
    ASSERT_TRUE(writeSoundFile(c, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 44100, {"Sea"}));
    // Three formats in one queue. Playing starts at the first, so there is a next one but no
    // previous one.
    ASSERT_TRUE(window->playQueue({QFile::encodeName(a), QFile::encodeName(b), QFile::encodeName(c)}));
    EXPECT_TRUE(player("CanGoNext").toBool());
    EXPECT_FALSE(player("CanGoPrevious").toBool());

    ASSERT_EQ(ask("Next").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(am1().fileName(), b);
    EXPECT_EQ(player("PlaybackStatus").toString(), "Playing");
    EXPECT_EQ(asMap(player("Metadata")).value("xesam:title").toString(), "Bee");
    EXPECT_TRUE(player("CanGoPrevious").toBool());
    // Both conditions must hold at once, yet they may have come in separate signals, since
    // lastChanged looks up each property by itself.
    EXPECT_TRUE(heard([&] {
        return listener.lastChanged("CanGoPrevious") == true
            && asMap(listener.lastChanged("Metadata")).value("xesam:title") == "Bee";
    }));

    ASSERT_EQ(ask("Next").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(am1().fileName(), c);
    EXPECT_FALSE(player("CanGoNext").toBool());
    EXPECT_TRUE(heard([&] { return listener.lastChanged("CanGoNext") == false; }));
    // At the end of the queue Next does nothing.
    ASSERT_EQ(ask("Next").type(), QDBusMessage::ReplyMessage);
    // The call gets an ordinary reply, not an error, and the last file stays loaded.
    EXPECT_EQ(am1().fileName(), c);

    // An entry gone meanwhile is skipped, and said.
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_EQ(ask("Previous").type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(am1().fileName(), a);
    EXPECT_FALSE(player("CanGoPrevious").toBool());

    // OpenUri replaces the queue with its one file.
    ASSERT_EQ(ask("OpenUri", {QUrl::fromLocalFile(c).toString()}).type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(player("CanGoNext").toBool());
    EXPECT_FALSE(player("CanGoPrevious").toBool());
}

TEST_F(MprisOnBusTagged, TheNextFileIsTheSongOnceItSoundsWithNoStopBetween)
{
    const QString a = folder.filePath(QStringLiteral("a.flac"));
    const QString b = folder.filePath(QStringLiteral("b.flac"));
    ASSERT_TRUE(writeSoundFile(a, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100, {"Ay"}));
    ASSERT_TRUE(writeSoundFile(b, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100, {"Bee"}));
    ASSERT_TRUE(window->playQueue({QFile::encodeName(a), QFile::encodeName(b)}));
    // Waiting for the first song's announcement puts it behind us before the changes are counted
    // further down.
    ASSERT_TRUE(heard([&] { return asMap(listener.lastChanged("Metadata")).value("xesam:title") == "Ay"; }));
    // b is opened ahead now, and is not the song yet.
    EXPECT_EQ(am1().nextPath(), QFile::encodeName(b));
    EXPECT_EQ(asMap(player("Metadata")).value("xesam:title").toString(), "Ay");

    QSignalSpy advanced(&am1(), &MediaPlayer::advanced);
    // The file lasts one second, so about 0.3 seconds are left before the passage to b.
    ASSERT_TRUE(am1().setCurrentPosition(0.7));
    const qsizetype before = listener.changes.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !advanced.isEmpty(); }, 5000));
    EXPECT_EQ(asMap(player("Metadata")).value("xesam:title").toString(), "Bee");
    EXPECT_EQ(player("PlaybackStatus").toString(), "Playing");
    // Signals from one sender arrive in the order they were sent. Once b's metadata is here, a
    // stop told before it would be in the list too, and the loop below can look for it.
    EXPECT_TRUE(heard([&] {
        return asMap(listener.lastChanged("Metadata")).value("xesam:title") == "Bee"
            && listener.lastChanged("CanGoPrevious") == true;
    }));
    for (qsizetype i = before; i < listener.changes.size(); ++i)
        EXPECT_FALSE(listener.changes[i].contains(QStringLiteral("PlaybackStatus")))
            << "told " << listener.changes[i].value("PlaybackStatus").toString().toStdString() << " between the files";
}

TEST_F(MprisOnBusTagged, AUriInBytesThatAreNotUtf8PlaysAndANulOrAnOverlongOneIsRefused)
{
    // FF and FE occur nowhere in valid UTF-8, so this name cannot be held in a QString without
    // loss. It is kept as bytes throughout.
    const QByteArray bytes = QFile::encodeName(folder.path()) + "/x\xFF\xFE.mp3";
    // A hard link made by the system call gives the fixture this name without passing through Qt's
    // encoding. It needs the temporary folder and the fixtures to be on the same file system.
    ASSERT_EQ(::link(QFile::encodeName(fixture("sweep.mp3")).constData(), bytes.constData()), 0);
    // The slash is exempted so that the folders stay separate, and FF becomes %FF. The result is
    // plain ASCII, ending in x%FF%FE.mp3.
    const QString uri = QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
    const QDBusMessage reply = ask("OpenUri", {uri});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(am1().filePath(), bytes);
    // Shown with replacement characters where it is shown.
    EXPECT_EQ(asMap(player("Metadata")).value("xesam:title").toString(), QStringLiteral("x\uFFFD\uFFFD"));
    // The address names the file itself, byte for byte.
    EXPECT_EQ(asMap(player("Metadata")).value("xesam:url").toString(), uri);

    // PATH_MAX is 4096 on Linux. The second URI is 20 MiB long before decoding. The third is
    // 12,600 characters of escapes that decode to 4200 slashes, still over the limit. The first
    // would name an existing file if it were cut at the NUL.
    const struct {
        QString uri;
        const char* why;
    } refused[] = {
        {QUrl::fromLocalFile(fixture("sweep.mp3")).toString() + QStringLiteral("%00.txt"), "NUL"},
        {QStringLiteral("file:///") + QString(20 * 1024 * 1024, QLatin1Char('a')), "PATH_MAX"},
        {QStringLiteral("file:///") + QStringLiteral("%2F").repeated(4200), "PATH_MAX"},
    };
    for (const auto& [refusedUri, why] : refused) {
        SCOPED_TRACE(why);
        const QDBusMessage refusal = ask("OpenUri", {refusedUri});
        EXPECT_EQ(refusal.type(), QDBusMessage::ErrorMessage);
        EXPECT_TRUE(refusal.errorMessage().contains(QLatin1String(why)))
            << refusal.errorMessage().left(300).toStdString();
        // The refusal must not repeat the whole URI, which would send 20 MiB back over the bus.
        EXPECT_LT(refusal.errorMessage().size(), 1000);
        EXPECT_EQ(am1().filePath(), bytes);
    }
}

TEST_F(MprisOnBus, RaiseRestoresTheWindowAndQuitClosesIt)
{
    window->setWindowStateValue(toolkit::Minimized);
    call(rootInterface, QStringLiteral("Raise"));
    EXPECT_EQ(window->windowStateValue(), toolkit::Normal);
    EXPECT_TRUE(window->isVisible());

    call(rootInterface, QStringLiteral("Quit"));
    settle();
    EXPECT_FALSE(Forms::find<Mp3>());
    // The name is given up as well, so a desktop sees the player leave. The daemon is asked
    // repeatedly, as this may happen a little after the window has gone.
    EXPECT_TRUE(heard([&] { return !client.interface()->isServiceRegistered(service).value(); }));
    // The form no longer exists, so the pointer is cleared and not left dangling.
    window = nullptr;
}

// Needs a process started without a session bus, so it cannot share a run with the tests above. It
// has no fixture, and therefore clears up its own window.
TEST(MprisWithoutBus, ThePlayerWorksAndSaysOnceThatTheDesktopControlsAreOff)
{
    ASSERT_FALSE(QDBusConnection::sessionBus().isConnected());
    // The player is started twice in one process: the message must come the first time and be
    // absent the second. An earlier start without a bus in the same process would already have
    // used it up.
    for (int run = 0; run < 2; ++run) {
        testing::internal::CaptureStderr();
        ASSERT_TRUE(tunebox::startUp(QByteArrayList{QFile::encodeName(fixture("sweep.mp3"))}));
        const std::string said = testing::internal::GetCapturedStderr();
        Mp3* window = Forms::find<Mp3>();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->findChild<MediaPlayer*>(QStringLiteral("am1"))->playState(), PlayState::Playing);
        // With no bus the object that serves the desktop is not created at all, while the file
        // plays as usual.
        EXPECT_FALSE(window->findChild<tunebox::Mpris*>());
        const bool saysOff = said.find("media controls are off") != std::string::npos;
        EXPECT_EQ(saysOff, run == 0) << said;
        Forms::unload(window);
        // Deferred deletions wait for an event loop, and none runs here. Sending them by hand
        // destroys what was unloaded before the next round starts the player anew.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

#include "MprisTest.moc"
