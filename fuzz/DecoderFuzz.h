#pragma once
// The body both fuzz targets share: the input becomes a file (the decoders read files, as the player
// does), is opened by one format's decoder, decoded a bounded amount, sought and decoded again, and
// its length counted.
#include "player/engine/AudioDecoder.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tunebox::fuzz {

template <typename Open>
int decodeInput(const std::uint8_t* data, std::size_t size, Open open)
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/tunebox-fuzz-" + std::to_string(getpid());
    }();
    std::FILE* written = std::fopen(path.c_str(), "wb");
    if (!written)
        return 0;
    std::fwrite(data, 1, size, written);
    std::fclose(written);

    std::string error;
    std::shared_ptr<const OpenFile> file = OpenFile::open(path, error);
    if (!file)
        return 0;
    std::unique_ptr<AudioDecoder> decoder = open(file, error);
    if (!decoder)
        return 0;
    std::vector<std::int16_t> buffer(std::size_t(AudioDecoder::maxReadFrames) * maxFileChannels);
    auto decode = [&](int reads) {
        for (int i = 0; i < reads && decoder->read(buffer.data(), AudioDecoder::maxReadFrames) > 0; ++i) { }
    };
    decode(256);
    decoder->seek(decoder->lengthFrames() / 2);
    decode(16);
    if (const LengthCount count = decoder->countLength()) {
        const std::atomic<bool> abort{false};
        count(abort);
    }
    return 0;
}

}  // namespace tunebox::fuzz
