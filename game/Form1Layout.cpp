// The game window's layout: its controls in twips, topmost first, and its menus. The character
// pictures are added from the roster, above everything else on the window's surface.
#include "game/Form1Layout.h"

#include "game/Roster.h"

namespace rinkulo {
namespace {

using namespace toolkit;

// Colours put red in the lowest byte and blue in the highest: the paddle described as red is
// filled with 0x0000FF and the blue one with 0xFF0000. This value is therefore red 255, green 255,
// blue 128, a light yellow. A colour pasted in from web notation, where red comes first, would
// show with its red and blue swapped.
constexpr int windowYellow = 0x80FFFF;
// Red and blue are equal here (192 each, with green at 255), so this one reads the same in either
// byte order. It backs the games count and the skill readout; the two score labels use a grey
// instead.
constexpr int scoreGreen = 0xC0FFC0;
// Only the red byte is set, to 128. Read in web order the same number would be a navy blue.
constexpr int darkRed = 0x000080;
// Red 255, green 192, blue 128. The scoreboard's backing label and the opponent list that lies
// within it share this value, so changing the colour for one of them alone would make the list
// stand out as a box.
constexpr int listOrange = 0x80C0FF;

// clang-format off
constexpr ControlRow rows[] = {
    // Its font is that of the line shown over the table while a match is paused.
    {.name = "Picture1", .kind = Kind::PictureBox, .left = 480, .top = 120, .width = 3495, .height = 5775, .font = comic(14.25, Bold), .back = 0xFFFFFF, .tip = "Press P or Pause to pause the match, and again to resume it", .flags = Disabled, .picture = "rink", .says = "Table", .about = "The table seen from above: your red paddle at the bottom, the computer's blue paddle at the top, the grey puck between them"},
    {.name = "puck",     .kind = Kind::Oval,   .left = 120,  .top = 2760, .width = 255, .height = 255, .back = 0x000000, .fill = 0xC0C0C0, .flags = Filled, .in = "Picture1"},
    {.name = "paddle1",  .kind = Kind::Circle, .left = 1680, .top = 5160, .width = 255, .height = 255, .fill = 0x0000FF, .flags = Filled, .in = "Picture1"},
    {.name = "paddle2",  .kind = Kind::Circle, .left = 1560, .top = 240,  .width = 255, .height = 255, .fill = 0xFF0000, .flags = Filled, .in = "Picture1"},
    {.name = "Line3",    .kind = Kind::Line,   .left = 1320, .top = 0,    .width = 2160, .height = 0,    .flags = Hidden, .in = "Picture1", .borderWidth = 10},
    {.name = "Line2",    .kind = Kind::Line,   .left = 1320, .top = 5640, .width = 2160, .height = 5640, .flags = Hidden, .in = "Picture1", .borderWidth = 10},
    {.name = "Line1",    .kind = Kind::Line,   .left = 0,    .top = 2880, .width = 3480, .height = 2880, .in = "Picture1"},

    // The scoreboard frame, the skill readout's frame and the rules closing the two heights.
    {.name = "Line4",  .kind = Kind::Line, .left = 1560, .top = 6480, .width = 4560, .height = 6480},
    {.name = "Line5",  .kind = Kind::Line, .left = 1560, .top = 6960, .width = 4560, .height = 6960},
    {.name = "Line6",  .kind = Kind::Line, .left = 1560, .top = 7440, .width = 4560, .height = 7440},
    {.name = "Line7",  .kind = Kind::Line, .left = 1560, .top = 6480, .width = 1560, .height = 7440},
    {.name = "Line8",  .kind = Kind::Line, .left = 4200, .top = 6480, .width = 4200, .height = 7440},
    {.name = "Line9",  .kind = Kind::Line, .left = 4560, .top = 6480, .width = 4560, .height = 7440},
    {.name = "Line10", .kind = Kind::Line, .left = 3960, .top = 6120, .width = 4455, .height = 6120},
    {.name = "Line11", .kind = Kind::Line, .left = 3960, .top = 6375, .width = 4455, .height = 6375},
    {.name = "Line12", .kind = Kind::Line, .left = 3960, .top = 6120, .width = 3960, .height = 6375},
    {.name = "Line13", .kind = Kind::Line, .left = 4455, .top = 6120, .width = 4455, .height = 6375},
    {.name = "Line14", .kind = Kind::Line, .left = 0,    .top = 7680, .width = 4710, .height = 7680},
    {.name = "Line15", .kind = Kind::Line, .left = 0,    .top = 9240, .width = 4710, .height = 9240},

    {.name = "Games",    .kind = Kind::Label, .left = 3960, .top = 2160, .width = 615,  .height = 375, .caption = "Games", .font = comic(9.75, Bold), .back = windowYellow, .flags = RightAligned},
    {.name = "no",       .kind = Kind::Label, .left = 4080, .top = 3840, .width = 495,  .height = 495, .caption = "0", .font = sansSerif(18, Bold), .back = scoreGreen, .fore = darkRed, .tip = "Number of Games Being Played", .flags = Centred | Bordered},
    {.name = "CPUSkill", .kind = Kind::Label, .left = 120,  .top = 6120, .width = 735,  .height = 375, .caption = "CPU skill", .font = comic(8.25), .back = windowYellow, .flags = Centred},
    {.name = "skill",    .kind = Kind::Label, .left = 3960, .top = 6120, .width = 495,  .height = 255, .caption = "50", .font = sansSerif(9.75, Bold), .back = scoreGreen, .fore = darkRed, .tip = "Opponents Skill", .flags = Centred},
    {.name = "cheese",   .kind = Kind::Label, .left = 2160, .top = 6480, .width = 1935, .height = 495, .font = comic(12), .tip = "Your name is displayed here", .flags = Transparent},
    {.name = "Computer", .kind = Kind::Label, .left = 2160, .top = 6960, .width = 2055, .height = 495, .font = comic(12), .tip = "Your Opponent", .flags = Hidden | Transparent},
    {.name = "Scorered", .kind = Kind::Label, .left = 4200, .top = 6480, .width = 375,  .height = 495, .caption = "0", .font = sansSerif(18, Bold), .back = 0xE0E0E0, .fore = darkRed, .tip = "Your Score", .flags = Centred},
    {.name = "Scoreblue",.kind = Kind::Label, .left = 4200, .top = 6960, .width = 375,  .height = 495, .caption = "0", .font = sansSerif(18, Bold), .back = 0xE0E0E0, .fore = 0xFF0000, .tip = "computers Score", .flags = Centred},
    {.name = "Label1",   .kind = Kind::Label, .left = 1560, .top = 6480, .width = 2655, .height = 975, .back = listOrange},
    {.name = "Sound2",   .kind = Kind::Label, .left = 360,  .top = 7200, .width = 735,  .height = 255, .caption = "Options", .back = windowYellow, .tip = "Game options"},
    {.name = "BG",       .kind = Kind::Label, .left = 120,  .top = 7800, .width = 1695, .height = 255, .caption = "Background Colour", .font = arial(8.25, Bold), .back = windowYellow, .flags = Centred},
    {.name = "Cpaddle",  .kind = Kind::Label, .left = 1800, .top = 7800, .width = 1455, .height = 255, .caption = "Paddle Colour", .font = arial(8.25, Bold), .back = windowYellow, .flags = Centred},
    {.name = "CPuck",    .kind = Kind::Label, .left = 3240, .top = 7800, .width = 1335, .height = 255, .caption = "Puck Colour", .font = arial(8.25, Bold), .back = windowYellow, .flags = Centred},
    {.name = "cheats",   .kind = Kind::Label, .left = 120,  .top = 8520, .width = 1455, .height = 255, .caption = "Cheats", .font = arial(8.25, Bold), .back = windowYellow, .flags = Centred},
    {.name = "Paddle",   .kind = Kind::Label, .left = 480,  .top = 8760, .width = 1215, .height = 255, .caption = "Paddle Free", .back = windowYellow, .tip = "Game options"},

    {.name = "List1",     .kind = Kind::ListBox,   .left = 4200, .top = 2520, .width = 255,  .height = 1155, .caption = "1|3|5|7|9", .font = arial(9), .back = 0xC0C0FF, .tip = "Select a No. of Games you would like to play", .flags = Disabled | Sorted, .pointer = "cursor_list", .label = "Games"},
    {.name = "cpu",       .kind = Kind::HScroll,   .left = 960,  .top = 6120, .width = 2895, .height = 255, .range = {.min = 0, .max = 100, .small = 5, .large = 20, .value = 50}, .pointer = "cursor_skill", .label = "CPUSkill", .readout = "skill"},
    {.name = "entername", .kind = Kind::Button,    .left = 480,  .top = 6600, .width = 855,  .height = 375, .caption = "Login", .font = comic(11.25, Bold), .back = 0x8080FF, .tip = "Click here to login"},
    {.name = "startme",   .kind = Kind::Button,    .left = 480,  .top = 6600, .width = 855,  .height = 390, .caption = "Start", .font = comic(14.25), .back = 0xFFC0C0, .tip = "Starts the Game", .flags = Hidden},
    {.name = "Stopme",    .kind = Kind::Button,    .left = 480,  .top = 6600, .width = 855,  .height = 375, .caption = "Stop", .font = comic(12), .back = 0x80FF80, .tip = "Stop's the Game", .flags = Hidden},
    {.name = "Combo2",    .kind = Kind::ComboList, .left = 2160, .top = 6960, .width = 1815, .height = 345, .font = comic(8.25), .back = listOrange, .tip = "Select Your opponent", .flags = Sorted, .says = "Opponent"},
    {.name = "Sound",     .kind = Kind::CheckBox,  .left = 120,  .top = 7200, .width = 255,  .height = 255, .back = 0x00FFFF, .label = "Sound2"},
    {.name = "Combo1",    .kind = Kind::ComboEdit, .left = 240,  .top = 8040, .width = 1335, .height = 315, .back = listOrange, .tip = "Background Colour", .flags = Sorted, .label = "BG"},
    {.name = "Combo3",    .kind = Kind::ComboEdit, .left = 2040, .top = 8040, .width = 975,  .height = 315, .back = listOrange, .tip = "Select a Colour for your Paddle", .label = "Cpaddle"},
    {.name = "Combo4",    .kind = Kind::ComboEdit, .left = 3480, .top = 8040, .width = 975,  .height = 315, .back = listOrange, .tip = "Select a Colour for the Puck", .flags = Sorted, .label = "CPuck"},
    {.name = "Free",      .kind = Kind::CheckBox,  .left = 240,  .top = 8760, .width = 255,  .height = 255, .caption = "Paddle Free", .back = windowYellow, .label = "Paddle"},
    {.name = "Timer1",    .kind = Kind::Timer, .interval = 1},
};

// Each row gives the item's name, the name of its parent, its caption and, for Exit alone, a
// shortcut key; a null parent marks a top-level menu. The parent column refers to names, not
// captions, which matters because "Options" is the caption of two items: the top-level menu and
// Gameset beneath it. Renaming a top-level row means changing the parent column of its children
// too, while a caption can change on its own. Parents stand before their children.
constexpr MenuRow menuRows[] = {
    {"File", nullptr, "File"},
    {"Bye", "File", "Exit", "F9"},
    {"Options", nullptr, "Options"},
    {"Names", "Options", "Login as"},
    {"Gameset", "Options", "Options"},
    {"Help", nullptr, "Help"},
    {"About", "Help", "About"},
};
// clang-format on

}  // namespace

// Assembles the control list in stacking order, so the place of a row decides what it covers: the
// flame first, then Mullo's second pose, the roster's pictures and finally the fixed rows. The
// order inside the fixed rows counts as well: the name labels cheese and Computer precede Label1,
// whose opaque background spans the same area and would otherwise hide them. For the Line rows,
// width and height hold the end point rather than a size: Line12 runs from (3960, 6120) down to
// (3960, 6375).
std::vector<ControlRow> form1Controls()
{
    // The first row pushed is the topmost, so anything added ahead of the flame would be drawn
    // over it. The flame starts hidden and parked at (8640, 9480), to the right of and below
    // everything in the fixed rows, so its position here is not where it marks a loser.
    std::vector<ControlRow> all;
    // The flame lies over the loser's picture, and Mullo's second pose stands beside the table.
    all.push_back({.name = flame.name,
                   .kind = Kind::Image,
                   .index = flame.index,
                   .left = 8640,
                   .top = 9480,
                   .width = 480,
                   .height = 480,
                   .flags = Hidden,
                   .picture = "char_flame"});
    // Unlike the flame and the roster pictures, this row is not given the Hidden flag. Its box
    // runs from 4080 to 4560 across and from 1440 to 1920 down, which clears the table's right
    // edge at 480 + 3495 = 3975 and ends above the Games label at 2160.
    all.push_back({.name = mulloPose.name,
                   .kind = Kind::Image,
                   .index = mulloPose.index,
                   .left = 4080,
                   .top = 1440,
                   .width = 480,
                   .height = 480,
                   .tip = "Mullo",
                   .picture = "char_mullo2"});
    // Roster order becomes stacking order among the characters, and within one character the
    // player picture lies above the opponent picture. An empty roster would leave just the flame,
    // the pose and the fixed rows.
    for (const Character& who : roster()) {
        // A character without a player side gets no player row, so code looking for that picture
        // cannot count on finding one for everyone in the roster. The tooltip is passed on only if
        // the character asks for it on this window; otherwise the row gets a null tip.
        if (who.player)
            all.push_back(sidePictureRow(who, Side::Player, who.gamePlayer,
                                         who.playerTooltipOnGame ? who.tooltip : nullptr, Hidden));
        // Added without a condition, so each character in the roster has an opponent picture, and
        // its tooltip is always passed on. Both sides' pictures start hidden, which means none
        // shows until a character is picked for that side.
        all.push_back(sidePictureRow(who, Side::Opponent, who.gameOpponent, who.tooltip, Hidden));
    }
    // The fixed rows go in last and in their own order, which keeps the table and the other
    // controls beneath the pictures. Inserting them at the front would let the table cover any
    // picture placed over it. Rows that name Picture1 as their container are positioned from its
    // corner, not the window's: Line1 runs from 0 to 3480 across a table 3495 wide.
    all.insert(all.end(), std::begin(rows), std::end(rows));
    return all;
}

// Returns a view, not a copy. The array has static storage, so the view stays valid for the whole
// run and callers need not keep or free anything. The control list has to be returned as a vector
// of its own because it is put together from the roster on each call.
std::span<const MenuRow> form1Menus()
{
    // The span takes its length from the array type, so a row added to the table is included
    // without a count to update.
    return menuRows;
}

}  // namespace rinkulo
