// The win window's own settings; its handlers are the result windows' shared ones.
#include "game/Win.h"

#include "game/ResultWindowLayout.h"

namespace rinkulo {

namespace {

using namespace toolkit;

// Sets up the window of a won match by handing ResultWindow a form design, the rows from
// winControls and a set of rules; the constructor adds nothing of its own.
const FormDesign winDesign{.name = Win::formName,
                           .caption = " You Won!!!",
                           .start = StartPosition::Manual,
                           .left = 5490,
                           .top = 4185,
                           .width = 3960,
                           .height = 3150,
                           .back = 0xFF8080,
                           .focus = FocusRule::KeepsFocus,
                           .inTaskbar = false,
                           .icon = ":/assets/pictures/icon_win.png"};

// The loser is the opponent's side because the player won. The height repeats the 3150 of
// winDesign.
const ResultRules winRules{.height = 3150, .loser = Side::Opponent, .cue = "sounds\\Applause.wav"};

}  // namespace

Win::Win() : ResultWindow(winDesign, winControls(), winRules)
{
}

}  // namespace rinkulo
