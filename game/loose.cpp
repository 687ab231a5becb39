// The window shown when the computer wins a match.
#include "game/loose.h"

namespace rinkulo {

loose::loose() : Form({.name = formName, .caption = " You Lost!!!", .width = 3960, .height = 3150}) {}

}  // namespace rinkulo
