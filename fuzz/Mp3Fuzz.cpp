// libFuzzer target: the MP3 decoder's open, decode, seek and length count.
#include "fuzz/DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return tunebox::fuzz::decodeInput(data, size,
                                      [](std::shared_ptr<const tunebox::OpenFile> file, std::string& error) {
                                          return tunebox::openMp3Decoder(std::move(file), error);
                                      });
}
