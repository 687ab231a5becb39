// The result windows' shared handlers. Everything they read or change outside themselves is a
// control of the game window, looked up when needed: the game window may already be closing when a
// result window is unloaded at the program's end.
#include "game/ResultWindow.h"

#include "game/Form1.h"
#include "game/Module1.h"
#include "toolkit/Layout.h"
#include "toolkit/MenuItem.h"
#include "toolkit/Timer.h"

#include <array>

namespace rinkulo {

using namespace toolkit;

namespace {

constexpr Spot playerSpot{120, 960};
constexpr Spot opponentSpot{3240, 960};

// The order in which Activate looks at each group; when several pictures of a group are shown on the
// game window, the last one in this order is the one left showing.
constexpr std::array<const char*, 16> playerOrder{
    "Tubric",           "Mullo",  "Death", "Zub",   "Obrin", "Jorvin", "Mr Blomp", "Pelna", "Dravok", "Orvek",
    "Tubric as Zolgar", "Mr Hat", "Alien", "Freak", "Chef",  "Lumeno"};
constexpr std::array<const char*, 27> opponentOrder{"Tubric",
                                                    "Mullo",
                                                    "Death",
                                                    "Zub",
                                                    "Obrin",
                                                    "Jorvin",
                                                    "Mr Blomp",
                                                    "Pelna",
                                                    "Dravok",
                                                    "Orvek",
                                                    "Tubric as Zolgar",
                                                    "Mr Hat",
                                                    "Alien",
                                                    "Freak",
                                                    "Quibbs",
                                                    "Grandpa",
                                                    "Yelmo",
                                                    "Lumeno",
                                                    "Kitty",
                                                    "Cow",
                                                    "Pig",
                                                    "Ulmaro",
                                                    "Gusk",
                                                    "Chef",
                                                    "Uncle Fostro",
                                                    "Mr Tuvold",
                                                    "Tegg"};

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
void ResultWindow::Form_Load()
{
    setOuterHeight(rules.height);
    setOuterWidth(3960);
    Form1* game = Forms::find<Form1>();
    if (!game)
        return;
    game->ctl<CommandButton>("startme").setOn(false);
    game->ctl<MenuItem>("Names").setOn(true);
    Names.setCaption(game->ctl<Label>("cheese").caption());
    game->ctl<PictureBox>("Picture1").setOn(false);
    game->ctl<ListBox>("List1").setOn(true);
    game->ctl<ComboBox>("Combo2").setOn(true);
    game->ctl<FormTimer>("Timer1").setEnabled(false);
    Image* gameFlame = game->picture(flame);
    gameFlame->setShown(true);
    gameFlame->setLeft(playerSpotLeftCm);
    gameFlame->setTop(rules.flameTopCm);
    const bool mulloLost = game->isPictureShown(characterByEntry("Mullo")->*rules.mulloLoser);
    PlaySoundFile(mulloLost ? "sounds\\killed Mullo.wav" : rules.cue);
}

// One pass over both groups, the player's first: each character shown on the game window is shown
// at its group's spot here, and the rest of its group hidden.
void ResultWindow::Form_Activate()
{
    const Form1* game = Forms::find<Form1>();
    if (!game)
        return;
    auto showGroup = [&](auto order, PictureRef Character::*role, Spot spot) {
        for (const char* entry : order) {
            const PictureRef& ref = characterByEntry(entry)->*role;
            if (!game->isPictureShown(ref))
                continue;
            Image* mine = picture(ref);
            mine->setLeft(spot.left);
            mine->setTop(spot.top);
            for (const char* other : order)
                picture(characterByEntry(other)->*role)->setShown(other == entry);
        }
    };
    showGroup(playerOrder, &Character::player, playerSpot);
    showGroup(opponentOrder, &Character::opponent, opponentSpot);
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

// The game window is made ready for the next match; the flame stays until an opponent is chosen or
// the match starts.
void ResultWindow::matchReset()
{
    Form1* game = Forms::find<Form1>();
    if (!game)
        return;
    game->ctl<Label>("Scorered").setCaption(QStringLiteral("0"));
    game->ctl<Label>("Scoreblue").setCaption(QStringLiteral("0"));
    game->ctl<CommandButton>("entername").setShown(false);
    auto& startme = game->ctl<CommandButton>("startme");
    startme.setShown(true);
    startme.setOn(true);
    game->ctl<Label>("Computer").setShown(false);
    game->ctl<ComboBox>("Combo2").setShown(true);
}

}  // namespace rinkulo
