// The result windows' shared handlers. Everything they read or change outside themselves belongs to
// the game window, which is looked up when needed: it may already be closing when a result window is
// unloaded at the program's end.
#include "game/ResultWindow.h"

#include "game/Form1.h"
#include "game/Module1.h"
#include "toolkit/Layout.h"

namespace rinkulo {

using namespace toolkit;

namespace {

constexpr Spot playerSpot{120, 960};
constexpr Spot opponentSpot{3240, 960};

bool buildResult(Form& form, const std::vector<ControlRow>& controls)
{
    build(form, controls);
    return true;
}

}  // namespace

ResultWindow::ResultWindow(const FormDesign& design, const std::vector<ControlRow>& controls,
                           const ResultRules& resultRules)
    : Form(design), rules(resultRules), layoutBuilt(buildResult(*this, controls)), Names(ctl<Label>("Names"))
{
    for (Image* image : findChildren<Image*>())
        pictures.insert(image->objectName(), image);
    connect(&ctl<CommandButton>("Close"), &Control::Click, this, &ResultWindow::Close_Click);
}

Image* ResultWindow::picture(const PictureRef& ref) const
{
    return ref ? pictures.value(controlName(ref)) : nullptr;
}

// The match is over: the game window's tick stops, its table is locked and the flame marks the loser.
// The player's name is read before the game window's steps, none of which changes it.
void ResultWindow::Form_Load()
{
    setOuterHeight(rules.height);
    setOuterWidth(3960);
    Form1* game = Forms::find<Form1>();
    if (!game)
        return;
    Names.setCaption(game->nickname());
    game->freezeForResult(rules.loser);
    const char* cue = rules.cue;
    for (const Character& who : roster())
        if (who.defeatCue && game->shows(who, rules.loser))
            cue = who.defeatCue;
    PlaySoundFile(cue);
}

// One pass over both groups, the player's first, each in its rank order: each character shown on the
// game window is shown at its group's spot here, and the rest of its group hidden. When several of a
// group are shown there, the last in the order is the one left showing.
void ResultWindow::Form_Activate()
{
    const Form1* game = Forms::find<Form1>();
    if (!game)
        return;
    for (const auto& [side, spot] : {std::pair{Side::Player, playerSpot}, std::pair{Side::Opponent, opponentSpot}}) {
        const auto group = rankedOn(side);
        for (const Character* who : group) {
            if (!game->shows(*who, side))
                continue;
            Image* mine = picture(pictureOf(*who, side));
            mine->setLeft(spot.left);
            mine->setTop(spot.top);
            for (const Character* other : group)
                picture(pictureOf(*other, side))->setShown(other == who);
        }
    }
}

// While a result window is open the game window cannot keep the focus.
void ResultWindow::Form_Deactivate()
{
    takeFocusBack();
}

void ResultWindow::Form_Unload()
{
    matchReset();
}

// Unloading runs the reset a second time; it changes nothing then.
void ResultWindow::Close_Click()
{
    matchReset();
    Forms::unload(this);
}

void ResultWindow::matchReset()
{
    if (Form1* game = Forms::find<Form1>())
        game->resetAfterResult();
}

}  // namespace rinkulo
