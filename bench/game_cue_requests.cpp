// The game's cue routine driven from outside, for bench/sound_server.py: each line read from stdin is a
// cue path ("sounds\\mullo.wav"), asked for at once as the game asks for it; each request is answered
// on stdout with the steady clock's second at which it was made, which the script sets against the
// moment the cue is heard on the sound server.
// Usage: QT_QPA_PLATFORM=offscreen build/game_cue_requests
#include "game/Module1.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rinkulo::loadCues();
    std::printf("ready\n");
    std::fflush(stdout);
    std::string cue;
    while (std::getline(std::cin, cue)) {
        const auto asked = std::chrono::steady_clock::now();
        rinkulo::PlaySoundFile(cue);
        std::printf("%.6f\n", std::chrono::duration<double>(asked.time_since_epoch()).count());
        std::fflush(stdout);
    }
    return 0;
}
