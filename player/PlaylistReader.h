#pragma once
// How expanding reads a folder's files and a list: opening only regular files, never waiting on a
// FIFO or a device, and reading a list's lines a chunk at a time up to its bounds. Safe on any thread;
// each reader belongs to the thread that made it.

#include "player/Playlist.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace tunebox {

// The reason a call failed with `error`, in the player's words for the commonest.
QString errnoText(int error);

// A text as a list holds it: UTF-8 where it is valid, Latin-1 otherwise (older cue sheets and M3U).
QString textOf(const QByteArray& bytes);

// A descriptor of `path` opened for reading, or -1 with the reason in `why`, opened only if it is a
// regular file: a FIFO or a device changed in for the file after its stat is never waited on.
int openRegular(const QByteArray& path, QString& why);

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) { }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// A list's lines, read a chunk at a time up to the list's bound in bytes. A line longer than the
// bound on lines is handed out as overlong, without its bytes, having cost no more than the bound.
class LineReader {
public:
    LineReader(int fd, const ExpansionLimits& limits) : fd(fd), limits(limits) { }

    bool next(QByteArray& line, bool& overlong)
    {
        for (;;) {
            const qsizetype newline = buffer.indexOf('\n', at);
            if (newline >= 0 || (atEnd && (at < buffer.size() || skipping))) {
                const qsizetype end = newline >= 0 ? newline : buffer.size();
                overlong = skipping || end - at > limits.maxLineBytes;
                skipping = false;
                line = overlong ? QByteArray() : buffer.mid(at, end - at);
                if (line.endsWith('\r'))
                    line.chop(1);
                at = newline >= 0 ? end + 1 : buffer.size();
                return true;
            }
            if (atEnd)
                return false;
            buffer.remove(0, at);
            at = 0;
            if (buffer.size() > limits.maxLineBytes) {
                skipping = true;
                buffer.clear();
            }
            fill();
        }
    }

    // Whether the list ran on past its bound in bytes.
    bool cut() const { return cut_; }
    bool failed() const { return failed_; }

private:
    void fill()
    {
        if (total >= limits.maxListBytes) {
            char probe;
            cut_ = ::read(fd, &probe, 1) > 0;
            atEnd = true;
            return;
        }
        char chunk[64 * 1024];
        const auto want = size_t(std::min<qint64>(sizeof chunk, limits.maxListBytes - total));
        ssize_t got;
        do
            got = ::read(fd, chunk, want);
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            failed_ = got < 0;
            atEnd = true;
            return;
        }
        total += got;
        buffer.append(chunk, got);
    }

    const int fd;
    const ExpansionLimits& limits;
    QByteArray buffer;
    qsizetype at = 0;
    qint64 total = 0;
    bool atEnd = false, skipping = false, cut_ = false, failed_ = false;
};

}  // namespace tunebox
