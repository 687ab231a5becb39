#pragma once
// What the locations handed to the player stand for in its queue: a music file, told by its first
// bytes; a folder's music files; the entries of an M3U or PLS playlist; a cue sheet's tracks. Expanding
// reads the disk, so it runs off the window thread (PlaylistWorker); everything here is safe on any
// thread and holds no state between calls.

#include "player/engine/RangeDecoder.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

#include <atomic>

namespace tunebox {

// One entry of the queue: a file's full path as the system spells it, and the part of it to play
// (the whole file unless a cue sheet names a track).
struct QueueItem {
    QByteArray path;
    FileSpan span;
    bool operator==(const QueueItem& other) const
    {
        return path == other.path && span.startCue == other.span.startCue && span.endCue == other.span.endCue;
    }
};

// What the content of a file says it is.
enum class FileKind { Music, M3u, Pls, Cue, Unknown };

// Told by the first bytes of the file (`head`) and, for the lists that have no mark of their own, by the
// name's suffix.
FileKind kindOfFile(const QByteArray& name, const QByteArray& head);

// The bounds on one expansion: entries beyond them are cut off, with a word.
struct ExpansionLimits {
    qsizetype maxEntries = 100'000;          // of one list, and of the whole expansion
    qint64 maxListBytes = 16 * 1024 * 1024;  // of one list or cue sheet
    qsizetype maxLineBytes = 8192;           // longer lines are no entries: no path is that long
    qsizetype maxVisits = 1'000'000;         // entries looked at in all, however many are kept
    int maxDepth = 32;                       // of folders, and of lists inside lists
    qsizetype maxReasonsPerList = 20;        // refusals said for one list; the rest are counted
};

struct Expansion {
    QList<QueueItem> items;
    // What cannot play, or was cut: a location (its bytes, as given) and why.
    struct Refusal {
        QByteArray location;
        QString why;
    };
    QList<Refusal> refusals;
};

// The queue entries `locations` stand for, in order: paths (relative ones from the current folder) or
// file: URIs. Each that cannot play is a refusal with its reason; a location that yields nothing at
// all says so. Returns what it has when `abort` is raised.
Expansion expandLocations(const QByteArrayList& locations, const std::atomic<bool>& abort,
                          const ExpansionLimits& limits = {});

// Whether `a` goes before `b` in a folder: names compared as people read them, runs of digits by their
// value ("2 x" before "10 x"), letters without regard to case, then byte by byte.
bool naturalLess(const QByteArray& a, const QByteArray& b);

}  // namespace tunebox
