// The media component: converts between the handlers' units (seconds, hundredths of a decibel) and the
// engine's (device frames, linear gains), and keeps the file name and the settings.
#include "player/MediaPlayer.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <utility>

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

double decibelsToGain(int hundredthsDb)
{
    return std::pow(10.0, hundredthsDb / 2000.0);
}

}  // namespace

MediaPlayer::MediaPlayer(QObject* parent)
    : Media(parent), engine_(std::make_unique<PlaybackEngine>([this] { emit changedByItself(); }))
{
    setObjectName(QStringLiteral("am1"));
    // Queued to this object, so nothing is delivered once it is gone. A signal rather than a posted
    // functor: the engine's thread then writes nothing the window thread reads.
    connect(this, &MediaPlayer::changedByItself, this, &MediaPlayer::takeChangeByItself, Qt::QueuedConnection);
}

void MediaPlayer::takeChangeByItself()
{
    if (!nextPath_.isEmpty()) {
        if (const std::optional<std::string> why = engine_->nextRefused())
            emit nextRefused(std::exchange(nextPath_, {}), QString::fromStdString(*why));
        else if (engine_->advance())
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
}

bool MediaPlayer::setNext(const QByteArray& path)
{
    settleNext();
    // The one asked for was to follow a file that has just been followed: whoever asked hears of it.
    if (advanceUntold_)
        return announce(false);
    if (path.isEmpty() || path.contains('\0') || !engine_->loaded())
        return announce(false);
    engine_->preload(path.toStdString());
    nextPath_ = path;
    return true;
}

MediaPlayer::~MediaPlayer() = default;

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
    // A NUL would end the name early, so another file than the one named would open.
    std::unique_ptr<AudioDecoder> decoder = path.contains('\0') ? nullptr : openAudioDecoder(path.toStdString(), error);
    const bool whole = span.startCue == 0 && span.endCue < 0 && span.title.empty() && span.performer.empty();
    if (decoder && !whole)
        decoder = openRangeDecoder(std::move(decoder), span, error);
    if (!decoder) {
        lastError_ = error.empty() ? QStringLiteral("the name holds a NUL byte") : QString::fromStdString(error);
        return false;
    }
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
