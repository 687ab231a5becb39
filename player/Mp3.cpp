// The player window: its shell (outline, stay-on-top, its own title bar, dragging, minimise and
// close) and its handlers, which pass the user's actions to the media component and draw progress.
#include "player/Mp3.h"
#include "player/PlaylistWorker.h"

#include "player/MediaPlayer.h"
#include "player/ProgressOffset.h"
#include "player/SkinRegion.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>
#include <QWindow>
#include <qdrawutil.h>

#include <cmath>

namespace tunebox {

using namespace toolkit;

namespace {

const FormDesign mp3Design{.name = "Mp3",
                           .caption = "Dizzlewick's Tunebox ",
                           .border = Border::None,
                           .start = StartPosition::CentreScreen,
                           .width = 4215,
                           .height = 2085,
                           .back = 0x0000FF,
                           .icon = ":/assets/pictures/icon_player.png"};

// The window draws the frame a fixed single border would have; the client area lies inside it.
const QMargins drawnFrame = Form::frameOf(Border::FixedSingle);
constexpr int captionHeight = 16;
const QSize closeBoxSize(16, 14);

const QString musicFilter = QStringLiteral("Music(*.mp3;*.wav)|*.mp3;*.wav");
constexpr double seekStepSeconds = 5;

// The close box of the drawn title bar: a small raised button with a cross.
class CloseBox final : public QAbstractButton {
public:
    explicit CloseBox(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("closeBox"));
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(closeBoxSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPalette look = palette();
        look.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
        qDrawWinButton(&painter, rect(), look, isDown(), &look.brush(QPalette::Button));
        const QPoint shift = isDown() ? QPoint(1, 1) : QPoint();
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
        const QRect cross = QRect(4, 3, 8, 7).translated(shift);
        painter.drawLine(cross.topLeft(), cross.bottomRight() + QPoint(1, 1));
        painter.drawLine(cross.topRight() + QPoint(1, 0), cross.bottomLeft() + QPoint(0, 1));
    }
};

bool buildMp3(Form& form)
{
    form.setClientOrigin({drawnFrame.left(), drawnFrame.top()});
    build(form, mp3Controls());
    return true;
}

// Asks the window system to keep the window above all windows that are not kept on top themselves,
// without moving or resizing it.
void StayOnTop(QWidget& window)
{
    // Changing a window's flags hides it; one already shown is shown again where it was.
    const bool shown = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown)
        window.show();
}

// False where the window system keeps windows' positions to itself (Wayland): a drag is then handed
// to it instead of moving the window from the program.
bool canMoveOwnWindow()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Wayland leaves stacking to the compositor, which keeps no window above others at a program's asking,
// and takes a window's mask as its input region only, so the rounded outline is drawn square there.
// The user hears of it once, at start.
void sayWhatTheWindowSystemWithholds()
{
    if (canMoveOwnWindow())
        return;
    QTextStream(stderr) << "tunebox: on Wayland the window cannot stay above other windows and its outline is not "
                           "rounded (the window system decides both)"
                        << Qt::endl;
}

}  // namespace

// The window.

Mp3::Mp3()
    : Form(mp3Design), layoutBuilt(buildMp3(*this)), Label2(ctl<Label>("Label2")), Label4(ctl<Label>("Label4")),
      HScroll1(ctl<HScrollBar>("HScroll1")), HScroll2(ctl<HScrollBar>("HScroll2")),
      Picture1(ctl<PictureBox>("Picture1")), Picture11(ctl<PictureBox>("Picture11")),
      Picture9(ctl<PictureBox>("Picture9")), Timer1(ctl<FormTimer>("Timer1")), Timer2(ctl<FormTimer>("Timer2")),
      am1(new MediaPlayer(this)), Cd1(new OpenDialog(this)), closeBox(new CloseBox(this)), media(am1),
      playlists(new PlaylistWorker(this))
{
    closeBox->move(width() - drawnFrame.right() - 2 - closeBoxSize.width(),
                   drawnFrame.left() + (captionHeight - closeBoxSize.height()) / 2);
    connectHandlers();
    joinInput();
    joinTips();
    hearMedia();
    joinQueue();
}

Mp3::~Mp3() = default;

void Mp3::connectHandlers()
{
    connect(this, &Form::MouseDown, this, &Mp3::Form_MouseDown);
    connect(this, &Form::MouseMove, this, &Mp3::Form_MouseMove);
    connect(this, &Form::MouseUp, this, &Mp3::Form_MouseUp);
    const std::pair<const char*, void (Mp3::*)()> clicks[] = {
        {"Picture3", &Mp3::Picture3_Click}, {"Picture4", &Mp3::Picture4_Click},   {"Picture5", &Mp3::Picture5_Click},
        {"Picture6", &Mp3::Picture6_Click}, {"Picture7", &Mp3::Picture7_Click},   {"Picture8", &Mp3::Picture8_Click},
        {"Picture9", &Mp3::Picture9_Click}, {"Picture12", &Mp3::Picture12_Click}, {"Picture13", &Mp3::Picture13_Click},
    };
    for (const auto& [name, handler] : clicks)
        connect(&ctl<PictureBox>(QString::fromLatin1(name)), &Control::Click, this, handler);
    // The buttons have no pressed image; they repaint themselves as the mouse goes down and up.
    for (const char* name : {"Picture3", "Picture4", "Picture5", "Picture6", "Picture7", "Picture8"}) {
        PictureBox* button = &ctl<PictureBox>(QString::fromLatin1(name));
        connect(button, &Control::MouseDown, button, qOverload<>(&QWidget::update));
        connect(button, &Control::MouseUp, button, qOverload<>(&QWidget::update));
    }
    connect(closeBox, &QAbstractButton::clicked, this, &Mp3::Picture13_Click);
    connect(&HScroll1, &HScrollBar::Change, this, &Mp3::HScroll1_Change);
    connect(&HScroll1, &HScrollBar::Scroll, this, &Mp3::HScroll1_Scroll);
    connect(&HScroll2, &HScrollBar::Change, this, &Mp3::HScroll2_Change);
    connect(&HScroll2, &HScrollBar::Scroll, this, &Mp3::HScroll2_Scroll);
    connect(&Timer1, &FormTimer::Timer, this, &Mp3::Timer1_Timer);
    connect(&Timer2, &FormTimer::Timer, this, &Mp3::Timer2_Timer);
    restTimersWhileIdle();
}

// The progress tick can only find something new while the file plays, and then only twice a second;
// the repeat tick only once the file has played out with repeat on. Any other time each rests after a
// tick until the component or the repeat mode changes, so a player with nothing playing is not woken
// 64 times a second.
void Mp3::restTimersWhileIdle()
{
    connect(&Timer1, &FormTimer::Timer, this, [this] {
        if (media->playState() != PlayState::Playing) {
            Timer1.rest();
            return;
        }
        // While it plays, what the tick shows changes only as the position passes a half second (the
        // thumb's place is the position rounded to whole seconds) or a whole one (the tooltip's time):
        // the tick rests until just past the next of them, so playing does not wake the window 64
        // times a second. Anything else that changes wakes it at once.
        const double position = media->currentPosition().value_or(0.0);
        const double next = std::ceil(position * 2.0) / 2.0;
        if (std::isfinite(next - position))
            Timer1.restFor(std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::duration<double>(next - position) + std::chrono::milliseconds(2)));
    });
    connect(&Timer2, &FormTimer::Timer, this, [this] {
        if (!(repeatOn && media->playState() == PlayState::Playing))
            Timer2.rest();
    });
    connect(this, &Mp3::repeatSwitched, &Timer2, &FormTimer::wake);
}

void Mp3::mediaChanged()
{
    Timer1.wake();
    Timer2.wake();
    handNext();
}

// The window hears the news of the media it talks to, and only of that.
void Mp3::hearMedia()
{
    connect(media, &Media::changed, this, &Mp3::mediaChanged);
    connect(media, &Media::playedOut, this, &Mp3::mediaPlayedOut);
    connect(media, &Media::advanced, this, &Mp3::mediaAdvanced);
    connect(media, &Media::nextRefused, this, &Mp3::mediaRefusedNext);
}

void Mp3::useMedia(Media* standIn)
{
    disconnect(media, nullptr, this, nullptr);
    media = standIn ? standIn : am1;
    hearMedia();
}

void Mp3::Form_Load()
{
    sayWhatTheWindowSystemWithholds();
    StayOnTop(*this);
    setMask(MakeSkinRegion());
    for (const char* name : {"Picture4", "Picture3", "Picture5", "Picture6", "Picture7", "Picture8", "Picture9"})
        ctl<PictureBox>(QString::fromLatin1(name)).update();
    dragScaleX = int(std::lround(twipsPerPixel));
    dragScaleY = int(std::lround(twipsPerPixel));
}

// The frame and title bar a window system would draw; the outline cuts off most of the frame.
void Mp3::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPalette look = palette();
    look.setColor(QPalette::Light, QColor(0xDF, 0xDF, 0xDF));
    look.setColor(QPalette::Midlight, Qt::white);
    look.setColor(QPalette::Mid, QColor(0x80, 0x80, 0x80));
    look.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    look.setColor(QPalette::Shadow, Qt::black);
    qDrawWinPanel(&painter, rect(), look, false);

    // The caption sits inside the border, which is as thick at the top as at the sides.
    const QRect caption(drawnFrame.left(), drawnFrame.left(), width() - drawnFrame.left() - drawnFrame.right(),
                        captionHeight);
    QLinearGradient shade(caption.topLeft(), caption.topRight());
    shade.setColorAt(0, QColor(0x00, 0x00, 0x80));
    shade.setColorAt(1, QColor(0x10, 0x84, 0xD0));
    painter.fillRect(caption, shade);
    painter.fillRect(caption.left(), caption.bottom() + 1, caption.width(), drawnFrame.top() - caption.bottom() - 1,
                     QColor(0xC0, 0xC0, 0xC0));

    const QRect iconArea(caption.left() + 2, caption.top(), captionHeight, captionHeight);
    windowIcon().paint(&painter, iconArea);
    painter.setFont(makeFont({"MS Sans Serif", 8.25, Bold}));
    painter.setPen(Qt::white);
    const QRect text = caption.adjusted(iconArea.width() + 5, 0, -closeBoxSize.width() - 4, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, windowTitle());
}

// Mouse events of the background: the drag measures the cursor on the screen, where the event happened.

void Mp3::mousePressEvent(QMouseEvent* event)
{
    cursor = event->globalPosition().toPoint();
    Form::mousePressEvent(event);
}

void Mp3::mouseMoveEvent(QMouseEvent* event)
{
    cursor = event->globalPosition().toPoint();
    Form::mouseMoveEvent(event);
}

void Mp3::mouseReleaseEvent(QMouseEvent* event)
{
    cursor = event->globalPosition().toPoint();
    Form::mouseReleaseEvent(event);
}

void Mp3::Form_MouseDown(int, int, float, float)
{
    lastCursorX = cursor.x();
    lastCursorY = cursor.y();
    dragging = true;
    // Where the program cannot place its own window, the window system carries the drag out.
    if (!canMoveOwnWindow() && windowHandle() && windowHandle()->startSystemMove())
        dragging = false;
}

void Mp3::Form_MouseMove(int, int, float, float)
{
    if (!dragging)
        return;
    const std::int32_t dx = (cursor.x() - lastCursorX) * dragScaleX;
    const std::int32_t dy = (cursor.y() - lastCursorY) * dragScaleY;
    lastCursorX = cursor.x();
    lastCursorY = cursor.y();
    moveTo(left() + dx, top() + dy);
}

void Mp3::Form_MouseUp(int, int, float, float)
{
    dragging = false;
}

void Mp3::Picture12_Click()
{
    setWindowStateValue(Minimized);
}

void Mp3::Picture13_Click()
{
    Forms::unload(this);
}

// Playback. Every call to the component may fail; a failure ends the handler where it happens.

void Mp3::Picture3_Click()
{
    if (pausedByUser) {
        Timer2.setEnabled(true);
        pausedByUser = false;
    }
    media->play();
}

void Mp3::Picture4_Click()
{
    pausedByUser = true;
    Timer2.setEnabled(false);
    media->pause();
}

void Mp3::Picture5_Click()
{
    if (!media->stop())
        return;
    media->setCurrentPosition(0);
}

// Seeking is not clamped here: the component receives whatever results, past either end too.
void Mp3::seekBy(double seconds)
{
    const std::optional<double> position = media->currentPosition();
    if (!position)
        return;
    media->setCurrentPosition(*position + seconds);
}

void Mp3::Picture6_Click()
{
    seekBy(-seekStepSeconds);
}

void Mp3::Picture7_Click()
{
    seekBy(seekStepSeconds);
}

// Opening only loads the file; playing it is left to the play button.
void Mp3::Picture8_Click()
{
    Cd1->setFilter(musicFilter);
    Cd1->ShowOpen();
    if (Cd1->fileName().isEmpty())
        return;
    media->open({Cd1->filePath()}, {}, [this, path = Cd1->filePath()](const OpenOutcome& outcome) {
        if (outcome.opened == 0)
            setQueue({QueueItem{path, {}}}, 0);
    });
}

void Mp3::Picture9_Click()
{
    Picture9.update();
    repeatOn = !repeatOn;
    emit repeatSwitched();
}

void Mp3::sendVolume()
{
    const int value = HScroll1.value();
    if (!media->setVolume(std::int16_t(Media::volumeFromBar(value))))
        return;
    Label2.setCaption(QString::number(Media::volumePercent(value)));
}

void Mp3::HScroll1_Change()
{
    sendVolume();
}

void Mp3::HScroll1_Scroll()
{
    sendVolume();
}

// Balance: the readout's band is wider while the thumb is dragged than where it is released. At
// exactly the threshold no text applies and the readout keeps what it said.
void Mp3::sendBalance(int threshold)
{
    const int value = HScroll2.value();
    if (-threshold < value && value < threshold)
        Label4.setCaption(QStringLiteral("Center"));
    else if (value < -threshold)
        Label4.setCaption(QStringLiteral("Left"));
    else if (value > threshold)
        Label4.setCaption(QStringLiteral("Right"));
    media->setBalance(value);
}

void Mp3::HScroll2_Change()
{
    sendBalance(500);
}

void Mp3::HScroll2_Scroll()
{
    sendBalance(2500);
}

// The progress tick: the thumb's image copied onto the black bar at the position's share of the
// bar's travel. A position read, rounded to whole seconds, must fit 16 bits or nothing is drawn.
void Mp3::Timer1_Timer()
{
    const std::optional<double> position = media->currentPosition();
    if (!position)
        return;
    const std::optional<std::int16_t> seconds = tickSeconds(*position);
    if (!seconds)
        return;
    playPos = *seconds;
    const std::optional<double> length = media->duration();
    if (!length)
        return;
    const std::int16_t offset = ProgressOffset(playPos, *length, thumbTravel(Picture1.width_()));
    // Drawing the thumb where it already is would change no pixel; repainting the bar at the tick
    // rate would cost more than all the rest of an idle player.
    if (thumbDrawnAt == offset)
        return;
    thumbDrawnAt = offset;
    QPixmap& bar = Picture1.canvas();
    QPainter painter(&bar);
    // Clearing the previous thumb matters when the position moves back.
    painter.fillRect(bar.rect(), colorFromBgr(Picture1.backColor()));
    painter.drawPixmap(offset, 0, Picture11.pictureShown());
    painter.end();
    Picture1.canvasChanged();
}

// The repeat tick: with repeat on, asks the component to run again whenever the test holds; "run"
// does nothing while the file plays, and starts it again once it has played out.
void Mp3::Timer2_Timer()
{
    if (!repeatOn)
        return;
    const std::optional<double> tested = media->repeatTestValue();
    if (!tested)
        return;
    const std::optional<double> length = media->duration();
    if (!length)
        return;
    if (!(*tested > *length))
        media->run();
}

}  // namespace tunebox
