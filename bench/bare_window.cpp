// The floor the game's memory is measured against: a bare Qt Widgets window the size of the game's,
// shown and painted, with SDL's default audio device open and playing silence, as any Qt program with
// sound holds at least. It runs until it is stopped; bench/game_vs_tuxpuck.py reads its peak memory
// beside the game's. Built with the project's flags, linking Qt Widgets and SDL2 alone.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

void silence(void*, Uint8* stream, int length)
{
    std::memset(stream, 0, std::size_t(length));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    // The game's window, in pixels.
    window.resize(310, 532);
    window.show();
    SDL_AudioDeviceID device = 0;
    // After the first paint, as the game opens its device.
    QTimer::singleShot(0, [&device] {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "bare_window: no audio: %s\n", SDL_GetError());
            return;
        }
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = silence;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device == 0)
            std::fprintf(stderr, "bare_window: no audio device: %s\n", SDL_GetError());
        else
            SDL_PauseAudioDevice(device, 0);
    });
    const int status = app.exec();
    if (device != 0)
        SDL_CloseAudioDevice(device);
    SDL_Quit();
    return status;
}
