// Opens a file once and tells the formats apart by their first bytes. The open does not wait for a
// writer (O_NONBLOCK), and the descriptor itself is checked, so a FIFO or a device never reaches a
// decoder that would wait on it forever, however the path changes in between.
#include "player/AudioDecoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tunebox {

std::shared_ptr<const OpenFile> OpenFile::open(const std::string& path, std::string& error)
{
    if (path.empty()) {
        error = "no such file";
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno == ENOENT || errno == ENOTDIR ? "no such file" : std::strerror(errno);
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
    }
    return done;
}

std::unique_ptr<AudioDecoder> openAudioDecoder(const std::string& path, std::string& error)
{
    std::shared_ptr<const OpenFile> file = OpenFile::open(path, error);
    if (!file)
        return nullptr;
    char head[12] = {};
    if (file->readAt(head, sizeof head, 0) < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    const bool riff =
        (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RIFX", 4) == 0 || std::memcmp(head, "RF64", 4) == 0)
        && std::memcmp(head + 8, "WAVE", 4) == 0;
    if (riff)
        return openWavDecoder(std::move(file), error);
    if (std::memcmp(head, "fLaC", 4) == 0)
        return openFlacDecoder(std::move(file), error);
    if (std::memcmp(head, "OggS", 4) == 0)
        return openOggDecoder(std::move(file), error);
    return openMp3Decoder(std::move(file), error);
}

}  // namespace tunebox
