// The player window's layout table, checked over the window built from it: names, places within the
// client area inside the frame the window draws itself, and the handlers bound to them.
#include "../common/FormsFixture.h"
#include "../common/LayoutCheck.h"
#include "player/Mp3.h"

#include <memory>

namespace {

class LayoutTableTest : public FormsFixture { };

TEST_F(LayoutTableTest, ThePlayerWindowsTableHoldsInsideItsDrawnFrame)
{
    const auto form = std::make_unique<tunebox::Mp3>();
    // The window has no border of the system's; it draws a fixed single one, its caption included.
    const QRectF client = QRectF(form->rect()).marginsRemoved(toolkit::Form::frameOf(toolkit::Border::FixedSingle));
    EXPECT_EQ(client.topLeft(), QPointF(form->origin()));
    layoutcheck::expectTableHolds({.form = *form,
                                   .controls = tunebox::mp3Controls(),
                                   .client = client,
                                   // The thumb's picture waits below the window, the source of the thumb.
                                   .parked = [](const QString& name) { return name == "Picture11"; }});
}

}  // namespace
