// The player window's queue: the files of the command line or of one drop play one after another in
// their order; repeat starts the same file again; an entry that cannot be opened is skipped with its
// reason; the Open dialog replaces the queue with the one file chosen.
#include "../common/FormsFixture.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "player/app.h"
#include "testing/player/PlayerProbe.h"
#include "tests/player/MediaTestFiles.h"
#include "tests/player/RecordingMedia.h"
#include "tests/player/SoundFiles.h"
#include "toolkit/Timer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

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

class Mp3QueueTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // A second of each kind the desktop may hand over.
        writeFile(file("a.wav"),
                  wavBytes(deviceRate, 2, deviceRate, [](int f, int) { return sine(440, 8000, f, deviceRate); }));
        ASSERT_TRUE(writeSoundFile(file("b.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 44100));
        ASSERT_TRUE(writeSoundFile(file("c.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 44100));
        ASSERT_TRUE(writeSoundFile(file("d.opus"), SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 48000));
        writeFile(file("notes.txt"), "not music");
    }

    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QByteArray bytes(const char* name) const { return QFile::encodeName(file(name)); }

    Mp3& window() const { return *Forms::find<Mp3>(); }
    MediaPlayer& am1() const { return *window().findChild<MediaPlayer*>(QStringLiteral("am1")); }

    // Moves the file close to its end while it plays and waits until the window has taken in the end:
    // the component tells it a little after the last frame has sounded, or that the next file, handed
    // to it ahead, has started; the queue acts on that news.
    bool playToEnd()
    {
        QSignalSpy playedOut(&am1(), &MediaPlayer::playedOut);
        QSignalSpy advanced(&am1(), &MediaPlayer::advanced);
        if (!am1().setCurrentPosition(am1().duration().value() - 0.05))
            return false;
        return QTest::qWaitFor([&] { return !playedOut.isEmpty() || !advanced.isEmpty(); }, 5000);
    }

    QTemporaryDir dir;
    // Outlives the window, which may be talking to it.
    RecordingMedia recorder;
};

TEST_F(Mp3QueueTest, TheCommandLinesFilesPlayInTheirOrderAndAFileThatCannotBeOpenedIsSkipped)
{
    testing::internal::CaptureStderr();
    ASSERT_TRUE(tunebox::startUp(QByteArrayList{bytes("missing.mp3"), bytes("a.wav"), bytes("notes.txt"),
                                                bytes("b.flac"), bytes("c.ogg"), bytes("d.opus")}));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(file("missing.mp3").toStdString() + ": no such file"), std::string::npos) << said;
    // The text file is told by its first bytes before the queue is made, and said once.
    const std::string notMusic = file("notes.txt").toStdString() + ": not a kind of file the player takes";
    EXPECT_NE(said.find(notMusic), std::string::npos) << said;
    EXPECT_EQ(said.find(notMusic), said.rfind(notMusic)) << said;
    EXPECT_EQ(am1().fileName(), file("a.wav"));
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "1 of 4");
    EXPECT_FALSE(window().canGoPrevious());
    EXPECT_TRUE(window().canGoNext());

    ASSERT_TRUE(playToEnd());
    EXPECT_EQ(am1().fileName(), file("b.flac"));
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "2 of 4");

    for (const char* next : {"c.ogg", "d.opus"}) {
        ASSERT_TRUE(playToEnd());
        EXPECT_EQ(am1().fileName(), file(next));
        EXPECT_EQ(am1().playState(), PlayState::Playing);
    }
    EXPECT_FALSE(window().canGoNext());
    // The last one plays out and rests at its end, as a single file does.
    ASSERT_TRUE(playToEnd());
    EXPECT_EQ(am1().fileName(), file("d.opus"));
    EXPECT_EQ(am1().playState(), PlayState::Stopped);
}

// The queue hears the news of the media the window talks to and gives its reasons, not am1's.
TEST_F(Mp3QueueTest, TheQueueFollowsTheMediaTheWindowTalksTo)
{
    tunebox::startUp();
    window().useMedia(&recorder);
    ASSERT_TRUE(window().playQueue({bytes("a.wav"), bytes("b.flac")}));
    EXPECT_EQ(recorder.calls, (QStringList{"file " + file("a.wav"), "play"}));
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "1 of 2");

    recorder.calls.clear();
    emit recorder.playedOut();
    EXPECT_EQ(recorder.calls, (QStringList{"file " + file("b.flac"), "play"}));
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "2 of 2");

    recorder.fails = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window().playQueue({bytes("c.ogg")}));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(file("c.ogg").toStdString() + ": the stand-in fails"), std::string::npos) << said;
    EXPECT_EQ(am1().fileName(), "") << "am1 was never asked";
}

TEST_F(Mp3QueueTest, WithRepeatOnTheFileThatEndedStartsAgain)
{
    ASSERT_TRUE(tunebox::startUp(QByteArrayList{bytes("a.wav"), bytes("b.flac")}));
    window().Picture9_Click();
    ASSERT_TRUE(window().isRepeatOn());
    ASSERT_TRUE(playToEnd());
    settle();
    EXPECT_EQ(am1().fileName(), file("a.wav"));
    // The repeat tick (stepped by hand here) runs it again.
    window().ctl<toolkit::FormTimer>(QStringLiteral("Timer2")).fire();
    EXPECT_EQ(am1().fileName(), file("a.wav"));
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_LT(am1().currentPosition().value(), 0.5);
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "1 of 2");
}

TEST_F(Mp3QueueTest, TheNextFileIsHandedAheadOnlyWhileOnePlaysWithoutRepeatAndFollowsItAsItSounds)
{
    ASSERT_TRUE(tunebox::startUp(QByteArrayList{bytes("a.wav"), bytes("b.flac"), bytes("c.ogg")}));
    EXPECT_EQ(am1().nextPath(), bytes("b.flac"));
    window().Picture4_Click();
    EXPECT_EQ(am1().nextPath(), "") << "a pause drops it";
    window().Picture3_Click();
    EXPECT_EQ(am1().nextPath(), bytes("b.flac"));
    window().Picture9_Click();
    EXPECT_EQ(am1().nextPath(), "") << "with repeat on the file starts again instead";
    window().Picture9_Click();
    EXPECT_EQ(am1().nextPath(), bytes("b.flac"));

    // It becomes the file shown once it sounds, with nothing stopped between them, and the one after it
    // is handed over in its turn.
    QSignalSpy playedOut(&am1(), &MediaPlayer::playedOut);
    QSignalSpy advanced(&am1(), &MediaPlayer::advanced);
    const quint64 loads = am1().loadCount();
    ASSERT_TRUE(am1().setCurrentPosition(am1().duration().value() - 0.3));
    EXPECT_EQ(am1().fileName(), file("a.wav")) << "not before it sounds";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !advanced.isEmpty(); }, 5000));
    EXPECT_TRUE(playedOut.isEmpty());
    EXPECT_EQ(am1().fileName(), file("b.flac"));
    EXPECT_EQ(am1().loadCount(), loads + 1);
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_LT(am1().currentPosition().value(), 0.5);
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "2 of 3");
    EXPECT_TRUE(window().canGoPrevious());
    EXPECT_EQ(am1().nextPath(), bytes("c.ogg"));
    // Next goes on from the file that sounds.
    ASSERT_TRUE(window().goNext());
    EXPECT_EQ(am1().fileName(), file("c.ogg"));
    EXPECT_EQ(am1().nextPath(), "");
}

// A cue sheet's next track is handed ahead as a part of its file, and takes over with its own title.
TEST_F(Mp3QueueTest, ACueSheetsNextTrackIsHandedAheadAsAPartOfItsFile)
{
    writeFile(file("a.cue"),
              "FILE a.wav WAVE\nTRACK 01 AUDIO\nTITLE One\nINDEX 01 00:00:00\n"
              "TRACK 02 AUDIO\nTITLE Two\nINDEX 01 00:00:45\n");
    ASSERT_TRUE(tunebox::startUp(QByteArrayList{bytes("a.cue")}));
    ASSERT_EQ(am1().nextPath(), bytes("a.wav"));
    EXPECT_EQ(am1().nextSpan().startCue, 45);
    EXPECT_EQ(am1().nextSpan().title, "Two");
    QSignalSpy advanced(&am1(), &MediaPlayer::advanced);
    ASSERT_TRUE(am1().setCurrentPosition(am1().duration().value() - 0.2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !advanced.isEmpty(); }, 5000));
    EXPECT_EQ(am1().tags().title, QStringLiteral("Two"));
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_LT(am1().currentPosition().value(), 0.5);
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "2 of 2");
}

TEST_F(Mp3QueueTest, NextAndPreviousMoveThroughTheQueueKeepingTheStateAndSkipWhatCannotOpen)
{
    ASSERT_TRUE(tunebox::startUp(QByteArrayList{bytes("a.wav"), bytes("b.flac"), bytes("c.ogg")}));
    QSignalSpy changes(&window(), &Mp3::queueChanged);
    ASSERT_TRUE(window().goNext());
    EXPECT_EQ(am1().fileName(), file("b.flac"));
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_FALSE(changes.isEmpty());
    window().Picture5_Click();
    ASSERT_TRUE(window().goPrevious());
    EXPECT_EQ(am1().fileName(), file("a.wav"));
    EXPECT_EQ(am1().playState(), PlayState::Stopped) << "stopped stays stopped";
    EXPECT_FALSE(window().goPrevious());

    // b went away meanwhile: Next goes on to c, and b is out of the queue.
    ASSERT_TRUE(QFile::remove(file("b.flac")));
    testing::internal::CaptureStderr();
    QString why;
    ASSERT_TRUE(window().goNext(&why));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(file("b.flac").toStdString() + ": no such file"), std::string::npos) << said;
    EXPECT_EQ(am1().fileName(), file("c.ogg"));
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "2 of 2");
    why.clear();
    EXPECT_FALSE(window().goNext(&why));
    EXPECT_TRUE(why.isEmpty()) << "nothing was refused: there is no next";
}

// Ctrl+Right and Ctrl+Left, and the keyboard's Next and Previous keys, are the desktop's Next and
// Previous: the next or previous file of the queue, keeping the state, and nothing past its ends.
TEST_F(Mp3QueueTest, NextAndPreviousKeysMoveThroughTheQueue)
{
    ASSERT_TRUE(tunebox::startUp(QByteArrayList{bytes("a.wav"), bytes("b.flac"), bytes("c.ogg")}));
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // Paused, no file plays out and moves the queue on by itself while the keys are pressed.
    window().Picture4_Click();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* then;
        const char* place;
    } presses[] = {
        {Qt::Key_Left, Qt::ControlModifier, "a.wav", "1 of 3"},
        {Qt::Key_Right, Qt::ControlModifier, "b.flac", "2 of 3"},
        {Qt::Key_MediaNext, Qt::NoModifier, "c.ogg", "3 of 3"},
        {Qt::Key_MediaNext, Qt::NoModifier, "c.ogg", "3 of 3"},
        {Qt::Key_MediaPrevious, Qt::NoModifier, "b.flac", "2 of 3"},
        {Qt::Key_Left, Qt::ControlModifier, "a.wav", "1 of 3"},
    };
    for (const auto& [key, modifiers, then, place] : presses) {
        pressKey(&window(), key, modifiers);
        EXPECT_EQ(am1().fileName(), file(then)) << QKeySequence(key | modifiers).toString().toStdString();
        EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), place);
        EXPECT_NE(am1().playState(), PlayState::Playing);
    }
    // Ctrl+Right is not a seek of 5 seconds.
    window().Picture5_Click();
    pressKey(&window(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(am1().fileName(), file("b.flac"));
    EXPECT_EQ(am1().playState(), PlayState::Stopped);
    EXPECT_EQ(am1().currentPosition(), 0.0);

    // A file loaded by the Open dialog's way is a queue of its own: there is no next or previous.
    ASSERT_TRUE(am1().openFile(bytes("d.opus")));
    for (const Qt::Key key : {Qt::Key_MediaNext, Qt::Key_MediaPrevious}) {
        pressKey(&window(), key);
        EXPECT_EQ(am1().fileName(), file("d.opus"));
    }
}

TEST_F(Mp3QueueTest, TheOpenDialogReplacesTheQueueWithTheOneFileChosen)
{
    ASSERT_TRUE(tunebox::startUp(QByteArrayList{bytes("a.wav"), bytes("b.flac"), bytes("c.ogg")}));
    ASSERT_TRUE(window().goNext());
    // Types the file's full path into the dialog's name field, as a user may: selectFile() would name it
    // relative to a folder the dialog may not have moved to yet.
    QTimer chooser;
    bool shown = false;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(top);
            auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (dialog && name && dialog->isVisible()) {
                shown = true;
                name->setText(file("a.wav"));
                static_cast<QDialog*>(dialog)->accept();
            }
        }
    });
    chooser.start(10);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
    chooser.stop();
    EXPECT_TRUE(shown) << "the Open dialog was never shown";
    EXPECT_EQ(am1().fileName(), file("a.wav"));
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "");
    EXPECT_FALSE(window().canGoNext());
    EXPECT_FALSE(window().canGoPrevious());
    // It plays out and nothing follows.
    window().Picture3_Click();
    ASSERT_TRUE(playToEnd());
    EXPECT_EQ(am1().fileName(), file("a.wav"));
}

TEST_F(Mp3QueueTest, TheMusicFilesOfOneDropMakeTheQueueInTheirOrder)
{
    tunebox::startUp();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file("notes.txt")), QUrl::fromLocalFile(file("c.ogg")),
                  QUrl::fromLocalFile(file("a.wav")), QUrl::fromLocalFile(file("d.opus"))});
    const QPoint at(100, 60);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window(), &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    // The text file is told apart off the window thread; the queue comes when that is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !am1().fileName().isEmpty(); }, 10'000));
    EXPECT_EQ(am1().fileName(), file("c.ogg"));
    EXPECT_EQ(am1().playState(), PlayState::Playing);
    EXPECT_EQ(tunebox::PlayerProbe::queuePlace(window()), "1 of 3");
    ASSERT_TRUE(playToEnd());
    EXPECT_EQ(am1().fileName(), file("a.wav"));
}

}  // namespace
