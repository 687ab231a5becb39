#pragma once
// The layout tables of the two result windows, twins that differ in captions, colours and a few
// places.

#include "toolkit/Layout.h"

#include <vector>

namespace rinkulo {

std::vector<toolkit::ControlRow> winControls();
std::vector<toolkit::ControlRow> looseControls();

}  // namespace rinkulo
