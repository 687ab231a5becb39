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
#include <memory>
#include <optional>

namespace tunebox {
namespace {

// What an open told before the call that asked for it returned: that call answers the caller with it.
// An outcome that comes later finds it gone, and is said on stderr alone.
struct Told {
    bool answered = false;
    bool opened = false;
    QString why;
};

// The caller's answer: a file still opening is taken, its refusal yet to come.
bool answer(const std::shared_ptr<Told>& told, QString* why)
{
    if (why && !told->why.isEmpty())
        *why = told->why;
    return !told->answered || told->opened;
}

void tell(const std::weak_ptr<Told>& told, bool opened, const QString& why)
{
    if (const std::shared_ptr<Told> now = told.lock())
        *now = {true, opened, why};
}

QString refusalOf(const OpenOutcome& outcome, qsizetype at)
{
    return outcome.refusals.value(at, QStringLiteral("it cannot be opened"));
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
    // A cue sheet's track is handed over as a whole file is: the part of its file it plays.
    const bool follows = !repeatOn && canGoNext() && media->playState() == PlayState::Playing;
    const QueueItem next = follows ? queue[queueAt + 1] : QueueItem{};
    if (!(QueueItem{media->nextPath(), media->nextSpan()} == next))
        media->setNext(next.path, next.span);
}

// The dialog hands over full paths; a relative one is taken from the current folder.
bool Mp3::openAndPlay(const QByteArray& location, QString* why)
{
    const QByteArray fullPath = localFile(location, why);
    if (fullPath.isEmpty())
        return false;
    const auto told = std::make_shared<Told>();
    media->open({fullPath}, {}, [this, location, fullPath, wait = std::weak_ptr(told)](const OpenOutcome& outcome) {
        if (outcome.opened < 0) {
            if (wait.expired())
                sayCannotPlay(location, refusalOf(outcome, 0));
            tell(wait, false, refusalOf(outcome, 0));
            return;
        }
        setQueue({QueueItem{fullPath, {}}}, 0);
        Picture3_Click();
        tell(wait, true, {});
    });
    return answer(told, why);
}

// The entries, files whole or a cue sheet's tracks, are opened in turn off the window thread.
void Mp3::openItems(const QList<QueueItem>& items, qsizetype from, int direction, Media::OpenDone done)
{
    QByteArrayList paths;
    QList<FileSpan> spans;
    for (qsizetype at = from; at >= 0 && at < items.size(); at += direction) {
        paths << items[at].path;
        spans << items[at].span;
    }
    media->open(paths, spans, std::move(done));
}

bool Mp3::playQueue(const QByteArrayList& locations)
{
    return takeAtOnce(locations, Adding::Replace);
}

bool Mp3::playItems(QList<QueueItem> items)
{
    if (items.isEmpty())
        return false;
    const auto told = std::make_shared<Told>();
    // The list is shared with the open, not copied: it may hold 100,000 entries.
    openItems(items, 0, 1, [this, items, wait = std::weak_ptr(told)](const OpenOutcome& outcome) mutable {
        for (qsizetype i = 0; i < outcome.refusals.size(); ++i)
            sayCannotPlay(items[i].path, outcome.refusals[i]);
        tell(wait, outcome.opened >= 0, {});
        if (outcome.opened < 0)
            return;
        items.remove(0, outcome.opened);
        setQueue(std::move(items), 0);
        Picture3_Click();
    });
    return answer(told, nullptr);
}

// Every location is looked at off the window thread, even a file's stat: on a mount that stopped
// answering, a lookup hangs as a read does. Names that say music are waited for, as an open is, so the
// caller hears at once what became of local files. A replacement asked for later wins over one still
// being looked at, and over additions to the queue it replaces.
void Mp3::takeLocations(const QByteArrayList& locations, Adding adding, Taken done, bool collectRefusals)
{
    if (adding == Adding::Replace)
        ++replacements;
    const quint64 asked = replacements;
    const bool music = std::all_of(locations.begin(), locations.end(), hasMusicSuffix);
    playlists->expand(
        locations,
        [this, adding, done = std::move(done), collectRefusals, asked](Expansion& expansion) {
            if (asked != replacements) {
                if (done)
                    done(false, {});
                return;
            }
            takeExpansion(expansion, adding, done, collectRefusals);
        },
        music ? PlaylistWorker::Wait::Answer : PlaylistWorker::Wait::None);
}

bool Mp3::takeAtOnce(const QByteArrayList& locations, Adding adding)
{
    // Still being looked at counts as taken, as a file still opening does.
    const auto taken = std::make_shared<std::optional<bool>>();
    takeLocations(locations, adding, [taken](bool took, const QStringList&) { *taken = took; });
    return taken->value_or(true);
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
    return takeAtOnce(locations, Adding::Enqueue);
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
    // The step starts from the entry before the first added; the queue stays where it was until the
    // file it opens is known.
    const qsizetype was = queueAt;
    queueAt = firstAdded - 1;
    step(1, true, nullptr);
    if (queueAt == firstAdded - 1)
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
    const QByteArray path = queue[at].path;
    const auto told = std::make_shared<Told>();
    openItems({queue[at]}, 0, 1, [this, id, path, wait = std::weak_ptr(told)](const OpenOutcome& outcome) {
        if (outcome.opened == 0) {
            queueAt = queueIds.indexOf(id);
            queueLoad = media->loadCount();
            emit queueChanged();
            Picture3_Click();
            tell(wait, true, {});
            return;
        }
        sayCannotPlay(path, refusalOf(outcome, 0));
        tell(wait, false, QStringLiteral("cannot play %1: %2").arg(QFile::decodeName(path), refusalOf(outcome, 0)));
        // The entry loaded stays: the component keeps the file it opened before.
        const qsizetype now = queueIds.indexOf(id);
        if (now < 0 || now == queueAt)
            return;
        queue.removeAt(now);
        queueIds.removeAt(now);
        if (now < queueAt)
            --queueAt;
        emit queueChanged();
    });
    return answer(told, why);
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
// not be opened is dropped, so the queue ahead holds only files not yet refused. The entries ahead are
// opened in turn off the window thread, each refused one at the cost of its first bytes.
bool Mp3::step(int direction, bool play, QString* why)
{
    QList<quint64> ids;
    QByteArrayList paths;
    for (qsizetype at = queueAt + direction; at >= 0 && at < queue.size(); at += direction) {
        ids << queueIds[at];
        paths << queue[at].path;
    }
    if (ids.isEmpty())
        return false;
    const auto told = std::make_shared<Told>();
    openItems(queue, queueAt + direction, direction,
              [this, ids, paths, play, wait = std::weak_ptr(told)](const OpenOutcome& outcome) {
                  QString said;
                  for (qsizetype i = 0; i < outcome.refusals.size(); ++i) {
                      sayCannotPlay(paths[i], outcome.refusals[i]);
                      said = QStringLiteral("cannot play %1: %2").arg(QFile::decodeName(paths[i]), outcome.refusals[i]);
                      const qsizetype at = queueIds.indexOf(ids[i]);
                      if (at < 0 || at == queueAt)
                          continue;
                      queue.removeAt(at);
                      queueIds.removeAt(at);
                      if (at < queueAt)
                          --queueAt;
                  }
                  if (outcome.opened >= 0) {
                      queueAt = queueIds.indexOf(ids[outcome.opened]);
                      queueLoad = media->loadCount();
                  }
                  if (outcome.opened >= 0 || !outcome.refusals.isEmpty())
                      emit queueChanged();
                  if (outcome.opened >= 0 && play)
                      Picture3_Click();
                  tell(wait, outcome.opened >= 0, outcome.opened >= 0 ? QString() : said);
              });
    return answer(told, why);
}

}  // namespace tunebox
