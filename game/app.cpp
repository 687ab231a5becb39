// The game's start-up.
#include "game/app.h"

#include "game/CueLoader.h"
#include "game/Form1.h"
#include "game/Module1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace rinkulo {
namespace {

// Starts the cue loader once the window has been painted for the first time. The first expose paints
// the window before it returns, so a zero-time single-shot queued from it runs after that paint.
class CuesAfterFirstPaint : public QObject {
public:
    explicit CuesAfterFirstPaint(QWindow* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] { loadCues(); });
            deleteLater();
        }
        return false;
    }
};

// The window is mapped within a few hundred milliseconds; one that never is (started minimised) does
// not keep the cues waiting longer than this.
constexpr std::chrono::milliseconds firstPaintWaitLimit{1000};

}  // namespace

void startUp()
{
    // On two cores, loading a cue and opening the audio device (SDL's start-up, which also looks for the
    // session bus) would take processor time from building and painting the window. The cue the window
    // asks for as it opens plays as soon as the loader has started.
    cues::holdUntilStarted();
    // Before the program exits: no cue loaded late opens the device again.
    qAddPostRoutine(cues::close);
    Form1& form = toolkit::Forms::show<Form1>();
    QWindow* window = form.windowHandle();
    if (window && !window->isExposed())
        new CuesAfterFirstPaint(window);
    else
        QTimer::singleShot(0, [] { loadCues(); });
    QTimer::singleShot(firstPaintWaitLimit, [] { loadCues(); });
}

}  // namespace rinkulo
