// Tunebox: the music player. "tunebox FILE" starts with FILE playing.
#include "player/app.h"
#include "toolkit/Program.h"

int main(int argc, char* argv[])
{
    const toolkit::CommandLine line = toolkit::readCommandLineOrExit(argc, argv, tunebox::programInfo);
    const auto app = toolkit::openApplication(argc, argv, tunebox::programInfo);
    // Names the installed launcher, so the desktop shows its icon and name for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Tunebox"));
    return toolkit::runProgram(*app, line, [&line] {
        if (line.file)
            tunebox::startUp(*line.file);
        else
            tunebox::startUp();
    });
}
