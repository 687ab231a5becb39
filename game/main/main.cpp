// Rinkulo: the table game.
#include "audio/AudioDevice.h"
#include "game/app.h"
#include "toolkit/Program.h"

int main(int argc, char* argv[])
{
    const toolkit::ProgramInfo program{
        .name = "rinkulo", .summary = "Rinkulo: a table game against the computer.", .scalable = true};
    const toolkit::CommandLine line = toolkit::readCommandLineOrExit(argc, argv, program);
    // The game repaints a few small shapes every frame. Sent through the X connection they cost no more
    // than through a shared-memory image, and the window maps 50 to 100 ms sooner (on Xorg as on Xvfb):
    // the shared image waits for the server's answer before a paint.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // The game needs no bus; a screen reader's is used where a session has one.
    toolkit::lookForSessionBusWithoutStartingOne();
    toolkit::ScaledWindows scaled(line);
    const auto app = toolkit::openApplication(argc, argv, program);
    scaled.applicationMade();
    // Names the installed launcher, so the desktop shows its icon and name for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Rinkulo"));
    const int status = toolkit::runProgram(*app, line, rinkulo::startUp);
    // SDL's thread never outlives what its callback reads.
    audio::AudioDevice::closeAll();
    return status;
}
