#pragma once
// A file from outside opened the one way both programs open one: once, by its path, without waiting
// for a writer, and checked through the descriptor it was opened with.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace audio {

// A file opened by one open() of its path and checked through that descriptor, so that whatever
// replaces the path afterwards (a FIFO, another file) is never read. Every reader of the file shares
// the descriptor, each at offsets of its own.
class OpenFile {
public:
    // Null, with the reason in `error`, unless the path names a regular file that is not empty. Of a
    // path that names nothing (or is empty) `error` says `missing`, when given, else the system's reason.
    static std::shared_ptr<const OpenFile> open(const std::string& path, std::string& error,
                                                const char* missing = nullptr);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int descriptor() const { return fd_; }
    std::int64_t size() const { return size_; }
    // Reads without moving the descriptor's own offset; returns the bytes read, -1 on an error.
    std::int64_t readAt(void* buffer, std::int64_t bytes, std::int64_t offset) const;

    // How many reads every reader of the file has asked for so far, and the bytes they got: what a test
    // or a benchmark bounds an open or a refusal by.
    struct Reads {
        std::int64_t calls = 0;
        std::int64_t bytes = 0;
    };
    Reads reads() const { return {readCalls_.load(), readBytes_.load()}; }

private:
    OpenFile(int fd, std::int64_t size) : fd_(fd), size_(size) { }
    int fd_;
    std::int64_t size_;
    mutable std::atomic<std::int64_t> readCalls_{0};
    mutable std::atomic<std::int64_t> readBytes_{0};
};

}  // namespace audio
