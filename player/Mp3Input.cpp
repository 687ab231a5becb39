// What reaches the player window besides clicks on its buttons: presses on its progress bar, its keys,
// drops and the calls of the desktop's media controls. Each runs the handler of the control it stands
// for, so the window shows the same as after a click.
#include "player/Handover.h"
#include "player/Locations.h"
#include "player/Mp3.h"
#include "player/ProgressOffset.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QShortcut>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tunebox {
namespace {

// A key moves the volume bar by a twentieth of its range: 5 on the readout.
constexpr int volumeKeyStep = Media::volumeSpan / 20;

// While the thumb is dragged the decoder is asked for a new place at most this often; a seek costs it
// a flush and a refill, and the pointer reports far more places than anyone hears.
constexpr qint64 dragSeekIntervalMs = 50;
constexpr int leftButton = 1;

// The local files and folders among the dropped ones, in their order; what they hold is told once
// they are dropped, off the window thread. Nothing is read here: a drag passes over many windows.
QByteArrayList droppedFiles(const QMimeData* data)
{
    QByteArrayList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const QByteArray file = fileOfUri(url.toString(QUrl::FullyEncoded));
        if (!file.isEmpty())
            files << file;
    }
    return files;
}

}  // namespace

void Mp3::playOrPause()
{
    if (media->playState() == PlayState::Playing)
        Picture4_Click();
    else
        Picture3_Click();
}

void Mp3::seekFor(double seconds)
{
    seekBy(seconds);
}

void Mp3::seekTo(double seconds)
{
    media->setCurrentPosition(seconds);
}

// A key has no one to tell why a file was skipped; the queue says so on stderr.
void Mp3::nextFile()
{
    goNext();
}

void Mp3::previousFile()
{
    goPrevious();
}

// The progress bar: a press with the left button puts the thumb's left edge at the pointer, and the
// thumb follows the pointer until the button is released. The thumb's travel stands for the file's
// length exactly as the progress tick draws it, so the thumb lands where it was put.

void Mp3::Picture1_MouseDown(int button, int, float x, float)
{
    if (button != leftButton)
        return;
    seekingOnBar = true;
    barSoughtAt.reset();
    seekToBar(x, BarSeek::Exact);
}

void Mp3::Picture1_MouseMove(int, int, float x, float)
{
    if (seekingOnBar)
        seekToBar(x, BarSeek::Throttled);
}

void Mp3::Picture1_MouseUp(int button, int, float x, float)
{
    if (!seekingOnBar || button != leftButton)
        return;
    seekingOnBar = false;
    barSeekLater.stop();
    seekToBar(x, BarSeek::Exact);
}

// `x` is in the bar's own scale, as its mouse events give it. Nothing is asked with no file
// loaded or no length to share out, nor for the place last asked for.
void Mp3::seekToBar(float x, BarSeek how)
{
    if (media->fileName().isEmpty())
        return;
    const std::optional<double> length = media->duration();
    if (!length)
        return;
    const double pixels = std::floor(x * toolkit::pixelsPerUnit(Picture1.scale()));
    if (!std::isfinite(pixels))
        return;
    const int offset = int(std::clamp(pixels, -1.0, double(std::numeric_limits<std::int16_t>::max())));
    const std::optional<double> target = positionAtOffset(offset, *length, thumbTravel(Picture1.width_()));
    if (!target)
        return;
    // Back at the place last sought, a place passed over since is stale.
    if (target == barSoughtAt) {
        barSeekLater.stop();
        return;
    }
    if (how == BarSeek::Throttled && barSoughtWhen.isValid() && barSoughtWhen.elapsed() < dragSeekIntervalMs) {
        barLaterX = x;
        if (!barSeekLater.isActive())
            barSeekLater.start(int(dragSeekIntervalMs - barSoughtWhen.elapsed()) + 1);
        return;
    }
    barSeekLater.stop();
    if (!media->setCurrentPosition(*target))
        return;
    barSoughtAt = target;
    barSoughtWhen.start();
}

// Moves the volume bar as a click on it would; its Change handler does the rest.
void Mp3::stepVolume(int steps)
{
    HScroll1.setValue(std::clamp(HScroll1.value() + steps * volumeKeyStep, HScroll1.minimum(), HScroll1.maximum()));
}

void Mp3::joinInput()
{
    setAcceptDrops(true);
    connect(&Picture1, &toolkit::Control::MouseDown, this, &Mp3::Picture1_MouseDown);
    connect(&Picture1, &toolkit::Control::MouseMove, this, &Mp3::Picture1_MouseMove);
    connect(&Picture1, &toolkit::Control::MouseUp, this, &Mp3::Picture1_MouseUp);
    barSeekLater.setSingleShot(true);
    connect(&barSeekLater, &QTimer::timeout, this, [this] {
        if (seekingOnBar)
            seekToBar(barLaterX, BarSeek::Throttled);
    });

    // Window shortcuts: they reach the window whichever control has the focus, and not while the Open
    // dialog is up. Holding a seek or volume key repeats it; the others act once per press. The
    // keyboard's media keys do what the desktop's media controls do.
    const struct {
        QKeySequence key;
        void (Mp3::*handler)();
        bool repeats;
    } keys[] = {
        {QKeySequence(Qt::Key_Space), &Mp3::playOrPause, false},
        {QKeySequence(Qt::Key_Left), &Mp3::Picture6_Click, true},
        {QKeySequence(Qt::Key_Right), &Mp3::Picture7_Click, true},
        {QKeySequence(Qt::CTRL | Qt::Key_Left), &Mp3::previousFile, false},
        {QKeySequence(Qt::CTRL | Qt::Key_Right), &Mp3::nextFile, false},
        {QKeySequence(Qt::CTRL | Qt::Key_O), &Mp3::Picture8_Click, false},
        {QKeySequence(Qt::Key_R), &Mp3::Picture9_Click, false},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), &Mp3::Picture13_Click, false},
        {QKeySequence(Qt::Key_MediaPlay), &Mp3::Picture3_Click, false},
        {QKeySequence(Qt::Key_MediaPause), &Mp3::Picture4_Click, false},
        {QKeySequence(Qt::Key_MediaTogglePlayPause), &Mp3::playOrPause, false},
        {QKeySequence(Qt::Key_MediaStop), &Mp3::Picture5_Click, false},
        {QKeySequence(Qt::Key_MediaNext), &Mp3::nextFile, false},
        {QKeySequence(Qt::Key_MediaPrevious), &Mp3::previousFile, false},
    };
    for (const auto& [key, handler, repeats] : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setAutoRepeat(repeats);
        connect(shortcut, &QShortcut::activated, this, handler);
    }
    connect(new QShortcut(QKeySequence(Qt::Key_Up), this), &QShortcut::activated, this, [this] { stepVolume(1); });
    connect(new QShortcut(QKeySequence(Qt::Key_Down), this), &QShortcut::activated, this, [this] { stepVolume(-1); });
}

// Drops: local files, folders, playlists and cue sheets play as if opened; a drop of nothing local is
// refused before it is dropped.

// Decided once, as the drag enters: a drag of many files must cost no more on each move than one.
void Mp3::dragEnterEvent(QDragEnterEvent* event)
{
    dragTakesFiles = !droppedFiles(event->mimeData()).isEmpty();
    if (dragTakesFiles)
        event->acceptProposedAction();
    else
        event->ignore();
}

void Mp3::dragMoveEvent(QDragMoveEvent* event)
{
    if (dragTakesFiles)
        event->acceptProposedAction();
    else
        event->ignore();
}

// What one drop holds becomes the queue, in its order; each entry that cannot be played says why, and
// a drop that holds nothing playable says so.
void Mp3::dropEvent(QDropEvent* event)
{
    dragTakesFiles = false;
    const QByteArrayList files = droppedFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    takeLocations(files, Adding::Replace, [](bool taken, const QStringList&) {
        if (!taken)
            QTextStream(stderr) << "tunebox: nothing in the drop can be played" << Qt::endl;
    });
}

}  // namespace tunebox
