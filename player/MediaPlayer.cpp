// The media component: converts between the handlers' units (seconds, hundredths of a decibel) and the
// engine's (device frames, linear gains), and keeps the file name and the settings.
#include "player/MediaPlayer.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tunebox {
namespace {

// Newer tags are UTF-8; older ones (ID3v1, most WAV INFO chunks) hold Latin-1.
QString tagText(const std::string& bytes)
{
    const QUtf8StringView utf8(bytes.data(), qsizetype(bytes.size()));
    return (utf8.isValidUtf8() ? utf8.toString() : QString::fromLatin1(bytes.data(), qsizetype(bytes.size())))
        .trimmed();
}

SongTags songTags(const Tags& tags)
{
    return {tagText(tags.title),
            tagText(tags.artist),
            tagText(tags.album),
            tagText(tags.genre),
            tags.trackNumber,
            QByteArray(reinterpret_cast<const char*>(tags.picture.data()), qsizetype(tags.picture.size()))};
}

QString refusalText(const std::string& error)
{
    return error.empty() ? QStringLiteral("the name holds a NUL byte") : QString::fromStdString(error);
}

// A NUL would end the name early, so another file than the one named would open.
std::unique_ptr<AudioDecoder> openDecoder(const QByteArray& path, const FileSpan& span, std::string& error)
{
    std::unique_ptr<AudioDecoder> decoder = path.contains('\0') ? nullptr : openAudioDecoder(path.toStdString(), error);
    const bool whole = span.startCue == 0 && span.endCue < 0 && span.title.empty() && span.performer.empty();
    if (decoder && !whole)
        decoder = openRangeDecoder(std::move(decoder), span, error);
    return decoder;
}

double decibelsToGain(int hundredthsDb)
{
    return std::pow(10.0, hundredthsDb / 2000.0);
}

}  // namespace

// The opens the window stopped waiting for, as they come, and the component they go to: none once it
// is gone, when an open that comes out of its read frees what it made on its own thread.
struct MediaPlayer::Mailbox {
    std::mutex mutex;
    MediaPlayer* owner = nullptr;
    std::vector<std::shared_ptr<Opening>> arrived;
};

// One open, on a thread of its own, which holds only this: the files, and what came of them.
struct MediaPlayer::Opening {
    QByteArrayList paths;
    QList<FileSpan> spans;  // beside the paths; none for a whole file
    std::function<void(const QByteArray&)> hold;
    std::shared_ptr<Mailbox> mailbox;
    std::atomic<bool> superseded{false};  // a newer open started: the files left are not tried
    std::mutex mutex;
    std::condition_variable finishedChange;
    bool finished = false;
    bool late = false;  // the window went on: the outcome goes to the mailbox
    OpenOutcome outcome;
    std::unique_ptr<AudioDecoder> decoder;
};

void MediaPlayer::runOpening(const std::shared_ptr<Opening>& opening)
{
    OpenOutcome outcome;
    std::unique_ptr<AudioDecoder> decoder;
    for (qsizetype i = 0; i < opening->paths.size() && !opening->superseded.load(); ++i) {
        if (opening->hold)
            opening->hold(opening->paths[i]);
        std::string error;
        decoder = openDecoder(opening->paths[i], opening->spans.value(i), error);
        if (decoder) {
            outcome.opened = i;
            break;
        }
        outcome.refusals << refusalText(error);
    }
    std::unique_lock lock(opening->mutex);
    opening->outcome = std::move(outcome);
    opening->decoder = std::move(decoder);
    opening->finished = true;
    if (!opening->late) {
        opening->finishedChange.notify_all();
        return;
    }
    lock.unlock();
    const std::lock_guard mail(opening->mailbox->mutex);
    if (!opening->mailbox->owner)
        return;
    opening->mailbox->arrived.push_back(opening);
    emit opening->mailbox->owner->openedLate();
}

MediaPlayer::MediaPlayer(QObject* parent)
    : Media(parent), engine_(std::make_unique<PlaybackEngine>([this] { emit changedByItself(); })),
      mailbox_(std::make_shared<Mailbox>())
{
    mailbox_->owner = this;
    connect(this, &MediaPlayer::openedLate, this, &MediaPlayer::takeLateOpenings, Qt::QueuedConnection);
    setObjectName(QStringLiteral("am1"));
    // Queued to this object, so nothing is delivered once it is gone. A signal rather than a posted
    // functor: the engine's thread then writes nothing the window thread reads.
    connect(this, &MediaPlayer::changedByItself, this, &MediaPlayer::takeChangeByItself, Qt::QueuedConnection);
}

void MediaPlayer::takeChangeByItself()
{
    if (!nextPath_.isEmpty()) {
        if (const std::optional<std::string> why = engine_->nextRefused()) {
            nextSpan_ = {};
            emit nextRefused(std::exchange(nextPath_, {}), QString::fromStdString(*why));
        } else if (engine_->advance())
            takeAdvance();
    }
    if (std::exchange(advanceUntold_, false))
        emit advanced();
    emit changed();
    // The engine tells of the end once it is there; a length counted later is not a second end.
    if (engine_->ended() && !playedOutTold_) {
        playedOutTold_ = true;
        emit playedOut();
    }
}

bool MediaPlayer::announce(bool done)
{
    // Told once the call is done, so that whoever hears it finds the engine settled.
    const bool moved = std::exchange(advanceUntold_, false);
    if (moved)
        emit advanced();
    if (done || moved) {
        playedOutTold_ = engine_->ended();
        emit changed();
    }
    return done;
}

// The loaded file is now the one that was ahead, which sounds.
void MediaPlayer::takeAdvance()
{
    filePath_ = std::exchange(nextPath_, {});
    nextSpan_ = {};
    tags_ = songTags(engine_->tags());
    ++loadCount_;
    playedOutTold_ = false;
    advanceUntold_ = true;
}

// Before a call that drops the file ahead: if it has started meanwhile, the call is for it.
void MediaPlayer::settleNext()
{
    if (nextPath_.isEmpty())
        return;
    if (engine_->dropNext())
        takeAdvance();
    nextPath_.clear();
    nextSpan_ = {};
}

bool MediaPlayer::setNext(const QByteArray& path, const FileSpan& span)
{
    settleNext();
    // The one asked for was to follow a file that has just been followed: whoever asked hears of it.
    if (advanceUntold_)
        return announce(false);
    if (path.isEmpty() || path.contains('\0') || !engine_->loaded())
        return announce(false);
    // The opener runs on the track's thread: it holds copies of its own.
    engine_->preload(Track::Opener([path = QByteArray(path.constData(), path.size()), span](std::string& error) {
        return openDecoder(path, span, error);
    }));
    nextPath_ = path;
    nextSpan_ = span;
    return true;
}

MediaPlayer::~MediaPlayer()
{
    // An open still reading is not waited for: what it makes, it frees itself.
    const std::lock_guard mail(mailbox_->mutex);
    mailbox_->owner = nullptr;
    if (newest_)
        newest_->superseded.store(true);
}

void MediaPlayer::open(const QByteArrayList& paths, const QList<FileSpan>& spans, OpenDone done)
{
    if (newest_)
        newest_->superseded.store(true);
    newest_.reset();
    newestDone_ = {};
    auto opening = std::make_shared<Opening>();
    opening->paths = paths;
    opening->spans = spans;
    opening->hold = openHold_;
    opening->mailbox = mailbox_;
    try {
        std::thread([opening] { runOpening(opening); }).detach();
    } catch (const std::system_error& error) {
        opening->finished = true;
        for (qsizetype i = 0; i < paths.size(); ++i)
            opening->outcome.refusals
                << QStringLiteral("no thread to open it: %1").arg(QString::fromLocal8Bit(error.what()));
    }
    std::unique_lock lock(opening->mutex);
    if (opening->finishedChange.wait_for(lock, answerWait, [&opening] { return opening->finished; })) {
        lock.unlock();
        finishOpening(*opening, done);
        return;
    }
    opening->late = true;
    newest_ = std::move(opening);
    newestDone_ = std::move(done);
}

void MediaPlayer::takeLateOpenings()
{
    std::vector<std::shared_ptr<Opening>> arrived;
    {
        const std::lock_guard mail(mailbox_->mutex);
        arrived.swap(mailbox_->arrived);
    }
    for (const std::shared_ptr<Opening>& opening : arrived) {
        // An older open's file is dropped: a newer one was asked for since.
        if (opening != newest_)
            continue;
        newest_.reset();
        finishOpening(*opening, std::exchange(newestDone_, {}));
    }
}

void MediaPlayer::finishOpening(Opening& opening, const OpenDone& done)
{
    if (opening.decoder) {
        settleNext();
        tags_ = songTags(opening.decoder->tags());
        engine_->load(std::move(opening.decoder));
        filePath_ = opening.paths[opening.outcome.opened];
        ++loadCount_;
        lastError_.clear();
        announce(true);
    } else if (!opening.outcome.refusals.isEmpty()) {
        lastError_ = opening.outcome.refusals.constLast();
    }
    if (done)
        done(opening.outcome);
}

QString MediaPlayer::fileName() const
{
    return engine_->loaded() ? QFile::decodeName(filePath_) : QString();
}

QByteArray MediaPlayer::filePath() const
{
    return engine_->loaded() ? filePath_ : QByteArray();
}

QString MediaPlayer::fileUri() const
{
    if (!engine_->loaded())
        return {};
    // Percent-encoded from the bytes themselves: QUrl::fromLocalFile would take the shown name's UTF-8.
    return QStringLiteral("file://") + QString::fromLatin1(filePath_.toPercentEncoding("/"));
}

bool MediaPlayer::setFileName(const QString& path)
{
    return openFile(QFile::encodeName(path));
}

bool MediaPlayer::openFile(const QByteArray& path)
{
    return openPart(path, {});
}

bool MediaPlayer::openPart(const QByteArray& path, const FileSpan& span)
{
    std::string error;
    std::unique_ptr<AudioDecoder> decoder = openDecoder(path, span, error);
    if (!decoder) {
        lastError_ = refusalText(error);
        return false;
    }
    // A file opened here replaces any that an open under way would bring.
    if (newest_)
        newest_->superseded.store(true);
    newest_.reset();
    newestDone_ = {};
    settleNext();
    tags_ = songTags(decoder->tags());
    engine_->load(std::move(decoder));
    filePath_ = path;
    ++loadCount_;
    lastError_.clear();
    return announce(true);
}

bool MediaPlayer::play()
{
    // The file ahead stays ahead, unless it has started: then play is for it (the one before has ended).
    if (!nextPath_.isEmpty() && engine_->advance())
        takeAdvance();
    return announce(engine_->play());
}

bool MediaPlayer::pause()
{
    settleNext();
    return announce(engine_->pause());
}

bool MediaPlayer::stop()
{
    settleNext();
    return announce(engine_->stop());
}

bool MediaPlayer::run()
{
    // Asked on every repeat tick: only a restart is news.
    settleNext();
    const bool ended = engine_->ended();
    const bool done = engine_->restartIfEnded();
    return ended && done ? announce(true) : done;
}

std::optional<double> MediaPlayer::currentPosition() const
{
    if (!engine_->loaded())
        return std::nullopt;
    return double(engine_->positionFrames()) / engine_->format().rate;
}

bool MediaPlayer::setCurrentPosition(double seconds)
{
    if (std::isnan(seconds) || !engine_->loaded())
        return false;
    settleNext();
    // Clamped in seconds first, so that an infinite or enormous value never reaches an integer.
    const double length = double(engine_->lengthFrames());
    const double frame = std::clamp(seconds * engine_->format().rate, 0.0, length);
    return announce(engine_->seek(std::llround(frame)));
}

std::optional<double> MediaPlayer::duration() const
{
    if (!engine_->loaded())
        return std::nullopt;
    return double(engine_->lengthFrames()) / engine_->format().rate;
}

std::optional<double> MediaPlayer::repeatTestValue() const
{
    return currentPosition();
}

bool MediaPlayer::setVolume(int hundredthsDb)
{
    volume_ = std::clamp(hundredthsDb, minVolume, maxVolume);
    updateGains();
    return announce(true);
}

bool MediaPlayer::setBalance(int hundredthsDb)
{
    balance_ = std::clamp(hundredthsDb, minBalance, maxBalance);
    updateGains();
    return announce(true);
}

PlayState MediaPlayer::playState() const
{
    return engine_->state();
}

void MediaPlayer::updateGains()
{
    const double level = volume_ <= minVolume ? 0.0 : decibelsToGain(volume_);
    const double left = balance_ >= maxBalance ? 0.0 : balance_ > 0 ? decibelsToGain(-balance_) : 1.0;
    const double right = balance_ <= minBalance ? 0.0 : balance_ < 0 ? decibelsToGain(balance_) : 1.0;
    engine_->setGains(float(level * left), float(level * right));
}

}  // namespace tunebox
