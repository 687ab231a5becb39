// The game's start-up: the cue loader starts once the window has been painted, and the cues asked for
// before then wait for it. The loader starts once per process, so ctest runs each of these in a
// process of its own.
#include "game/app.h"
#include "../common/FormsFixture.h"
#include "game/CueLoader.h"
#include "game/Form1.h"
#include "game/Module1.h"

using namespace std::chrono_literals;

namespace {

class CueStartUp : public FormsFixture {
protected:
    void SetUp() override
    {
        if (rinkulo::cues::started())
            GTEST_SKIP() << "the cue loader started earlier in this process";
        FormsFixture::SetUp();
    }
};

// Notes whether the cue loader had started when the game window was first painted.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool loaderStartedBefore = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!painted && event->type() == QEvent::Paint && widget && widget->window()->objectName() == "Form1") {
            painted = true;
            loaderStartedBefore = rinkulo::cues::started();
        }
        return false;
    }
};

TEST_F(CueStartUp, TheLoaderStartsAfterTheFirstPaintAndPlaysTheCueAskedForBefore)
{
    FirstPaint watch;
    qApp->installEventFilter(&watch);
    rinkulo::startUp();
    // The window asks for its opponent's cue as it opens; that request waits and starts nothing.
    EXPECT_FALSE(cues.empty());
    EXPECT_FALSE(rinkulo::cues::started());
    EXPECT_TRUE(QTest::qWaitFor([] { return rinkulo::cues::started(); }, 5000));
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.painted);
    EXPECT_FALSE(watch.loaderStartedBefore);

    // Then the device opens and the cue asked for plays: loaded, so not the default sound.
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    EXPECT_EQ(rinkulo::cues::device().state(), toolkit::AudioDevice::State::Running);
    EXPECT_EQ(rinkulo::cues::figures().loads, 1u);
    EXPECT_GT(rinkulo::cues::figures().bytes, 0u);
    EXPECT_NE(rinkulo::cues::lastStarted(), "");
}

TEST_F(CueStartUp, ACueAskedForWhileHeldPlaysOnceStartedAndTheNewestWins)
{
    rinkulo::startUp();
    rinkulo::PlaySoundFile("sounds\\Goaway.wav");
    rinkulo::PlaySoundFile("sounds\\beat.wav");
    rinkulo::beep();
    EXPECT_FALSE(rinkulo::cues::started());
    rinkulo::loadCues();
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    // Only the newest cue was loaded, and it plays beside the beep.
    EXPECT_EQ(rinkulo::cues::figures().loads, 1u);
    const std::string played = rinkulo::cues::lastStarted();
    EXPECT_NE(played.find("beat.wav"), std::string::npos) << played;
    EXPECT_EQ(rinkulo::cues::figures().beeps, 1u);
    rinkulo::PlaySoundFile("sounds\\beat.wav");
    EXPECT_EQ(rinkulo::cues::lastStarted(), played);
    EXPECT_EQ(rinkulo::cues::figures().loads, 1u);
}

}  // namespace
