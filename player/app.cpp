// The player's start-up.
#include "player/app.h"

#include "player/Handover.h"
#include "player/Mp3.h"
#include "player/Mpris.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace tunebox {

void startUp()
{
    // The desktop's media controls reach the window for as long as it is open.
    Mpris::publish(toolkit::Forms::show<Mp3>());
}

// Folders and lists are expanded off the window thread; start-up waits for them with the window's
// events running, so the window answers meanwhile and may even be closed.
bool startUp(const QByteArrayList& files)
{
    startUp();
    QPointer<Mp3> window = toolkit::Forms::find<Mp3>();
    if (!window)
        return false;
    bool played = false;
    bool finished = false;
    QEventLoop waiting;
    QObject::connect(window, &QObject::destroyed, &waiting, &QEventLoop::quit);
    window->takeLocations(files, Adding::Replace, [&](bool taken, const QStringList&) {
        played = taken;
        finished = true;
        waiting.quit();
    });
    if (!finished && window)
        waiting.exec();
    // Left unanswered, the window was closed or the program told to end meanwhile: that end was meant
    // for the program's own loop, which has not started yet, so it ends as soon as it does.
    if (!finished)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return played;
}

}  // namespace tunebox
