// The result windows' layouts, in twips. The flame and the decorations come first, so they lie over
// the character pictures and the labels; all 43 character pictures are parked outside the window
// until Activate brings the chosen two to their spots.
#include "game/ResultWindowLayout.h"

#include "game/Roster.h"

namespace rinkulo {
namespace {

using namespace toolkit;

struct Decoration {
    PictureRef ref;
    Spot at;
    const char* picture;
};

// What tells the twins apart.
struct ResultLayout {
    int back;
    const char* greeting;  // the label Blue
    const char* verdict;   // the label Label1
    Spot namesAt;
    // Added to the left edge in `namesAt`, this ends the label at 3135 twips in both windows: 720
    // + 2415 and 600 + 2535.
    double namesWidth;
    PictureRef flame;
    Spot flameAt;
    Decoration decorations[2];
    // These two name fields of Character rather than places. Each window points them at the fields
    // holding its own parking places, so one loop over the roster serves both.
    Spot Character::*playerPlace;
    Spot Character::*opponentPlace;
};

// ResultWindow looks up `Names` and `Close` by name while it is being constructed, so neither can
// be renamed here alone. The row of `Names` has no caption because Form_Load fills it in from the
// game window's nickname.
std::vector<ControlRow> resultControls(const ResultLayout& look)
{
    std::vector<ControlRow> all;
    all.push_back({.name = look.flame.name,
                   .kind = Kind::Image,
                   .index = look.flame.index,
                   .left = look.flameAt.left,
                   .top = look.flameAt.top,
                   .width = 480,
                   .height = 480,
                   .picture = "char_flame"});
    for (const Decoration& decoration : look.decorations)
        all.push_back({.name = decoration.ref.name,
                       .kind = Kind::Image,
                       .index = decoration.ref.index,
                       .left = decoration.at.left,
                       .top = decoration.at.top,
                       .width = 480,
                       .height = 480,
                       .picture = decoration.picture});
    // Form_Activate looks up a side's whole group by control name and relies on finding every one,
    // so each ranked character needs its row here. Cow, with no player picture, gives one row;
    // Alien gives two, Alien(1) and then Alien(0).
    for (const Character& who : roster()) {
        if (who.player)
            all.push_back(sidePictureRow(who, Side::Player, who.*look.playerPlace, who.tooltip, Hidden));
        // A character marked `parkedVisible` starts shown and is out of sight only by its place:
        // Mr Tuvold waits at 11640 in the win window, which Form_Load makes 3960 wide.
        all.push_back(sidePictureRow(who, Side::Opponent, who.*look.opponentPlace, who.tooltip,
                                     who.parkedVisible ? 0u : unsigned(Hidden)));
    }
    // clang-format off
    const ControlRow texts[] = {
        {.name = "Blue",   .kind = Kind::Label,  .left = 0,                .top = 240,  .width = 3855,            .height = 615, .caption = look.greeting, .font = comic(18), .back = look.back, .fore = 0x0000FF, .flags = Centred},
        {.name = "Names",  .kind = Kind::Label,  .left = look.namesAt.left, .top = 840, .width = look.namesWidth, .height = 615, .font = comic(18), .back = look.back, .fore = 0x00FF00, .flags = Centred},
        {.name = "Label1", .kind = Kind::Label,  .left = 0,                .top = 1560, .width = 3855,            .height = 615, .caption = look.verdict, .font = comic(18), .back = look.back, .fore = 0xFF0000, .flags = Centred},
        {.name = "Close",  .kind = Kind::Button, .left = 2880,             .top = 2160, .width = 855,             .height = 375, .caption = "Close", .font = comic(12)},
    };
    // clang-format on
    all.insert(all.end(), std::begin(texts), std::end(texts));
    return all;
}

}  // namespace

// The opponent is the loser here, so the flame stands at 3240, 960. That is `opponentSpot` in
// ResultWindow.cpp, and the two have to move together for the flame to stay on the loser's
// picture.
std::vector<ControlRow> winControls()
{
    return resultControls(
        {.back = 0xFF8080,
         .greeting = "Well Done",
         .verdict = "You Won the Match!!",
         .namesAt = {720, 840},
         .namesWidth = 2415,
         .flame = {"Flame", 4},
         .flameAt = {3240, 960},
         .decorations = {{{"Image1"}, {480, 240}, "deco_win1"}, {{"Image2"}, {2880, 240}, "deco_win2"}},
         .playerPlace = &Character::winPlayer,
         .opponentPlace = &Character::winOpponent});
}

// The player is the loser here, so the flame's place has to match `playerSpot` in
// ResultWindow.cpp, 120, 960.
std::vector<ControlRow> looseControls()
{
    return resultControls(
        {.back = 0x0080FF,
         .greeting = "Bad Luck",
         .verdict = "You Lost the Match!!",
         .namesAt = {600, 840},
         .namesWidth = 2535,
         .flame = {"Flame", 0},
         .flameAt = {120, 960},
         .decorations = {{{"Image2", 2}, {600, 240}, "deco_lose1"}, {{"Image2", 0}, {2880, 240}, "deco_lose2"}},
         .playerPlace = &Character::loosePlayer,
         .opponentPlace = &Character::looseOpponent});
}

}  // namespace rinkulo
