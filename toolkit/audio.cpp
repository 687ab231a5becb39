// Opens the shared audio device, with a silent fallback when the chosen driver cannot open.
#include "toolkit/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace toolkit {
namespace {

enum class DeviceState { Closed, Open, Suspended, Failed };

std::mutex deviceMutex;
DeviceState state = DeviceState::Closed;
AudioFormat openedFormat = AudioFormat::Music;

struct FormatParameters {
    int rateHz;
    int channels;
    int chunkFrames;  // about 23 ms either way: the latency of a new sound
};

FormatParameters parametersOf(AudioFormat format)
{
    return format == AudioFormat::Cues ? FormatParameters{22050, 1, 512} : FormatParameters{44100, 2, 1024};
}

// No format changes allowed: SDL converts to the hardware's format, so every user of the device can rely
// on the format it asked for.
bool openMixer(AudioFormat format)
{
    const FormatParameters p = parametersOf(format);
    return Mix_OpenAudioDevice(p.rateHz, AUDIO_S16SYS, p.channels, p.chunkFrames, nullptr, 0) == 0;
}

bool tryOpen(AudioFormat format)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (openMixer(format))
        return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// The driver the user chose (or SDL's default), else the silent dummy driver. The dummy driver is set
// with override priority because SDL_AUDIODRIVER would otherwise win over the hint.
bool openWithFallback(AudioFormat format)
{
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (tryOpen(format))
        return true;
    const char* chosen = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    const std::string chosenName = chosen && *chosen ? chosen : "default";
    const std::string reason = SDL_GetError();
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool opened = tryOpen(format);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    static std::once_flag told;
    std::call_once(told, [&] {
        if (opened)
            std::fprintf(stderr, "audio: the %s audio driver cannot open (%s); sound is silent\n", chosenName.c_str(),
                         reason.c_str());
        else
            std::fprintf(stderr, "audio: no audio driver opens, not even the silent one (%s)\n", SDL_GetError());
    });
    return opened;
}

}  // namespace

bool openAudio(AudioFormat format)
{
    const std::lock_guard lock(deviceMutex);
    switch (state) {
    case DeviceState::Open:
        return true;
    case DeviceState::Failed:
        return false;
    case DeviceState::Suspended:
        // The subsystem still holds the driver that worked, so this reopens it without a second search.
        state = openMixer(openedFormat) ? DeviceState::Open : DeviceState::Failed;
        return state == DeviceState::Open;
    case DeviceState::Closed:
        break;
    }
    // Without this SDL takes over SIGINT and SIGTERM, and the programs would ignore Ctrl-C and kill.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    state = openWithFallback(format) ? DeviceState::Open : DeviceState::Failed;
    if (state == DeviceState::Open) {
        openedFormat = format;
        Mix_Init(MIX_INIT_MP3);
        Mix_AllocateChannels(8);
    }
    return state == DeviceState::Open;
}

bool audioOpen()
{
    const std::lock_guard lock(deviceMutex);
    return state == DeviceState::Open;
}

std::optional<DeviceFormat> deviceFormat()
{
    const std::lock_guard lock(deviceMutex);
    if (state != DeviceState::Open)
        return std::nullopt;
    const FormatParameters p = parametersOf(openedFormat);
    return DeviceFormat{p.rateHz, p.channels};
}

void suspendAudio()
{
    const std::lock_guard lock(deviceMutex);
    if (state != DeviceState::Open)
        return;
    Mix_CloseAudio();
    state = DeviceState::Suspended;
}

void closeAudio()
{
    const std::lock_guard lock(deviceMutex);
    if (state == DeviceState::Open)
        Mix_CloseAudio();
    if (state == DeviceState::Open || state == DeviceState::Suspended)
        Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state = DeviceState::Closed;
}

}  // namespace toolkit
