// Tunebox: the music player. "tunebox FILE..." starts with the first FILE playing and the others queued.
#include "audio/AudioDevice.h"
#include "player/app.h"
#include "toolkit/Form.h"
#include "toolkit/Program.h"

int main(int argc, char* argv[])
{
    // Read before the application takes its own options out of argv; the files are kept as its bytes.
    const toolkit::CommandLine line = toolkit::readCommandLineOrExit(argc, argv, tunebox::programInfo);
    const auto app = toolkit::openApplication(argc, argv, tunebox::programInfo);
    // Names the installed launcher, so the desktop shows its icon and name for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Tunebox"));
    const int status = toolkit::runProgram(*app, line, [&line] {
        if (line.files.isEmpty())
            tunebox::startUp();
        else
            tunebox::startUp(line.files);
    });
    audio::AudioDevice::closeAll();
    // A screenshot run returns with the window still open: it goes here, and with it the media
    // component, whose threads end before main returns.
    for (toolkit::Form* form : toolkit::Forms::loaded())
        toolkit::Forms::unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
