// The player window: its layout and outline, dragging, minimise and close, and every handler, with a
// recording stand-in for the media component where exact requests matter and the real one elsewhere.
#include "player/Mp3.h"
#include "../common/FormsFixture.h"
#include "../common/WavHeader.h"
#include "player/MediaPlayer.h"
#include "player/ProgressOffset.h"
#include "player/SkinRegion.h"
#include "player/app.h"
#include "testing/player/PlayerProbe.h"
#include "tests/player/RecordingMedia.h"
#include "toolkit/Look.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using namespace toolkit;
using tunebox::MediaPlayer;
using tunebox::Mp3;
using tunebox::PlayState;

// A WAV file of a quiet tone, 22.05 kHz mono.
QByteArray wavBytes(double seconds)
{
    constexpr int rate = 22050;
    // Whole frames: 1.0 second gives 22050 of them, which is 44100 bytes of 16-bit mono data.
    const int frames = int(seconds * rate);
    QByteArray data;
    for (int i = 0; i < frames; ++i) {
        // The phase moves 0.05 radians a frame, about 175 Hz at this rate, with a peak of 3000 out
        // of 32767.
        const auto sample = std::int16_t(std::lround(3000 * std::sin(i * 0.05)));
        // WAV samples are little-endian, so the low byte goes first.
        data.append(char(sample & 0xFF)).append(char((sample >> 8) & 0xFF));
    }
    // The header states the size of the data, so it's built once the samples are complete.
    return wavHeader(quint32(rate), 1, quint32(data.size())) + data;
}

// Starts the player window for each test, with a temporary folder for files made to order. The
// window uses its real component until useRecorder() is called. These tests work mainly by mouse
// events sent straight to widgets, so unlike the keyboard tests they don't wait for the window to
// become active.
class Mp3Test : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        tunebox::startUp();
        form = Forms::find<Mp3>();
        ASSERT_TRUE(form);
    }

    void TearDown() override
    {
        // A test that closes the window sets `form` to null, which skips this step. Otherwise the
        // window must let go of the recorder, a member of this fixture.
        if (form)
            form->useMedia(nullptr);
        FormsFixture::TearDown();
    }

    // The QFile closes as the function returns, so the bytes are on disk before the caller uses
    // the path.
    QString file(const QString& name, const QByteArray& bytes) const
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    void useRecorder() { form->useMedia(&recorder); }
    // The window's own component, even while the recorder is in use; after useRecorder() the
    // handlers' requests no longer reach it.
    MediaPlayer& am1() const { return *form->findChild<MediaPlayer*>(QStringLiteral("am1")); }
    template <class T>
    T& the(const char* name) const
    {
        return control<T>(*form, name);
    }

    void click(const char* button) { QTest::mouseClick(&the<PictureBox>(button), Qt::LeftButton); }

    // Clicks the open button and, once the Open dialog shows, chooses `path` in it or cancels it.
    QStringList openWith(const std::optional<QString>& path)
    {
        QStringList filters;
        QTimer finder;
        // click() below returns only once the dialog has closed, so this runs from the dialog's
        // own event loop. That's also why the lambda may hold the locals by reference.
        QObject::connect(&finder, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                if (!dialog || !dialog->isVisible())
                    continue;
                // Stopped before the dialog is answered; the check after the click reads a stopped
                // timer as proof that the dialog appeared.
                finder.stop();
                filters = dialog->nameFilters();
                if (path) {
                    // Typed as the user would: selectFile() leaves a focused name field alone.
                    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(*path);
                    // QFileDialog makes accept() protected, while it's public in QDialog, so the
                    // call goes through the base class. It's virtual, so the file dialog's own
                    // version still runs.
                    static_cast<QDialog*>(dialog)->accept();
                } else {
                    dialog->reject();
                }
            }
        });
        finder.start(10);
        click("Picture8");
        EXPECT_FALSE(finder.isActive()) << "the dialog was never shown";
        return filters;
    }

    // Sends a mouse event to a widget with a screen position, as the window system would.
    static void mouse(QWidget* widget, QEvent::Type type, QPoint at, QPoint screen, Qt::MouseButton button,
                      Qt::MouseButtons held)
    {
        // Carries both the widget's coordinates and the screen's, because a window that moves
        // under the mouse can only be followed by the latter.
        QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(screen), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }

    // Presses at `at` of `widget`, moves the mouse by `by` and releases it.
    static void drag(QWidget* widget, QPoint at, QPoint by, Qt::MouseButton button)
    {
        // Taken once, before anything moves. Mapping again after the window had moved would add
        // its movement to the mouse's.
        const QPoint screen = widget->mapToGlobal(at);
        mouse(widget, QEvent::MouseButtonPress, at, screen, button, button);
        // By Qt's convention a move names no button of its own and lists the pressed ones as held;
        // on release the button is named and no longer held.
        mouse(widget, QEvent::MouseMove, at + by, screen + by, Qt::NoButton, button);
        mouse(widget, QEvent::MouseButtonRelease, at + by, screen + by, button, Qt::NoButton);
    }

    // The bar as the progress tick leaves it: black, with the thumb's image at `offset`.
    QImage barWithThumbAt(int offset) const
    {
        QImage bar(the<PictureBox>("Picture1").size(), QImage::Format_RGB32);
        bar.fill(Qt::black);
        // The painter is a temporary, so it has finished with the image by the end of this
        // statement, before the image is returned.
        QPainter(&bar).drawPixmap(offset, 0, picture(QStringLiteral("thumb")));
        return bar;
    }
    // Converted to the format barWithThumbAt() uses, since images of different formats don't
    // compare equal.
    QImage bar() const { return the<PictureBox>("Picture1").canvas().toImage().convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir dir;
    Mp3* form = nullptr;
    RecordingMedia recorder;
};

TEST_F(Mp3Test, StartsCentredAtItsSizeOnTopAndClippedToItsOutline)
{
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->objectName(), "Mp3");
    EXPECT_EQ(form->windowTitle(), "Dizzlewick's Tunebox ");
    EXPECT_EQ(form->property("BackColor").toInt(), 0x0000FF);
    // Width and Height are in units of 15 to the pixel: 4215 / 15 = 281 and 2085 / 15 = 139, the
    // size checked below.
    EXPECT_EQ(form->property("Width").toDouble(), 4215);
    EXPECT_EQ(form->property("Height").toDouble(), 2085);
    EXPECT_EQ(form->size(), QSize(281, 139));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of tolerance, as an odd difference between screen and window size can't be halved
    // exactly.
    EXPECT_LE(std::abs(form->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(form->geometry().center().y() - screen.center().y()), 1);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->mask(), tunebox::MakeSkinRegion());

    EXPECT_TRUE(form->findChild<MediaPlayer*>(QStringLiteral("am1")));
    EXPECT_EQ(form->findChild<QObject*>(QStringLiteral("Cd1"))->property("FileName").toString(), "");
    for (const char* timer : {"Timer1", "Timer2"}) {
        EXPECT_EQ(property(*form, timer, "Interval").toInt(), 1);
        EXPECT_TRUE(property(*form, timer, "Enabled").toBool());
    }
    // The bar's 2500 reads as 100 and is sent as 0 when it changes, so the component's untouched
    // volume of 0 already matches this readout.
    EXPECT_EQ(the<Label>("Label2").caption(), "100");
    EXPECT_EQ(the<Label>("Label4").caption(), "Center");
    EXPECT_EQ(the<HScrollBar>("HScroll1").value(), 2500);
    EXPECT_EQ(the<HScrollBar>("HScroll2").value(), 1);
    // Nothing is sent to the component at start: it keeps its own levels.
    EXPECT_EQ(am1().volume(), 0);
    EXPECT_EQ(am1().balance(), 0);
}

TEST_F(Mp3Test, ControlsSitBelowTheDrawnTitleBarAndPictureButtonsTakeTheirImagesSize)
{
    struct Case {
        const char* name;
        QRect pixels;  // within the window, title bar included
    };
    // Picture11 sits at y 347, well below the window's 139 pixels, so it exists and has a size but
    // can't be seen.
    const Case cases[] = {
        {"Label7", {26, 19, 241, 25}},     {"HScroll1", {18, 67, 97, 9}},    {"Picture1", {58, 83, 193, 15}},
        {"Picture6", {66, 107, 24, 19}},   {"Picture5", {90, 107, 23, 19}},  {"Picture3", {117, 107, 23, 19}},
        {"Picture4", {141, 107, 23, 19}},  {"Picture7", {165, 107, 23, 19}}, {"Picture8", {192, 107, 24, 19}},
        {"Picture9", {216, 107, 22, 19}},  {"Picture12", {250, 107, 28, 9}}, {"Picture13", {250, 115, 28, 9}},
        {"Picture11", {178, 347, 46, 18}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(the<QWidget>(c.name).geometry(), c.pixels) << c.name;
    // The same size in the form's units of 15 to the pixel: 46 * 15 = 690 and 18 * 15 = 270.
    EXPECT_EQ(the<PictureBox>("Picture11").width_(), 690);
    EXPECT_EQ(the<PictureBox>("Picture11").height_(), 270);
}

TEST_F(Mp3Test, VolumeIsSentBeforeItsReadoutIsShown)
{
    useRecorder();
    struct Case {
        int value;
        const char* sent;
        const char* readout;
    };
    // The component is sent the value less 2500, and the readout is the percentage with its
    // fraction cut off. 1249 gives -1251 and 49.96, shown as 49; 24 gives 0.96, shown as 0.
    const Case cases[] = {
        {1249, "volume -1251", "49"},
        {2500, "volume 0", "100"},
        {0, "volume -2500", "0"},
        {24, "volume -2476", "0"},
    };
    auto& bar = the<HScrollBar>("HScroll1");
    for (const Case& c : cases) {
        recorder.calls.clear();
        bar.setValue(c.value);
        EXPECT_EQ(recorder.calls, QStringList{c.sent}) << c.value;
        EXPECT_EQ(the<Label>("Label2").caption(), c.readout) << c.value;
    }
    // While the thumb is dragged, Scroll does the same.
    bar.scrollBar()->setSliderDown(true);
    bar.scrollBar()->setValue(1000);
    EXPECT_EQ(recorder.calls.last(), "volume -1500");
    EXPECT_EQ(the<Label>("Label2").caption(), "40");
    // A component that fails leaves the readout as it was.
    recorder.fails = true;
    // Had the request succeeded, the readout would be 80. It stays at 40, which shows that the
    // handler ends at the failed call.
    bar.scrollBar()->setValue(2000);
    EXPECT_EQ(the<Label>("Label2").caption(), "40");
}

TEST_F(Mp3Test, BalanceReadoutBandIsWiderWhileDraggedThanWhereReleased)
{
    useRecorder();
    enum Step { Set, Drag, Release };
    struct Case {
        Step step;
        int value;
        const char* readout;
    };
    // The order of the cases matters, because a value exactly on a limit keeps the readout it
    // finds. Set or released, the limits are -500 and 500: 500 stays "Right" after 501, yet stays
    // "Center" when released after a drag to 500. Dragged to -2500 the readout is still "Center",
    // but releasing there turns it to "Left", as -2500 is beyond -500.
    const Case cases[] = {
        {Set, 501, "Right"},
        {Set, 500, "Right"},
        {Set, 499, "Center"},
        {Set, -499, "Center"},
        {Set, -500, "Center"},
        {Set, -501, "Left"},
        {Set, -5000, "Left"},
        {Set, 5000, "Right"},
        // Dragged, the band is -2499 to 2499; exactly at 2500 either way the readout stays.
        {Drag, 2501, "Right"},
        {Drag, 2500, "Right"},
        {Drag, 2499, "Center"},
        {Drag, -2500, "Center"},
        {Release, -2500, "Left"},
        {Drag, 500, "Center"},
        {Release, 500, "Center"},
        {Drag, -2501, "Left"},
        {Drag, -800, "Center"},
        {Release, -800, "Left"},
    };
    auto& bar = the<HScrollBar>("HScroll2");
    for (const Case& c : cases) {
        recorder.calls.clear();
        if (c.step == Set) {
            bar.setValue(c.value);
        } else if (c.step == Drag) {
            bar.scrollBar()->setSliderDown(true);
            bar.scrollBar()->setValue(c.value);
        } else {
            // Releasing sets no value, so a Release case must repeat the value of the Drag before
            // it; the component is told that value again.
            bar.scrollBar()->setSliderDown(false);
        }
        EXPECT_EQ(the<Label>("Label4").caption(), c.readout) << c.step << " " << c.value;
        // One request per step, with the bar's value passed on unchanged, unlike the volume.
        EXPECT_EQ(recorder.calls, QStringList{QStringLiteral("balance %1").arg(c.value)}) << c.step << " " << c.value;
    }
    // The readout is shown before the component is told, so a failure leaves it shown.
    recorder.fails = true;
    // The readout was "Left" after the last case, so "Center" proves that it changed although the
    // request failed.
    bar.setValue(0);
    EXPECT_EQ(the<Label>("Label4").caption(), "Center");
}

TEST_F(Mp3Test, SeekingMovesFiveSecondsWithoutHoldingTheResultWithinTheFile)
{
    useRecorder();
    struct Case {
        const char* button;
        double position;
        QStringList calls;
    };
    // The result isn't held within 0 and 180: Back from 3 asks for -2, and Forward from 178 asks
    // for 183.
    const Case cases[] = {
        {"Picture6", 3, {"position -2"}},    {"Picture6", 100.25, {"position 95.25"}},
        {"Picture7", 178, {"position 183"}}, {"Picture5", 50, {"stop", "position 0"}},
        {"Picture3", 50, {"play"}},
    };
    for (const Case& c : cases) {
        recorder.calls.clear();
        recorder.position = c.position;
        click(c.button);
        EXPECT_EQ(recorder.calls, c.calls) << c.button << " at " << c.position;
    }
    // A failing component ends the handler at the failing call.
    recorder.fails = true;
    // Stop fails at its first request, so the return to position 0 is not asked for. Back and
    // Forward fail while reading the position and so send nothing.
    const std::pair<const char*, QStringList> failing[] = {{"Picture5", {"stop"}}, {"Picture6", {}}, {"Picture7", {}}};
    for (const auto& [button, calls] : failing) {
        recorder.calls.clear();
        click(button);
        EXPECT_EQ(recorder.calls, calls) << button;
    }
}

TEST_F(Mp3Test, RepeatRunsTheFileOnEveryTickUntilPausedAndPlayTurnsItBackOn)
{
    useRecorder();
    auto& Timer2 = the<FormTimer>("Timer2");
    enum Action { Tick, Repeat, Pause, Play, Stop, Ended, PastEnd };
    struct Case {
        Action action;
        bool timerOn;
        bool runs;  // whether a tick after the action asks the component to run
    };
    // The cases form one sequence, each starting from the state the last one left. Stop doesn't
    // end repeating, Pause turns the timer off and Play turns it on again. A position equal to the
    // length still runs the file, while half a second past it doesn't. The last Repeat switches
    // repeating off again.
    const Case cases[] = {
        {Tick, true, false},  // repeat is off
        {Repeat, true, true}, {Stop, true, true},  {Pause, false, false},  {Tick, false, false},
        {Play, true, true},   {Ended, true, true}, {PastEnd, true, false}, {Repeat, true, false},
    };
    recorder.position = 10;
    for (const Case& c : cases) {
        switch (c.action) {
        case Tick:
            break;
        case Repeat:
            click("Picture9");
            break;
        case Pause:
            click("Picture4");
            break;
        case Play:
            click("Picture3");
            break;
        case Stop:
            click("Picture5");
            break;
        case Ended:
            recorder.position = recorder.length;
            break;
        case PastEnd:
            recorder.position = *recorder.length + 0.5;
            break;
        }
        EXPECT_EQ(Timer2.isEnabled(), c.timerOn) << c.action;
        // Drops the calls made by the action itself, so what follows belongs to the tick.
        recorder.calls.clear();
        Timer2.fire();
        EXPECT_EQ(recorder.calls.contains("run"), c.runs) << c.action;
    }
    // Play without a pause before it leaves the timer alone.
    Timer2.setEnabled(false);
    click("Picture3");
    EXPECT_FALSE(Timer2.isEnabled());
}

TEST_F(Mp3Test, ProgressTickDrawsTheThumbAtThePositionsShareOfTheTravel)
{
    useRecorder();
    auto& Timer1 = the<FormTimer>("Timer1");
    struct Case {
        std::optional<double> position;
        std::optional<double> length;
        int offset;  // -1: the tick draws nothing, the bar keeps what it showed
    };
    // The thumb travels 153 pixels, and the position is rounded to a whole second before its share
    // is taken. 90.5 becomes 90, and 90 / 180 * 153 = 76.5 goes to 76; unrounded it would give 77.
    // 91.5 becomes 92, which gives 78.2 and so 78. A position beyond the length, as in 5 of 0,
    // puts the thumb at 0.
    const Case cases[] = {
        {180, 180, 153},         {90, 180, 76},      {0, 180, 0},        {89.5, 180, 76},  // ties round to even
        {90.5, 180, 76},         {91.5, 180, 78},    {1, 2, 76},         {5, 0, 0},
        {32767.4, 1, 0},         {32768, 32768, -1}, {40000, 40000, -1}, {std::nullopt, 180, -1},
        {120, std::nullopt, -1},
    };
    // Holds the last image expected, so a case with offset -1 is compared with what the tick
    // before it drew.
    QImage shown = bar();
    for (const Case& c : cases) {
        recorder.position = c.position;
        recorder.length = c.length;
        Timer1.fire();
        if (c.offset >= 0)
            shown = barWithThumbAt(c.offset);
        EXPECT_EQ(bar(), shown) << c.position.value_or(-1) << " of " << c.length.value_or(-1);
    }
}

// The progress bar as a place to seek to. The thumb's left edge goes under the pointer, within its
// travel of 153 pixels; a file shorter than 153 seconds has fewer places the tick can draw, and the
// thumb lands on the one nearest the pointer.
class Mp3SeekBarTest : public Mp3Test {
protected:
    void SetUp() override
    {
        Mp3Test::SetUp();
        useRecorder();
    }
    PictureBox& bar() const { return the<PictureBox>("Picture1"); }
    static QPoint at(int x) { return {x, 7}; }

    // The positions the window asked for since the last look.
    std::vector<double> soughtPositions()
    {
        std::vector<double> sought;
        for (const QString& call : std::as_const(recorder.calls))
            if (call.startsWith(QLatin1String("position ")))
                sought.push_back(call.mid(9).toDouble());
        recorder.calls.clear();
        return sought;
    }

    // Where the progress tick draws the thumb once the component is at `position`.
    QImage drawnAt(double position)
    {
        recorder.position = position;
        the<FormTimer>("Timer1").fire();
        return Mp3Test::bar();
    }

    // Of the places the tick can draw for a file of `length` seconds (every whole second, and its end),
    // the one nearest `x`; the first of two as near.
    static int nearestDrawable(int x, double length)
    {
        const int wanted = std::clamp(x, 0, 153);
        std::vector<double> positions;
        for (int second = 0; second <= int(length); ++second)
            positions.push_back(second);
        positions.push_back(length);
        int best = -1;
        for (const double position : positions) {
            const int drawn = tunebox::ProgressOffset(std::int16_t(std::nearbyint(position)), length, 153);
            if (best < 0 || std::abs(drawn - wanted) < std::abs(best - wanted))
                best = drawn;
        }
        return best;
    }
};

TEST_F(Mp3SeekBarTest, AClickPutsTheThumbWhereThePointerIs)
{
    ASSERT_TRUE(recorder.openFile("song.mp3"));
    for (const double length : {180.0, 3600.0, 153.0, 200.5, 7.3, 1.0}) {
        recorder.length = length;
        for (const int x : {0, 1, 20, 76, 100, 152, 153, 160, 192}) {
            SCOPED_TRACE(testing::Message() << "x " << x << " of a file of " << length << " s");
            soughtPositions();
            QTest::mouseClick(&bar(), Qt::LeftButton, Qt::NoModifier, at(x));
            const std::vector<double> sought = soughtPositions();
            ASSERT_EQ(sought.size(), 1u);
            EXPECT_GE(sought[0], 0.0);
            EXPECT_LE(sought[0], length);
            const int expected = nearestDrawable(x, length);
            // A file of 180 seconds or of an hour has a whole second for each of these pixels.
            if (length == 180 || length == 3600) {
                EXPECT_EQ(expected, std::min(x, 153));
            }
            EXPECT_EQ(drawnAt(sought[0]), barWithThumbAt(expected));
        }
    }
}

TEST_F(Mp3SeekBarTest, ADragSeeksAsItMovesAndEndsWhereItWasReleased)
{
    ASSERT_TRUE(recorder.openFile("song.mp3"));
    recorder.length = 180.0;
    soughtPositions();
    const QPoint window = form->pos();
    QTest::mousePress(&bar(), Qt::LeftButton, Qt::NoModifier, at(10));
    EXPECT_EQ(drawnAt(soughtPositions().at(0)), barWithThumbAt(10));

    // A move a while after the last seek is sought at once.
    QThread::msleep(60);
    QTest::mouseMove(&bar(), at(80));
    std::vector<double> sought = soughtPositions();
    ASSERT_EQ(sought.size(), 1u);
    EXPECT_EQ(drawnAt(sought[0]), barWithThumbAt(80));

    // A move too soon after a seek is sought once the interval is up, though the pointer stays still.
    QTest::mouseMove(&bar(), at(90));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.calls.isEmpty(); }, 5000));
    sought = soughtPositions();
    ASSERT_EQ(sought.size(), 1u);
    EXPECT_EQ(drawnAt(sought[0]), barWithThumbAt(90));

    // A place passed over is forgotten when the pointer comes back to the place last sought.
    QTest::mouseMove(&bar(), at(110));
    QTest::mouseMove(&bar(), at(90));
    QTest::qWait(100);
    sought = soughtPositions();
    EXPECT_TRUE(sought.empty() || drawnAt(sought.back()) == barWithThumbAt(90));

    // A quick drag over the whole bar asks far less often than the pointer moves, and the thumb follows
    // the pointer off the bar's ends.
    int moves = 0;
    for (int x = -40; x <= 240; ++x, ++moves)
        QTest::mouseMove(&bar(), at(x));
    sought = soughtPositions();
    EXPECT_LT(int(sought.size()), moves / 4);
    QTest::mouseRelease(&bar(), Qt::LeftButton, Qt::NoModifier, at(120));
    sought = soughtPositions();
    ASSERT_EQ(sought.size(), 1u) << "the release is sought exactly";
    EXPECT_EQ(drawnAt(sought[0]), barWithThumbAt(120));

    // Released, the bar no longer follows the pointer, nor seeks a place left over from the drag; the
    // window never moved.
    QTest::mouseMove(&bar(), at(30));
    QTest::qWait(100);
    EXPECT_TRUE(soughtPositions().empty());
    EXPECT_EQ(form->pos(), window);
    EXPECT_FALSE(tunebox::PlayerProbe::isDragging(*form));

    // Released past the end, the file is at its end.
    QTest::mousePress(&bar(), Qt::LeftButton, Qt::NoModifier, at(100));
    QTest::mouseRelease(&bar(), Qt::LeftButton, Qt::NoModifier, at(300));
    sought = soughtPositions();
    ASSERT_FALSE(sought.empty());
    EXPECT_EQ(sought.back(), 180.0);
}

TEST_F(Mp3SeekBarTest, WithNoFileOrAnotherButtonTheBarDoesNothing)
{
    auto pressAndDrag = [&](Qt::MouseButton button) {
        QTest::mousePress(&bar(), button, Qt::NoModifier, at(40));
        QTest::mouseMove(&bar(), at(90));
        QTest::mouseRelease(&bar(), button, Qt::NoModifier, at(90));
        QTest::mouseClick(&bar(), button, Qt::NoModifier, at(120));
    };
    pressAndDrag(Qt::LeftButton);
    EXPECT_TRUE(recorder.calls.isEmpty()) << recorder.calls.join(", ").toStdString();

    ASSERT_TRUE(recorder.openFile("song.mp3"));
    for (const std::optional<double> length : {std::optional<double>(), std::optional<double>(0.0)}) {
        recorder.length = length;
        soughtPositions();
        pressAndDrag(Qt::LeftButton);
        EXPECT_TRUE(soughtPositions().empty()) << "no length to share out";
    }
    recorder.length = 180.0;
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        pressAndDrag(button);
        EXPECT_TRUE(soughtPositions().empty()) << button;
    }

    // The real component with no file is not asked either.
    form->useMedia(nullptr);
    pressAndDrag(Qt::LeftButton);
    EXPECT_EQ(am1().currentPosition(), std::nullopt);
}

TEST_F(Mp3Test, OpenLoadsTheChosenFileWithoutPlayingIt)
{
    const QString first = file("first.wav", wavBytes(1.0));
    const QString second = file("second.wav", wavBytes(2.0));
    EXPECT_EQ(openWith(std::nullopt), QStringList{"Music (*.mp3 *.wav)"});
    EXPECT_EQ(am1().fileName(), "") << "nothing was ever chosen";

    openWith(first);
    EXPECT_EQ(am1().fileName(), first);
    EXPECT_EQ(am1().playState(), PlayState::Stopped);
    openWith(second);
    EXPECT_EQ(am1().fileName(), second);
    EXPECT_EQ(am1().duration(), 2.0);
    ASSERT_TRUE(am1().setCurrentPosition(1.0));
    the<FormTimer>("Timer1").fire();
    EXPECT_EQ(bar(), barWithThumbAt(76));

    // Cancelled after a choice, the dialog still names the last file chosen.
    useRecorder();
    openWith(std::nullopt);
    EXPECT_EQ(recorder.calls, QStringList{"file " + second});
}

TEST_F(Mp3Test, FilesThatCannotBePlayedLeaveThePlayerWithItsFile)
{
    const QString good = file("good.wav", wavBytes(1.0));
    const QString bad[] = {
        file("empty.wav", {}),
        file("cut.wav", wavBytes(1.0).left(30)),
        file("notes.mp3", QByteArray(4000, 'x')),
        file("notes.wav", "Not a sound at all\n"),
    };
    openWith(good);
    ASSERT_EQ(am1().fileName(), good);
    for (const QString& path : bad) {
        openWith(path);
        EXPECT_EQ(am1().fileName(), good) << path.toStdString();
    }
    click("Picture3");
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    click("Picture4");
    EXPECT_EQ(am1().playState(), PlayState::Paused);
}

TEST_F(Mp3Test, RepeatPlaysAFileAgainOnceItHasPlayedOut)
{
    openWith(file("short.wav", wavBytes(0.3)));
    click("Picture9");
    auto& Timer2 = the<FormTimer>("Timer2");
    Timer2.fire();
    EXPECT_EQ(am1().playState(), PlayState::Stopped) << "a stopped file at its start is not played out";
    ASSERT_TRUE(am1().setCurrentPosition(0.25));
    click("Picture3");
    QElapsedTimer clock;
    clock.start();
    while (am1().playState() != PlayState::Stopped && clock.elapsed() < 3000)
        QTest::qWait(5);
    ASSERT_EQ(am1().playState(), PlayState::Stopped);
    Timer2.fire();
    EXPECT_EQ(am1().playState(), PlayState::Playing);
}

TEST_F(Mp3Test, DraggingTheBackgroundWithAnyButtonMovesTheWindow)
{
    const QPoint background(10, 100);
    ASSERT_EQ(form->childAt(background), nullptr);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        const QPoint before = form->pos();
        drag(form, background, {30, -20}, button);
        EXPECT_EQ(form->pos(), before + QPoint(30, -20)) << button;
        EXPECT_FALSE(tunebox::PlayerProbe::isDragging(*form));
    }
    // The drawn title bar is background too.
    const QPoint before = form->pos();
    drag(form, {100, 10}, {-7, 5}, Qt::LeftButton);
    EXPECT_EQ(form->pos(), before + QPoint(-7, 5));
}

TEST_F(Mp3Test, PressingAControlDoesNotDragTheWindow)
{
    useRecorder();
    const QPoint before = form->pos();
    for (const char* name : {"Label2", "Label7", "HScroll1", "Picture1", "Picture3", "Picture9"}) {
        QWidget& target = the<QWidget>(name);
        drag(&target, target.rect().center(), {40, 25}, Qt::LeftButton);
        EXPECT_EQ(form->pos(), before) << name;
        EXPECT_FALSE(tunebox::PlayerProbe::isDragging(*form)) << name;
    }
}

TEST_F(Mp3Test, MinimiseButtonMinimisesAndCloseButtonsEndTheWindow)
{
    click("Picture12");
    // A WindowState of 1 means minimised.
    EXPECT_EQ(form->property("WindowState").toInt(), 1);

    for (const char* closer : {"Picture13", "closeBox"}) {
        // The round before closed the window, so the player is started again and `form` looked up
        // afresh.
        tunebox::startUp();
        form = Forms::find<Mp3>();
        ASSERT_TRUE(form);
        QTest::mouseClick(form->findChild<QWidget*>(QString::fromLatin1(closer)), Qt::LeftButton);
        // Checked before settle(): a closed window can no longer be found as soon as the click
        // returns.
        EXPECT_EQ(Forms::find<Mp3>(), nullptr) << closer;
        settle();
    }
    // Tells TearDown that there's no window left to take the recorder from.
    form = nullptr;
}

}  // namespace
