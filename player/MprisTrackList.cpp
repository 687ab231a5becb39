// The TrackList interface over the window's queue. The queue tells only that it changed; the
// difference from what the bus last heard says which signal tells the desktop: entries added at the
// end, entries gone, or a new list.
#include "player/MprisTrackList.h"

#include "player/Mp3.h"
#include "player/Mpris.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tunebox {
namespace {

const QString trackPrefix = QStringLiteral("/com/example/Tunebox/Track/");
const QDBusObjectPath noTrack(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

QList<quint64> idsOf(const QList<Mp3::QueueEntry>& entries)
{
    QList<quint64> ids;
    ids.reserve(entries.size());
    for (const Mp3::QueueEntry& entry : entries)
        ids << entry.id;
    return ids;
}

// Whether `part` is `whole` with some of its members left out, in the same order.
bool isSubsequence(const QList<quint64>& part, const QList<quint64>& whole)
{
    qsizetype at = 0;
    for (const quint64 id : part) {
        while (at < whole.size() && whole[at] != id)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

}  // namespace

TrackListAdaptor::TrackListAdaptor(Mpris& owner) : QDBusAbstractAdaptor(&owner), owner(owner)
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
    shown = idsOf(owner.window().queueEntries());
    connect(&owner.window(), &Mp3::queueChanged, this, &TrackListAdaptor::queueChanged);
}

QDBusObjectPath TrackListAdaptor::pathOf(quint64 id)
{
    return QDBusObjectPath(trackPrefix + QString::number(id));
}

quint64 TrackListAdaptor::idOf(const QDBusObjectPath& path)
{
    const QString text = path.path();
    if (!text.startsWith(trackPrefix))
        return 0;
    bool ok = false;
    const quint64 id = QStringView(text).sliced(trackPrefix.size()).toULongLong(&ok);
    return ok ? id : 0;
}

QList<QDBusObjectPath> TrackListAdaptor::tracks() const
{
    QList<QDBusObjectPath> paths;
    for (const quint64 id : shown)
        paths << pathOf(id);
    return paths;
}

// The entry loaded has the metadata the player interface shows; of the others only the file is known
// without reading it, which the window thread does not do for a list.
QVariantMap TrackListAdaptor::metadataOf(const Mp3::QueueEntry& entry) const
{
    if (entry.id == owner.window().currentEntry())
        return owner.metadata();
    // A cue sheet's track, or a list's entry, has the names the list gives it.
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(pathOf(entry.id))},
        {QStringLiteral("xesam:url"), QString::fromLatin1("file://" + entry.path.toPercentEncoding("/"))},
        {QStringLiteral("xesam:title"),
         entry.title.isEmpty() ? QFileInfo(QFile::decodeName(entry.path)).completeBaseName() : entry.title}};
    if (!entry.performer.isEmpty())
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{entry.performer});
    return metadata;
}

QList<QVariantMap> TrackListAdaptor::GetTracksMetadata(const QList<QDBusObjectPath>& TrackIds)
{
    const QList<Mp3::QueueEntry> entries = owner.window().queueEntries();
    QList<QVariantMap> found;
    // An id the queue no longer holds is left out.
    for (const QDBusObjectPath& path : TrackIds) {
        const quint64 id = idOf(path);
        const auto entry =
            std::find_if(entries.begin(), entries.end(), [id](const Mp3::QueueEntry& e) { return e.id == id; });
        if (entry != entries.end())
            found << metadataOf(*entry);
    }
    return found;
}

void TrackListAdaptor::refuseEditing()
{
    if (owner.calledFromDBus())
        owner.sendErrorReply(QDBusError::NotSupported,
                             QStringLiteral("the queue is edited from the command line and by drops only"));
}

void TrackListAdaptor::AddTrack(const QString&, const QDBusObjectPath&, bool)
{
    refuseEditing();
}

void TrackListAdaptor::RemoveTrack(const QDBusObjectPath&)
{
    refuseEditing();
}

// An id the queue does not hold does nothing; an entry that cannot be opened leaves the queue, and
// the reply says why.
void TrackListAdaptor::GoTo(const QDBusObjectPath& TrackId)
{
    QString why;
    const quint64 id = idOf(TrackId);
    const bool went = id != 0 && owner.window().goToEntry(id, &why);
    owner.notify();
    if (!went && !why.isEmpty() && owner.calledFromDBus())
        owner.sendErrorReply(QDBusError::Failed, why);
}

void TrackListAdaptor::queueChanged()
{
    const QList<Mp3::QueueEntry> entries = owner.window().queueEntries();
    const QList<quint64> now = idsOf(entries);
    if (now == shown)
        return;
    const QList<quint64> before = std::exchange(shown, now);
    // A list that was empty is a new one, as any queue that replaces another.
    if (!before.isEmpty() && now.size() > before.size() && std::equal(before.begin(), before.end(), now.begin())) {
        for (qsizetype i = before.size(); i < now.size(); ++i)
            emit TrackAdded(metadataOf(entries[i]), i == 0 ? noTrack : pathOf(now[i - 1]));
    } else if (now.size() < before.size() && isSubsequence(now, before)) {
        for (const quint64 id : before) {
            if (!now.contains(id))
                emit TrackRemoved(pathOf(id));
        }
    } else {
        const quint64 current = owner.window().currentEntry();
        emit TrackListReplaced(tracks(), current ? pathOf(current) : noTrack);
    }
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(Mpris::objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QStringLiteral("org.mpris.MediaPlayer2.TrackList") << QVariantMap()
           << QStringList{QStringLiteral("Tracks")};
    QDBusConnection::sessionBus().send(signal);
}

}  // namespace tunebox
