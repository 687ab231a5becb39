#pragma once
// A stand-in for the window's media component that records what the handlers ask of it.

#include "player/Media.h"

#include <QStringList>

#include <optional>

// Records what the handlers ask; answers with the position and duration it is given.
class RecordingMedia final : public tunebox::Media {
public:
    std::optional<double> position = 0.0;
    std::optional<double> length = 180.0;
    bool fails = false;
    QStringList calls;

    bool play() override { return record(QStringLiteral("play")); }
    bool pause() override { return record(QStringLiteral("pause")); }
    bool stop() override { return record(QStringLiteral("stop")); }
    bool run() override { return record(QStringLiteral("run")); }
    std::optional<double> currentPosition() const override { return fails ? std::nullopt : position; }
    bool setCurrentPosition(double seconds) override { return record(QStringLiteral("position %1").arg(seconds)); }
    std::optional<double> duration() const override { return fails ? std::nullopt : length; }
    std::optional<double> repeatTestValue() const override { return currentPosition(); }
    bool setFileName(const QString& path) override { return record(QStringLiteral("file ") + path); }
    bool setVolume(int value) override { return record(QStringLiteral("volume %1").arg(value)); }
    bool setBalance(int value) override { return record(QStringLiteral("balance %1").arg(value)); }

private:
    bool record(const QString& call)
    {
        calls << call;
        return !fails;
    }
};
