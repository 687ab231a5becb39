// The game's start-up: the cue loader it makes starts once the window has been painted, and the cues
// asked for before then wait for it.
#include "game/app.h"
#include "../common/FormsFixture.h"
#include "game/CueLoader.h"
#include "game/Form1.h"
#include "game/Module1.h"
#include "testing/game/CueLoaderProbe.h"

using namespace std::chrono_literals;

namespace {

// What the game's cue loader has done.
rinkulo::CueLoaderProbe cueProbe()
{
    return rinkulo::CueLoaderProbe(rinkulo::cueLoader());
}

using CueStartUp = FormsFixture;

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
            loaderStartedBefore = cueProbe().started();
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
    EXPECT_FALSE(cueProbe().started());
    EXPECT_TRUE(QTest::qWaitFor([] { return cueProbe().started(); }, 5000));
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.painted);
    EXPECT_FALSE(watch.loaderStartedBefore);

    // Then the device opens and the cue asked for plays: loaded, so not the default sound.
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    EXPECT_EQ(cueProbe().device().state(), audio::AudioDevice::State::Running);
    EXPECT_EQ(cueProbe().figures().loads, 1u);
    EXPECT_GT(cueProbe().figures().bytes, 0u);
    EXPECT_NE(cueProbe().lastStarted(), "");
}

TEST_F(CueStartUp, ACueAskedForWhileHeldPlaysOnceStartedAndTheNewestWins)
{
    rinkulo::startUp();
    rinkulo::PlaySoundFile("sounds\\Goaway.wav");
    rinkulo::PlaySoundFile("sounds\\beat.wav");
    rinkulo::beep();
    EXPECT_FALSE(cueProbe().started());
    rinkulo::loadCues();
    ASSERT_TRUE(rinkulo::waitForCues(5s));
    // Only the newest cue was loaded, and it plays beside the beep.
    EXPECT_EQ(cueProbe().figures().loads, 1u);
    const std::string played = cueProbe().lastStarted();
    EXPECT_NE(played.find("beat.wav"), std::string::npos) << played;
    EXPECT_EQ(cueProbe().figures().beeps, 1u);
    rinkulo::PlaySoundFile("sounds\\beat.wav");
    EXPECT_EQ(cueProbe().lastStarted(), played);
    EXPECT_EQ(cueProbe().figures().loads, 1u);
}

}  // namespace
