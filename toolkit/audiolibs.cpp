// SDL and SDL_mixer, loaded by the first call into them instead of when a program starts.
//
// Linked the usual way, the two libraries bring some forty more (synthesiser, codecs, sound servers)
// that the dynamic loader maps and relocates before main() runs, and whose symbols it then searches
// on every lazy call the window toolkit makes. The game only needs sound after its window is up, so
// every SDL function the programs call is defined here instead: the first call loads SDL_mixer (and
// SDL with it) privately, each function finds its counterpart there once, and later calls go straight
// through. Without the libraries every call fails the way SDL itself reports failure, and SDL_GetError
// says why, so the programs carry on silently as they do without a sound card.
//
// The SDL headers declare every function below, so a definition that does not match SDL's own
// signature does not compile.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <string>

namespace {

// SDL_mixer 2's soname; it names SDL 2 as its own dependency.
constexpr const char* mixerLibrary = "libSDL2_mixer-2.0.so.0";

struct Libraries {
    void* handle = nullptr;
    std::string error;
};

const Libraries& libraries()
{
    static const Libraries loaded = [] {
        // Local: the libraries' symbols stay out of the search every other lookup in the program makes.
        Libraries result;
        result.handle = dlopen(mixerLibrary, RTLD_LAZY | RTLD_LOCAL);
        if (!result.handle) {
            const char* why = dlerror();
            result.error = std::string("cannot load the audio libraries: ") + (why ? why : mixerLibrary);
        }
        return result;
    }();
    return loaded;
}

template <typename Function>
Function resolve(const char* name)
{
    const Libraries& loaded = libraries();
    return loaded.handle ? reinterpret_cast<Function>(dlsym(loaded.handle, name)) : nullptr;
}

}  // namespace

// Calls the library's own function of the same name, or returns `fallback` without the libraries.
#define FORWARD(name, fallback, ...)                                                                                   \
    static const auto real = resolve<decltype(&::name)>(#name);                                                        \
    return real ? real(__VA_ARGS__) : fallback

extern "C" {

// SDL.

int SDL_InitSubSystem(Uint32 flags)
{
    FORWARD(SDL_InitSubSystem, -1, flags);
}

void SDL_QuitSubSystem(Uint32 flags)
{
    FORWARD(SDL_QuitSubSystem, void(), flags);
}

const char* SDL_GetError(void)
{
    FORWARD(SDL_GetError, libraries().error.c_str());
}

SDL_bool SDL_SetHint(const char* name, const char* value)
{
    FORWARD(SDL_SetHint, SDL_FALSE, name, value);
}

SDL_bool SDL_SetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority)
{
    FORWARD(SDL_SetHintWithPriority, SDL_FALSE, name, value, priority);
}

SDL_bool SDL_ResetHint(const char* name)
{
    FORWARD(SDL_ResetHint, SDL_FALSE, name);
}

const char* SDL_GetHint(const char* name)
{
    FORWARD(SDL_GetHint, nullptr, name);
}

const char* SDL_GetCurrentAudioDriver(void)
{
    FORWARD(SDL_GetCurrentAudioDriver, nullptr);
}

void SDL_TLSCleanup(void)
{
    FORWARD(SDL_TLSCleanup, void());
}

SDL_AudioStream* SDL_NewAudioStream(SDL_AudioFormat sourceFormat, Uint8 sourceChannels, int sourceRate,
                                    SDL_AudioFormat targetFormat, Uint8 targetChannels, int targetRate)
{
    FORWARD(SDL_NewAudioStream, nullptr, sourceFormat, sourceChannels, sourceRate, targetFormat, targetChannels,
            targetRate);
}

int SDL_AudioStreamPut(SDL_AudioStream* stream, const void* buffer, int length)
{
    FORWARD(SDL_AudioStreamPut, -1, stream, buffer, length);
}

int SDL_AudioStreamGet(SDL_AudioStream* stream, void* buffer, int length)
{
    FORWARD(SDL_AudioStreamGet, -1, stream, buffer, length);
}

int SDL_AudioStreamAvailable(SDL_AudioStream* stream)
{
    FORWARD(SDL_AudioStreamAvailable, 0, stream);
}

int SDL_AudioStreamFlush(SDL_AudioStream* stream)
{
    FORWARD(SDL_AudioStreamFlush, -1, stream);
}

void SDL_FreeAudioStream(SDL_AudioStream* stream)
{
    FORWARD(SDL_FreeAudioStream, void(), stream);
}

// SDL_mixer.

int Mix_Init(int flags)
{
    FORWARD(Mix_Init, 0, flags);
}

void Mix_Quit(void)
{
    FORWARD(Mix_Quit, void());
}

int Mix_OpenAudioDevice(int frequency, Uint16 format, int channels, int chunkSize, const char* device,
                        int allowedChanges)
{
    FORWARD(Mix_OpenAudioDevice, -1, frequency, format, channels, chunkSize, device, allowedChanges);
}

void Mix_CloseAudio(void)
{
    FORWARD(Mix_CloseAudio, void());
}

int Mix_AllocateChannels(int count)
{
    FORWARD(Mix_AllocateChannels, 0, count);
}

Mix_Chunk* Mix_LoadWAV(const char* file)
{
    FORWARD(Mix_LoadWAV, nullptr, file);
}

Mix_Chunk* Mix_QuickLoad_RAW(Uint8* memory, Uint32 length)
{
    FORWARD(Mix_QuickLoad_RAW, nullptr, memory, length);
}

void Mix_FreeChunk(Mix_Chunk* chunk)
{
    FORWARD(Mix_FreeChunk, void(), chunk);
}

int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops)
{
    FORWARD(Mix_PlayChannel, -1, channel, chunk, loops);
}

int Mix_HaltChannel(int channel)
{
    FORWARD(Mix_HaltChannel, -1, channel);
}

int Mix_Playing(int channel)
{
    FORWARD(Mix_Playing, 0, channel);
}

Mix_Chunk* Mix_GetChunk(int channel)
{
    FORWARD(Mix_GetChunk, nullptr, channel);
}

void Mix_HookMusic(void (*mixer)(void* argument, Uint8* stream, int length), void* argument)
{
    FORWARD(Mix_HookMusic, void(), mixer, argument);
}

int Mix_RegisterEffect(int channel, Mix_EffectFunc_t effect, Mix_EffectDone_t done, void* argument)
{
    FORWARD(Mix_RegisterEffect, 0, channel, effect, done, argument);
}

int Mix_UnregisterEffect(int channel, Mix_EffectFunc_t effect)
{
    FORWARD(Mix_UnregisterEffect, 0, channel, effect);
}

}  // extern "C"
