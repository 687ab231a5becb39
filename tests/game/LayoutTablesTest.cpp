// Every layout table of the game's windows, each checked over the window built from it: names, places
// within the window (the game window's with its options panel out) and the handlers bound to them.
#include "../common/FormsFixture.h"
#include "../common/LayoutCheck.h"
#include "game/Form1.h"
#include "game/Form1Layout.h"
#include "game/ResultWindowLayout.h"
#include "game/Roster.h"
#include "game/Win.h"
#include "game/frmAbout.h"
#include "game/frmLogin.h"
#include "game/frmLoginLayout.h"
#include "game/loose.h"

#include <memory>

namespace {

using namespace rinkulo;

// The character pictures of the game and result windows wait below or beside the window until a
// choice or the match's end brings one to its spot.
bool isWaitingCharacter(const QString& name)
{
    for (const Character& who : roster())
        for (Side side : {Side::Player, Side::Opponent})
            if (pictureOf(who, side) && controlName(pictureOf(who, side)) == name)
                return true;
    return false;
}

class LayoutTablesTest : public FormsFixture { };

TEST_F(LayoutTablesTest, TheGameWindowsTableHoldsWithItsOptionsPanelOut)
{
    const auto form = std::make_unique<Form1>();
    // The panel below the fold is part of the window: it shows once the options are out.
    form->Gameset_Click();
    const std::vector<toolkit::ControlRow> controls = form1Controls();
    layoutcheck::expectTableHolds(
        {.form = *form, .controls = controls, .menus = form1Menus(), .parked = [](const QString& name) {
             return isWaitingCharacter(name) || name == controlName(flame);
         }});
}

TEST_F(LayoutTablesTest, TheLoginWindowsTableHolds)
{
    const auto form = std::make_unique<frmLogin>();
    const std::vector<toolkit::ControlRow> controls = frmLoginControls();
    layoutcheck::expectTableHolds({.form = *form, .controls = controls});
}

TEST_F(LayoutTablesTest, TheAboutWindowsTableHolds)
{
    const auto form = std::make_unique<frmAbout>();
    layoutcheck::expectTableHolds({.form = *form, .controls = frmAboutControls()});
}

TEST_F(LayoutTablesTest, BothResultWindowsTablesHold)
{
    {
        const auto form = std::make_unique<Win>();
        const std::vector<toolkit::ControlRow> controls = winControls();
        layoutcheck::expectTableHolds({.form = *form, .controls = controls, .parked = isWaitingCharacter});
    }
    {
        const auto form = std::make_unique<loose>();
        const std::vector<toolkit::ControlRow> controls = looseControls();
        layoutcheck::expectTableHolds({.form = *form, .controls = controls, .parked = isWaitingCharacter});
    }
}

}  // namespace
