// Drawing of the shapes and lines in a picture box: drawn by the box where they lie and in their
// stacking order, repainted only where they can be seen and at most once a frame.
#include "toolkit/Graphics.h"
#include "../common/FormsFixture.h"
#include "tests/common/PaintCounter.h"
#include "toolkit/Layout.h"

#include <QPaintEvent>

using namespace toolkit;

namespace {

constexpr char tableName[] = "Table";

// clang-format off
// Rows are in twips, 15 to a pixel: a box of 100 x 100 pixels measuring its inside in pixels, a ball
// of 20 pixels at 10, 10 and a line 3 pixels wide across the box at 20.
constexpr ControlRow tableRows[] = {
    {.name = "Box",    .kind = Kind::PictureBox, .left = 150, .top = 150, .width = 1500, .height = 1500, .back = 0xFFFFFF, .flags = PixelScale},
    {.name = "Ball",   .kind = Kind::Circle,     .left = 150, .top = 150, .width = 300,  .height = 300,  .fill = 0x0000FF, .flags = Filled, .in = "Box"},
    {.name = "Middle", .kind = Kind::Line,       .left = 0,   .top = 300, .width = 1500, .height = 300,  .in = "Box", .borderWidth = 3},
};
// clang-format on

class Table : public Form {
public:
    static constexpr const char* formName = tableName;
    Table() : Form({.name = tableName, .caption = "Table", .scale = Scale::Pixels, .width = 3000, .height = 3000})
    {
        build(*this, tableRows);
    }
};

class GraphicsTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        table = &Forms::show<Table>();
        box = &table->ctl<PictureBox>("Box");
        ball = &table->ctl<Shape>("Ball");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(table, 10000));
        endFrame();
    }

    // Ends the frame by hand, whatever the clock says: what is posted is delivered, then whatever
    // repaint the box holds for the frame's end is made now, as the pacer would make it when due.
    void endFrame() const
    {
        QCoreApplication::processEvents();
        box->flushFrame();
        QCoreApplication::processEvents();
    }

    QColor pixel(int x, int y) const { return box->grab().toImage().pixelColor(x, y); }

    Table* table = nullptr;
    PictureBox* box = nullptr;
    Shape* ball = nullptr;
};

TEST_F(GraphicsTest, TheBoxDrawsItsShapesAndLinesInStackingOrderWhereTheyLie)
{
    EXPECT_FALSE(ball->isVisible()) << "no widget of the shape's own is shown";
    EXPECT_TRUE(ball->property("Visible").toBool());
    EXPECT_EQ(pixel(20, 15), QColor(Qt::red)) << "the shape is drawn by the box";
    EXPECT_EQ(pixel(20, 20), QColor(Qt::red)) << "the shape, earlier in the table, lies over the line";
    EXPECT_EQ(pixel(60, 20), QColor(Qt::black)) << "the line";
    ball->setLeft(50);
    EXPECT_EQ(pixel(20, 15), QColor(Qt::white)) << "the shape's old place is cleared";
    EXPECT_EQ(pixel(60, 15), QColor(Qt::red));
    ball->setShown(false);
    EXPECT_EQ(pixel(60, 15), QColor(Qt::white)) << "a hidden shape is not drawn";
}

TEST_F(GraphicsTest, AShapeMovingOutsideTheBoxRepaintsNothing)
{
    ball->setTop(-30);
    endFrame();
    PaintCounter counter(*box);
    for (int left = 0; left < 50; ++left) {
        ball->setLeft(left);
        endFrame();
    }
    EXPECT_EQ(counter.paints, 0);
    EXPECT_FLOAT_EQ(ball->left(), 49.f) << "its place is kept all the same";
    ball->setTop(-10);
    // The pacer makes the repaint held for the frame's end by itself; ending the frame then adds none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 10000)) << "partly inside, it is shown";
    endFrame();
    EXPECT_EQ(counter.paints, 1);
}

TEST_F(GraphicsTest, ManyMovesInOneFrameMakeOneRepaintOfTheirPlacesOnly)
{
    PaintCounter counter(*box);
    // Posted events are delivered after each move, but no timer runs: however slow the machine, the
    // moves fall within the one frame that endFrame() then ends.
    for (int i = 0; i < 40; ++i) {
        ball->setLeft(10 + i);
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_FLOAT_EQ(ball->left(), 49.f) << "the state is exact at once";
    endFrame();
    EXPECT_LE(counter.paints, 2) << "40 moves in one frame, or two when the first ends the frame before";
    EXPECT_GE(counter.paints, 1);
    EXPECT_FALSE(counter.painted.contains(QPoint(90, 90))) << "only where the shape was and is";
}

}  // namespace
