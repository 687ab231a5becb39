// The loss window's own settings; its handlers are the result windows' shared ones.
#include "game/loose.h"

#include "game/ResultWindowLayout.h"

namespace rinkulo {

namespace {

using namespace toolkit;

// Left, top, width and height are the form's own, frame included, not a client area passed through
// aroundClientArea as for the login window. Colours keep red in the low byte, so 0x0080FF is red
// 255, green 128, blue 0: orange.
const FormDesign looseDesign{.name = loose::formName,
                             .caption = " You Lost!!!",
                             .start = StartPosition::Manual,
                             .left = 5490,
                             .top = 4440,
                             .width = 3960,
                             .height = 3075,
                             .back = 0x0080FF,
                             .focus = FocusRule::KeepsFocus,
                             .inTaskbar = false,
                             .icon = ":/assets/pictures/icon_loose.png"};

// The height is the same 3075 as in looseDesign, written a second time, so changing one does not
// change the other.
const ResultRules looseRules{.height = 3075, .loser = Side::Player, .cue = "sounds\\boo.wav"};

}  // namespace

// looseControls() runs anew for each window built.
loose::loose() : ResultWindow(looseDesign, looseControls(), looseRules)
{
}

}  // namespace rinkulo
