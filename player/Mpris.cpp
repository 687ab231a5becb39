// The MPRIS 2 interfaces of the player window. Calls from the bus run the window's own handlers; what
// the bus reads is asked of the window and the media component as the handlers ask it.
#include "player/Mpris.h"

#include "player/MediaPlayer.h"
#include "player/Mp3.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tunebox {
namespace {

const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString playing = QStringLiteral("Playing");
const QString paused = QStringLiteral("Paused");
const QString stopped = QStringLiteral("Stopped");

// The volume bar's range: the desktop's 0 to 1 is spread over it evenly, as the readout's 0 to 100 is.
constexpr int volumeBarMax = 2500;
// A position further than this from where the clock says it should be has been moved: a seek from
// the window or a repeat from the start. Less would mistake a busy machine's late tick for a seek.
constexpr qlonglong jumpUs = 1'000'000;

qlonglong toMicroseconds(double seconds)
{
    return std::llround(seconds * 1e6);
}

void sayControlsOff(const QString& why)
{
    static bool said = false;
    if (said)
        return;
    said = true;
    QTextStream(stderr) << "tunebox: no session bus (" << why << "); the desktop's media controls are off" << Qt::endl;
}

}  // namespace

// Publishing.

Mpris* Mpris::publish(Mp3& window)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* component = window.findChild<MediaPlayer*>(QStringLiteral("am1"));
    if (!bus.isConnected() || !component) {
        sayControlsOff(bus.lastError().message());
        return nullptr;
    }
    auto* mpris = new Mpris(window, *component);
    if (!bus.registerObject(QString::fromLatin1(objectPath), mpris, QDBusConnection::ExportAdaptors)) {
        delete mpris;
        sayControlsOff(QStringLiteral("%1 is taken").arg(QString::fromLatin1(objectPath)));
        return nullptr;
    }
    // A second player takes a name of its own, as the desktop expects of a second instance.
    const QString names[] = {
        QString::fromLatin1(serviceName),
        QStringLiteral("%1.instance%2").arg(QString::fromLatin1(serviceName)).arg(QCoreApplication::applicationPid())};
    for (const QString& name : names) {
        if (bus.registerService(name)) {
            mpris->busName_ = name;
            return mpris;
        }
    }
    sayControlsOff(bus.lastError().message());
    delete mpris;
    return nullptr;
}

Mpris::Mpris(Mp3& window, MediaPlayer& component) : QObject(&window), window_(window), component_(component)
{
    setObjectName(QStringLiteral("mpris"));
    new RootAdaptor(*this);
    player = new PlayerAdaptor(*this);
    seen = seenNow();
    sinceSeen.start();
    // A call from the bus tells the bus itself once it has run, with the seek it made.
    const auto changed = [this] {
        if (!calledFromDBus())
            notify();
    };
    connect(&component, &MediaPlayer::changed, this, changed);
    connect(&window, &Mp3::repeatSwitched, this, changed);
    connect(&window, &Mp3::queueChanged, this, changed);
}

Mpris::~Mpris()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!busName_.isEmpty())
        bus.unregisterService(busName_);
    bus.unregisterObject(QString::fromLatin1(objectPath));
}

// What the bus reads.

QString Mpris::playbackStatus() const
{
    switch (component_.playState()) {
    case 2:
        return playing;
    case 1:
        return paused;
    default:
        return stopped;
    }
}

qlonglong Mpris::positionUs() const
{
    return toMicroseconds(component_.currentPosition().value_or(0.0));
}

double Mpris::volume() const
{
    return window_.ctl<toolkit::HScrollBar>(QStringLiteral("HScroll1")).value() / double(volumeBarMax);
}

// Moves the volume bar as a click would; its Change handler tells the component and the readout.
void Mpris::setVolume(double value)
{
    if (std::isnan(value))
        return;
    const auto barValue = int(std::lround(std::clamp(value, 0.0, 1.0) * volumeBarMax));
    window_.ctl<toolkit::HScrollBar>(QStringLiteral("HScroll1")).setValue(barValue);
    notify();
}

QString Mpris::loopStatus() const
{
    return window_.isRepeatOn() ? QStringLiteral("Track") : QStringLiteral("None");
}

// The repeat button is the one loop there is: "Track" and "Playlist" switch it on, "None" off.
void Mpris::setLoopStatus(const QString& value)
{
    const bool on = value == QLatin1String("Track") || value == QLatin1String("Playlist");
    if (!on && value != QLatin1String("None"))
        return;
    if (on != window_.isRepeatOn())
        window_.Picture9_Click();
    notify();
}

QDBusObjectPath Mpris::trackId() const
{
    if (component_.fileName().isEmpty())
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    return QDBusObjectPath(QStringLiteral("/com/example/Tunebox/track/%1").arg(trackNumber));
}

QVariantMap Mpris::metadata() const
{
    const QString file = component_.fileName();
    if (file.isEmpty())
        return {};
    const SongTags& tags = component_.tags();
    QVariantMap data{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId())},
        {QStringLiteral("mpris:length"), QVariant::fromValue(toMicroseconds(component_.duration().value_or(0.0)))},
        {QStringLiteral("xesam:title"), tags.title.isEmpty() ? QFileInfo(file).completeBaseName() : tags.title},
        {QStringLiteral("xesam:url"), QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)},
    };
    if (!tags.artist.isEmpty())
        data.insert(QStringLiteral("xesam:artist"), QStringList{tags.artist});
    if (!tags.album.isEmpty())
        data.insert(QStringLiteral("xesam:album"), tags.album);
    if (!tags.genre.isEmpty())
        data.insert(QStringLiteral("xesam:genre"), QStringList{tags.genre});
    if (tags.trackNumber > 0)
        data.insert(QStringLiteral("xesam:trackNumber"), tags.trackNumber);
    if (const QString art = coverUrl(); !art.isEmpty())
        data.insert(QStringLiteral("mpris:artUrl"), art);
    return data;
}

// The picture goes to the user's cache under a name made from its own bytes, so the same picture is
// written once and nothing in a tag chooses the path. Only PNG and JPEG, known by their first bytes,
// are written: those are what the desktop shows.
QString Mpris::coverUrl() const
{
    const QString file = component_.fileName();
    if (file == coverFile)
        return coverUrlValue;
    coverFile = file;
    coverUrlValue.clear();
    const QByteArray& picture = component_.tags().picture;
    const char* suffix = picture.startsWith("\x89PNG\r\n\x1a\n") ? ".png"
        : picture.startsWith("\xFF\xD8\xFF")                     ? ".jpg"
                                                                 : nullptr;
    if (!suffix)
        return {};
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tunebox/covers");
    if (folder.startsWith(QLatin1Char('/')) && QDir().mkpath(folder)) {
        const QString path = folder + QLatin1Char('/')
            + QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex())
            + QLatin1String(suffix);
        const QFileInfo existing(path);
        bool written = existing.isFile() && !existing.isSymLink() && existing.size() == picture.size();
        if (!written) {
            // Written beside and renamed into place: a reader never sees half a picture, and a link left
            // at the path is replaced, not followed.
            QSaveFile out(path);
            written = out.open(QIODevice::WriteOnly) && out.write(picture) == picture.size() && out.commit();
        }
        if (written)
            coverUrlValue = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }
    return coverUrlValue;
}

// Telling the bus.

Mpris::Seen Mpris::seenNow() const
{
    return {playbackStatus(),
            volume(),
            loopStatus(),
            component_.fileName(),
            toMicroseconds(component_.duration().value_or(0.0)),
            positionUs(),
            component_.loadCount(),
            window_.canGoNext(),
            window_.canGoPrevious()};
}

void Mpris::notify(std::optional<qlonglong> seekedUs)
{
    const Seen now = seenNow();
    // A file loaded again (the same entry twice in the queue) is a new track too.
    const bool newTrack = now.file != seen.file || now.load != seen.load;
    if (newTrack)
        ++trackNumber;
    QVariantMap changed;
    if (now.status != seen.status)
        changed.insert(QStringLiteral("PlaybackStatus"), now.status);
    if (now.loop != seen.loop)
        changed.insert(QStringLiteral("LoopStatus"), now.loop);
    if (now.volume != seen.volume)
        changed.insert(QStringLiteral("Volume"), now.volume);
    // A new file, or a length the component has measured more closely.
    if (newTrack || now.lengthUs != seen.lengthUs)
        changed.insert(QStringLiteral("Metadata"), metadata());
    if (now.canGoNext != seen.canGoNext)
        changed.insert(QStringLiteral("CanGoNext"), now.canGoNext);
    if (now.canGoPrevious != seen.canGoPrevious)
        changed.insert(QStringLiteral("CanGoPrevious"), now.canGoPrevious);
    if (!changed.isEmpty())
        emitPropertiesChanged(changed);

    if (!seekedUs && !now.file.isEmpty() && !newTrack && now.status != stopped) {
        const qlonglong expectedUs = seen.positionUs + (seen.status == playing ? sinceSeen.nsecsElapsed() / 1000 : 0);
        if (std::llabs(now.positionUs - expectedUs) > jumpUs)
            seekedUs = now.positionUs;
    }
    if (seekedUs)
        emit player->Seeked(*seekedUs);
    seen = now;
    sinceSeen.restart();
}

void Mpris::emitPropertiesChanged(const QVariantMap& changed)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(objectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << playerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

// The root interface.

RootAdaptor::RootAdaptor(Mpris& owner) : QDBusAbstractAdaptor(&owner), owner(owner)
{
}

QString RootAdaptor::identity() const
{
    return QStringLiteral("Tunebox");
}

QString RootAdaptor::desktopEntry() const
{
    return QStringLiteral("com.example.Tunebox");
}

QStringList RootAdaptor::uriSchemes() const
{
    return {QStringLiteral("file")};
}

QStringList RootAdaptor::mimeTypes() const
{
    return {QStringLiteral("audio/mpeg"),         QStringLiteral("audio/x-wav"),     QStringLiteral("audio/wav"),
            QStringLiteral("audio/flac"),         QStringLiteral("audio/x-flac"),    QStringLiteral("audio/ogg"),
            QStringLiteral("audio/x-vorbis+ogg"), QStringLiteral("audio/x-opus+ogg")};
}

void RootAdaptor::Quit()
{
    owner.window().Picture13_Click();
}

void RootAdaptor::Raise()
{
    Mp3& window = owner.window();
    if (window.windowStateValue() == toolkit::Minimized)
        window.setWindowStateValue(toolkit::Normal);
    window.show();
    window.raise();
    window.activateWindow();
}

// The player interface: each call is the matching control's handler.

PlayerAdaptor::PlayerAdaptor(Mpris& owner) : QDBusAbstractAdaptor(&owner), owner(owner)
{
}

void PlayerAdaptor::Play()
{
    owner.window().Picture3_Click();
    owner.notify();
}

void PlayerAdaptor::Pause()
{
    owner.window().Picture4_Click();
    owner.notify();
}

void PlayerAdaptor::PlayPause()
{
    owner.window().playOrPause();
    owner.notify();
}

void PlayerAdaptor::Stop()
{
    owner.window().Picture5_Click();
    owner.notify();
}

void PlayerAdaptor::Seek(qlonglong Offset)
{
    if (owner.component().fileName().isEmpty())
        return;
    owner.window().seekFor(Offset / 1e6);
    owner.notify(owner.positionUs());
}

// Only a position within the track the desktop names is taken; anything else is stale.
void PlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    if (TrackId != owner.trackId() || owner.component().fileName().isEmpty())
        return;
    if (Position < 0 || Position > owner.metadata().value(QStringLiteral("mpris:length")).toLongLong())
        return;
    owner.window().seekTo(Position / 1e6);
    owner.notify(owner.positionUs());
}

// A refusal gives the reason the command line gives for the same file. The URI is named in the reply
// only up to a length a reader can take in.
void PlayerAdaptor::OpenUri(const QString& Uri)
{
    QString why;
    const QByteArray file = Mp3::fileOfUri(Uri, &why);
    if (!file.isEmpty())
        owner.window().openAndPlay(file, &why);
    owner.notify();
    if (!why.isEmpty() && owner.calledFromDBus()) {
        const QString named = Uri.size() > 200 ? Uri.left(200) + QStringLiteral("...") : Uri;
        owner.sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("cannot open %1: %2").arg(named, why));
    }
}

// The queue: an entry that cannot be opened is skipped, and the reply says why.

bool PlayerAdaptor::canGoNext() const
{
    return owner.window().canGoNext();
}

bool PlayerAdaptor::canGoPrevious() const
{
    return owner.window().canGoPrevious();
}

void PlayerAdaptor::Next()
{
    QString why;
    const bool moved = owner.window().goNext(&why);
    owner.notify();
    if (!moved && !why.isEmpty() && owner.calledFromDBus())
        owner.sendErrorReply(QDBusError::Failed, why);
}

void PlayerAdaptor::Previous()
{
    QString why;
    const bool moved = owner.window().goPrevious(&why);
    owner.notify();
    if (!moved && !why.isEmpty() && owner.calledFromDBus())
        owner.sendErrorReply(QDBusError::Failed, why);
}

}  // namespace tunebox
