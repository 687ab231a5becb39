// Opens the shared audio device, with a silent fallback when no sound card is there.
#include "toolkit/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace toolkit {
namespace {

enum class DeviceState { Closed, Open, Failed };
DeviceState state = DeviceState::Closed;

constexpr int sampleRate = 44100;
constexpr int chunkFrames = 1024;

bool tryOpen(const char* driver)
{
    if (driver)
        SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(sampleRate, AUDIO_S16SYS, 2, chunkFrames) == 0)
        return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

}  // namespace

bool openAudio()
{
    if (state != DeviceState::Closed)
        return state == DeviceState::Open;
    // Without this SDL takes over SIGINT and SIGTERM, and the programs would ignore Ctrl-C and kill.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    state = (tryOpen(nullptr) || tryOpen("dummy")) ? DeviceState::Open : DeviceState::Failed;
    if (state == DeviceState::Open) {
        Mix_Init(MIX_INIT_MP3);
        Mix_AllocateChannels(8);
    }
    return state == DeviceState::Open;
}

bool audioOpen()
{
    return state == DeviceState::Open;
}

void closeAudio()
{
    if (state == DeviceState::Open) {
        Mix_CloseAudio();
        Mix_Quit();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state = DeviceState::Closed;
}

}  // namespace toolkit
