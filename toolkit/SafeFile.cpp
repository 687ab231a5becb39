// Files written beside their name and renamed over it.
#include "toolkit/SafeFile.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace toolkit {
namespace {

int writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        done += n;
    }
    return 0;
}

}  // namespace

int replaceFileAt(int folder, const QByteArray& name, const QByteArray& bytes, const QByteArray& tempPrefix,
                  FileAccess access)
{
    // The system takes the umask off the mode a file is made with; the rename keeps it.
    const mode_t mode = access == FileAccess::UserOnly ? 0600 : 0666;
    // A name taken already (another writer's, or one planted) is passed over for a new one.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray temp =
            tempPrefix + QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
        const int fd = ::openat(folder, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        int error = writeAll(fd, bytes);
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error == 0 && ::renameat(folder, temp.constData(), folder, name.constData()) != 0)
            error = errno;
        if (error != 0)
            ::unlinkat(folder, temp.constData(), 0);
        return error;
    }
    return EEXIST;
}

}  // namespace toolkit
