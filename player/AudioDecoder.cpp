// Tells the two formats apart by their first bytes and refuses what is not a regular file, so that a
// FIFO or a device never reaches a decoder that would wait on it forever.
#include "player/AudioDecoder.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace tunebox {

std::unique_ptr<AudioDecoder> openAudioDecoder(const std::string& path, std::string& error, std::int64_t scanBytes)
{
    struct stat info { };
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        error = "no such file";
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
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return nullptr;
    }
    char head[12] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    const bool riff = got == sizeof head
        && (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RIFX", 4) == 0 || std::memcmp(head, "RF64", 4) == 0)
        && std::memcmp(head + 8, "WAVE", 4) == 0;
    if (riff)
        return openWavDecoder(path, info.st_size, error);
    return openMp3Decoder(path, info.st_size, scanBytes, error);
}

}  // namespace tunebox
