// The player window's queue: the files of the command line, of one drop or handed over by a second
// start, with the folders, playlists and cue sheets among them expanded, played one after another,
// each entry with an id of its own while it is queued. While a file plays, the component is handed the
// one after it, which it opens ahead and starts on the frame after the last one of the file before
// (advanced). The end of a file that nothing follows is news the component brings by itself
// (playedOut), so nothing polls for it; with repeat on nothing is handed over, and the repeat tick
// starts the file again instead, as with a single file.
#include "player/Handover.h"
#include "player/Locations.h"
#include "player/Mp3.h"
#include "player/PlaylistWorker.h"
#include "toolkit/Printable.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace tunebox {
namespace {

// Why the component refused the file it was last given.
QString refusal(const Media& component)
{
    return component.lastError().isEmpty() ? QStringLiteral("it cannot be opened") : component.lastError();
}

// An entry that plays its file whole, under the file's own names.
bool isWhole(const QueueItem& item)
{
    const FileSpan& span = item.span;
    return span.startCue == 0 && span.endCue < 0 && span.title.empty() && span.performer.empty();
}

}  // namespace

void Mp3::sayCannotPlay(const QByteArray& location, const QString& why)
{
    // Names and reasons come from outside: a name may hold what a terminal would obey.
    const QString said = QStringLiteral("cannot play %1: %2")
                             .arg(QString::fromStdString(toolkit::printable(location.toStdString())),
                                  QString::fromStdString(toolkit::printable(why.toStdString())));
    if (refusals)
        refusals->append(said);
    else
        QTextStream(stderr) << "tunebox: " << said << Qt::endl;
}

void Mp3::mediaPlayedOut()
{
    if (!repeatOn && canGoNext())
        step(1, true, nullptr);
}

void Mp3::mediaAdvanced()
{
    // The component's file count moved on by one, to the entry after the queue's.
    if (queueAt + 1 < queue.size() && media->loadCount() == queueLoad + 1
        && media->fileName() == QFile::decodeName(queue[queueAt + 1].path)) {
        ++queueAt;
        queueLoad = media->loadCount();
        emit queueChanged();
    }
}

void Mp3::mediaRefusedNext(const QByteArray& path, const QString& why)
{
    sayCannotPlay(path, why);
    if (queueHolds() && queueAt + 1 < queue.size() && queue[queueAt + 1].path == path) {
        queue.removeAt(queueAt + 1);
        queueIds.removeAt(queueAt + 1);
        emit queueChanged();
    }
}

// The file after the one playing is handed over only while it plays, and not with repeat on: a pause, a
// stop or a seek drops it in the component, and it is handed over again once the file plays on.
void Mp3::joinQueue()
{
    connect(this, &Mp3::repeatSwitched, this, &Mp3::handNext);
    connect(this, &Mp3::queueChanged, this, &Mp3::handNext);
}

void Mp3::handNext()
{
    // The component takes whole files ahead; a cue sheet's track starts when the one before has played out.
    const bool follows =
        !repeatOn && canGoNext() && media->playState() == PlayState::Playing && isWhole(queue[queueAt + 1]);
    const QByteArray next = follows ? queue[queueAt + 1].path : QByteArray();
    if (media->nextPath() != next)
        media->setNext(next);
}

// The dialog hands over full paths; a relative one is taken from the current folder.
bool Mp3::openLocation(const QByteArray& location, QByteArray& opened, QString* why)
{
    const QByteArray fullPath = localFile(location, why);
    if (fullPath.isEmpty())
        return false;
    if (!media->openFile(fullPath)) {
        if (why)
            *why = refusal(*media);
        return false;
    }
    opened = fullPath;
    return true;
}

bool Mp3::openAndPlay(const QByteArray& location, QString* why)
{
    QByteArray opened;
    if (!openLocation(location, opened, why))
        return false;
    setQueue({QueueItem{opened, {}}}, 0);
    Picture3_Click();
    return true;
}

bool Mp3::openItem(const QueueItem& item)
{
    return isWhole(item) ? media->openFile(item.path) : media->openPart(item.path, item.span);
}

bool Mp3::playQueue(const QByteArrayList& locations)
{
    QList<QueueItem> items;
    for (const QByteArray& location : locations) {
        QString why;
        const QByteArray path = localFile(location, &why);
        if (path.isEmpty())
            sayCannotPlay(location, why);
        else
            items.append({path, {}});
    }
    return playItems(std::move(items));
}

bool Mp3::playItems(QList<QueueItem> items)
{
    // Entries are moved, never copied: a list may hold 100,000.
    qsizetype first = 0;
    while (first < items.size() && !openItem(items[first])) {
        sayCannotPlay(items[first].path, refusal(*media));
        ++first;
    }
    if (first == items.size())
        return false;
    items.remove(0, first);
    setQueue(std::move(items), 0);
    Picture3_Click();
    return true;
}

void Mp3::takeLocations(const QByteArrayList& locations, Adding adding, Taken done, bool collectRefusals)
{
    if (std::all_of(locations.begin(), locations.end(), isPlainMusicFile)) {
        QStringList refused;
        sendRefusalsTo(collectRefusals ? &refused : nullptr);
        const bool taken = adding == Adding::Enqueue ? enqueue(locations) : playQueue(locations);
        sendRefusalsTo(nullptr);
        if (done)
            done(taken, refused);
        return;
    }
    playlists->expand(locations, [this, adding, done = std::move(done), collectRefusals](Expansion& expansion) {
        takeExpansion(expansion, adding, done, collectRefusals);
    });
}

void Mp3::takeExpansion(Expansion& expansion, Adding adding, const Taken& done, bool collectRefusals)
{
    QStringList refused;
    QStringList* wasTold = refusals;
    if (collectRefusals)
        refusals = &refused;
    for (const Expansion::Refusal& refusal : expansion.refusals)
        sayCannotPlay(refusal.location, refusal.why);
    const bool taken =
        adding == Adding::Enqueue ? enqueueItems(std::move(expansion.items)) : playItems(std::move(expansion.items));
    refusals = wasTold;
    if (done)
        done(taken, refused);
}

// Entries are not opened as they join: the component holds one file, the one playing. An entry that
// turns out not to open is dropped when the queue reaches it.
bool Mp3::enqueue(const QByteArrayList& locations)
{
    QList<QueueItem> entries;
    for (const QByteArray& location : locations) {
        QString why;
        const QByteArray path = localFile(location, &why);
        if (path.isEmpty() || !isRegularFile(path)) {
            sayCannotPlay(location, why.isEmpty() ? QStringLiteral("no such file") : why);
            continue;
        }
        entries.append({path, {}});
    }
    return enqueueItems(std::move(entries));
}

bool Mp3::enqueueItems(QList<QueueItem> entries)
{
    if (entries.isEmpty())
        return false;
    const bool idle = media->fileName().isEmpty() || media->playState() == PlayState::Stopped;
    if (!queueHolds()) {
        if (idle)
            return playItems(std::move(entries));
        // A file loaded by name alone heads the queue it now grows.
        setQueue({QueueItem{QFile::encodeName(media->fileName()), {}}}, 0);
    }
    const qsizetype firstAdded = queue.size();
    appendToQueue(std::move(entries));
    if (!idle)
        return true;
    const qsizetype was = queueAt;
    queueAt = firstAdded - 1;
    if (!step(1, true, nullptr))
        queueAt = was;
    return true;
}

QList<Mp3::QueueEntry> Mp3::queueEntries() const
{
    QList<QueueEntry> entries;
    entries.reserve(queue.size());
    for (qsizetype i = 0; i < queue.size(); ++i)
        entries.append({queueIds[i], queue[i].path, QString::fromStdString(queue[i].span.title),
                        QString::fromStdString(queue[i].span.performer)});
    return entries;
}

quint64 Mp3::currentEntry() const
{
    return queueHolds() ? queueIds[queueAt] : 0;
}

bool Mp3::goToEntry(quint64 id, QString* why)
{
    const qsizetype at = queueIds.indexOf(id);
    if (at < 0)
        return false;
    const QueueItem entry = queue[at];
    if (openItem(entry)) {
        queueAt = at;
        queueLoad = media->loadCount();
        emit queueChanged();
        Picture3_Click();
        return true;
    }
    const QString reason = refusal(*media);
    sayCannotPlay(entry.path, reason);
    if (why)
        *why = QStringLiteral("cannot play %1: %2").arg(QFile::decodeName(entry.path), reason);
    // The entry loaded stays: the component keeps the file it opened before.
    if (at == queueAt)
        return false;
    queue.removeAt(at);
    queueIds.removeAt(at);
    if (at < queueAt)
        --queueAt;
    emit queueChanged();
    return false;
}

// A file loaded other than through the queue (the component's FileName written) is a queue of its own.
bool Mp3::queueHolds() const
{
    return queueAt >= 0 && queueAt < queue.size() && media->loadCount() == queueLoad && !media->fileName().isEmpty();
}

void Mp3::setQueue(QList<QueueItem> entries, qsizetype at)
{
    queue = std::move(entries);
    queueIds.clear();
    queueIds.reserve(queue.size());
    for (qsizetype i = 0; i < queue.size(); ++i)
        queueIds.append(++lastQueueId);
    queueAt = at;
    queueLoad = media->loadCount();
    emit queueChanged();
}

void Mp3::appendToQueue(QList<QueueItem> entries)
{
    queue.reserve(queue.size() + entries.size());
    for (QueueItem& entry : entries) {
        queue.append(std::move(entry));
        queueIds.append(++lastQueueId);
    }
    emit queueChanged();
}

bool Mp3::canGoNext() const
{
    return queueHolds() && queueAt + 1 < queue.size();
}

bool Mp3::canGoPrevious() const
{
    return queueHolds() && queueAt > 0;
}

bool Mp3::goNext(QString* why)
{
    return canGoNext() && step(1, media->playState() == PlayState::Playing, why);
}

bool Mp3::goPrevious(QString* why)
{
    return canGoPrevious() && step(-1, media->playState() == PlayState::Playing, why);
}

// Entries in the queue are full paths already: a URI was decoded when it joined, and one that could
// not be opened is dropped, so the queue ahead holds only files not yet refused.
bool Mp3::step(int direction, bool play, QString* why)
{
    bool changed = false;
    for (qsizetype at = queueAt + direction; at >= 0 && at < queue.size();) {
        const QueueItem entry = queue[at];
        if (openItem(entry)) {
            queueAt = at;
            queueLoad = media->loadCount();
            emit queueChanged();
            if (play)
                Picture3_Click();
            return true;
        }
        const QString reason = refusal(*media);
        sayCannotPlay(entry.path, reason);
        if (why)
            *why = QStringLiteral("cannot play %1: %2").arg(QFile::decodeName(entry.path), reason);
        queue.removeAt(at);
        queueIds.removeAt(at);
        changed = true;
        if (at < queueAt)
            --queueAt;
        if (direction < 0)
            --at;
    }
    if (changed)
        emit queueChanged();
    return false;
}

}  // namespace tunebox
