// The game's start-up: the game's cue loader made, held while the first window is built and painted.
#include "game/app.h"

#include "game/CueLoader.h"
#include "game/Form1.h"
#include "game/Module1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <mutex>

namespace rinkulo {
namespace {

// Each start-up makes the game's loader anew; what one start-up queued starts only its own loader.
unsigned startUps = 0;

void loadCuesOf(unsigned startUp)
{
    if (startUp == startUps)
        loadCues();
}

// Starts the cue loader once the window has been painted for the first time. The first expose paints
// the window before it returns, so a zero-time single-shot queued from it runs after that paint.
class CuesAfterFirstPaint : public QObject {
public:
    CuesAfterFirstPaint(QWindow* window, unsigned startUp) : QObject(window), startUp(startUp)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [startUp = startUp] { loadCuesOf(startUp); });
            deleteLater();
        }
        return false;
    }

private:
    const unsigned startUp;
};

// The window is mapped within a few hundred milliseconds; one that never is (started minimised) does
// not keep the cues waiting longer than this.
constexpr std::chrono::milliseconds firstPaintWaitLimit{1000};

void closeCues()
{
    cueLoader().close();
}

}  // namespace

void startUp()
{
    // On two cores, loading a cue and opening the audio device (SDL's start-up, which also looks for the
    // session bus) would take processor time from building and painting the window. The cue the window
    // asks for as it opens plays as soon as the loader has started.
    const unsigned mine = ++startUps;
    auto loader = std::make_unique<CueLoader>();
    loader->holdUntilStarted();
    useCueLoader(std::move(loader));
    // Before the program exits: no cue loaded late opens the device again.
    static std::once_flag closing;
    std::call_once(closing, [] { qAddPostRoutine(closeCues); });
    Form1& form = toolkit::Forms::show<Form1>();
    QWindow* window = form.windowHandle();
    if (window && !window->isExposed())
        new CuesAfterFirstPaint(window, mine);
    else
        QTimer::singleShot(0, [mine] { loadCuesOf(mine); });
    QTimer::singleShot(firstPaintWaitLimit, [mine] { loadCuesOf(mine); });
}

}  // namespace rinkulo
