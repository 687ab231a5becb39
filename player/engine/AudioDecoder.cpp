// Opens a file once (audio/OpenFile.h: a FIFO or a device never reaches a decoder) and tells the
// formats apart by their first bytes.
#include "player/engine/AudioDecoder.h"

#include <cerrno>
#include <cstring>

namespace tunebox {

std::unique_ptr<AudioDecoder> openAudioDecoder(const std::string& path, std::string& error)
{
    std::shared_ptr<const OpenFile> file = OpenFile::open(path, error, "no such file");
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
        return openSoundFileDecoder(std::move(file), audio::SoundContainer::Wav, error);
    if (std::memcmp(head, "fLaC", 4) == 0)
        return openSoundFileDecoder(std::move(file), audio::SoundContainer::Flac, error);
    if (std::memcmp(head, "OggS", 4) == 0)
        return openOggDecoder(std::move(file), error);
    return openMp3Decoder(std::move(file), error);
}

}  // namespace tunebox
