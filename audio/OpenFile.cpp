// The open does not wait for a writer (O_NONBLOCK), and the descriptor itself is checked, so a FIFO or
// a device never reaches a reader that would wait on it forever, however the path changes in between.
// A signal that interrupts the open or a read is not a failure: both are tried again.
#include "audio/OpenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace audio {

std::shared_ptr<const OpenFile> OpenFile::open(const std::string& path, std::string& error, const char* missing)
{
    // An empty path fails as one that names nothing (ENOENT).
    int fd = -1;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = missing && (errno == ENOENT || errno == ENOTDIR) ? missing : std::strerror(errno);
        return nullptr;
    }
    struct stat info { };
    const bool checked = fstat(fd, &info) == 0;
    const int statError = errno;
    // Owns the descriptor from here, so every refusal below closes it.
    std::shared_ptr<const OpenFile> file(new OpenFile(fd, checked ? std::int64_t(info.st_size) : 0));
    if (!checked) {
        error = std::strerror(statError);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return nullptr;
    }
    if (info.st_size == 0) {
        error = "the file is empty";
        return nullptr;
    }
    return file;
}

OpenFile::~OpenFile()
{
    ::close(fd_);
}

std::int64_t OpenFile::readAt(void* buffer, std::int64_t bytes, std::int64_t offset) const
{
    readCalls_.fetch_add(1, std::memory_order_relaxed);
    auto* bytePointer = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < bytes) {
        const ssize_t got = ::pread(fd_, bytePointer + done, std::size_t(bytes - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
        readBytes_.fetch_add(got, std::memory_order_relaxed);
    }
    return done;
}

}  // namespace audio
