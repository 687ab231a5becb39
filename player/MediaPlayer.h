#pragma once
// The player's media component `am1`: the file, play, pause, stop, position, duration, volume, balance
// and the repeat hooks, as calls that report failure and as the Qt properties a test inspects.

#include "player/Media.h"
#include "player/engine/PlaybackEngine.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tunebox {

// What the loaded file's tags say about the song, for the desktop and the tooltips; a text is empty
// where the file has no tag for it.
struct SongTags {
    QString title, artist, album, genre;
    int trackNumber = 0;
    QByteArray picture;  // an embedded picture, as the file holds it
};

class MediaPlayer : public QObject, public Media {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ fileName WRITE writeFileName)
    Q_PROPERTY(double CurrentPosition READ positionOrZero WRITE writeCurrentPosition)
    Q_PROPERTY(double Duration READ durationOrZero)
    Q_PROPERTY(int Volume READ volume WRITE writeVolume)
    Q_PROPERTY(int Balance READ balance WRITE writeBalance)
    Q_PROPERTY(int PlayState READ playState)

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

    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // The loaded file, or "" when none is, as it is shown (bytes that are not UTF-8 become replacement
    // characters). A file that cannot be opened leaves the loaded one as it was; a new one replaces it,
    // stopped at its start.
    QString fileName() const;
    bool setFileName(const QString& path) override;
    // The loaded file's path as the system spells it, and the file: URI of exactly those bytes.
    QByteArray filePath() const;
    QString fileUri() const;
    bool openFile(const QByteArray& path) override;
    // Counts the files loaded, so that loading the same file again is news too.
    quint64 loadCount() const { return loadCount_; }
    // Why the last file was refused.
    QString lastError() const { return lastError_; }
    // The loaded file's tags; none when no file is loaded.
    const SongTags& tags() const { return tags_; }

    // Play resumes a pause or starts from the position (from the start once the file has played out);
    // stop returns the position to 0; Run plays the file again only once it has played to its end.
    Q_INVOKABLE bool play() override;
    Q_INVOKABLE bool pause() override;
    Q_INVOKABLE bool stop() override;
    Q_INVOKABLE bool run() override;

    // Seconds. A position written below 0 or past the end is taken as 0 or as the end.
    std::optional<double> currentPosition() const override;
    bool setCurrentPosition(double seconds) override;
    std::optional<double> duration() const override;
    // False while the exact length of a long MP3 is still being counted; Duration is an estimate then.
    bool durationIsExact() const { return engine_->lengthIsExact(); }
    // What the repeat test compares with the duration: the position.
    std::optional<double> repeatTestValue() const override;

    int volume() const { return volume_; }
    bool setVolume(int hundredthsDb) override;
    int balance() const { return balance_; }
    bool setBalance(int hundredthsDb) override;

    // 0 stopped, 1 paused, 2 playing.
    int playState() const;
    // Playing and heard: false while the audio device waits for its server to come back.
    bool isHeard() const { return playState() == 2 && engine_->heard(); }

    // The player's audio device (tests and benchmarks look at it).
    audio::AudioDevice& device() { return engine_->device(); }

signals:
    // Something the window or the desktop shows may have changed: a call that changes the file, the
    // state, the position or the settings, or the component by itself (the file played out, its exact
    // length was counted). Nothing else changes while the file does not play, so a tick that runs
    // while it does not play and after no such signal would find nothing new.
    void changed();
    // The file has just played to its end by itself (not by a seek while stopped or paused).
    void playedOut();
    // The engine changed by itself; emitted on the engine's threads, taken on the window thread.
    void changedByItself();

private:
    void takeChangeByItself();
    bool announce(bool done);
    double positionOrZero() const { return currentPosition().value_or(0.0); }
    double durationOrZero() const { return duration().value_or(0.0); }
    void writeFileName(const QString& path) { setFileName(path); }
    void writeCurrentPosition(double seconds) { setCurrentPosition(seconds); }
    void writeVolume(int hundredthsDb) { setVolume(hundredthsDb); }
    void writeBalance(int hundredthsDb) { setBalance(hundredthsDb); }
    void updateGains();

    std::unique_ptr<PlaybackEngine> engine_;
    QByteArray filePath_;
    quint64 loadCount_ = 0;
    bool playedOutTold_ = false;
    QString lastError_;
    SongTags tags_;
    int volume_ = maxVolume;
    int balance_ = 0;
};

}  // namespace tunebox
