#pragma once
// The seam between the player window's handlers and the media component.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

namespace tunebox {

// What the handlers ask of the media component, every call reporting failure. `am1` answers them
// itself; a test may stand in for it to see exactly what is asked.
class Media {
public:
    virtual ~Media() = default;
    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool run() = 0;
    virtual std::optional<double> currentPosition() const = 0;
    virtual bool setCurrentPosition(double seconds) = 0;
    virtual std::optional<double> duration() const = 0;
    virtual std::optional<double> repeatTestValue() const = 0;
    virtual bool setFileName(const QString& path) = 0;
    // The same, for a path as the system spells it, which need not be UTF-8.
    virtual bool openFile(const QByteArray& path) { return setFileName(QFile::decodeName(path)); }
    virtual bool setVolume(int value) = 0;
    virtual bool setBalance(int value) = 0;
};

}  // namespace tunebox
