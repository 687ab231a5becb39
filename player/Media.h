#pragma once
// The one door between the player window and its media component: everything the window asks of `am1`
// and the news it hears from it, in the component's units.

#include "player/engine/PlayState.h"
#include "player/engine/RangeDecoder.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QStringList>

#include <functional>
#include <optional>

namespace tunebox {

// What the loaded file's tags say about the song, for the desktop and the tooltips; a text is empty
// where the file has no tag for it.
struct SongTags {
    QString title, artist, album, genre;
    int trackNumber = 0;
    QByteArray picture;  // an embedded picture, as the file holds it
};

// What an open of files tried in turn came to: the one now loaded, and why each before it was refused
// (each of them, when none opened).
struct OpenOutcome {
    qsizetype opened = -1;  // its index among the files asked, -1 for none
    QStringList refusals;   // beside the files asked, from the first
};

// Every call that acts reports failure. `am1` answers them itself; a test may stand in for it to see
// exactly what the window asks.
class Media : public QObject {
    Q_OBJECT

public:
    // Volume in hundredths of a decibel: 0 is full level, minVolume and below silent.
    static constexpr int minVolume = -2500;
    static constexpr int maxVolume = 0;
    // Balance in hundredths of a decibel taken off the other channel; at the ends that channel is silent.
    static constexpr int minBalance = -5000;
    static constexpr int maxBalance = 5000;
    // The volume bar runs from 0 (quietest) to volumeSpan (full level); its readout shows percent.
    static constexpr int volumeSpan = maxVolume - minVolume;
    static constexpr int volumeFromBar(int bar) { return minVolume + bar; }
    static constexpr int volumePercent(int bar) { return bar * 100 / volumeSpan; }

    using QObject::QObject;

    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool run() = 0;
    virtual PlayState playState() const = 0;
    // Seconds; none while no file is loaded.
    virtual std::optional<double> currentPosition() const = 0;
    virtual bool setCurrentPosition(double seconds) = 0;
    virtual std::optional<double> duration() const = 0;
    virtual std::optional<double> repeatTestValue() const = 0;

    // Opens the first of `paths` that opens, each by its path as the system spells it (which need not
    // be UTF-8), on a thread of its own: a file on a network that stopped answering holds up no one.
    // `done` runs on this thread with the outcome, before open returns when it is known within a few
    // milliseconds, or later once it is; never when another open has started since, which wins. A file
    // that cannot be opened, or does not answer, leaves the loaded one as it was.
    using OpenDone = std::function<void(const OpenOutcome&)>;
    // `spans`, beside the paths (none for whole files), names the part of a file to open, a cue sheet's
    // track, as if it were a file of its own, with the span's names in place of the file's title and
    // artist. A stand-in that plays whole files opens the whole file.
    virtual void open(const QByteArrayList& paths, const QList<FileSpan>& spans, OpenDone done) = 0;
    virtual QString lastError() const = 0;
    // The loaded file as it is shown, or "" when none is.
    virtual QString fileName() const = 0;
    // Counts the files loaded, so that loading the same file again is news too.
    virtual quint64 loadCount() const = 0;
    virtual const SongTags& tags() const = 0;
    // A file, or the part `span` of it, to follow the loaded one with no gap once it plays to its end,
    // opened ahead while it plays; "" drops it, as pausing, stopping, seeking and loading another file
    // do. Returns whether it is taken; nextPath() and nextSpan() are the one taken, until it starts
    // (advanced), is refused (nextRefused) or is dropped. A stand-in that takes none leaves the queue to
    // go on at playedOut.
    virtual bool setNext(const QByteArray& path, const FileSpan& span)
    {
        (void)path;
        (void)span;
        return false;
    }
    virtual QByteArray nextPath() const { return {}; }
    virtual FileSpan nextSpan() const { return {}; }

    virtual bool setVolume(int hundredthsDb) = 0;
    virtual bool setBalance(int hundredthsDb) = 0;

signals:
    // Something the window or the desktop shows may have changed: a call that changes the file, the
    // state, the position or the settings, or the component by itself (the file played out, its exact
    // length was counted). Nothing else changes while the file does not play, so a tick that runs
    // while it does not play and after no such signal would find nothing new.
    void changed();
    // The file has just played to its end by itself (not by a seek while stopped or paused).
    void playedOut();
    // The file set next has started, following the one before without a gap, and is the loaded file.
    void advanced();
    // The file set next cannot be played, and is dropped.
    void nextRefused(const QByteArray& path, const QString& why);
};

}  // namespace tunebox
