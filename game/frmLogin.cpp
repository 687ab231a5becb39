// The login window: the player's nickname and character.
#include "game/frmLogin.h"

namespace rinkulo {

frmLogin::frmLogin() : Form({.name = formName, .caption = "Login As", .width = 3960, .height = 3150}) {}

}  // namespace rinkulo
