#pragma once
// Opens the one audio device both programs share. When the chosen driver (by SDL_AUDIODRIVER or SDL's
// own default) cannot open, the device falls back to SDL's dummy driver and says so once on stderr,
// so everything that plays sound keeps working, silently. Safe to call from any thread.

#include <optional>

namespace toolkit {

// The device's format. Music suits the player (CD rate, stereo, for balance); Cues matches the game's
// short mono cues at 22.05 kHz, so loaded cues take a quarter of the memory and need no resampling.
enum class AudioFormat { Music, Cues };

// Opens SDL audio and SDL_mixer once; later calls return the first result, and the first call's
// format holds. Returns false only when not even the dummy driver opens, in which case every sound
// request is a no-op. After suspendAudio() it opens the device again with the same driver and format.
bool openAudio(AudioFormat format = AudioFormat::Music);

// True while the device is open.
bool audioOpen();

// What the open device takes: 16-bit signed samples in native byte order, interleaved. SDL converts to
// whatever the hardware uses, so this is exactly the format openAudio() asked for.
struct DeviceFormat {
    int rateHz;
    int channels;
    bool operator==(const DeviceFormat&) const = default;
};

// The open device's format; nothing while it is closed or suspended.
std::optional<DeviceFormat> deviceFormat();

// Closes the device but keeps the driver and format, so that a program that only plays now and then
// stops being woken by the device's thread while nothing plays (a paused SDL device still wakes it).
// Loaded chunks stay valid: the device reopens with the same driver and format. The caller makes sure
// nothing plays through the device meanwhile.
void suspendAudio();

// Closes the mixer and SDL audio (for tests that reopen it with another driver).
void closeAudio();

}  // namespace toolkit
