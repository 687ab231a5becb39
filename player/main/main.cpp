// Tunebox: the music player. "tunebox FILE..." starts with the first FILE playing and the others queued.
#include "audio/AudioDevice.h"
#include "player/app.h"
#include "toolkit/Form.h"
#include "toolkit/Program.h"

int main(int argc, char* argv[])
{
    const toolkit::CommandLine line = toolkit::readCommandLineOrExit(argc, argv, tunebox::programInfo);
    // The names as the system gave them, read before the application takes its own options out.
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const QByteArrayList files = tunebox::fileArguments(arguments);
    const auto app = toolkit::openApplication(argc, argv, tunebox::programInfo);
    // Names the installed launcher, so the desktop shows its icon and name for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Tunebox"));
    const int status = toolkit::runProgram(*app, line, [&files] {
        if (files.isEmpty())
            tunebox::startUp();
        else
            tunebox::startUp(files);
    });
    audio::AudioDevice::closeAll();
    // A screenshot run returns with the window still open: it goes here, and with it the media
    // component, whose threads end before main returns.
    for (toolkit::Form* form : toolkit::Forms::loaded())
        toolkit::Forms::unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
