#pragma once
// A cue sheet's tracks as its text gives them: the file each plays from, as written, its number, the
// INDEX 01 it starts on and its names. Nothing is resolved or opened here; the expansion does that.

#include "player/PlaylistReader.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <string>
#include <vector>

namespace tunebox {

struct CueTrack {
    QByteArray file;               // as the sheet's FILE writes it; "" before any FILE
    QByteArray number;             // as the sheet writes it
    qint64 start = -1;             // INDEX 01 in frames of 1/75 s; -1 for none, or one that is no time
    std::string title, performer;  // the track's, or the sheet's PERFORMER; UTF-8
};

struct CueSheet {
    std::vector<CueTrack> tracks;
    bool cut = false;  // it held more than the tracks it may keep
};

// Reads a sheet's lines until `reader` ends, keeping at most `maxTracks`.
CueSheet readCueSheet(LineReader& reader, qsizetype maxTracks, const std::atomic<bool>& abort);

// A cue time as the sheet writes it: mm:ss:ff.
QString cueTimeText(qint64 frames);

}  // namespace tunebox
