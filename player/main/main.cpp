// Tunebox: the music player. "tunebox FILE..." starts with the first FILE playing and the others queued,
// or hands them to the player already running on the desktop.
#include "audio/AudioDevice.h"
#include "player/Handover.h"
#include "player/Mp3.h"
#include "player/app.h"
#include "player/engine/ClosingTime.h"
#include "toolkit/Form.h"
#include "toolkit/Program.h"

#include <QTextStream>

int main(int argc, char* argv[])
{
    // Read before the application takes its own options out of argv; the files are kept as its bytes.
    const toolkit::CommandLine line = toolkit::readCommandLineOrExit(argc, argv, tunebox::programInfo);
    // The desktop's controls and the hand-over use the session bus where there is one; without one the
    // player plays on its own rather than waiting for libdbus to start a bus.
    toolkit::lookForSessionBusWithoutStartingOne();
    // The desktop's leave to bring a window forward, taken before the application reads it for its own.
    const QString activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    const auto app = toolkit::openApplication(argc, argv, tunebox::programInfo);
    // Names the installed launcher, so the desktop shows its icon and name for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.Tunebox"));

    // A screenshot run pictures a window of its own: it neither hands over nor takes files handed.
    const bool ownWindowOnly = line.screenshotFolder.has_value();
    const auto adding =
        line.switches.contains(QLatin1String("enqueue")) ? tunebox::Adding::Enqueue : tunebox::Adding::Replace;
    if (!ownWindowOnly) {
        const tunebox::HandoverOutcome handover = tunebox::handOver(line.files, adding, activationToken);
        QTextStream err(stderr);
        for (const QString& refused : handover.refused)
            err << "tunebox: " << refused << Qt::endl;
        if (handover.done)
            return handover.status;
        if (!handover.notTaken.isEmpty())
            err << "tunebox: " << handover.notTaken << "; playing in a window of this start's own" << Qt::endl;
    }

    const int status = toolkit::runProgram(*app, line, [&line, ownWindowOnly] {
        if (line.files.isEmpty())
            tunebox::startUp();
        else
            tunebox::startUp(line.files);
        if (auto* window = toolkit::Forms::find<tunebox::Mp3>(); window && !ownWindowOnly)
            tunebox::listenForHandovers(*window);
    });
    // One second for every thread the player waits for from here, whatever hangs: the device's, the
    // engine's and the covers cache's waits share it.
    tunebox::closing::start(std::chrono::seconds(1));
    audio::AudioDevice::closeAll();
    // A screenshot run returns with the window still open: it goes here, and with it the media
    // component, whose threads end before main returns.
    for (toolkit::Form* form : toolkit::Forms::loaded())
        toolkit::Forms::unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
