// A picture box framed by a timer's ticks: one frame at the end of each tick that changed it, none
// between ticks or for writes that change nothing, the pacer's frames while the timer is stopped, and
// the notice line drawn over it.
#include "../common/FormsFixture.h"
#include "tests/common/PaintCounter.h"
#include "toolkit/Graphics.h"
#include "toolkit/Layout.h"
#include "toolkit/Timer.h"

#include <QElapsedTimer>
#include <QPaintEvent>

using namespace toolkit;

namespace {

constexpr char rinkName[] = "Rink";

// clang-format off
// A box of 100 x 100 pixels measuring its inside in pixels, a ball of 20 pixels at 10, 10, a line
// across it at 80, and a timer of the shortest interval, as a game's tick.
constexpr ControlRow rinkRows[] = {
    {.name = "Box",   .kind = Kind::PictureBox, .left = 150, .top = 150,  .width = 1500, .height = 1500, .back = 0xFFFFFF, .flags = PixelScale},
    {.name = "Ball",  .kind = Kind::Circle,     .left = 150, .top = 150,  .width = 300,  .height = 300,  .fill = 0x0000FF, .flags = Filled, .in = "Box"},
    {.name = "Rule",  .kind = Kind::Line,       .left = 0,   .top = 1200, .width = 1500, .height = 1200, .in = "Box"},
    {.name = "Tick",  .kind = Kind::Timer,      .interval = 1},
};
// clang-format on

class Rink : public Form {
public:
    static constexpr const char* formName = rinkName;
    Rink() : Form({.name = rinkName, .caption = "Rink", .scale = Scale::Pixels, .width = 3000, .height = 3000})
    {
        build(*this, rinkRows);
        ctl<PictureBox>(QStringLiteral("Box")).drawOnTicksOf(ctl<FormTimer>(QStringLiteral("Tick")));
    }
};

class TickFramesTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        rink = &Forms::show<Rink>();
        box = &rink->ctl<PictureBox>(QStringLiteral("Box"));
        ball = &rink->ctl<Shape>(QStringLiteral("Ball"));
        rule = &rink->ctl<Line>(QStringLiteral("Rule"));
        timer = &rink->ctl<FormTimer>(QStringLiteral("Tick"));
        pumpFor(60);
    }

    // Longer than the two periods a change waits for a tick before the box looks at the timer.
    static void pumpFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QColor pixel(int x, int y) const { return box->grab().toImage().pixelColor(x, y); }

    Rink* rink = nullptr;
    PictureBox* box = nullptr;
    Shape* ball = nullptr;
    Line* rule = nullptr;
    FormTimer* timer = nullptr;
};

TEST_F(TickFramesTest, WhileItsTimerRunsTheBoxDrawsOnceATickAndNeverBetween)
{
    PaintCounter counter(*box);
    for (int i = 1; i <= 5; ++i) {
        for (int step = 0; step < 3; ++step)
            ball->setLeft(10 + 10 * i + step);
        pumpFor(i == 1 ? 60 : 5);
        EXPECT_EQ(counter.paints, i - 1) << "moves between ticks wait for the next";
        timer->fire();
        EXPECT_EQ(counter.paints, i) << "and are drawn with it, at once";
    }
    EXPECT_EQ(counter.painted.boundingRect(), QRect(10, 10, 72, 20)) << "only where the ball was and is";
    timer->fire();
    EXPECT_EQ(counter.paints, 5) << "a tick that moved nothing draws nothing";
    EXPECT_EQ(pixel(72, 20), QColor(Qt::red)) << "the last place";
}

TEST_F(TickFramesTest, WithItsTimerStoppedTheBoxKeepsThePacersFrames)
{
    timer->setEnabled(false);
    PaintCounter counter(*box);
    for (int left = 10; left < 30; ++left)
        ball->setLeft(left);
    pumpFor(60);
    EXPECT_GE(counter.paints, 1) << "drawn without a tick";
    EXPECT_LE(counter.paints, 2) << "twenty moves in about a frame";
    EXPECT_EQ(pixel(35, 20), QColor(Qt::red));

    // A change left waiting for a tick when the timer stops is drawn all the same.
    timer->setEnabled(true);
    const int paints = counter.paints;
    ball->setLeft(60);
    timer->setEnabled(false);
    pumpFor(80);
    EXPECT_EQ(counter.paints, paints + 1);

    // A resting timer is not ticking either.
    timer->setEnabled(true);
    timer->rest();
    ball->setLeft(10);
    pumpFor(80);
    EXPECT_EQ(counter.paints, paints + 2);
    timer->wake();
}

TEST_F(TickFramesTest, WritesOfWhatIsAlreadyThereRepaintNothing)
{
    PaintCounter counter(*box);
    ball->setShown(true);
    ball->setFillColor(ball->fillColor());
    ball->setBackColor(ball->backColor());
    ball->setBorderColor(ball->borderColor());
    ball->setFilled(true);
    ball->setOpaque(false);
    ball->place(ball->left(), ball->top(), ball->width_(), ball->height_());
    ball->setLeft(ball->left() + 0.2);
    rule->setShown(true);
    rule->setEnds(rule->x1(), rule->y1(), rule->x2(), rule->y2());
    rule->setBorderColor(rule->borderColor());
    rule->setBorderWidth(1);
    box->setBackColor(box->backColor());
    box->setBorder(false);
    box->setOn(false);
    box->setOn(true);
    box->setNotice({});
    pumpFor(60);
    timer->fire();
    EXPECT_EQ(counter.paints, 0);

    // A change that is seen repaints where it lies.
    rule->setBorderWidth(3);
    timer->fire();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(counter.painted.contains(QRect(0, 78, 100, 5)));
    EXPECT_FALSE(counter.painted.contains(QPoint(50, 40)));
}

TEST_F(TickFramesTest, TheNoticeLineIsDrawnOverTheMiddleWithTheNextTick)
{
    const QImage before = box->grab().toImage();
    PaintCounter counter(*box);
    box->setNotice(QStringLiteral("Paused"));
    const QImage shown = box->grab().toImage();
    EXPECT_EQ(shown.copy(0, 0, 100, 25), before.copy(0, 0, 100, 25)) << "nothing changes above the band";
    EXPECT_NE(shown.copy(0, 30, 100, 40), before.copy(0, 30, 100, 40)) << "a band across the middle";
    counter.paints = 0;
    counter.painted = QRegion();
    timer->fire();
    EXPECT_EQ(counter.paints, 1) << "the tick's frame";
    EXPECT_FALSE(counter.painted.contains(QPoint(5, 5)));
    box->setNotice(QStringLiteral("Paused"));
    timer->fire();
    EXPECT_EQ(counter.paints, 1) << "the same notice again";
    box->setNotice({});
    timer->fire();
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(box->grab().toImage(), before);
}

}  // namespace
