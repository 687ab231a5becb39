// Tunebox: the music player.
#include "player/app.h"
#include "toolkit/Program.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return toolkit::runProgram(app, tunebox::startUp);
}
