// The media component: converts between the handlers' units (seconds, hundredths of a decibel) and the
// engine's (device frames, linear gains), and keeps the file name and the settings.
#include "player/MediaPlayer.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace tunebox {
namespace {

double decibelsToGain(int hundredthsDb)
{
    return std::pow(10.0, hundredthsDb / 2000.0);
}

}  // namespace

MediaPlayer::MediaPlayer(QObject* parent) : QObject(parent), engine_(std::make_unique<PlaybackEngine>())
{
    setObjectName(QStringLiteral("am1"));
    // Without a device every call reports failure; loading a file tries the device again.
    engine_->attach();
}

MediaPlayer::~MediaPlayer() = default;

QString MediaPlayer::fileName() const
{
    return engine_->loaded() ? fileName_ : QString();
}

bool MediaPlayer::setFileName(const QString& path)
{
    if (!engine_->attach()) {
        lastError_ = QStringLiteral("no audio device");
        return false;
    }
    std::string error;
    std::unique_ptr<AudioDecoder> decoder = openAudioDecoder(QFile::encodeName(path).toStdString(), error);
    if (!decoder) {
        lastError_ = QString::fromStdString(error);
        return false;
    }
    engine_->load(std::move(decoder));
    fileName_ = path;
    lastError_.clear();
    return true;
}

bool MediaPlayer::play()
{
    return engine_->play();
}

bool MediaPlayer::pause()
{
    return engine_->pause();
}

bool MediaPlayer::stop()
{
    return engine_->stop();
}

bool MediaPlayer::run()
{
    return engine_->restartIfEnded();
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
    return engine_->seek(std::llround(frame));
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
    return true;
}

bool MediaPlayer::setBalance(int hundredthsDb)
{
    balance_ = std::clamp(hundredthsDb, minBalance, maxBalance);
    updateGains();
    return true;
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
