#pragma once
// The player's media component `am1`: the file, play, pause, stop, position, duration, volume, balance
// and the repeat hooks, as calls that report failure and as the Qt properties a test inspects.

#include "player/Media.h"
#include "player/engine/PlaybackEngine.h"

#include <QFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tunebox {

class MediaPlayer : public Media {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ fileName WRITE writeFileName)
    Q_PROPERTY(double CurrentPosition READ positionOrZero WRITE writeCurrentPosition)
    Q_PROPERTY(double Duration READ durationOrZero)
    Q_PROPERTY(int Volume READ volume WRITE writeVolume)
    Q_PROPERTY(int Balance READ balance WRITE writeBalance)
    Q_PROPERTY(int PlayState READ playStateNumber)

public:
    explicit MediaPlayer(QObject* parent = nullptr);
    ~MediaPlayer() override;

    // The loaded file, or "" when none is, as it is shown (bytes that are not UTF-8 become replacement
    // characters). A file that cannot be opened leaves the loaded one as it was; a new one replaces it,
    // stopped at its start. FileName written opens as open() does: the file shows once it is open.
    // setFileName opens as openFile() does, waiting for it.
    QString fileName() const override;
    bool setFileName(const QString& path);
    // The loaded file's path as the system spells it, and the file: URI of exactly those bytes.
    QByteArray filePath() const;
    QString fileUri() const;
    void open(const QByteArrayList& paths, const QList<FileSpan>& spans, OpenDone done) override;
    // Open the file, or the part `span` of it, on the calling thread and wait for it, however long its
    // reads take: for programs without a window to keep answering (tools, benchmarks). Writing FileName
    // opens as open() does.
    bool openFile(const QByteArray& path);
    bool openPart(const QByteArray& path, const FileSpan& span);
    quint64 loadCount() const override { return loadCount_; }
    // Why the last file was refused.
    QString lastError() const override { return lastError_; }
    // The file ahead is opened and decoded on the engine's threads.
    bool setNext(const QByteArray& path, const FileSpan& span) override;
    QByteArray nextPath() const override { return nextPath_; }
    FileSpan nextSpan() const override { return nextSpan_; }
    // The loaded file's tags; none when no file is loaded.
    const SongTags& tags() const override { return tags_; }

    // Play resumes a pause or starts from the position (from the start once the file has played out);
    // stop returns the position to 0; Run plays the file again only once it has played to its end.
    Q_INVOKABLE bool play() override;
    Q_INVOKABLE bool pause() override;
    Q_INVOKABLE bool stop() override;
    Q_INVOKABLE bool run() override;

    // Seconds. A position written below 0 or past the end is taken as 0 or as the end.
    std::optional<double> currentPosition() const override;
    bool setCurrentPosition(double seconds) override;
    // An estimate while the exact length of a long MP3 is still being counted.
    std::optional<double> duration() const override;
    // What the repeat test compares with the duration: the position.
    std::optional<double> repeatTestValue() const override;

    int volume() const { return volume_; }
    bool setVolume(int hundredthsDb) override;
    int balance() const { return balance_; }
    bool setBalance(int hundredthsDb) override;

    PlayState playState() const override;
    // Playing and heard: false while the audio device waits for its server to come back.
    bool isHeard() const { return playState() == PlayState::Playing && engine_->heard(); }

signals:
    // The engine changed by itself; emitted on the engine's threads, taken on the window thread.
    void changedByItself();
    // An open that was not waited for has its outcome; emitted on its thread, taken on the window thread.
    void openedLate();

private:
    friend class PlayerProbe;

    struct Opening;
    struct Mailbox;
    static void runOpening(const std::shared_ptr<Opening>& opening);
    void takeLateOpenings();
    void finishOpening(Opening& opening, const OpenDone& done);
    void takeChangeByItself();
    void settleNext();
    void takeAdvance();
    bool announce(bool done);
    double positionOrZero() const { return currentPosition().value_or(0.0); }
    double durationOrZero() const { return duration().value_or(0.0); }
    int playStateNumber() const { return int(playState()); }
    void writeFileName(const QString& path) { open({QFile::encodeName(path)}, {}, {}); }
    void writeCurrentPosition(double seconds) { setCurrentPosition(seconds); }
    void writeVolume(int hundredthsDb) { setVolume(hundredthsDb); }
    void writeBalance(int hundredthsDb) { setBalance(hundredthsDb); }
    void updateGains();

    // How long the window waits for an open before it goes on and takes the outcome when it comes: a
    // local file answers well within it, so its caller hears at once whether it opened.
    static constexpr std::chrono::milliseconds shippedAnswerWait{25};
    static inline std::chrono::milliseconds answerWait = shippedAnswerWait;

    std::unique_ptr<PlaybackEngine> engine_;
    // Shared with every open under way, which may outlive the component when a read hangs.
    std::shared_ptr<Mailbox> mailbox_;
    std::shared_ptr<Opening> newest_;  // the newest open not waited for, till its outcome comes
    OpenDone newestDone_;
    // A test's hold, called on an open's thread with each file before it is read; every component made
    // takes the one given for all.
    static inline std::function<void(const QByteArray&)> everyOpenHold;
    std::function<void(const QByteArray&)> openHold_ = everyOpenHold;
    QByteArray filePath_;
    QByteArray nextPath_;
    FileSpan nextSpan_;
    quint64 loadCount_ = 0;
    bool playedOutTold_ = false;
    bool advanceUntold_ = false;  // the file ahead became the loaded one in a call not yet done
    QString lastError_;
    SongTags tags_;
    int volume_ = maxVolume;
    int balance_ = 0;
};

}  // namespace tunebox
