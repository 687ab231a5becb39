#pragma once
// The player's queue on the session bus as org.mpris.MediaPlayer2.TrackList: its entries by their ids,
// what is known of each, a jump to one, and news of entries added, removed or a new queue. The queue is
// edited by the window alone (the command line, a drop, a hand-over), so CanEditTracks is false.

#include "player/Mp3.h"

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace tunebox {

class Mpris;

class TrackListAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.TrackList")
    Q_PROPERTY(QList<QDBusObjectPath> Tracks READ tracks)
    Q_PROPERTY(bool CanEditTracks READ canEditTracks)

public:
    explicit TrackListAdaptor(Mpris& owner);

    // The object path of a queue entry's id, and the id of a path; 0 for a path that names none.
    static QDBusObjectPath pathOf(quint64 id);
    static quint64 idOf(const QDBusObjectPath& path);

    QList<QDBusObjectPath> tracks() const;
    bool canEditTracks() const { return false; }

public slots:
    QList<QVariantMap> GetTracksMetadata(const QList<QDBusObjectPath>& TrackIds);
    void AddTrack(const QString& Uri, const QDBusObjectPath& AfterTrack, bool SetAsCurrent);
    void RemoveTrack(const QDBusObjectPath& TrackId);
    void GoTo(const QDBusObjectPath& TrackId);

signals:
    void TrackListReplaced(const QList<QDBusObjectPath>& Tracks, const QDBusObjectPath& CurrentTrack);
    void TrackAdded(const QVariantMap& Metadata, const QDBusObjectPath& AfterTrack);
    void TrackRemoved(const QDBusObjectPath& TrackId);

private:
    // Compares the queue with what the bus was last told and tells it the difference.
    void queueChanged();
    QVariantMap metadataOf(const Mp3::QueueEntry& entry) const;
    void refuseEditing();

    Mpris& owner;
    QList<quint64> shown;  // the ids the bus was last told, in order
};

}  // namespace tunebox
