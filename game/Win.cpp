// The window shown when the player wins a match.
#include "game/Win.h"

namespace rinkulo {

Win::Win() : Form({.name = formName, .caption = " You Won!!!", .width = 3960, .height = 3150}) {}

}  // namespace rinkulo
