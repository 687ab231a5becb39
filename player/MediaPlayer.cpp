// The media component: converts between the handlers' units (seconds, hundredths of a decibel) and the
// engine's (device frames, linear gains), and keeps the file name and the settings.
#include "player/MediaPlayer.h"

#include <QFile>

#include <algorithm>
#include <cmath>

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
    : QObject(parent), engine_(std::make_unique<PlaybackEngine>([this] { changedByItself(); }))
{
    setObjectName(QStringLiteral("am1"));
}

void MediaPlayer::changedByItself()
{
    // Queued to this object, so nothing is delivered once it is gone.
    QMetaObject::invokeMethod(this, &MediaPlayer::changed, Qt::QueuedConnection);
}

bool MediaPlayer::announce(bool done)
{
    if (done)
        emit changed();
    return done;
}

MediaPlayer::~MediaPlayer() = default;

QString MediaPlayer::fileName() const
{
    return engine_->loaded() ? fileName_ : QString();
}

bool MediaPlayer::setFileName(const QString& path)
{
    std::string error;
    std::unique_ptr<AudioDecoder> decoder = openAudioDecoder(QFile::encodeName(path).toStdString(), error);
    if (!decoder) {
        lastError_ = QString::fromStdString(error);
        return false;
    }
    tags_ = songTags(decoder->tags());
    engine_->load(std::move(decoder));
    fileName_ = path;
    lastError_.clear();
    return announce(true);
}

bool MediaPlayer::play()
{
    return announce(engine_->play());
}

bool MediaPlayer::pause()
{
    return announce(engine_->pause());
}

bool MediaPlayer::stop()
{
    return announce(engine_->stop());
}

bool MediaPlayer::run()
{
    // Asked on every repeat tick: only a restart is news.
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

int MediaPlayer::playState() const
{
    return int(engine_->state());
}

void MediaPlayer::updateGains()
{
    const double level = volume_ <= minVolume ? 0.0 : decibelsToGain(volume_);
    const double left = balance_ >= maxBalance ? 0.0 : balance_ > 0 ? decibelsToGain(-balance_) : 1.0;
    const double right = balance_ <= minBalance ? 0.0 : balance_ < 0 ? decibelsToGain(balance_) : 1.0;
    engine_->setGains(float(level * left), float(level * right));
}

}  // namespace tunebox
