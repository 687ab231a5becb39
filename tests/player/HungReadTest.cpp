// Files whose reads stop answering, as on a network mount that died: the window goes on answering
// while one opens, keeps the file it had, and takes the new one once its read comes back; its end and
// the covers cache's waits at exit do not wait for such a read; a queue of files that fail costs the
// window nothing. The read is held up by a hold handed to the component and to the covers cache.
#include "../common/FormsFixture.h"
#include "player/CoverCache.h"
#include "player/MediaPlayer.h"
#include "player/Mp3.h"
#include "player/app.h"
#include "testing/player/PlayerProbe.h"
#include "tests/player/MediaTestFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using toolkit::Forms;
using tunebox::MediaPlayer;
using tunebox::Mp3;
using tunebox::PlayerProbe;

// A read held up until the test lets it go; so that a window that waits for it cannot hang the suite,
// it lets go by itself after 20 s. Shared with the threads it holds, which may outlive the test.
class Gate {
public:
    void hold()
    {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        changed_.wait_for(lock, 20s, [this] { return open_; });
        ++returned_;
    }
    void open()
    {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // A read is held up right now: whoever waited for it would still be waiting.
    bool holds()
    {
        const std::lock_guard lock(mutex_);
        return held_ > returned_;
    }
    bool waitUntilHeld()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return held_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int held_ = 0;
    int returned_ = 0;
};

// The window as the shipped program has it: it waits for an open only the shipped few milliseconds.
class HungReadTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"a.wav", "b.wav", "held.wav"})
            writeFile(file(name), wavBytes(deviceRate, 2, deviceRate / 2, [](int f, int) {
                          return sine(440, 8000, f, deviceRate);
                      }));
        writeFile(file("notes.txt"), "not music");
        tunebox::startUp();
        holdWith(std::make_shared<Gate>());
    }

    // Lookups and opens of files named held.wav from now on are held by `next`.
    void holdWith(std::shared_ptr<Gate> next)
    {
        gate = std::move(next);
        const auto hold = [held = gate](const QByteArray& path) {
            if (path.endsWith("held.wav"))
                held->hold();
        };
        PlayerProbe::holdOpens(am1(), hold);
        PlayerProbe::holdLookups(window(), hold);
    }

    void TearDown() override
    {
        gate->open();
        FormsFixture::TearDown();
        PlayerProbe::setAnswerWait(10s);
    }

    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QByteArray bytes(const char* name) const { return QFile::encodeName(file(name)); }
    Mp3& window() const { return *Forms::find<Mp3>(); }
    MediaPlayer& am1() const { return *window().findChild<MediaPlayer*>(QStringLiteral("am1")); }

    QTemporaryDir dir;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

// Every way a file reaches the window, with a file whose lookup and read hang: the call returns while
// they are still held, the window keeps its file and its queue, and shows the new file once they are
// back. What a way needs beforehand (an entry in the queue) is made before anything is held.
TEST_F(HungReadTest, AFileWhoseReadHangsLeavesTheWindowAndItsFileAsTheyWereUntilItAnswers)
{
    const struct {
        const char* way;
        std::function<void()> prepare;
        std::function<void()> give;
    } ways[] = {
        {"the desktop's OpenUri", {}, [this] { window().openAndPlay(bytes("held.wav")); }},
        {"the command line or a hand-over",
         {},
         [this] {
             window().playQueue({bytes("held.wav"), bytes("b.wav")});
         }},
        {"the queue's next entry", [this] { ASSERT_TRUE(window().enqueue({bytes("held.wav")})); },
         [this] { window().goNext(); }},
        {"the desktop's track list", [this] { ASSERT_TRUE(window().enqueue({bytes("held.wav")})); },
         [this] { window().goToEntry(window().queueEntries().constLast().id); }},
        {"a drop",
         {},
         [this] {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(file("held.wav"))});
             QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(&window(), &enter);
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(&window(), &drop);
         }},
        {"FileName written", {}, [this] { am1().setProperty("FileName", file("held.wav")); }},
    };
    for (const auto& [way, prepare, give] : ways) {
        SCOPED_TRACE(way);
        PlayerProbe::setAnswerWait(10s);
        gate->open();
        ASSERT_TRUE(window().openAndPlay(bytes("a.wav")));
        if (prepare)
            prepare();
        const quint64 loads = am1().loadCount();
        const QList<Mp3::QueueEntry> queue = window().queueEntries();
        PlayerProbe::setAnswerWait(PlayerProbe::shippedAnswerWait());
        holdWith(std::make_shared<Gate>());

        give();
        ASSERT_TRUE(gate->waitUntilHeld());
        EXPECT_TRUE(gate->holds()) << "the window waited for the read";
        EXPECT_EQ(am1().fileName(), file("a.wav"));
        EXPECT_EQ(am1().loadCount(), loads);
        EXPECT_EQ(window().currentEntry(), queue.first().id);
        // Events meanwhile are taken as ever.
        QTest::qWait(50);
        EXPECT_EQ(am1().fileName(), file("a.wav"));

        gate->open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return am1().fileName() == file("held.wav"); }, 10'000));
        EXPECT_EQ(am1().loadCount(), loads + 1);
    }
}

// A lookup that hangs holds back only what it was asked for: a file given after it plays, and the
// hung one, once it answers, does not replace it.
TEST_F(HungReadTest, AFileGivenWhileALookupHangsPlaysAndTheHungOneChangesNothing)
{
    ASSERT_TRUE(window().openAndPlay(bytes("a.wav")));
    PlayerProbe::setAnswerWait(PlayerProbe::shippedAnswerWait());
    QStringList refusals;
    window().sendRefusalsTo(&refusals);
    EXPECT_TRUE(window().playQueue({bytes("held.wav")}));
    ASSERT_TRUE(gate->waitUntilHeld());
    PlayerProbe::setAnswerWait(10s);
    EXPECT_TRUE(window().playQueue({bytes("b.wav")}));
    EXPECT_EQ(am1().fileName(), file("b.wav"));
    gate->open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window().playlistWorker().busy(); }, 10'000));
    QTest::qWait(100);
    window().sendRefusalsTo(nullptr);
    EXPECT_EQ(am1().fileName(), file("b.wav"));
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
}

// A newer open wins: a file given while another still hangs replaces the loaded one, and the hung one,
// once it answers, changes nothing.
TEST_F(HungReadTest, AFileGivenWhileAnotherHangsWinsAndTheHungOneChangesNothingOnceItAnswers)
{
    ASSERT_TRUE(window().openAndPlay(bytes("a.wav")));
    PlayerProbe::setAnswerWait(PlayerProbe::shippedAnswerWait());
    window().openAndPlay(bytes("held.wav"));
    ASSERT_TRUE(gate->waitUntilHeld());
    PlayerProbe::setAnswerWait(10s);
    ASSERT_TRUE(window().openAndPlay(bytes("b.wav")));
    EXPECT_EQ(am1().fileName(), file("b.wav"));
    gate->open();
    // The hung open's answer, had it been taken, would arrive through the event queue by now.
    QTest::qWait(200);
    EXPECT_EQ(am1().fileName(), file("b.wav"));
}

// The component and the window go (as at Quit) while a read hangs: nothing waits for it, and the
// read coming back later touches nothing of theirs.
TEST_F(HungReadTest, TheWindowClosesWhileAReadHangs)
{
    PlayerProbe::setAnswerWait(PlayerProbe::shippedAnswerWait());
    window().openAndPlay(bytes("held.wav"));
    ASSERT_TRUE(gate->waitUntilHeld());
    for (toolkit::Form* form : Forms::loaded())
        Forms::unload(form);
    settle();
    EXPECT_TRUE(gate->holds()) << "the window's end waited for the read";
    EXPECT_TRUE(Forms::loaded().isEmpty());
    gate->open();
}

// 2,000 files that fail, on the command line: the window answers before they are all refused, keeps
// its file meanwhile, and says each one's reason once they are.
TEST_F(HungReadTest, AQueueOfFilesThatFailCostsTheWindowNothing)
{
    ASSERT_TRUE(window().openAndPlay(bytes("a.wav")));
    QByteArrayList failing;
    for (int i = 0; i < 2000; ++i)
        failing << bytes("notes.txt");
    // The first one hangs, so the window cannot have waited for the others.
    failing.prepend(QFile::encodeName(dir.filePath(QStringLiteral("missing/held.wav"))));
    PlayerProbe::setAnswerWait(PlayerProbe::shippedAnswerWait());
    QStringList refusals;
    window().sendRefusalsTo(&refusals);
    EXPECT_TRUE(window().playQueue(failing));
    ASSERT_TRUE(gate->waitUntilHeld());
    EXPECT_TRUE(gate->holds()) << "the window waited for the files";
    EXPECT_TRUE(refusals.isEmpty());
    gate->open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return refusals.size() == failing.size(); }, 60'000)) << refusals.size();
    window().sendRefusalsTo(nullptr);
    EXPECT_TRUE(refusals.first().endsWith(QLatin1String(": no such file"))) << refusals.first().toStdString();
    EXPECT_TRUE(refusals.last().startsWith(QLatin1String("cannot play ") + file("notes.txt")));
    EXPECT_EQ(am1().fileName(), file("a.wav"));
}

// A covers folder that stopped answering: the cache's end waits for its worker no more than a second,
// and the worker, once the folder answers, finishes on what it shares alone.
TEST_F(HungReadTest, TheCoversCacheEndsWithoutAWorkerHeldUpInItsFolder)
{
    auto cache = std::make_unique<tunebox::CoverCache>(nullptr, dir.filePath(QStringLiteral("covers")));
    PlayerProbe::holdCovers(*cache, [gate = gate] { gate->hold(); });
    cache->request(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'p'));
    ASSERT_TRUE(gate->waitUntilHeld());
    QElapsedTimer ending;
    ending.start();
    cache.reset();
    EXPECT_TRUE(gate->holds()) << "the cache's end waited for the folder";
    EXPECT_LT(ending.elapsed(), 10'000);
    gate->open();
}

}  // namespace
