#pragma once
// Opens the one audio device both programs share. Without a sound card the device falls back to
// SDL's dummy driver, so everything that plays sound keeps working, silently.

namespace toolkit {

// Opens SDL audio and SDL_mixer once; later calls return the first result. Returns false only when
// not even the dummy driver opens, in which case every sound request is a no-op.
bool openAudio();

// True once openAudio() has succeeded.
bool audioOpen();

// Closes the mixer and SDL audio (for tests that reopen it with another driver).
void closeAudio();

}  // namespace toolkit
