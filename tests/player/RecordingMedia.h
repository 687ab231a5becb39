#pragma once
// A stand-in for the window's media component that records what the handlers ask of it.

#include "player/Media.h"

#include <QFile>
#include <QStringList>

#include <optional>

// Records what the handlers ask; answers with the position, duration and state it is given. A file it
// is asked to open is loaded, unless it fails.
class RecordingMedia final : public tunebox::Media {
public:
    std::optional<double> position = 0.0;
    std::optional<double> length = 180.0;
    tunebox::PlayState state = tunebox::PlayState::Stopped;
    bool fails = false;
    QStringList calls;

    bool play() override { return record(QStringLiteral("play")); }
    bool pause() override { return record(QStringLiteral("pause")); }
    bool stop() override { return record(QStringLiteral("stop")); }
    bool run() override { return record(QStringLiteral("run")); }
    tunebox::PlayState playState() const override { return state; }
    std::optional<double> currentPosition() const override { return fails ? std::nullopt : position; }
    bool setCurrentPosition(double seconds) override { return record(QStringLiteral("position %1").arg(seconds)); }
    std::optional<double> duration() const override { return fails ? std::nullopt : length; }
    std::optional<double> repeatTestValue() const override { return currentPosition(); }
    // Answers at once, as am1 does for a file that answers quickly: the first path that opens is loaded
    // whole.
    void open(const QByteArrayList& paths, const QList<tunebox::FileSpan>&, OpenDone done) override
    {
        tunebox::OpenOutcome outcome;
        for (qsizetype i = 0; i < paths.size() && outcome.opened < 0; ++i) {
            if (openFile(paths[i]))
                outcome.opened = i;
            else
                outcome.refusals << lastError();
        }
        if (done)
            done(outcome);
    }
    bool openFile(const QByteArray& path)
    {
        if (!record(QStringLiteral("file ") + QFile::decodeName(path)))
            return false;
        file = QFile::decodeName(path);
        ++loads;
        return true;
    }
    QString lastError() const override { return fails ? QStringLiteral("the stand-in fails") : QString(); }
    QString fileName() const override { return file; }
    quint64 loadCount() const override { return loads; }
    const tunebox::SongTags& tags() const override { return noTags; }
    bool setVolume(int value) override { return record(QStringLiteral("volume %1").arg(value)); }
    bool setBalance(int value) override { return record(QStringLiteral("balance %1").arg(value)); }

private:
    bool record(const QString& call)
    {
        calls << call;
        return !fails;
    }

    QString file;
    quint64 loads = 0;
    tunebox::SongTags noTags;
};
