#pragma once
// The game window's layout tables.

#include "toolkit/Layout.h"

#include <span>
#include <vector>

namespace rinkulo {

std::vector<toolkit::ControlRow> form1Controls();
std::span<const toolkit::MenuRow> form1Menus();

}  // namespace rinkulo
