// The player window's queue: the files of the command line or of one drop, played one after another.
// The end of a file is news the component brings by itself (playedOut), so nothing polls for it; with
// repeat on the repeat tick starts the file again instead, as with a single file.
#include "player/Locations.h"
#include "player/Mp3.h"
#include "toolkit/Printable.h"

#include <QFile>
#include <QTextStream>

namespace tunebox {
namespace {

// Why the component refused the file it was last given.
QString refusal(const Media& component)
{
    return component.lastError().isEmpty() ? QStringLiteral("it cannot be opened") : component.lastError();
}

void sayCannotPlay(const QByteArray& location, const QString& why)
{
    // Names and reasons come from outside: a name may hold what a terminal would obey.
    QTextStream(stderr) << "tunebox: cannot play " << QString::fromStdString(toolkit::printable(location.toStdString()))
                        << ": " << QString::fromStdString(toolkit::printable(why.toStdString())) << Qt::endl;
}

}  // namespace

void Mp3::mediaPlayedOut()
{
    if (!repeatOn && canGoNext())
        step(1, true, nullptr);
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
    setQueue({opened}, 0);
    Picture3_Click();
    return true;
}

bool Mp3::playQueue(const QByteArrayList& locations)
{
    QByteArrayList entries;
    bool opened = false;
    for (const QByteArray& location : locations) {
        QString why;
        const QByteArray path = localFile(location, &why);
        const bool taken = !path.isEmpty() && (opened || media->openFile(path));
        if (!taken) {
            sayCannotPlay(location, why.isEmpty() ? media->lastError() : why);
            continue;
        }
        opened = true;
        entries << path;
    }
    if (!opened)
        return false;
    setQueue(entries, 0);
    Picture3_Click();
    return true;
}

// A file loaded other than through the queue (the component's FileName written) is a queue of its own.
bool Mp3::queueHolds() const
{
    return queueAt >= 0 && queueAt < queue.size() && media->loadCount() == queueLoad && !media->fileName().isEmpty();
}

void Mp3::setQueue(QByteArrayList entries, qsizetype at)
{
    queue = std::move(entries);
    queueAt = at;
    queueLoad = media->loadCount();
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
        const QByteArray entry = queue[at];
        if (media->openFile(entry)) {
            queueAt = at;
            queueLoad = media->loadCount();
            emit queueChanged();
            if (play)
                Picture3_Click();
            return true;
        }
        const QString reason = refusal(*media);
        sayCannotPlay(entry, reason);
        if (why)
            *why = QStringLiteral("cannot play %1: %2").arg(QFile::decodeName(entry), reason);
        queue.removeAt(at);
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
