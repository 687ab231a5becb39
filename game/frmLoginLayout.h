#pragma once
// The login window's layout table and the one place its pictures move to.

#include "game/Roster.h"
#include "toolkit/Layout.h"

#include <vector>

namespace rinkulo {

// Topmost first; the sixteen login pictures come from the roster.
std::vector<toolkit::ControlRow> frmLoginControls();

// The character box: the chosen character's login picture stands here, inside the yellow square.
inline constexpr Spot characterBox{360, 3360};

}  // namespace rinkulo
