// The player window as the desktop reaches it besides its controls: keys, drops and tooltips. Each
// key and drop must do exactly what its control's click does.
#include "../common/AccessibleTree.h"
#include "../common/FormsFixture.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "player/PlaylistWorker.h"
#include "player/app.h"
#include "tests/player/Id3Tag.h"
#include "tests/player/RecordingMedia.h"
#include "toolkit/Controls.h"
#include "toolkit/Timer.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <filesystem>

namespace {

using toolkit::Forms;
using tunebox::MediaPlayer;
using tunebox::Mp3;
using tunebox::PlayState;

// QTest knows no text for the media keys, which have none on X11 either; they are sent without.
void pressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (key >= Qt::Key_MediaPlay && key <= Qt::Key_MediaTogglePlayPause)
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(), modifiers);
    else
        QTest::keyClick(widget, key, modifiers);
}

QString fixture(const char* name)
{
    return QFileInfo(
               QString::fromStdString((std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string()))
        .absoluteFilePath();
}

// sweep.mp3 under an ID3v2.4 tag whose title is `title`, as `name` in `folder`.
QString mp3Titled(const QTemporaryDir& folder, const char* name, const QString& title)
{
    const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".mp3"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(id3::retagged(fixture("sweep.mp3"), id3::textFrame("TIT2", title)));
    return path;
}

class Mp3InputTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        recorder.position = 42.0;
        start();
    }
    void TearDown() override
    {
        if (Mp3* open = Forms::find<Mp3>())
            open->useMedia(nullptr);
        FormsFixture::TearDown();
    }
    void start()
    {
        tunebox::startUp();
        window = Forms::find<Mp3>();
        ASSERT_TRUE(window);
        // Window shortcuts need the window to be the active one, as it is when the user types.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void restart()
    {
        window->useMedia(nullptr);
        Forms::unload(window);
        settle();
        start();
    }

    MediaPlayer& am1() const { return *window->findChild<MediaPlayer*>(QStringLiteral("am1")); }
    template <class T>
    T& the(const char* name) const
    {
        return control<T>(*window, name);
    }

    // Cancels the Open dialog as soon as it shows; `finder` stops once it has.
    static void cancelOpenDialogWhenShown(QTimer& finder)
    {
        QObject::connect(&finder, &QTimer::timeout, [&finder] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
                    finder.stop();
                    dialog->reject();
                }
            }
        });
        finder.start(10);
    }

    // Sends a drag of `data` over the window, then drops it; returns whether the window took it.
    bool drop(QMimeData& data)
    {
        const QPoint at(100, 60);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        EXPECT_EQ(enter.isAccepted(), move.isAccepted());
        // Qt drops only where the drag was accepted; a refused drop is shown the no-drop cursor.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
        // Folders and lists are expanded off the window thread; the result comes back as an event.
        QDeadlineTimer deadline(10'000);
        while (window->playlistWorker().busy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(window->playlistWorker().busy());
        return dropped.isAccepted();
    }

    Mp3* window = nullptr;
    RecordingMedia recorder;
};

TEST_F(Mp3InputTest, EachKeyDoesWhatItsButtonDoes)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* button;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, "Picture3"},  // play, as nothing plays
        {Qt::Key_Left, Qt::NoModifier, "Picture6"},
        {Qt::Key_Right, Qt::NoModifier, "Picture7"},
        // The keyboard's media keys, as the desktop's Play, Pause, PlayPause and Stop.
        {Qt::Key_MediaPlay, Qt::NoModifier, "Picture3"},
        {Qt::Key_MediaPause, Qt::NoModifier, "Picture4"},
        {Qt::Key_MediaTogglePlayPause, Qt::NoModifier, "Picture3"},
        {Qt::Key_MediaStop, Qt::NoModifier, "Picture5"},
    };
    for (const auto& [key, modifiers, button] : cases) {
        window->useMedia(&recorder);
        recorder.calls.clear();
        QTest::mouseClick(&the<toolkit::PictureBox>(button), Qt::LeftButton);
        const QStringList clicked = recorder.calls;
        restart();
        window->useMedia(&recorder);
        recorder.calls.clear();
        pressKey(window, key, modifiers);
        EXPECT_FALSE(clicked.isEmpty()) << button;
        EXPECT_EQ(recorder.calls, clicked) << button;
        restart();
    }
}

TEST_F(Mp3InputTest, ThePlayPauseKeyPausesWhatPlaysAndThePauseKeyKeepsItPaused)
{
    ASSERT_TRUE(window->openAndPlay(QFile::encodeName(fixture("sweep.mp3"))));
    const struct {
        Qt::Key key;
        PlayState after;
    } presses[] = {
        {Qt::Key_MediaTogglePlayPause, PlayState::Paused},
        {Qt::Key_MediaPause, PlayState::Paused},
        {Qt::Key_MediaTogglePlayPause, PlayState::Playing},
        {Qt::Key_MediaPlay, PlayState::Playing},
        {Qt::Key_MediaStop, PlayState::Stopped},
        {Qt::Key_MediaPlay, PlayState::Playing},
    };
    for (const auto& [key, after] : presses) {
        pressKey(window, key);
        EXPECT_EQ(am1().playState(), after) << QKeySequence(key).toString().toStdString();
    }
    // The pause key is the pause button: the repeat tick stops until play.
    pressKey(window, Qt::Key_MediaPause);
    EXPECT_FALSE(the<toolkit::FormTimer>("Timer2").isEnabled());
    pressKey(window, Qt::Key_MediaPlay);
    EXPECT_TRUE(the<toolkit::FormTimer>("Timer2").isEnabled());
}

TEST_F(Mp3InputTest, SpacePausesWhatPlaysAndPlaysWhatIsPaused)
{
    ASSERT_TRUE(window->openAndPlay(QFile::encodeName(fixture("sweep.mp3"))));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(am1().playState(), PlayState::Paused);
    // The pause button's own effect: the repeat tick stops until play.
    EXPECT_FALSE(the<toolkit::FormTimer>("Timer2").isEnabled());
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_TRUE(the<toolkit::FormTimer>("Timer2").isEnabled());
}

// The window asks the play state of the media it talks to, not of am1 behind it.
TEST_F(Mp3InputTest, SpaceAsksTheMediasOwnPlayState)
{
    window->useMedia(&recorder);
    const struct {
        PlayState state;
        const char* sent;
    } cases[] = {{PlayState::Playing, "pause"}, {PlayState::Paused, "play"}, {PlayState::Stopped, "play"}};
    for (const auto& [state, sent] : cases) {
        recorder.state = state;
        recorder.calls.clear();
        QTest::keyClick(window, Qt::Key_Space);
        EXPECT_EQ(recorder.calls, QStringList{sent}) << int(state);
    }
}

TEST_F(Mp3InputTest, AssistiveTechnologyFindsEveryControlNamedAndPressesButtonsAsClicks)
{
    EXPECT_EQ(accessible::unnamedControls(*window), std::vector<std::string>());
    window->useMedia(&recorder);
    QAccessibleInterface* play = accessible::find(*window, QAccessible::Button, QStringLiteral("Play"));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->text(QAccessible::Accelerator), "Space");
    // The first key a tooltip names is the button's shortcut; a neighbouring action's keys are not.
    const struct {
        const char* name;
        const char* shortcut;
    } shortcuts[] = {{"Pause", "Space"},
                     {"Stop", "Stop key"},
                     {"Back 5 seconds", "Left arrow"},
                     {"Forward 5 seconds", "Right arrow"},
                     {"Open a music file", "Ctrl+O"}};
    for (const auto& [name, shortcut] : shortcuts) {
        QAccessibleInterface* button = accessible::find(*window, QAccessible::Button, QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->text(QAccessible::Accelerator), shortcut) << name;
    }
    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(recorder.calls, QStringList{"play"});

    // The volume bar reads as its readout, in its percent, and moves as a click on it would.
    QAccessibleInterface* volume = accessible::find(*window, QAccessible::ScrollBar, QStringLiteral("Volume"));
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->text(QAccessible::Value), "100");
    EXPECT_EQ(volume->valueInterface()->currentValue().toDouble(), 100);
    EXPECT_EQ(volume->valueInterface()->maximumValue().toDouble(), 100);
    volume->valueInterface()->setCurrentValue(50);
    EXPECT_EQ(volume->text(QAccessible::Value), "50");
    EXPECT_EQ(volume->valueInterface()->currentValue().toDouble(), 50);
    EXPECT_EQ(the<toolkit::Label>("Label2").caption(), "50");
    EXPECT_EQ(the<toolkit::HScrollBar>("HScroll1").value(), 1250);
    EXPECT_TRUE(accessible::find(*window, QAccessible::ScrollBar, QStringLiteral("Balance")));
    EXPECT_TRUE(accessible::find(*window, QAccessible::ProgressBar, QStringLiteral("Position")));
}

// Space stays play and pause until Tab moves to a button; then Space and Enter press that button. Tab
// reaches the bars first.
TEST_F(Mp3InputTest, SpaceAndEnterPressTheButtonTabReached)
{
    window->useMedia(&recorder);
    auto& volume = the<toolkit::HScrollBar>("HScroll1");
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
    EXPECT_TRUE(volume.hasKeyboardFocus());

    auto& stop = the<toolkit::PictureBox>("Picture5");
    for (int i = 0; i < 20 && !stop.hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
    ASSERT_TRUE(stop.hasKeyboardFocus());
    recorder.calls.clear();
    QTest::keyClick(&stop, Qt::Key_Space);
    QTest::keyClick(&stop, Qt::Key_Return);
    EXPECT_EQ(recorder.calls, (QStringList{"stop", "position 0", "stop", "position 0"}));
}

TEST_F(Mp3InputTest, UpAndDownMoveTheVolumeBarAndItsReadout)
{
    window->useMedia(&recorder);
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(the<toolkit::HScrollBar>("HScroll1").value(), 2500) << "already at the top";
    EXPECT_TRUE(recorder.calls.isEmpty());
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(the<toolkit::HScrollBar>("HScroll1").value(), 2250);
    EXPECT_EQ(the<toolkit::Label>("Label2").caption(), "90");
    EXPECT_EQ(recorder.calls, QStringList({"volume -125", "volume -250"}));
    QTest::keyClick(window, Qt::Key_Up);
    EXPECT_EQ(the<toolkit::Label>("Label2").caption(), "95");
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(the<toolkit::HScrollBar>("HScroll1").value(), 0);
    EXPECT_EQ(the<toolkit::Label>("Label2").caption(), "0");
}

TEST_F(Mp3InputTest, RRepeatsCtrlOOpensAndCtrlQCloses)
{
    QTest::keyClick(window, Qt::Key_R);
    EXPECT_TRUE(window->isRepeatOn());
    QTest::keyClick(window, Qt::Key_R);
    EXPECT_FALSE(window->isRepeatOn());

    QTimer finder;
    cancelOpenDialogWhenShown(finder);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(finder.isActive()) << "the Open dialog was never shown";
    EXPECT_EQ(window->findChild<QObject*>(QStringLiteral("Cd1"))->property("Filter").toString(),
              "Music(*.mp3;*.wav)|*.mp3;*.wav");

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(Forms::find<Mp3>());
    window = nullptr;
}

TEST_F(Mp3InputTest, ADroppedMusicFilePlaysAndAnythingElseIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString upper = dir.filePath(QStringLiteral("LOUD.MP3"));
    ASSERT_TRUE(QFile::copy(fixture("sweep.mp3"), upper));
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile(text).open(QIODevice::WriteOnly);
    const QString folderNamedMp3 = dir.filePath(QStringLiteral("album.mp3"));
    ASSERT_TRUE(QDir().mkdir(folderNamedMp3));

    const auto urls = [](const QStringList& paths) {
        QList<QUrl> list;
        for (const QString& path : paths)
            list << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
        return list;
    };
    // A local file or folder is taken, and told by what it holds once dropped; a drop of nothing
    // local is refused before it is dropped.
    enum Drop { Refused, Taken };
    const struct {
        QList<QUrl> dropped;
        const char* text;
        Drop drop;
        QString plays;  // "" for a drop that plays nothing
        const char* said;
    } cases[] = {
        {urls({fixture("sweep.mp3")}), nullptr, Taken, fixture("sweep.mp3"), nullptr},
        {urls({upper}), nullptr, Taken, upper, nullptr},
        {urls({text, fixture("mono22k.mp3"), fixture("sweep.mp3")}), nullptr, Taken, fixture("mono22k.mp3"),
         "not a kind of file the player takes"},
        {urls({text}), nullptr, Taken, {}, "nothing in the drop can be played"},
        {urls({folderNamedMp3}), nullptr, Taken, {}, "it holds nothing the player can play"},
        {urls({dir.path()}), nullptr, Taken, upper, nullptr},
        {urls({"https://example.com/song.mp3"}), nullptr, Refused, {}, nullptr},
        {urls({dir.filePath("missing.mp3")}), nullptr, Taken, {}, "no such file"},
        {{}, "/tmp/song.mp3", Refused, {}, nullptr},
    };
    for (const auto& [dropped, plainText, taken, plays, said] : cases) {
        restart();
        QMimeData data;
        if (!dropped.isEmpty())
            data.setUrls(dropped);
        if (plainText)
            data.setText(QString::fromLatin1(plainText));
        const std::string what = data.hasUrls() ? dropped.first().toString().toStdString() : "text";
        testing::internal::CaptureStderr();
        EXPECT_EQ(drop(data), taken == Taken) << what;
        const std::string stderrText = testing::internal::GetCapturedStderr();
        if (said) {
            EXPECT_NE(stderrText.find(said), std::string::npos) << what << ": " << stderrText;
        }
        EXPECT_EQ(am1().fileName(), plays) << what;
        EXPECT_EQ(am1().playState(), plays.isEmpty() ? PlayState::Stopped : PlayState::Playing) << what;
    }
}

TEST_F(Mp3InputTest, EveryButtonAndBarSaysWhatItDoesAndTheProgressBarHowFar)
{
    const struct {
        const char* control;
        const char* says;
    } tips[] = {
        {"Picture3", "Play (Space, Play key)"},
        {"Picture4", "Pause (Space, Pause key)"},
        {"Picture5", "Stop (Stop key)"},
        {"Picture6", "Back 5 seconds (Left arrow; previous file: Ctrl+Left, Previous key)"},
        {"Picture7", "Forward 5 seconds (Right arrow; next file: Ctrl+Right, Next key)"},
        {"Picture8", "Open a music file (Ctrl+O)"},
        {"Picture9", "Repeat on or off (R)"},
        {"Picture12", "Minimise"},
        {"Picture13", "Close (Ctrl+Q)"},
        {"closeBox", "Close (Ctrl+Q)"},
        {"HScroll1", "Volume (Up and Down arrows)"},
        {"HScroll2", "Balance between left and right"},
        {"Picture1", "No file loaded"},
    };
    for (const auto& [name, says] : tips) {
        auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(widget) << name;
        EXPECT_EQ(widget->toolTip(), says) << name;
    }

    ASSERT_TRUE(window->openAndPlay(QFile::encodeName(fixture("sweep.mp3"))));
    window->Picture4_Click();
    window->seekTo(2.0);
    the<toolkit::FormTimer>("Timer1").fire();
    EXPECT_EQ(the<toolkit::PictureBox>("Picture1").toolTip(), "sweep.mp3\n0:02 / 0:03");
}

// However long the title, the tooltip and what a screen reader reads of it are a line's worth, made
// only when the title or the position shown changes: the window never waits on the tag.
TEST_F(Mp3InputTest, ALongTitleIsCutInTheTooltipAndCostsTheWindowNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char* what;
        QString title;
        QString shown;
    } cases[] = {
        {"short", QStringLiteral("Überfahrt"), QStringLiteral("Überfahrt")},
        {"megabyte", QString(1 << 20, 'm'), QString(300, 'm') + QChar(0x2026)},
        // Cut between characters, never inside one: not between the halves of a surrogate pair, nor
        // between a letter and its accent.
        {"astral", QString(299, 'a') + QStringLiteral("\U0001F600\U0001F600"), QString(299, 'a') + QChar(0x2026)},
        {"accent", QString(299, 'a') + QStringLiteral("e\u0301z"), QString(299, 'a') + QChar(0x2026)},
    };
    auto& bar = the<toolkit::PictureBox>("Picture1");
    auto& timer = the<toolkit::FormTimer>("Timer1");
    for (const auto& [what, title, shown] : cases) {
        SCOPED_TRACE(what);
        const QString made = mp3Titled(folder, what, title);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(window->openAndPlay(QFile::encodeName(made)));
        qint64 longestMs = clock.elapsed();
        window->Picture4_Click();
        timer.fire();
        longestMs = std::max(longestMs, clock.restart());
        EXPECT_EQ(bar.toolTip(), shown + QStringLiteral("\n0:00 / 0:03"));
        QAccessibleInterface* said = QAccessible::queryAccessibleInterface(&bar);
        ASSERT_TRUE(said);
        EXPECT_EQ(said->text(QAccessible::Description), bar.toolTip());

        // The pointer rests on the bar and its tooltip shows while the position moves, second by second.
        clock.restart();
        QHelpEvent hover(QEvent::ToolTip, QPoint(10, 5), bar.mapToGlobal(QPoint(10, 5)));
        QCoreApplication::sendEvent(&bar, &hover);
        longestMs = std::max(longestMs, clock.restart());
        EXPECT_TRUE(QToolTip::isVisible());
        for (int second = 0; second < 3; ++second) {
            window->seekTo(second);
            for (int tick = 0; tick < 3; ++tick) {
                timer.fire();
                longestMs = std::max(longestMs, clock.restart());
            }
        }
        // A bound that catches a window laying out or waiting on the whole title, not a slow machine.
        EXPECT_LT(longestMs, 2000);
        EXPECT_EQ(QToolTip::text(), bar.toolTip());
        EXPECT_TRUE(bar.toolTip().endsWith(QStringLiteral("\n0:02 / 0:03")));
        QToolTip::hideText();
    }
}

}  // namespace
