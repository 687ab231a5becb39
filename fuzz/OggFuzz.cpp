// libFuzzer target: the Ogg decoder's open, decode and seek through libvorbisfile and libopusfile.
#include "fuzz/DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return tunebox::fuzz::decodeInput(data, size,
                                      [](std::shared_ptr<const tunebox::OpenFile> file, std::string& error) {
                                          return tunebox::openOggDecoder(std::move(file), error);
                                      });
}
