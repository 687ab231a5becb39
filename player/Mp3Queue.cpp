// The player window's queue: the files of the command line or of one drop, played one after another.
// The end of a file is news the component brings by itself (playedOut), so nothing polls for it; with
// repeat on the repeat tick starts the file again instead, as with a single file.
#include "player/MediaPlayer.h"
#include "player/Mp3.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <unistd.h>

#include <climits>

namespace tunebox {
namespace {

// A path made absolute from the current folder and cleaned as QFileInfo does, on its bytes: Latin-1
// maps each byte to one character and back, and cleaning only looks at '/' and '.'.
QByteArray absolutePath(const QByteArray& path)
{
    QByteArray full = path;
    if (!path.startsWith('/')) {
        char here[PATH_MAX];
        if (!getcwd(here, sizeof here))
            return path;
        full = QByteArray(here) + '/' + path;
    }
    return QDir::cleanPath(QString::fromLatin1(full)).toLatin1();
}

// Why the component refused the file it was last given.
QString refusal(const MediaPlayer& component)
{
    return component.lastError().isEmpty() ? QStringLiteral("it cannot be opened") : component.lastError();
}

void sayCannotPlay(const QByteArray& location, const QString& why)
{
    QTextStream(stderr) << "tunebox: cannot play " << QFile::decodeName(location) << ": " << why << Qt::endl;
}

}  // namespace

void Mp3::joinQueue()
{
    connect(am1, &MediaPlayer::playedOut, this, [this] {
        if (!repeatOn && canGoNext())
            step(1, true, nullptr);
    });
}

// A name that looks like a URI is one, unless a file of that name is there. The dialog hands over full
// paths; a relative one is taken from the current folder.
bool Mp3::resolveLocation(const QByteArray& location, QByteArray& path, QString* why)
{
    path = location;
    if (isUriText(location) && access(location.constData(), F_OK) != 0) {
        path = fileOfUri(QFile::decodeName(location), why);
        if (path.isEmpty())
            return false;
    }
    path = absolutePath(path);
    return true;
}

bool Mp3::openLocation(const QByteArray& location, QByteArray& opened, QString* why)
{
    QByteArray fullPath;
    if (!resolveLocation(location, fullPath, why))
        return false;
    if (!media->openFile(fullPath)) {
        if (why)
            *why = refusal(*am1);
        return false;
    }
    opened = fullPath;
    return true;
}

bool Mp3::openAndPlay(const QString& location, QString* why)
{
    return openAndPlay(QFile::encodeName(location), why);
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
        QByteArray path;
        QString why;
        const bool taken = resolveLocation(location, path, &why) && (opened || media->openFile(path));
        if (!taken) {
            sayCannotPlay(location, why.isEmpty() ? am1->lastError() : why);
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
    return queueAt >= 0 && queueAt < queue.size() && am1->loadCount() == queueLoad && !am1->fileName().isEmpty();
}

void Mp3::setQueue(QByteArrayList entries, qsizetype at)
{
    queue = std::move(entries);
    queueAt = at;
    queueLoad = am1->loadCount();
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

QString Mp3::queuePlace() const
{
    if (!queueHolds() || queue.size() < 2)
        return {};
    return QStringLiteral("%1 of %2").arg(queueAt + 1).arg(queue.size());
}

bool Mp3::goNext(QString* why)
{
    return canGoNext() && step(1, am1->playState() == int(PlayState::Playing), why);
}

bool Mp3::goPrevious(QString* why)
{
    return canGoPrevious() && step(-1, am1->playState() == int(PlayState::Playing), why);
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
            queueLoad = am1->loadCount();
            emit queueChanged();
            if (play)
                Picture3_Click();
            return true;
        }
        const QString reason = refusal(*am1);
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
