// The MPRIS 2 interfaces of the player window. Calls from the bus run the window's own handlers; what
// the bus reads is asked of the window and the media component as the handlers ask it.
#include "player/Mpris.h"

#include "player/CoverCache.h"
#include "player/Handover.h"
#include "player/Locations.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "player/MprisTrackList.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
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

// A position further than this from where the clock says it should be has been moved: a seek from
// the window or a repeat from the start. Less would mistake a busy machine's late tick for a seek.
constexpr qlonglong jumpUs = 1'000'000;

// A tag's text as it goes on the bus: at most this many bytes of UTF-8, cut between characters, and
// without control characters but tab. A tag may be any size; a desktop shows a line of it.
constexpr qsizetype busTextBytes = 4096;

QString busText(const QString& text)
{
    QString shown;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        char32_t c = text[i++].unicode();
        if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[i++].unicode());
        if (c != U'\t' && QChar::category(c) == QChar::Other_Control)
            continue;
        // A lone surrogate goes out as U+FFFD, three bytes.
        const int width = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes + width > busTextBytes)
            break;
        bytes += width;
        shown.append(QStringView(text).sliced(start, i - start));
    }
    return shown;
}

qlonglong toMicroseconds(double seconds)
{
    // A length from a file may be beyond what 64 bits of microseconds hold, where llround's result is
    // undefined; it is the largest that is, and what is not a number is none.
    constexpr double most = 9.2e18;
    if (!(seconds * 1e6 > -most))
        return std::isnan(seconds) ? 0 : -qlonglong(most);
    return seconds * 1e6 < most ? std::llround(seconds * 1e6) : qlonglong(most);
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
    new TrackListAdaptor(*this);
    covers = new CoverCache(this);
    connect(covers, &CoverCache::stored, this, &Mpris::coverStored);
    prepareTrack();
    seen = seenNow();
    sinceSeen.start();
    // A call from the bus tells the bus itself once it has run, with the seek it made.
    const auto changed = [this] {
        prepareTrack();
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
    case PlayState::Playing:
        // Without its server the file stands still until the server is back: paused, as far as the
        // desktop can tell, and playing again by itself.
        return component_.isHeard() ? playing : paused;
    case PlayState::Paused:
        return paused;
    case PlayState::Stopped:
        break;
    }
    return stopped;
}

qlonglong Mpris::positionUs() const
{
    return toMicroseconds(component_.currentPosition().value_or(0.0));
}

// The desktop's 0 to 1 is spread evenly over the volume bar's range, as the readout's 0 to 100 is.
double Mpris::volume() const
{
    return window_.ctl<toolkit::HScrollBar>(QStringLiteral("HScroll1")).value() / double(MediaPlayer::volumeSpan);
}

// Moves the volume bar as a click would; its Change handler tells the component and the readout.
void Mpris::setVolume(double value)
{
    if (std::isnan(value))
        return;
    const auto barValue = int(std::lround(std::clamp(value, 0.0, 1.0) * MediaPlayer::volumeSpan));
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
    // An entry of the queue is the track the track list names; a file loaded by name alone is not listed.
    if (const quint64 entry = window_.currentEntry())
        return TrackListAdaptor::pathOf(entry);
    return QDBusObjectPath(QStringLiteral("/com/example/Tunebox/track/%1").arg(trackNumber));
}

QVariantMap Mpris::metadata() const
{
    if (track.file.isEmpty())
        return {};
    QVariantMap data{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId())},
        {QStringLiteral("mpris:length"), QVariant::fromValue(toMicroseconds(component_.duration().value_or(0.0)))},
        {QStringLiteral("xesam:title"), track.title},
        {QStringLiteral("xesam:url"), track.url},
    };
    if (!track.artist.isEmpty())
        data.insert(QStringLiteral("xesam:artist"), QStringList{track.artist});
    if (!track.album.isEmpty())
        data.insert(QStringLiteral("xesam:album"), track.album);
    if (!track.genre.isEmpty())
        data.insert(QStringLiteral("xesam:genre"), QStringList{track.genre});
    if (track.tags.trackNumber > 0)
        data.insert(QStringLiteral("xesam:trackNumber"), track.tags.trackNumber);
    if (!track.coverUrl.isEmpty())
        data.insert(QStringLiteral("mpris:artUrl"), track.coverUrl);
    return data;
}

// The tags held are the component's own, shared: new tags are new strings, so a look at whether the
// two share their data tells a new file's tags from the same ones, however long they are.
void Mpris::prepareTrack()
{
    const QString file = component_.fileName();
    const SongTags& tags = component_.tags();
    const bool same = file == track.file && tags.title.isSharedWith(track.tags.title)
        && tags.artist.isSharedWith(track.tags.artist) && tags.album.isSharedWith(track.tags.album)
        && tags.genre.isSharedWith(track.tags.genre) && tags.picture.isSharedWith(track.tags.picture)
        && tags.trackNumber == track.tags.trackNumber;
    if (same)
        return;
    // A file with no picture in its tags may still carry one that only the covers cache reads.
    const bool samePicture =
        !track.file.isEmpty() && !tags.picture.isEmpty() && tags.picture.isSharedWith(track.tags.picture);
    track.file = file;
    track.url = component_.fileUri();
    track.tags = tags;
    track.title = busText(tags.title.isEmpty() ? QFileInfo(file).completeBaseName() : tags.title);
    track.artist = busText(tags.artist);
    track.album = busText(tags.album);
    track.genre = busText(tags.genre);
    // The cover is written off the window thread; the bus hears of it once it is there.
    if (samePicture)
        return;
    track.coverUrl.clear();
    if (file.isEmpty())
        track.coverRequest = 0;
    else if (!tags.picture.isEmpty())
        track.coverRequest = covers->request(tags.picture);
    else
        track.coverRequest = covers->requestFromFile(QFile::decodeName(component_.filePath()));
}

void Mpris::coverStored(quint64 request, const QString& url)
{
    if (request != track.coverRequest || url == track.coverUrl)
        return;
    track.coverUrl = url;
    emitPropertiesChanged({{QStringLiteral("Metadata"), metadata()}});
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
            window_.canGoPrevious(),
            window_.currentEntry(),
            hasFile()};
}

void Mpris::notify(std::optional<qlonglong> seekedUs)
{
    prepareTrack();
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
    // A new file, a length the component has measured more closely, or a file loaded by name that now
    // heads a queue, whose track id is that entry's.
    if (newTrack || now.lengthUs != seen.lengthUs || now.entry != seen.entry)
        changed.insert(QStringLiteral("Metadata"), metadata());
    if (now.canGoNext != seen.canGoNext)
        changed.insert(QStringLiteral("CanGoNext"), now.canGoNext);
    if (now.canGoPrevious != seen.canGoPrevious)
        changed.insert(QStringLiteral("CanGoPrevious"), now.canGoPrevious);
    if (now.loaded != seen.loaded)
        for (const char* property : {"CanPlay", "CanPause", "CanSeek"})
            changed.insert(QString::fromLatin1(property), now.loaded);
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

void PlayerAdaptor::setRate(double value)
{
    if (value == 0.0)
        Pause();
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
    const QByteArray file = fileOfUri(Uri, &why);
    const QString named = Uri.size() > 200 ? Uri.left(200) + QStringLiteral("...") : Uri;
    if (file.isEmpty()) {
        owner.notify();
        if (owner.calledFromDBus())
            owner.sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("cannot open %1: %2").arg(named, why));
        return;
    }
    // A plain music file is answered at once; a folder or a list is expanded off the window thread and
    // answered when it has been, so the caller hears why nothing of it plays.
    const bool replyLater = owner.calledFromDBus();
    QDBusMessage call;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (replyLater) {
        owner.setDelayedReply(true);
        call = owner.message();
        bus = owner.connection();
    }
    QPointer<Mpris> player(&owner);
    owner.window().takeLocations(
        {file}, Adding::Replace,
        [player, call, bus, named, replyLater](bool taken, const QStringList& refused) mutable {
            if (player)
                player->notify();
            if (!replyLater)
                return;
            const QDBusMessage reply = taken || refused.isEmpty()
                ? call.createReply()
                : call.createErrorReply(
                    QDBusError::InvalidArgs,
                    QStringLiteral("cannot open %1: %2").arg(named, refused.join(QStringLiteral("; "))));
            bus.send(reply);
        },
        true);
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
    goThroughQueue(&Mp3::goNext);
}

void PlayerAdaptor::Previous()
{
    goThroughQueue(&Mp3::goPrevious);
}

void PlayerAdaptor::goThroughQueue(bool (Mp3::*go)(QString*))
{
    QString why;
    const bool moved = (owner.window().*go)(&why);
    owner.notify();
    if (!moved && !why.isEmpty() && owner.calledFromDBus())
        owner.sendErrorReply(QDBusError::Failed, why);
}

}  // namespace tunebox
