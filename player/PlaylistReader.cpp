// Reading for the expansion of folders and lists, on the names' bytes.
#include "player/PlaylistReader.h"

#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace tunebox {

QString errnoText(int error)
{
    return error == ENOENT ? QStringLiteral("no such file") : QString::fromLocal8Bit(std::strerror(error));
}

QString textOf(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error at once, so "caf" plus a lone byte E9
    // falls back to Latin-1 and reads "café".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

int openRegular(const QByteArray& path, QString& why)
{
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, to be turned down below.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = errnoText(errno);
        return -1;
    }
    struct stat info { };
    // Asked of the descriptor, not the path, so the answer holds for the very file opened.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = QStringLiteral("not a regular file");
        return -1;
    }
    // The caller now owns the descriptor and must close it.
    return fd;
}

}  // namespace tunebox
